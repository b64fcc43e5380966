/* The fake NDI runtime: see ndi_fake.h. Built twice, with and without its
 * entry point. */

#include "tests/support/ndi_fake/ndi_fake.h"

#include "platform/platform_ndi.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Exports with C linkage and default visibility, so a loader finds NDIlib_v3_load and the
// ndi_fake_* controls under their plain names.
#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

using clock_type = std::chrono::steady_clock;

// A frame pushed by a test. The member that matches type holds it and the others stay zeroed, so
// freeing all three pointers is harmless.
struct queued_frame {
    NDIlib_frame_type_e type;
    NDIlib_video_frame_v2_t video;
    NDIlib_audio_frame_v2_t audio;
    NDIlib_metadata_frame_t metadata;
};

// fps 0 turns video off and channels 0 turns audio off. next_video and next_audio are due times
// moved on by one period per frame given out, not reset to now, so a capture that comes late gets
// the missed frames back to back.
struct stream_state {
    int fps = 0, xres = 0, yres = 0, channels = 0;
    clock_type::time_point next_video, next_audio;
    std::vector<std::vector<uint8_t>> pool; /* video buffers, reused once freed */
    // Parallel to pool: true while that buffer is handed out and not yet freed.
    std::vector<bool> pool_out;
    // 960 samples at 48 kHz make the 20 ms, and every stream audio frame points into this one
    // buffer.
    std::vector<float> audio; /* one 20 ms frame, planar */
};

// Every field is read and written under lock. changed is notified when sources, the queue or the
// stream change, which wakes find_wait_for_sources and recv_capture_v2.
struct fake_state {
    std::mutex lock;
    std::condition_variable changed;
    bool fail_init = false;
    // The number of coming recv_create_v3 calls that return NULL.
    int fail_receivers = 0;
    // Bumped on each added source and on reset; a finder reports a change whenever its
    // seen_generation differs.
    int sources_generation = 0;
    std::vector<std::pair<std::string, std::string>> sources;
    std::deque<queued_frame> queue;
    // Pool buffers leave the map once freed; queued buffers stay in it, marked true.
    std::map<const void *, bool> video_out; /* p_data -> freed */
    stream_state stream;
    ndi_fake_stats_t stats;
};

fake_state &fake()
{
    static fake_state *s = new fake_state(); /* lives as long as the process */
    return *s;
}

// Holds copies of the source strings, so the pointers in list stay valid until the next
// find_get_current_sources on this finder or find_destroy. seen_generation starts at -1 and the
// global count at 0, so a new finder's first wait returns true at once.
struct finder {
    int seen_generation = -1;
    std::vector<std::string> names, urls;
    std::vector<NDIlib_source_t> list;
};

// Counts every call and succeeds unless ndi_fake_fail_init has set the failure.
bool initialize(void)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().stats.initialized++;
    return !fake().fail_init;
}

void destroy(void)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().stats.destroyed++;
}

NDIlib_find_instance_t find_create_v2(const NDIlib_find_create_t *create)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().stats.finders_created++;
    // A NULL create or a NULL extra-IP string is recorded as ""; a longer string is cut to fit the
    // stats buffer.
    snprintf(fake().stats.extra_ips, sizeof(fake().stats.extra_ips), "%s",
             create && create->p_extra_ips ? create->p_extra_ips : "");
    return new finder();
}

void find_destroy(NDIlib_find_instance_t f)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().stats.finders_destroyed++;
    delete (finder *)f;
}

bool find_wait_for_sources(NDIlib_find_instance_t f, uint32_t timeout_ms)
{
    finder *fi = (finder *)f;
    std::unique_lock<std::mutex> g(fake().lock);
    // The predicate guards against spurious wake-ups. On a change the new generation is marked as
    // seen, so each change is reported once per finder.
    fake().changed.wait_for(g, std::chrono::milliseconds(timeout_ms),
                            [&] { return fi->seen_generation != fake().sources_generation; });
    if (fi->seen_generation == fake().sources_generation)
        return false;
    fi->seen_generation = fake().sources_generation;
    return true;
}

