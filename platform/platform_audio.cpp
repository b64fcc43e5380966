/*
 * Plays 48 kHz stereo through a replaceable sink. platform_audio_play_pair picks two channels,
 * applies the gain and copies frames into a ring under the output's lock. A writer thread takes
 * chunks from the ring and writes them to the sink with the lock released. The state goes from
 * closed to opening, which a play call sets, then to open or silent, which the writer sets after
 * trying the sink's open; a failed write sets it back to closed. Destroy joins the writer before
 * closing the stream.
 */
#include "platform/platform_audio.h"

#include <errno.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <mutex>

#include "platform/platform_audio_pulse.h"

namespace {

/* Half a second of stereo: enough to ride out scheduling jitter, short
 * enough that volume and pair changes are heard promptly. */
constexpr int ring_frames = PLATFORM_AUDIO_RATE / 2;
// Largest block per sink write: 1024 frames, about 21 ms, so the writer's stack chunk is 4 KiB.
constexpr int chunk_frames = 1024;

// OUT_OPENING asks the writer to open the sink; OUT_SILENT means the last open failed and queued
// frames are discarded.
enum output_state { OUT_CLOSED, OUT_OPENING, OUT_OPEN, OUT_SILENT };

// Guards the default sink, which create reads while another thread may replace it.
std::mutex default_sink_lock;
const platform_audio_sink_ops_t *default_ops = NULL;
void *default_cookie = NULL;

int64_t monotonic_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 5 s and 250000000 ns give 5250.
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

struct platform_audio_desc {
    char name[256];
    const platform_audio_sink_ops_t *ops;
    void *cookie;
    void *stream;

    pthread_t writer;
    pthread_mutex_t lock;
    pthread_cond_t wake;
    bool stop;
    int state;
    bool has_attempted;
    // When the last open was requested, on audio_now's clock; the next one waits
    // PLATFORM_AUDIO_REOPEN_MS from it.
    int64_t last_attempt_ms;
    // Keeps the silence message to one line per run of failed opens; a successful open clears it.
    bool silence_reported;

    int16_t ring[ring_frames * 2];
    // ring_head indexes the oldest frame; ring_count frames follow it, wrapping at ring_frames.
    int ring_head, ring_count; /* in sample frames */

