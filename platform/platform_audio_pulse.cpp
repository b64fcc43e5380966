/*
 * Implements the sink ops over PulseAudio's simple API: open creates a blocking playback stream of
 * 16-bit little-endian stereo, write pushes whole frames and close frees the stream. With no clock
 * given, outputs use the monotonic one.
 */
#include "platform/platform_audio_pulse.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <stdio.h>

namespace {

int pulse_open(void *cookie, const char *name, void **stream, char *why, unsigned size)
{
    pa_sample_spec sample;
    sample.format = PA_SAMPLE_S16LE;
    sample.rate = PLATFORM_AUDIO_RATE;
    sample.channels = 2;

    /* 200 ms of target latency, as a shared-mode output would keep. */
    pa_buffer_attr attr;
    attr.maxlength = (uint32_t)-1;
    // In bytes: 48000 / 5 = 9600 frames times 4 bytes gives 38400; fields set to (uint32_t)-1
    // leave their sizes to the server.
    attr.tlength = PLATFORM_AUDIO_RATE / 5 * 4;
    attr.prebuf = (uint32_t)-1;
    attr.minreq = (uint32_t)-1;
    attr.fragsize = (uint32_t)-1;

    int err = 0;
    pa_simple *s = pa_simple_new(NULL, "Veltrox", PA_STREAM_PLAYBACK, NULL, name, &sample, NULL,
                                 &attr, &err);
    if (!s) {
        snprintf(why, size, "%s", pa_strerror(err));
        return -1;
    }
    *stream = s;
    return 0;
}

int pulse_write(void *stream, const int16_t *stereo, int frames, char *why, unsigned size)
{
    int err = 0;
    // Each frame is two 16-bit samples, 4 bytes.
    if (pa_simple_write((pa_simple *)stream, stereo, (size_t)frames * 4, &err) < 0) {
        snprintf(why, size, "%s", pa_strerror(err));
        return -1;
    }
    return 0;
}

void pulse_close(void *stream)
{
    pa_simple_free((pa_simple *)stream);
}

} // namespace

const platform_audio_sink_ops_t platform_audio_pulse_ops = {pulse_open, pulse_write, pulse_close,
                                                            NULL};