const NDIlib_source_t *find_get_current_sources(NDIlib_find_instance_t f, uint32_t *count)
{
    finder *fi = (finder *)f;
    std::lock_guard<std::mutex> g(fake().lock);
    // The copies are rebuilt from the current sources on every call; the returned array belongs to
    // the finder.
    fi->names.clear();
    fi->urls.clear();
    for (const auto &s : fake().sources) {
        fi->names.push_back(s.first);
        fi->urls.push_back(s.second);
    }
    fi->list.clear();
    for (size_t i = 0; i < fi->names.size(); i++)
        fi->list.push_back({fi->names[i].c_str(), fi->urls[i].c_str()});
    *count = (uint32_t)fi->list.size();
    return fi->list.data();
}

NDIlib_recv_instance_t recv_create_v3(const NDIlib_recv_create_v3_t *create)
{
    std::lock_guard<std::mutex> g(fake().lock);
    ndi_fake_stats_t &st = fake().stats;
    // Each call made while failures are armed uses one of them up.
    if (fake().fail_receivers > 0) {
        fake().fail_receivers--;
        st.receiver_failures++;
        return NULL;
    }
    st.receivers_created++;
    snprintf(st.connected_url, sizeof(st.connected_url), "%s",
             create->source_to_connect_to.p_url_address);
    st.color_format = create->color_format;
    st.bandwidth = create->bandwidth;
    // The handle is a heap int with no state of its own: all receivers read the one shared queue
    // and stream, and stats describe the latest receiver.
    return new int(1);
}

void recv_destroy(NDIlib_recv_instance_t r)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().stats.receivers_destroyed++;
    delete (int *)r;
}

/* Hands out a live-stream frame when one is due; the lock is held. */
NDIlib_frame_type_e stream_frame(NDIlib_video_frame_v2_t *video, NDIlib_audio_frame_v2_t *audio)
{
    stream_state &s = fake().stream;
    auto now = clock_type::now();
    // Video is checked before audio, so when both are due, video goes first and audio follows on
    // the next call. At 25 fps the due time moves 40000 µs per frame, even when no buffer is free.
    if (s.fps && now >= s.next_video) {
        s.next_video += std::chrono::microseconds(1000000 / s.fps);
        // The first buffer not handed out is used; registering it in video_out lets
        // recv_free_video_v2 tell it from foreign pointers.
        for (size_t i = 0; i < s.pool.size(); i++) {
            if (s.pool_out[i])
                continue;
            s.pool_out[i] = true;
            memset(video, 0, sizeof(*video));
            video->xres = s.xres;
            video->yres = s.yres;
            video->FourCC = NDIlib_FourCC_type_BGRX;
            video->frame_rate_N = s.fps;
            video->frame_rate_D = 1;
            video->p_data = s.pool[i].data();
            video->line_stride_in_bytes = s.xres * 4;
            fake().video_out[video->p_data] = false;
            fake().stats.video_out++;
            return NDIlib_frame_type_video;
        }
        /* Every buffer still held: the frame is lost, as on a slow link. */
    }
    // 960 samples at 48000 Hz make 20 ms; the channel planes lie 960 floats apart in the shared
    // buffer.
    if (s.channels && now >= s.next_audio) {
        s.next_audio += std::chrono::milliseconds(20);
        memset(audio, 0, sizeof(*audio));
        audio->sample_rate = 48000;
        audio->no_channels = s.channels;
        audio->no_samples = 960;
        audio->p_data = s.audio.data();
        audio->channel_stride_in_bytes = 960 * sizeof(float);
        fake().stats.audio_out++;
        return NDIlib_frame_type_audio;
    }
    return NDIlib_frame_type_none;
}

// The wait in recv_capture_v2 ends at the earliest enabled stream due time, or at the deadline
// when none comes sooner.
clock_type::time_point next_due(clock_type::time_point deadline)
{
    const stream_state &s = fake().stream;
    auto due = deadline;
    if (s.fps && s.next_video < due)
        due = s.next_video;
    if (s.channels && s.next_audio < due)
        due = s.next_audio;
    return due;
}

