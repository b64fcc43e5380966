#ifndef VELTROX_PLATFORM_AUDIO_H
#define VELTROX_PLATFORM_AUDIO_H

/* Audio output of 48 kHz stereo 16-bit samples. A writer thread of its own
 * feeds the sink from a bounded buffer, so the thread that plays never waits
 * for the sound server. The sink is opened lazily by the first frame played,
 * and again at most every 3 seconds after a failure; without a sound server
 * the output plays silence (one line says so). */

#include <stdint.h>

#define PLATFORM_AUDIO_RATE 48000
#define PLATFORM_AUDIO_REOPEN_MS 3000

/* Where the samples go: PulseAudio by default; tests put a capturing sink in
 * its place. Results are 0 or negative; on failure `why` gets the reason. */
typedef struct platform_audio_sink_ops {
    int (*open)(void *cookie, const char *name, void **stream, char *why, unsigned size);
    int (*write)(void *stream, const int16_t *stereo, int frames, char *why, unsigned size);
    void (*close)(void *stream);
    int64_t (*now_ms)(void *cookie); /* NULL: the monotonic clock */
} platform_audio_sink_ops_t;

typedef struct platform_audio_desc platform_audio_t;

/* Sink of the outputs created from now on (NULL: PulseAudio again). */
void platform_audio_set_default_sink(const platform_audio_sink_ops_t *ops, void *cookie);

/* A closed output named `name` (the sound server's stream name). */
platform_audio_t *platform_audio_create(const char *name);

/* Stops the writer thread, closes the output and frees it; sets *a to NULL. */
void platform_audio_destroy(platform_audio_t **a);

/* Queues one frame of `frames` sample frames taken from interleaved samples
 * of `channels` channels: left from channel `left`, right from `right`; a
 * negative or missing channel plays zeros. Returns 0 when queued; -EAGAIN
 * while the output is not open (an open attempt may have been started; the
 * frame is not played); -ENOBUFS when the buffer has no room (frame
 * dropped); -EINVAL for bad arguments. */
int platform_audio_play_pair(platform_audio_t *a, const int16_t *interleaved, int channels,
                             int frames, int left, int right);

/* Software gain 0..1 applied to what is queued from now on. Any thread. */
void platform_audio_set_gain(platform_audio_t *a, double gain);

/* 1 while the sink is open and taking samples (not silence). */
int platform_audio_is_open(platform_audio_t *a);

#endif
