/*
 * Runs the preview's receive thread: it polls a finder given ctx->ndi_ip until a source matching
 * the channel's IP and name appears, connects a BGRX/BGRA receiver to it and captures until f_exit
 * is set. Audio goes through the record's fixed interleaved buffer into the eight meters, whose
 * readings land in qpm_levels, and on to the output for the chosen pair. Pictures rotate through
 * the video slots under the record's lock. Each new picture or reading queues a GTK redraw, and
 * held pictures are freed before the receiver is destroyed.
 */
#include "common/veltrox_io_preview/veltrox_io_preview_recv.h"

#include <stdio.h>
#include <string.h>

#include "common/veltrox_io_preview/qpm.h"

namespace {

// Every sample fed to the meters, real or silent, advances them by one 48 kHz period, so meter
// time follows the samples fed, not the clock.
const double sample_step = 1.0 / 48000;
const int timeout_silence_samples = 1920; /* 40 ms at 48 kHz */

#define DEBUG(...)                                  \
    do {                                            \
        if (veltrox_io_preview_debugging())         \
            fprintf(stderr, __VA_ARGS__);           \
    } while (0)

struct lock_guard {
    pthread_mutex_t *m;
    explicit lock_guard(pthread_mutex_t *mutex) : m(mutex) { pthread_mutex_lock(m); }
    ~lock_guard() { pthread_mutex_unlock(m); }
};

// "HOST (cam)" with "(cam)" gives n 10 and t 5, so the bytes from s + 5 are compared. A tail
// longer than s never matches; an empty one always does.
bool ends_with(const char *s, const char *tail)
{
    size_t n = strlen(s), t = strlen(tail);
    return n >= t && memcmp(s + n - t, tail, t) == 0;
}

// Publishes each meter's current dB reading to the atomics the meter drawing reads, then queues
// one meter redraw.
void update_levels(veltrox_io_preview_t *ctx)
{
    for (int j = 0; j < VELTROX_IO_PREVIEW_METERS; j++) {
        double db = 0;
        qpm_value_curr(ctx->qpm[j], 1.0, &db);
        ctx->qpm_levels[j].store(db);
    }
    veltrox_io_preview_request_uv(ctx);
}

void feed_silence(veltrox_io_preview_t *ctx, int samples)
{
    for (int j = 0; j < VELTROX_IO_PREVIEW_METERS; j++)
        for (int i = 0; i < samples; i++)
            qpm_sample(ctx->qpm[j], 0.0, sample_step);
}

/* One interleaved frame into the meters: sample frame by sample frame, the
 * first eight channels; meters past the frame's channels get zeros. */
void feed_meters(veltrox_io_preview_t *ctx, const int16_t *s, int channels, int samples)
{
    // Sample frame i begins i * channels values in, computed in size_t. Dividing by 32767 puts
    // full scale near 1.0.
    for (int i = 0; i < samples; i++) {
        const int16_t *frame = s + (size_t)i * channels;
        for (int j = 0; j < VELTROX_IO_PREVIEW_METERS; j++)
            qpm_sample(ctx->qpm[j], j < channels ? frame[j] / 32767.0 : 0.0, sample_step);
    }
}

// Pair p plays channels 2p - 2 and 2p - 1, so pair 2 gives 2 and 3; pair 0 passes -1 for both. A
// failed play is only logged, and only under debugging.
void play_audio(veltrox_io_preview_t *ctx, int channels, int samples)
{
    int pair = ctx->track_state.load();
    int left = pair ? 2 * pair - 2 : -1;
    int right = pair ? 2 * pair - 1 : -1;
    int rc = platform_audio_play_pair(ctx->audio, ctx->audio_interleaved_buf, channels, samples,
                                      left, right);
    if (rc)
        DEBUG("%s:%d: no_samples=%d not played (%d)\n", __func__, __LINE__, samples, rc);
}

void on_audio(veltrox_io_preview_t *ctx, const NDIlib_v3 *api, NDIlib_audio_frame_v2_t *audio)
{
    // A frame of 2 channels by 1920 samples needs 7680 bytes of the buffer; a negative count also
    // fails the check.
    int channels = audio->no_channels, samples = audio->no_samples;
    /* The conversion target is fixed: a frame it cannot hold is dropped
     * rather than written past its end. */
    bool fits = channels >= 0 && samples >= 0 &&
                (size_t)samples * (size_t)channels * 2 <= VELTROX_IO_PREVIEW_AUDIO_BYTES;
    if (!fits) {
        api->NDIlib_recv_free_audio_v2(ctx->ndi_recv, audio);
        fprintf(stderr, "%s: audio frame of %d x %d samples dropped (too large)\n", __func__,
                samples, channels);
        return;
    }

    if (channels > 0 && samples > 0) {
        ctx->audio_interleaved.reference_level = 0;
        ctx->audio_interleaved.p_data = ctx->audio_interleaved_buf;
        api->NDIlib_util_audio_to_interleaved_16s_v2(audio, &ctx->audio_interleaved);
    }
    // The frame is freed on both paths once converted, because the rest reads only the interleaved
    // buffer and the two saved counts.
    api->NDIlib_recv_free_audio_v2(ctx->ndi_recv, audio);

    // A frame without channels still advances the meters by its sample count, as silence.
    if (channels > 0)
        feed_meters(ctx, ctx->audio_interleaved_buf, channels, samples);
    else
        feed_silence(ctx, samples);
    update_levels(ctx);
    play_audio(ctx, channels, samples);
}

bool video_drawable(const NDIlib_video_frame_v2_t *v)
{
    return v->p_data && v->xres > 0 && v->yres > 0 &&
           (v->FourCC == NDIlib_FourCC_type_BGRX || v->FourCC == NDIlib_FourCC_type_BGRA) &&
           v->line_stride_in_bytes >= 0;
}

void on_video(veltrox_io_preview_t *ctx, const NDIlib_v3 *api, const NDIlib_video_frame_v2_t *video)
{
    DEBUG("%s:%d video (%dx%d)\n", __func__, __LINE__, video->xres, video->yres);
    if (!video_drawable(video)) {
        DEBUG("%s:%d video frame skipped (format %08x)\n", __func__, __LINE__,
              (unsigned)video->FourCC);
        api->NDIlib_recv_free_video_v2(ctx->ndi_recv, video);
        return;
    }

    // The MIDDLE frame, never shown, is pushed out, BOTTOM becomes next to show and the new frame
    // becomes BOTTOM; TOP, on screen, is untouched. Only these copies run under the lock.
    NDIlib_video_frame_v2_t unshown;
    {
        lock_guard guard(&ctx->lock);
        unshown = ctx->video_datas[VIDEO_FRAME_MIDDLE];
        ctx->video_datas[VIDEO_FRAME_MIDDLE] = ctx->video_datas[VIDEO_FRAME_BOTTOM];
        ctx->video_datas[VIDEO_FRAME_BOTTOM] = *video;
    }
    // Freed outside the lock; an empty slot has nothing to free.
    if (unshown.p_data)
        api->NDIlib_recv_free_video_v2(ctx->ndi_recv, &unshown);
    veltrox_io_preview_request_pic(ctx);
}

void capture_loop(veltrox_io_preview_t *ctx, const NDIlib_v3 *api)
{
    // f_exit is read once per pass and each capture is given a 50 ms timeout, so an exit request
    // is seen after about one wait and one frame's handling.
    while (!ctx->f_exit.load()) {
        NDIlib_video_frame_v2_t video;
        NDIlib_audio_frame_v2_t audio;
        NDIlib_metadata_frame_t metadata;
        memset(&video, 0, sizeof(video));
        memset(&audio, 0, sizeof(audio));
        memset(&metadata, 0, sizeof(metadata));

        DEBUG("%s:%d ctx->f_exit=%d\n", __func__, __LINE__, ctx->f_exit.load());
        NDIlib_frame_type_e e =
            api->NDIlib_recv_capture_v2(ctx->ndi_recv, &video, &audio, &metadata, 50);
        DEBUG("%s:%d e=%d\n", __func__, __LINE__, (int)e);

        switch (e) {
        case NDIlib_frame_type_none:
            DEBUG("%s:%d timeout\n", __func__, __LINE__);
            feed_silence(ctx, timeout_silence_samples);
            update_levels(ctx);
            break;
        case NDIlib_frame_type_video:
            on_video(ctx, api, &video);
            break;
        case NDIlib_frame_type_audio:
            on_audio(ctx, api, &audio);
            break;
        case NDIlib_frame_type_metadata:
            DEBUG("%s:%d NDIlib_frame_type_metadata\n", __func__, __LINE__);
            api->NDIlib_recv_free_metadata(ctx->ndi_recv, &metadata);
            break;
        case NDIlib_frame_type_error:
            fprintf(stderr, "%s:%d NDIlib_frame_type_error\n", __func__, __LINE__);
            break;
        case NDIlib_frame_type_status_change:
            DEBUG("%s:%d NDIlib_frame_type_status_change\n", __func__, __LINE__);
            break;
        }
    }
}

/* Waits for the channel's source; false when asked to end first. A retry
 * looks at the current list again after one wait, changed or not. */
bool find_source(veltrox_io_preview_t *ctx, const NDIlib_v3 *api, NDIlib_find_instance_t finder,
                 NDIlib_source_t *found, bool retry)
{
    // Each pass waits up to 100 ms and checks f_exit between waits; the first matching source in
    // list order is copied out.
    while (!ctx->f_exit.load()) {
        bool changed = api->NDIlib_find_wait_for_sources(finder, 100);
        if (!changed && !retry)
            continue;
        retry = false;
        uint32_t count = 0;
        const NDIlib_source_t *sources = api->NDIlib_find_get_current_sources(finder, &count);
        if (!sources)
            count = 0;
        fprintf(stderr, "%s: found %d ndi sources\n", __func__, (int)count);
        for (uint32_t i = 0; i < count; i++) {
            const NDIlib_source_t *s = &sources[i];
            fprintf(stderr, "%s: ndi_name=[%s], url_address=[%s]\n", __func__,
                    s->p_ndi_name ? s->p_ndi_name : "", s->p_url_address ? s->p_url_address : "");
            if (veltrox_io_preview_source_match(ctx->ndi_ip, ctx->ndi_name, s)) {
                *found = *s;
                return true;
            }
        }
    }
    return false;
}

// Frees every slot holding a frame, the on-screen one included, under the lock so the drawing
// never reads a slot being freed, and zeroes each so it reads as empty afterwards.
void release_slots(veltrox_io_preview_t *ctx, const NDIlib_v3 *api)
{
    lock_guard guard(&ctx->lock);
    for (int i = 0; i < VIDEO_FRAME_LAST; i++) {
        if (ctx->video_datas[i].p_data)
            api->NDIlib_recv_free_video_v2(ctx->ndi_recv, &ctx->video_datas[i]);
        memset(&ctx->video_datas[i], 0, sizeof(ctx->video_datas[i]));
    }
}

} // namespace