    std::atomic<float> gain;
};

namespace {

int64_t audio_now(platform_audio_t *a)
{
    // A sink clock lets a test sink drive the reopen timing.
    return a->ops->now_ms ? a->ops->now_ms(a->cookie) : monotonic_ms();
}

void audio_open_on_writer(platform_audio_t *a)
{
    char why[256] = "";
    void *stream = NULL;
    // Opened without the lock, since it may wait on the sound server; the result is published
    // under the lock.
    int rc = a->ops->open(a->cookie, a->name, &stream, why, sizeof(why));

    pthread_mutex_lock(&a->lock);
    if (rc == 0) {
        a->stream = stream;
        a->state = OUT_OPEN;
        a->silence_reported = false;
        fprintf(stderr, "platform_audio: %s: OK\n", a->name);
    } else {
        a->state = OUT_SILENT;
        if (!a->silence_reported)
            fprintf(stderr, "platform_audio: no sound output for %s (%s), playing silence\n",
                    a->name, why);
        a->silence_reported = true;
    }
    pthread_mutex_unlock(&a->lock);
}

/* Takes up to chunk_frames from the ring into out; the lock is held. */
int ring_take(platform_audio_t *a, int16_t *out)
{
    int n = a->ring_count < chunk_frames ? a->ring_count : chunk_frames;
    for (int i = 0; i < n; i++) {
        int at = (a->ring_head + i) % ring_frames;
        out[i * 2] = a->ring[at * 2];
        out[i * 2 + 1] = a->ring[at * 2 + 1];
    }
    a->ring_head = (a->ring_head + n) % ring_frames;
    a->ring_count -= n;
    return n;
}

void *audio_writer(void *arg)
{
    platform_audio_t *a = (platform_audio_t *)arg;
    int16_t chunk[chunk_frames * 2];

    pthread_mutex_lock(&a->lock);
    while (!a->stop) {
        // Open requests are served before the empty-ring wait, so one is handled even with nothing
        // queued.
        if (a->state == OUT_OPENING) {
            pthread_mutex_unlock(&a->lock);
            audio_open_on_writer(a);
            pthread_mutex_lock(&a->lock);
            continue;
        }
        if (a->ring_count == 0) {
            pthread_cond_wait(&a->wake, &a->lock);
            continue;
        }
        // Draining even when not open keeps the ring from filling while the output is silent.
        int n = ring_take(a, chunk);
        if (a->state != OUT_OPEN)
            continue; /* silence: the samples go nowhere */

        void *stream = a->stream;
        // Unlocked so play calls keep queuing while the sink's write blocks.
        pthread_mutex_unlock(&a->lock);
        char why[256] = "";
        int rc = a->ops->write(stream, chunk, n, why, sizeof(why));
        pthread_mutex_lock(&a->lock);
        if (rc < 0) {
            fprintf(stderr, "platform_audio: %s: write failed (%s), output closed\n", a->name,
                    why);
            a->ops->close(a->stream);
            a->stream = NULL;
            a->state = OUT_CLOSED;
            // Queued frames go with the stream; a later play call reopens once the interval since
            // the last attempt has passed.
            a->ring_count = 0;
        }
    }
    pthread_mutex_unlock(&a->lock);
    return NULL;
}

int16_t gained(int16_t s, float gain)
{
    // The gain is kept within 0..1, so the product fits; 1000 at 0.25 gives 250.
    return (int16_t)lrintf((float)s * gain);
}

} // namespace

void platform_audio_set_default_sink(const platform_audio_sink_ops_t *ops, void *cookie)
{
    std::lock_guard<std::mutex> guard(default_sink_lock);
    default_ops = ops;
    default_cookie = cookie;
}

platform_audio_t *platform_audio_create(const char *name)
{
    // The parentheses zero-fill the plain fields, so stop, has_attempted, stream and the ring
    // counts start at false, NULL and 0.
    platform_audio_t *a = new platform_audio_desc();
    snprintf(a->name, sizeof(a->name), "%s", name ? name : "");
    {
        std::lock_guard<std::mutex> guard(default_sink_lock);
        a->ops = default_ops ? default_ops : &platform_audio_pulse_ops;
        a->cookie = default_ops ? default_cookie : NULL;
    }
    a->state = OUT_CLOSED;
    a->gain.store(1.0f);
    pthread_mutex_init(&a->lock, NULL);
    pthread_cond_init(&a->wake, NULL);
    if (pthread_create(&a->writer, NULL, audio_writer, a)) {
        fprintf(stderr, "platform_audio: %s: no writer thread, playing silence\n", a->name);
        pthread_cond_destroy(&a->wake);
        pthread_mutex_destroy(&a->lock);
        delete a;
        return NULL;
    }
    return a;
}

void platform_audio_destroy(platform_audio_t **pa)
{
    if (!pa || !*pa)
        return;
    platform_audio_t *a = *pa;
    pthread_mutex_lock(&a->lock);
    a->stop = true;
    pthread_cond_signal(&a->wake);
    pthread_mutex_unlock(&a->lock);
    // Joining first lets a write in progress finish before the stream is closed.
    pthread_join(a->writer, NULL);

    if (a->stream)
        a->ops->close(a->stream);
    pthread_cond_destroy(&a->wake);
    pthread_mutex_destroy(&a->lock);
    delete a;
    *pa = NULL;
}

int platform_audio_play_pair(platform_audio_t *a, const int16_t *interleaved, int channels,
                             int frames, int left, int right)
{
    if (!a || frames < 0 || channels < 0 || (frames && channels && !interleaved))
        return -EINVAL;
    // A channel past the input's count becomes -1 and plays zeros.
    if (left >= channels)
        left = -1;
    if (right >= channels)
        right = -1;

    pthread_mutex_lock(&a->lock);
    if (a->state == OUT_CLOSED || a->state == OUT_SILENT) {
        int64_t now = audio_now(a);
        // The first call always asks for an open; later, with the last attempt at 1000, now 4001
        // is due and 4000 is not.
        bool due = !a->has_attempted || now - a->last_attempt_ms > PLATFORM_AUDIO_REOPEN_MS;
        if (due) {
            a->has_attempted = true;
            a->last_attempt_ms = now;
            a->state = OUT_OPENING;
            pthread_cond_signal(&a->wake);
        }
    }
    // Refused while closed or opening; while silent the frame is queued and the writer discards
    // it.
    if (a->state != OUT_OPEN && a->state != OUT_SILENT) {
        pthread_mutex_unlock(&a->lock);
        return -EAGAIN;
    }
    // All or nothing: with 23500 of 24000 frames queued, a frame of 600 is refused whole.
    if (ring_frames - a->ring_count < frames) {
        pthread_mutex_unlock(&a->lock);
        return -ENOBUFS;
    }

    float gain = a->gain.load();
    // With ring_head 23990 and ring_count 20, tail is 10 and writing wraps to the start.
    int tail = (a->ring_head + a->ring_count) % ring_frames;
    for (int i = 0; i < frames; i++) {
        const int16_t *in = interleaved + (size_t)i * channels;
        int at = (tail + i) % ring_frames;
        a->ring[at * 2] = left < 0 ? 0 : gained(in[left], gain);
        a->ring[at * 2 + 1] = right < 0 ? 0 : gained(in[right], gain);
    }
    a->ring_count += frames;
    pthread_cond_signal(&a->wake);
    pthread_mutex_unlock(&a->lock);
    return 0;
}

void platform_audio_set_gain(platform_audio_t *a, double gain)
{
    // The negated comparison also rejects NaN; values above 1 are clamped.
    if (!a || !(gain >= 0.0))
        return;
    a->gain.store(gain > 1.0 ? 1.0f : (float)gain);
}

int platform_audio_is_open(platform_audio_t *a)
{
    if (!a)
        return 0;
    pthread_mutex_lock(&a->lock);
    int open = a->state == OUT_OPEN;
    pthread_mutex_unlock(&a->lock);
    return open;
}
