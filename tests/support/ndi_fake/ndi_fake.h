#ifndef VELTROX_TESTS_NDI_FAKE_H
#define VELTROX_TESTS_NDI_FAKE_H

/* A stand-in NDI runtime for the tests and the bench: a shared library with
 * the runtime's entry point and, beside it, this control interface, found
 * with dlsym. Sources and frames are given by the test; every frame handed
 * out is tracked until it comes back. */

#include <stdint.h>

typedef struct ndi_fake_stats {
    int initialized, destroyed;
    int finders_created, finders_destroyed;
    int receivers_created, receivers_destroyed, receiver_failures;
    int video_out, video_freed, video_double_freed, video_foreign_freed;
    int audio_out, audio_freed, metadata_out, metadata_freed;
    int converted; /* audio frames taken to 16 bits */
    char extra_ips[256];     /* of the last finder */
    char connected_url[256]; /* source of the last receiver */
    int color_format, bandwidth;
} ndi_fake_stats_t;

extern "C" {
/* Forgets sources, queued frames and counts (frames still out stay tracked
 * no more). Call between tests, with no preview alive. */
typedef void (*ndi_fake_reset_t)(void);
/* The runtime's initialisation fails while set. */
typedef void (*ndi_fake_fail_init_t)(int fail);
/* The next `times` receiver creations fail. */
typedef void (*ndi_fake_fail_receivers_t)(int times);
/* Adds a source; finders waiting see the change. */
typedef void (*ndi_fake_add_source_t)(const char *ndi_name, const char *url_address);
/* Queues a video frame of one colour (0xRRGGBB, stored as BGRX bytes) with
 * the given format and line stride (0 is handed out as 0). */
typedef void (*ndi_fake_push_video_t)(int xres, int yres, uint32_t fourcc, float aspect,
                                      int stride, uint32_t rgb);
/* Queues an audio frame: channel c holds the constant values[c], or a sine
 * of that amplitude at hz when hz > 0. */
typedef void (*ndi_fake_push_audio_t)(int channels, int samples, const float *values, double hz);
/* Queues a metadata frame. */
typedef void (*ndi_fake_push_metadata_t)(const char *xml);
/* Frames queued but not yet captured. */
typedef int (*ndi_fake_queued_t)(void);
/* Live source: video at fps (0 stops) of xres by yres from a pool of
 * buffers, and 20 ms of audio of `channels` channels every 20 ms. */
typedef void (*ndi_fake_stream_t)(int fps, int xres, int yres, int channels);
typedef void (*ndi_fake_get_stats_t)(ndi_fake_stats_t *out);
}

#endif
