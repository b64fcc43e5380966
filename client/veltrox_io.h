#ifndef VELTROX_IO_H
#define VELTROX_IO_H

/* The channel server's "VeltroxIO" methods: transport, the server playlist,
 * recording and status. Each function takes the channel's URL first and
 * returns the reply's "result" (a negative one unchanged), -14 when the call
 * or its reply failed, or -22 for an invalid argument. */

/* One channel's status as "VeltroxIO.GetStatus" reports it. The server
 * connection compares it byte by byte, so it is always cleared in full. */
typedef struct veltrox_status_desc {
    int result; /* left 0 by veltrox_getstatus; a failed poll's result */
    int status; /* 0 idle, > 0 playback, < 0 record mode */
    char name[260];
    char cookie[260];
    int loop;
    int clip_length;
    int clip_in;
    int clip_dur;
    int clip_pos;
    int clip_start;
    int clip_idx;
    int playlist_gen;
    int playlist_dur;
    int playlist_pos;
    int playlist_count;
    double playlist_speed;
    int rec_paused;
    int tc_frames;
    int tc_src;
} veltrox_status_t;

/* One clip of a server playlist. */
typedef struct veltrox_io_clip_desc {
    char name[260];
    int in;
    int dur;
    char overlay_name[260];
    char overlay_pos[260];
    char cookie[260];
    char amap[260];
    int length;
    int pos;
    int start;
    int idx;
    int repeat;
} veltrox_io_clip_t;

/* Queued as commands by the channel control application. */
typedef int (*__veltrox_URL)(char *url);
typedef int (*__veltrox_playlist_insert)(char *url, int idx, char *name, int in, int dur,
                                         char *overlay_name, char *overlay_pos, char *cookie);

/* Clears *s, fills every field but `result`, and returns the server's
 * "result". On a reply that fails to decode: -14, with the numbers taken so
 * far and empty texts. */
[[nodiscard]] int veltrox_getstatus(char *url, veltrox_status_t *s);

[[nodiscard]] int veltrox_play(char *url);
[[nodiscard]] int veltrox_play_vari(char *url, double s);
[[nodiscard]] int veltrox_pause(char *url);
[[nodiscard]] int veltrox_stop(char *url);
[[nodiscard]] int veltrox_cue_play(char *url);
[[nodiscard]] int veltrox_cue_play_with_data(char *url, int tc);

[[nodiscard]] int veltrox_playlist_clear(char *url);
/* A NULL overlay_name, overlay_pos or cookie is sent as ""; a NULL name is
 * refused with -22. */
[[nodiscard]] int veltrox_playlist_append(char *url, char *name, int in, int dur,
                                          char *overlay_name, char *overlay_pos, char *cookie);
[[nodiscard]] int veltrox_playlist_insert(char *url, int idx, char *name, int in, int dur,
                                          char *overlay_name, char *overlay_pos, char *cookie);
[[nodiscard]] int veltrox_playlist_remove(char *url, int idx);
[[nodiscard]] int veltrox_playlist_repeat_clip(char *url, int idx, int cnt);
[[nodiscard]] int veltrox_playlist_resize_clip(char *url, int idx, int in, int out);
[[nodiscard]] int veltrox_playlist_move(char *url, int from, int to);
[[nodiscard]] int veltrox_playlist_loop(char *url, int f_loop);
[[nodiscard]] int veltrox_playlist_seek_to(char *url, int idx, int pos);
[[nodiscard]] int veltrox_playlist_seek(char *url, int pos);
[[nodiscard]] int veltrox_playlist_step(char *url, int offs);
[[nodiscard]] int veltrox_playlist_append2(char *url, veltrox_io_clip_t *clip);
[[nodiscard]] int veltrox_playlist_insert2(char *url, int idx, veltrox_io_clip_t *clip);

/* Lists the server playlist into one heap block of records (*p_items, NULL
 * when empty; the caller frees it). Returns the number of records filled or
 * -14; the server's "result" is not tested. */
[[nodiscard]] int veltrox_playlist_items(char *url, int *p_gen, int *p_pos, int *p_idx,
                                         veltrox_io_clip_t **p_items);

[[nodiscard]] int veltrox_record(char *url);
/* A NULL cookie drops that parameter; a NULL name is refused with -22. */
[[nodiscard]] int veltrox_cue_record_with_data(char *url, char *name, int in, int dur,
                                               char *cookie);
[[nodiscard]] int veltrox_cue_record(char *url, char *name, char *cookie);
[[nodiscard]] int veltrox_record_next(char *url, char *name, char *cookie);
[[nodiscard]] int veltrox_record_pause(char *url, int flag);

#endif
