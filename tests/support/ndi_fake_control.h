#ifndef VELTROX_TESTS_NDI_FAKE_CONTROL_H
#define VELTROX_TESTS_NDI_FAKE_CONTROL_H

/* The fake NDI runtime's control interface, looked up in the built library
 * (tests/ndi_fake/ in the build tree). Point "NDI_RUNTIME_DIR_V3" at
 * ndi_fake_dir() before veltrox_io_preview_init to load the same copy. */

#include "tests/support/ndi_fake/ndi_fake.h"

#include <string>

/* Folders holding the fake and its twin without the entry point. */
std::string ndi_fake_dir(void);
std::string ndi_fake_noentry_dir(void);

struct ndi_fake_control {
    ndi_fake_reset_t reset;
    ndi_fake_fail_init_t fail_init;
    ndi_fake_fail_receivers_t fail_receivers;
    ndi_fake_add_source_t add_source;
    ndi_fake_push_video_t push_video;
    ndi_fake_push_audio_t push_audio;
    ndi_fake_push_metadata_t push_metadata;
    ndi_fake_queued_t queued;
    ndi_fake_stream_t stream;
    ndi_fake_get_stats_t get_stats;

    ndi_fake_stats_t stats() const
    {
        ndi_fake_stats_t s;
        get_stats(&s);
        return s;
    }
};

/* The control functions, loaded on first use; the process ends with a
 * message when the fake cannot be loaded. */
const ndi_fake_control &ndi_fake(void);

#endif
