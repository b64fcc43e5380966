#ifndef VELTROX_COMMON_VELTROX_IO_PREVIEW_PRIV_H
#define VELTROX_COMMON_VELTROX_IO_PREVIEW_PRIV_H

/* The preview's record, shared by its widget, receive and drawing files. */

#include <gtk/gtk.h>
#include <pthread.h>
#include <stdint.h>

#include <atomic>

#include "platform/platform_audio.h"
#include "platform/platform_ndi.h"

#define VELTROX_IO_PREVIEW_KEY "veltrox_io_preview_t"
#define VELTROX_IO_PREVIEW_METERS 8
#define VELTROX_IO_PREVIEW_PAIRS 4
#define VELTROX_IO_PREVIEW_AUDIO_BYTES 1536384
#define VELTROX_IO_PREVIEW_METER_W 78

enum {
    VIDEO_FRAME_TOP = 0,    /* on screen */
    VIDEO_FRAME_MIDDLE = 1, /* next to show */
    VIDEO_FRAME_BOTTOM = 2, /* newest received */
    VIDEO_FRAME_LAST = 3,
};

typedef struct veltrox_io_preview_desc {
    pthread_mutex_t lock; /* recursive: the video slots and the pending flags */

    NDIlib_recv_instance_t ndi_recv;
    pthread_t ndi_thread;
    bool ndi_thread_started;
    GtkWidget *ndi_window;

    NDIlib_audio_frame_interleaved_16s_t audio_interleaved;
    int16_t audio_interleaved_buf[VELTROX_IO_PREVIEW_AUDIO_BYTES / 2];

    NDIlib_video_frame_v2_t video_datas[VIDEO_FRAME_LAST];

    std::atomic<int> f_exit;
    char ndi_ip[1024];
    char ndi_name[1024];

    GtkWidget *qpm_window;
    void *qpm[VELTROX_IO_PREVIEW_METERS];
    /* Written by the receive thread, read by the meter drawing. */
    std::atomic<double> qpm_levels[VELTROX_IO_PREVIEW_METERS];

    GtkWidget *volume_level;
    std::atomic<int> volume_value;
    GtkWidget *track_buttons[VELTROX_IO_PREVIEW_PAIRS];
    std::atomic<int> track_state; /* pair heard 1..4, 0 none */

    struct {
        int pic, uv;
        struct {
            void *pic, *uv;
        } ptr;
    } pendings;

    /* Outlives every open and close of the sound output, so the volume can
     * be set from the GTK thread at any time. */
    platform_audio_t *audio;
} veltrox_io_preview_t;

/* The loaded runtime's table, NULL without one. */
const NDIlib_v3 *veltrox_io_preview_api(void);
int veltrox_io_preview_debugging(void);

/* Queue one redraw of the picture or the meters, unless one is pending. */
void veltrox_io_preview_request_pic(veltrox_io_preview_t *ctx);
void veltrox_io_preview_request_uv(veltrox_io_preview_t *ctx);

#endif
