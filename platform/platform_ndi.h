#ifndef VELTROX_PLATFORM_NDI_H
#define VELTROX_PLATFORM_NDI_H

/* The NDI receive runtime (version 3) as this program uses it: our own
 * declarations of its function table and of the few records that cross it,
 * written for the calls we make. The runtime is loaded at run time from the
 * folder named in "NDI_RUNTIME_DIR_V3"; nothing of it is linked in. */

#include <stddef.h>
#include <stdint.h>

#define PLATFORM_NDI_ENV "NDI_RUNTIME_DIR_V3"
#define PLATFORM_NDI_FILE "libndi.so.3"
#define PLATFORM_NDI_ENTRY "NDIlib_v3_load"

/* Four characters packed first-to-lowest byte. */
#define NDI_LIB_FOURCC(a, b, c, d)                                                              \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
     ((uint32_t)(uint8_t)(d) << 24))

typedef enum NDIlib_frame_type_e {
    NDIlib_frame_type_none = 0,
    NDIlib_frame_type_video = 1,
    NDIlib_frame_type_audio = 2,
    NDIlib_frame_type_metadata = 3,
    NDIlib_frame_type_error = 4,
    NDIlib_frame_type_status_change = 100,
} NDIlib_frame_type_e;

typedef enum NDIlib_FourCC_type_e {
    NDIlib_FourCC_type_BGRA = NDI_LIB_FOURCC('B', 'G', 'R', 'A'),
    NDIlib_FourCC_type_BGRX = NDI_LIB_FOURCC('B', 'G', 'R', 'X'),
} NDIlib_FourCC_type_e;

typedef enum NDIlib_recv_color_format_e {
    NDIlib_recv_color_format_BGRX_BGRA = 0,
} NDIlib_recv_color_format_e;

typedef enum NDIlib_recv_bandwidth_e {
    NDIlib_recv_bandwidth_highest = 100,
} NDIlib_recv_bandwidth_e;

typedef void *NDIlib_find_instance_t;
typedef void *NDIlib_recv_instance_t;

typedef struct NDIlib_source_t {
    const char *p_ndi_name;
    const char *p_url_address;
} NDIlib_source_t;

typedef struct NDIlib_find_create_t {
    bool show_local_sources;
    const char *p_groups;
    const char *p_extra_ips;
} NDIlib_find_create_t;

typedef struct NDIlib_recv_create_v3_t {
    NDIlib_source_t source_to_connect_to;
    NDIlib_recv_color_format_e color_format;
    NDIlib_recv_bandwidth_e bandwidth;
    bool allow_video_fields;
    const char *p_ndi_name;
} NDIlib_recv_create_v3_t;

typedef struct NDIlib_video_frame_v2_t {
    int xres, yres;
    NDIlib_FourCC_type_e FourCC;
    int frame_rate_N, frame_rate_D;
    float picture_aspect_ratio; /* 0: square pixels */
    int frame_format_type;
    int64_t timecode;
    uint8_t *p_data;
    int line_stride_in_bytes;
    const char *p_metadata;
    int64_t timestamp;
} NDIlib_video_frame_v2_t;

/* Planar float samples, one plane per channel. */
typedef struct NDIlib_audio_frame_v2_t {
    int sample_rate;
    int no_channels;
    int no_samples;
    int64_t timecode;
    float *p_data;
    int channel_stride_in_bytes;
    const char *p_metadata;
    int64_t timestamp;
} NDIlib_audio_frame_v2_t;

typedef struct NDIlib_audio_frame_interleaved_16s_t {
    int sample_rate;
    int no_channels;
    int no_samples;
    int64_t timecode;
    int reference_level; /* dB of headroom: 0 maps 1.0 to full scale */
    int16_t *p_data;
} NDIlib_audio_frame_interleaved_16s_t;

typedef struct NDIlib_metadata_frame_t {
    int length;
    int64_t timecode;
    char *p_data;
} NDIlib_metadata_frame_t;

