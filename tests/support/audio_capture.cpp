/*
 * Records what a program plays by installing itself as the default audio sink, with this object as
 * the cookie for four static callbacks. open_cb hands back the object itself as the stream, so
 * write_cb and close_cb reach the same state. The callbacks run on the player's threads and the
 * accessors on the test's, so the counters, flags and sample buffer all sit under one mutex.
 */
#include "tests/support/audio_capture.h"

#include "tests/support/test_time.h"

#include <stdio.h>
#include <time.h>
#include <unistd.h>

audio_capture::audio_capture()
{
    ops_ = {open_cb, write_cb, close_cb, now_cb};
    platform_audio_set_default_sink(&ops_, this);
}

audio_capture::~audio_capture()
{
    // The sink is removed first so no new open reaches this object, then releasing held writes
    // wakes any writer still blocked in write_cb.
    platform_audio_set_default_sink(NULL, NULL);
    hold_writes(false);
}

std::vector<int16_t> audio_capture::samples()
{
    std::lock_guard<std::mutex> g(lock_);
    return samples_;
}

int audio_capture::opens()
{
    std::lock_guard<std::mutex> g(lock_);
    return opens_;
}

int audio_capture::closes()
{
    std::lock_guard<std::mutex> g(lock_);
    return closes_;
}

int audio_capture::writes()
{
    std::lock_guard<std::mutex> g(lock_);
    return writes_;
}

void audio_capture::refuse_open(bool refuse)
{
    std::lock_guard<std::mutex> g(lock_);
    refuse_open_ = refuse;
}

void audio_capture::fail_writes(bool fail)
{
    std::lock_guard<std::mutex> g(lock_);
    fail_writes_ = fail;
}

void audio_capture::hold_writes(bool hold)
{
    std::lock_guard<std::mutex> g(lock_);
    hold_writes_ = hold;
    // Each waiter rechecks hold_writes_ in write_cb's predicate, so notifying when setting as well
    // as clearing is harmless.
    released_.notify_all();
}

void audio_capture::set_clock_ms(int64_t ms)
{
    std::lock_guard<std::mutex> g(lock_);
    fake_clock_ = true;
    clock_ms_ = ms;
}

int audio_capture::open_cb(void *cookie, const char *name, void **stream, char *why,
                           unsigned size)
{
    audio_capture *c = (audio_capture *)cookie;
    std::lock_guard<std::mutex> g(c->lock_);
    c->opens_++;
    if (c->refuse_open_) {
        snprintf(why, size, "refused by the test");
        return -1;
    }
    *stream = c;
    return 0;
}

int audio_capture::write_cb(void *stream, const int16_t *stereo, int frames, char *why,
                            unsigned size)
{
    audio_capture *c = (audio_capture *)stream;
    std::unique_lock<std::mutex> g(c->lock_);
    // Waits with the lock released while writes are held, so the count rises only once they are
    // released.
    c->released_.wait(g, [c] { return !c->hold_writes_; });
    c->writes_++;
    if (c->fail_writes_) {
        snprintf(why, size, "device gone");
        return -1;
    }
    // frames counts stereo pairs: 256 frames append 512 interleaved samples.
    c->samples_.insert(c->samples_.end(), stereo, stereo + (size_t)frames * 2);
    return 0;
}

void audio_capture::close_cb(void *stream)
{
    audio_capture *c = (audio_capture *)stream;
    std::lock_guard<std::mutex> g(c->lock_);
    c->closes_++;
}

int64_t audio_capture::now_cb(void *cookie)
{
    audio_capture *c = (audio_capture *)cookie;
    {
        std::lock_guard<std::mutex> g(c->lock_);
        if (c->fake_clock_)
            return c->clock_ms_;
    }
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 5 s and 250000000 ns give 5250 ms.
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

bool audio_capture_wait(const std::function<bool()> &pred, int timeout_ms)
{
    for (int waited = 0, bound = test_ms(timeout_ms); waited < bound; waited += 5) {
        if (pred())
            return true;
        // A last check after the loop catches a condition that became true during the final 5 ms
        // sleep.
        usleep(5000);
    }
    return pred();
}