int veltrox_io_preview_source_match(const char *ip, const char *name, const NDIlib_source_t *src)
{
    const char *url = src->p_url_address, *ndi_name = src->p_ndi_name;
    if (!url || !ndi_name || !*ip || !*name)
        return 0;

    size_t ip_len = strlen(ip);
    // The URL must continue with ':' right after ip, so an address that merely begins with ip but
    // runs longer is rejected.
    if (strncmp(url, ip, ip_len) != 0 || url[ip_len] != ':')
        return 0;
    fprintf(stderr, "%s: ip match\n", __func__);

    /* "HOST (name)": the channel's name is the whole of the parenthesis that
     * ends the NDI name, wherever else it may appear. */
    char wanted[1030];
    // The name "cam" gives "(cam)": "HOST (cam)" ends with it, "HOST (cam 2)" does not.
    snprintf(wanted, sizeof(wanted), "(%s)", name);
    if (!ends_with(ndi_name, wanted)) {
        fprintf(stderr, "%s: name does not match (%s)\n", __func__, name);
        return 0;
    }
    fprintf(stderr, "%s: name match\n", __func__);
    return 1;
}

void *veltrox_io_preview_ndi_proc(void *arg)
{
    veltrox_io_preview_t *ctx = (veltrox_io_preview_t *)arg;
    const NDIlib_v3 *api = veltrox_io_preview_api();
    fprintf(stderr, "%s: entering\n", __func__);

    NDIlib_find_create_t find_create = {false, NULL, ctx->ndi_ip};
    NDIlib_find_instance_t finder = api->NDIlib_find_create_v2(&find_create);
    if (!finder) {
        fprintf(stderr, "%s: NDIlib_find_create2 failed\n", __func__);
    } else {
        NDIlib_source_t source;
        bool retry = false;
        // Repeats until a receiver exists or find_source reports an exit. ctx->ndi_recv must be
        // NULL on entry, or the search is skipped.
        while (!ctx->ndi_recv && find_source(ctx, api, finder, &source, retry)) {
            NDIlib_recv_create_v3_t recv_create;
            memset(&recv_create, 0, sizeof(recv_create));
            recv_create.source_to_connect_to = source;
            recv_create.color_format = NDIlib_recv_color_format_BGRX_BGRA;
            recv_create.bandwidth = NDIlib_recv_bandwidth_highest;
            recv_create.allow_video_fields = false;
            recv_create.p_ndi_name = NULL;
            ctx->ndi_recv = api->NDIlib_recv_create_v3(&recv_create);
            /* No receiver: back to searching rather than capturing on nothing. */
            if (!ctx->ndi_recv)
                fprintf(stderr, "%s: NDIlib_recv_create_v3 failed, searching again\n", __func__);
            // After any attempt the next search rereads the list at once, so a failed create is
            // retried on the same source without waiting for the list to change.
            retry = true;
        }
        if (ctx->ndi_recv)
            capture_loop(ctx, api);
    }

    fprintf(stderr, "\n\n%s: exiting loop\n", __func__);
    // Slots are released before the receiver because their frames are freed through it. Clearing
    // ctx->ndi_recv leaves the record without a receiver.
    if (ctx->ndi_recv) {
        release_slots(ctx, api);
        api->NDIlib_recv_destroy(ctx->ndi_recv);
        ctx->ndi_recv = NULL;
    }
    if (finder)
        api->NDIlib_find_destroy(finder);
    fprintf(stderr, "%s: exiting thread\n", __func__);
    return NULL;
}
