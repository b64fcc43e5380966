/*
 * A watchdog thread sleeps on cond_ for up to timeout_ms. The destructor sets done_ and joins it.
 * If that does not happen in time, the thread ends the whole process.
 */
#include "tests/support/hang_guard.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>

hang_guard::hang_guard(const std::string &what, int timeout_ms)
{
    watchdog_ = std::thread([this, what, timeout_ms] {
        std::unique_lock<std::mutex> guard(lock_);
        // The predicate ignores spurious wakeups. A true result means done_ was set before the
        // time-out.
        if (cond_.wait_for(guard, std::chrono::milliseconds(timeout_ms), [this] { return done_; }))
            return;
        fprintf(stderr, "hang_guard: %s did not return within %d ms\n", what.c_str(), timeout_ms);
        fflush(stderr);
        // _Exit ends the process at once, without running atexit handlers or static destructors.
        _Exit(1);
    });
}

hang_guard::~hang_guard()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        done_ = true;
    }
    cond_.notify_one();
    watchdog_.join();
}
