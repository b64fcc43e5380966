#ifndef VELTROX_TESTS_AUDIO_CAPTURE_H
#define VELTROX_TESTS_AUDIO_CAPTURE_H

/* A sound output sink that keeps what it is given, for tests of what a
 * program plays. Installed as the default sink for its lifetime. It can
 * refuse to open, fail its writes, hold its writes (a stalled server) and
 * run on a clock the test sets. */

#include "platform/platform_audio.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class audio_capture {
public:
    audio_capture();
    ~audio_capture();
    audio_capture(const audio_capture &) = delete;
    audio_capture &operator=(const audio_capture &) = delete;

    /* Interleaved stereo samples written so far. */
    std::vector<int16_t> samples();
    int opens();  /* attempts, failed ones included */
    int closes();
    int writes();

    void refuse_open(bool refuse);
    void fail_writes(bool fail);
    void hold_writes(bool hold);
    /* From now on the output's clock reads ms (milliseconds). */
    void set_clock_ms(int64_t ms);

private:
    static int open_cb(void *cookie, const char *name, void **stream, char *why, unsigned size);
    static int write_cb(void *stream, const int16_t *stereo, int frames, char *why,
                        unsigned size);
    static void close_cb(void *stream);
    static int64_t now_cb(void *cookie);

    std::mutex lock_;
    std::condition_variable released_;
    std::vector<int16_t> samples_;
    int opens_ = 0, closes_ = 0, writes_ = 0;
    bool refuse_open_ = false, fail_writes_ = false, hold_writes_ = false;
    bool fake_clock_ = false;
    int64_t clock_ms_ = 0;
    platform_audio_sink_ops_t ops_;
};

/* Polls pred() until it holds or timeout_ms passes (no main loop run). */
bool audio_capture_wait(const std::function<bool()> &pred, int timeout_ms = 5000);

#endif