NDIlib_frame_type_e recv_capture_v2(NDIlib_recv_instance_t r, NDIlib_video_frame_v2_t *video,
                                    NDIlib_audio_frame_v2_t *audio,
                                    NDIlib_metadata_frame_t *metadata, uint32_t timeout_ms)
{
    // Queued frames go out first, in push order, then stream frames. When nothing is due it sleeps
    // until the next due time or a push, and returns none once the deadline has passed; a
    // timeout_ms of 0 makes a single pass.
    std::unique_lock<std::mutex> g(fake().lock);
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (!fake().queue.empty()) {
            queued_frame f = fake().queue.front();
            fake().queue.pop_front();
            switch (f.type) {
            case NDIlib_frame_type_video:
                *video = f.video;
                // A queued video buffer is registered as held, so its free is checked the same way
                // as a stream buffer's.
                fake().video_out[f.video.p_data] = false;
                fake().stats.video_out++;
                break;
            case NDIlib_frame_type_audio:
                *audio = f.audio;
                fake().stats.audio_out++;
                break;
            // Only metadata frames reach here, the one other type the pushers queue.
            default:
                *metadata = f.metadata;
                fake().stats.metadata_out++;
                break;
            }
            return f.type;
        }
        NDIlib_frame_type_e t = stream_frame(video, audio);
        if (t != NDIlib_frame_type_none)
            return t;
        if (clock_type::now() >= deadline)
            return NDIlib_frame_type_none;
        // Woken by a push, a new stream or the due time; the loop then checks everything again
        // from the top.
        fake().changed.wait_until(g, next_due(deadline));
    }
}

void recv_free_video_v2(NDIlib_recv_instance_t r, const NDIlib_video_frame_v2_t *video)
{
    std::lock_guard<std::mutex> g(fake().lock);
    // An unknown pointer counts as foreign and one already freed counts as double freed, and
    // neither frees anything. Otherwise it is marked freed: a pool buffer goes back to the pool,
    // while a queued buffer is released but keeps its entry, so a second free of it is counted.
    auto it = fake().video_out.find(video->p_data);
    if (it == fake().video_out.end()) {
        fake().stats.video_foreign_freed++;
        return;
    }
    if (it->second) {
        fake().stats.video_double_freed++;
        return;
    }
    it->second = true;
    fake().stats.video_freed++;
    stream_state &s = fake().stream;
    for (size_t i = 0; i < s.pool.size(); i++) {
        if (s.pool[i].data() == video->p_data) {
            s.pool_out[i] = false;
            fake().video_out.erase(it);
            return;
        }
    }
    /* A queued frame's pixels are gone for good: a later read is a
     * use-after-free the sanitizer reports. */
    free(video->p_data);
}

void recv_free_audio_v2(NDIlib_recv_instance_t r, const NDIlib_audio_frame_v2_t *audio)
{
    std::lock_guard<std::mutex> g(fake().lock);
    // The stream's shared audio buffer is kept; a queued frame's samples are freed. Every call is
    // counted.
    fake().stats.audio_freed++;
    if (audio->p_data != fake().stream.audio.data())
        free(audio->p_data);
}

void recv_free_metadata(NDIlib_recv_instance_t r, const NDIlib_metadata_frame_t *metadata)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().stats.metadata_freed++;
    free(metadata->p_data);
}

// Clamps to the int16 range before rounding, so a sample beyond full scale saturates instead of
// wrapping.
int16_t to_16(float f, double gain)
{
    double v = f * gain;
    if (v > 32767)
        v = 32767;
    if (v < -32768)
        v = -32768;
    return (int16_t)lrint(v);
}