/* The runtime's table, as handed out by its entry point. */
typedef struct NDIlib_v3 {
    bool (*NDIlib_initialize)(void);
    void (*NDIlib_destroy)(void);
    NDIlib_find_instance_t (*NDIlib_find_create_v2)(const NDIlib_find_create_t *create);
    void (*NDIlib_find_destroy)(NDIlib_find_instance_t finder);
    bool (*NDIlib_find_wait_for_sources)(NDIlib_find_instance_t finder, uint32_t timeout_ms);
    const NDIlib_source_t *(*NDIlib_find_get_current_sources)(NDIlib_find_instance_t finder,
                                                              uint32_t *no_sources);
    NDIlib_recv_instance_t (*NDIlib_recv_create_v3)(const NDIlib_recv_create_v3_t *create);
    void (*NDIlib_recv_destroy)(NDIlib_recv_instance_t recv);
    NDIlib_frame_type_e (*NDIlib_recv_capture_v2)(NDIlib_recv_instance_t recv,
                                                  NDIlib_video_frame_v2_t *video,
                                                  NDIlib_audio_frame_v2_t *audio,
                                                  NDIlib_metadata_frame_t *metadata,
                                                  uint32_t timeout_ms);
    void (*NDIlib_recv_free_video_v2)(NDIlib_recv_instance_t recv,
                                      const NDIlib_video_frame_v2_t *video);
    void (*NDIlib_recv_free_audio_v2)(NDIlib_recv_instance_t recv,
                                      const NDIlib_audio_frame_v2_t *audio);
    void (*NDIlib_recv_free_metadata)(NDIlib_recv_instance_t recv,
                                      const NDIlib_metadata_frame_t *metadata);
    void (*NDIlib_util_audio_to_interleaved_16s_v2)(const NDIlib_audio_frame_v2_t *src,
                                                    NDIlib_audio_frame_interleaved_16s_t *dst);
} NDIlib_v3;

typedef const NDIlib_v3 *(*NDIlib_v3_load_t)(void);

/* The records are shared with a separately built library: their layout is
 * part of the interface (LP64). */
static_assert(sizeof(NDIlib_source_t) == 16, "source record layout");
static_assert(sizeof(NDIlib_find_create_t) == 24, "finder settings layout");
static_assert(offsetof(NDIlib_recv_create_v3_t, color_format) == 16, "receiver settings layout");
static_assert(sizeof(NDIlib_recv_create_v3_t) == 40, "receiver settings layout");
static_assert(offsetof(NDIlib_video_frame_v2_t, picture_aspect_ratio) == 20, "video frame layout");
static_assert(offsetof(NDIlib_video_frame_v2_t, timecode) == 32, "video frame layout");
static_assert(offsetof(NDIlib_video_frame_v2_t, p_data) == 40, "video frame layout");
static_assert(offsetof(NDIlib_video_frame_v2_t, line_stride_in_bytes) == 48, "video frame layout");
static_assert(sizeof(NDIlib_video_frame_v2_t) == 72, "video frame layout");
static_assert(offsetof(NDIlib_audio_frame_v2_t, p_data) == 24, "audio frame layout");
static_assert(sizeof(NDIlib_audio_frame_v2_t) == 56, "audio frame layout");
static_assert(offsetof(NDIlib_audio_frame_interleaved_16s_t, p_data) == 32,
              "interleaved audio layout");
static_assert(sizeof(NDIlib_metadata_frame_t) == 24, "metadata frame layout");
static_assert(sizeof(NDIlib_v3) == 13 * sizeof(void *), "function table layout");

/* Loads the runtime: "$NDI_RUNTIME_DIR_V3/libndi.so.3", then its entry
 * point. On success stores the table and the library handle (for
 * platform_dl_close) and returns 0. Returns -2 with one line on standard
 * error, prefixed with `caller`, when the folder is unset, empty or too long,
 * or the library or its entry point is missing. */
int platform_ndi_load(const char *caller, const NDIlib_v3 **api, void **lib);

#endif
