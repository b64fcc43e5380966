#ifndef VELTROX_LIB_H
#define VELTROX_LIB_H

/* The library server's "VeltroxLib" methods: folders, media items with their
 * metadata, subclips, overlays, thumbnails and the change counter. Each
 * function takes the library server's URL first (the channel's for
 * veltrox_io_basename_item) and returns as the client's other server
 * functions do. Records handed out belong to the caller. */

#include <stddef.h>
#include <stdint.h>

typedef struct veltrox_lib_dir_desc {
    char name[260];
    char full[260]; /* the listed path joined with name; empty when too_long */
    int too_long;   /* the whole path does not fit full: shown, never acted on */
} veltrox_lib_dir_t;

typedef struct veltrox_lib_item_desc {
    char name[260];
    char full[260]; /* the listed path joined with name, or the object asked for;
                       empty when too_long */
    int too_long;   /* the whole path does not fit full: shown, never acted on */
    int64_t stat_ino;
    int64_t stat_size;
    int64_t stat_mtime;
    int64_t stat_ctime;
    int64_t stat_atime;
    char format_name[260];
    double duration; /* duration_v, or duration_f when that is 0 */
    double duration_f;
    double duration_v;
    double duration_a;
    int nb_frames;
    int nb_streams;
    int width;
    int height;
    int dar_num;
    int dar_den;
    int sar_num;
    int sar_den;
    int r_frame_rate_num;
    int r_frame_rate_den;
    char sample_fmt[32];
    int sample_rate;
    int channels;
    char timecode[32]; /* "00:00:00:00" when the server sent none */
    int subclips;
    void *priv[4]; /* the user interface's own data; never touched here */
} veltrox_lib_item_t;

typedef struct veltrox_lib_subclip_desc {
    int idx; /* position in the list, as "LibDeleteSubclip" takes it */
    int mark_in;
    int duration;
    char title[260];
    veltrox_lib_item_t *parent; /* the caller's item; not owned */
} veltrox_lib_subclip_t;

/* Two levels: folders (name empty, size = number of children) holding
 * overlay files (children NULL). */
typedef struct veltrox_lib_overlay_desc {
    char path[260];
    char name[260];
    int64_t size;
    struct veltrox_lib_overlay_desc **children;
} veltrox_lib_overlay_t;

typedef char veltrox_lib_amend_entry_t[260];

/* One heap block: this record followed by its amend entries, so one free()
 * releases both. `amend_list_data` points just behind the record. */
typedef struct veltrox_lib_state_desc {
    int total_items;
    int64_t used_space; /* veltrox_lib_disk_usage only */
    int64_t total_space;
    int64_t free_space;
    int64_t amend_idx; /* veltrox_lib_state only */
    int amend_list_len;
    veltrox_lib_amend_entry_t *amend_list_data; /* operation character + path, newest first */
} veltrox_lib_state_t;

/* Listings: an array of exactly `count` records (the result), folders sorted
 * by name descending, items ascending (ASCII letters without case, equal
 * names in byte order); the caller frees each record and the array. */
[[nodiscard]] int veltrox_lib_list_dirs(char *url, char *path, veltrox_lib_dir_t ***pdirs);
/* offset and limit both -1: the whole folder. */
[[nodiscard]] int veltrox_lib_list_items2(char *url, char *path, veltrox_lib_item_t ***pitems,
                                          int offset, int limit);
[[nodiscard]] int veltrox_lib_list_items(char *url, char *path, veltrox_lib_item_t ***pitems);

/* 0 with a new record in *pitem, or the server's non-zero result (silently,
 * *pitem untouched), or -14. */
[[nodiscard]] int veltrox_lib_meta_item(char *url, char *object, veltrox_lib_item_t **pitem);

/* The next hit from start_idx into dst (260); -2 when there is none. A NULL
 * start_item is sent as "". */
[[nodiscard]] int veltrox_lib_search_item(char *url, int start_idx, char *start_item, char *keyword,
                                          char *dst);
[[nodiscard]] int veltrox_lib_search_item_dur_range(char *url, int start_idx, char *start_item,
                                                    double dur_a, double dur_b, char *dst);

/* Image bytes in one heap block (the caller frees it). */
[[nodiscard]] int veltrox_lib_thumb_item(char *url, char *src, char *scale_type, int scale_width,
                                         int scale_height, void **pdata, int *pdata_size);
[[nodiscard]] int veltrox_lib_thumb_overlay(char *url, char *src, void **pdata, int *pdata_size);

/* The NULL-terminated overlay tree; returns the number of folders. */
[[nodiscard]] int veltrox_lib_list_overlays(char *url, veltrox_lib_overlay_t ***pitems);
int veltrox_lib_list_overlays_free(veltrox_lib_overlay_t ***pitems);

/* A NULL-terminated list, or NULL when the item has none. */
[[nodiscard]] int veltrox_lib_list_subclips(char *url, char *path, veltrox_lib_subclip_t ***pitems,
                                            veltrox_lib_item_t *parent);
int veltrox_lib_list_subclips_free(veltrox_lib_subclip_t ***pitems);
[[nodiscard]] int veltrox_lib_delete_subclip(char *url, char *path, int idx);
[[nodiscard]] int veltrox_lib_register_subclip(char *url, char *path, int mark_in, int duration,
                                               char *title);

/* The space figures and at most amend_list_limit changes; returns the number
 * of entries. */
[[nodiscard]] int veltrox_lib_state(char *url, int amend_list_limit, veltrox_lib_state_t **p_state);
/* The same for a poller that reports a failure only when it changes: a
 * failed call writes its line (without the newline, cut to why_size) into
 * why instead of standard error. */
[[nodiscard]] int veltrox_lib_state_quiet(char *url, int amend_list_limit,
                                          veltrox_lib_state_t **p_state, char *why,
                                          size_t why_size);
[[nodiscard]] int veltrox_lib_disk_usage(char *url, veltrox_lib_state_t **p_state);

[[nodiscard]] int veltrox_lib_register_item(char *url, char *name);
[[nodiscard]] int veltrox_lib_delete_item(char *url, char *name);
[[nodiscard]] int veltrox_lib_delete_dir(char *url, char *name);
[[nodiscard]] int veltrox_lib_create_dir(char *url, char *name);
[[nodiscard]] int veltrox_lib_rename_item(char *url, char *src, char *dst);

/* The files behind an overlay or an item (260 each; outputs may be NULL).
 * A name asked for that does not fit is never cut: -36 (ENAMETOOLONG), all
 * outputs empty. */
[[nodiscard]] int veltrox_lib_basename_overlay(char *url, char *name, char *filename);
[[nodiscard]] int veltrox_lib_basename_item(char *url, char *object, char *ext, char *filename_abs,
                                            char *filename_local, int *cache_shm_id);
[[nodiscard]] int veltrox_io_basename_item(char *url, char *object, char *filename_abs,
                                           char *filename_local, int *cache_shm_id);

[[nodiscard]] int veltrox_lib_register_cue(char *url, char *path, int f_ignore, int64_t *cnt,
                                           int64_t *date);

#endif