void audio_to_interleaved_16s_v2(const NDIlib_audio_frame_v2_t *src,
                                 NDIlib_audio_frame_interleaved_16s_t *dst)
{
    dst->sample_rate = src->sample_rate;
    dst->no_channels = src->no_channels;
    dst->no_samples = src->no_samples;
    dst->timecode = src->timecode;
    // The caller sets dst->reference_level in dB and provides dst->p_data with room for
    // no_channels * no_samples values. At 0 dB the gain is 32767, so 1.0 becomes 32767; at 20 dB
    // it is 327670, so 0.5 clamps to 32767.
    const double gain = pow(10.0, dst->reference_level / 20.0) * 32767.0;
    for (int c = 0; c < src->no_channels; c++) {
        const float *plane =
            (const float *)((const uint8_t *)src->p_data + (size_t)c * src->channel_stride_in_bytes);
        // Output is interleaved: sample i of channel c goes to index i * channels + c, e.g. sample
        // 3 of channel 1 of 2 goes to index 7.
        for (int i = 0; i < src->no_samples; i++)
            dst->p_data[(size_t)i * src->no_channels + c] = to_16(plane[i], gain);
    }
    std::lock_guard<std::mutex> g(fake().lock);
    fake().stats.converted++;
}

// A positional initialiser, so its order must follow the members of NDIlib_v3.
const NDIlib_v3 table = {
    initialize,          destroy,          find_create_v2,     find_destroy,
    find_wait_for_sources, find_get_current_sources, recv_create_v3, recv_destroy,
    recv_capture_v2,     recv_free_video_v2, recv_free_audio_v2, recv_free_metadata,
    audio_to_interleaved_16s_v2,
};

// The phase counts from sample start at 48000 Hz; the values stay within plus or minus amplitude.
void fill_sine(float *plane, int samples, float amplitude, double hz, int start = 0)
{
    for (int i = 0; i < samples; i++)
        plane[i] = (float)(amplitude * sin(2 * M_PI * hz * (start + i) / 48000.0));
}

} // namespace

#ifndef NDI_FAKE_NO_ENTRY
// Left out when NDI_FAKE_NO_ENTRY is defined, so that build exports only the controls.
FAKE_API const NDIlib_v3 *NDIlib_v3_load(void)
{
    return &table;
}
#endif

// Frees every queued buffer, forgets held video, stops the stream and zeroes the stats. The
// generation is bumped, not reset, so finders made earlier see a change to an empty list.
FAKE_API void ndi_fake_reset(void)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake_state &f = fake();
    f.fail_init = false;
    f.fail_receivers = 0;
    f.sources.clear();
    f.sources_generation++;
    for (auto &q : f.queue) {
        free(q.video.p_data);
        free(q.audio.p_data);
        free(q.metadata.p_data);
    }
    f.queue.clear();
    f.video_out.clear();
    f.stream = stream_state();
    memset(&f.stats, 0, sizeof(f.stats));
}

FAKE_API void ndi_fake_fail_init(int fail)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().fail_init = fail != 0;
}

FAKE_API void ndi_fake_fail_receivers(int times)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().fail_receivers = times;
}

FAKE_API void ndi_fake_add_source(const char *ndi_name, const char *url_address)
{
    std::lock_guard<std::mutex> g(fake().lock);
    fake().sources.emplace_back(ndi_name, url_address);
    fake().sources_generation++;
    fake().changed.notify_all();
}

FAKE_API void ndi_fake_push_video(int xres, int yres, uint32_t fourcc, float aspect, int stride,
                                  uint32_t rgb)
{
    queued_frame f;
    memset(&f, 0, sizeof(f));
    f.type = NDIlib_frame_type_video;
    f.video.xres = xres;
    f.video.yres = yres;
    f.video.FourCC = (NDIlib_FourCC_type_e)fourcc;
    f.video.picture_aspect_ratio = aspect;
    f.video.line_stride_in_bytes = stride;
    // A stride of 0 is recorded as given, but the buffer uses xres * 4 bytes per row. A stride
    // below that fills only the pixels that fit. At least one byte is always requested.
    int row = stride ? stride : xres * 4;
    f.video.p_data = (uint8_t *)malloc(row * yres > 0 ? (size_t)row * yres : 1);
    for (int y = 0; y < yres; y++) {
        for (int x = 0; x < xres && x < row / 4; x++) {
            uint8_t *px = f.video.p_data + (size_t)y * row + (size_t)x * 4;
            // Written as BGRX: byte 0 from rgb's low 8 bits, byte 1 from the next 8, byte 2 from
            // the next 8, and alpha 0xFF.
            px[0] = rgb & 0xFF;
            px[1] = (rgb >> 8) & 0xFF;
            px[2] = (rgb >> 16) & 0xFF;
            px[3] = 0xFF;
        }
    }
    std::lock_guard<std::mutex> g(fake().lock);
    fake().queue.push_back(f);
    fake().changed.notify_all();
}

