#ifndef VELTROX_TEST_CALL_TIMEOUT_H
#define VELTROX_TEST_CALL_TIMEOUT_H

/* Server calls made while one of these lives wait up to `timeout_ms`
 * instead of the program's call time-out; the default comes back when it
 * goes. A test whose calls do slow work (a large listing, a sanitizer
 * build on a busy machine) gives them room this way: how long they take
 * is a figure for bench/, never a test's verdict. */
class call_timeout_scope {
public:
    explicit call_timeout_scope(int timeout_ms);
    ~call_timeout_scope();
    call_timeout_scope(const call_timeout_scope &) = delete;
    call_timeout_scope &operator=(const call_timeout_scope &) = delete;
};

/* Room for a call that works hard on a busy machine. */
constexpr int CALL_TIMEOUT_ROOMY_MS = 60000;

#endif
