#ifndef VELTROX_TEST_HANG_GUARD_H
#define VELTROX_TEST_HANG_GUARD_H

/* For calls that would deadlock when the code under test is wrong: while the
 * guard lives, a watchdog ends the test program with a message once
 * timeout_ms have passed, so the test fails instead of hanging.
 *
 *     {
 *         hang_guard guard("srv_status_cb_clear", 3000);
 *         srv_status_cb_clear(&srv, 1);
 *     }
 */

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class hang_guard {
public:
    hang_guard(const std::string &what, int timeout_ms);
    ~hang_guard();
    hang_guard(const hang_guard &) = delete;
    hang_guard &operator=(const hang_guard &) = delete;

private:
    std::mutex lock_;
    std::condition_variable cond_;
    bool done_ = false;
    std::thread watchdog_;
};

#endif