// values holds one number per channel: a sine's amplitude at hz, or a constant level when hz is 0
// or less. Planes lie samples floats apart, e.g. 2 channels of 480 samples take 960 floats, with
// channel 1 starting at index 480.
FAKE_API void ndi_fake_push_audio(int channels, int samples, const float *values, double hz)
{
    queued_frame f;
    memset(&f, 0, sizeof(f));
    f.type = NDIlib_frame_type_audio;
    f.audio.sample_rate = 48000;
    f.audio.no_channels = channels;
    f.audio.no_samples = samples;
    f.audio.channel_stride_in_bytes = samples * (int)sizeof(float);
    size_t count = (size_t)(channels > 0 ? channels : 0) * (samples > 0 ? samples : 0);
    f.audio.p_data = (float *)malloc(count ? count * sizeof(float) : 1);
    for (int c = 0; c < channels && count; c++) {
        float *plane = f.audio.p_data + (size_t)c * samples;
        if (hz > 0)
            fill_sine(plane, samples, values[c], hz);
        else
            for (int i = 0; i < samples; i++)
                plane[i] = values[c];
    }
    std::lock_guard<std::mutex> g(fake().lock);
    fake().queue.push_back(f);
    fake().changed.notify_all();
}

FAKE_API void ndi_fake_push_metadata(const char *xml)
{
    queued_frame f;
    memset(&f, 0, sizeof(f));
    f.type = NDIlib_frame_type_metadata;
    f.metadata.p_data = strdup(xml);
    // The length counts the terminating NUL.
    f.metadata.length = (int)strlen(xml) + 1;
    std::lock_guard<std::mutex> g(fake().lock);
    fake().queue.push_back(f);
    fake().changed.notify_all();
}

FAKE_API int ndi_fake_queued(void)
{
    std::lock_guard<std::mutex> g(fake().lock);
    return (int)fake().queue.size();
}

FAKE_API void ndi_fake_stream(int fps, int xres, int yres, int channels)
{
    std::lock_guard<std::mutex> g(fake().lock);
    stream_state &s = fake().stream;
    s.fps = fps;
    s.xres = xres;
    s.yres = yres;
    s.channels = channels;
    // The due times restart at now, so the first video and audio frames are due at once. Calling
    // this with fps 0 and channels 0 stops the stream.
    s.next_video = s.next_audio = clock_type::now();
    // A nonzero fps gets 6 buffers of xres * yres * 4 bytes set to 0x40, so at most 6 frames can
    // be held before further frames are lost. Each channel gets a 1 kHz sine at amplitude 0.5.
    s.pool.assign(fps ? 6 : 0, std::vector<uint8_t>((size_t)xres * yres * 4, 0x40));
    s.pool_out.assign(s.pool.size(), false);
    s.audio.assign((size_t)channels * 960, 0.0f);
    for (int c = 0; c < channels; c++)
        fill_sine(s.audio.data() + (size_t)c * 960, 960, 0.5f, 1000.0);
    fake().changed.notify_all();
}

FAKE_API void ndi_fake_get_stats(ndi_fake_stats_t *out)
{
    // The snapshot is taken under the lock, so its counters agree with each other.
    std::lock_guard<std::mutex> g(fake().lock);
    *out = fake().stats;
}
