#ifndef SRV_PLAYLIST_ITEM_H
#define SRV_PLAYLIST_ITEM_H

/* A clip of the slot table: a library subclip record made by this program,
 * owning its parent item, which holds the thumbnail and the options record
 * in its private pointers. Every clip has an id of its own, unique within
 * the run and told from every other run's; its cookie on the server is that
 * id as 16 upper-case hex digits. */

#include "srv/srvui_app.h"

#include <stdint.h>
#include <time.h>

#define PLAYLIST_ITEM_PRIV_THUMB 0
#define PLAYLIST_ITEM_PRIV_OPTS 1
#define PLAYLIST_ITEM_PRIV_FOO 2
#define PLAYLIST_ITEM_PRIV_BAR 3

#define PLAYLIST_ITEM_BUTTON_HOW2STOP_NO_STOP 0
#define PLAYLIST_ITEM_BUTTON_HOW2STOP_AT_END 1
#define PLAYLIST_ITEM_BUTTON_HOW2STOP_LAST_FRAME 2
#define PLAYLIST_ITEM_BUTTON_HOW2STOP_NEXT_FIRST_FRAME 3
#define PLAYLIST_ITEM_BUTTON_HOW2STOP_ 4

/* The cookie of no clip: the permanent black clip. */
#define PLAYLIST_ITEM_COOKIE_BLACK "0000000000000000"
#define PLAYLIST_ITEM_COOKIE_SIZE 32

typedef struct playlist_item_opts_desc {
    int f_delete;
    int f_req_seek_to;
    int f_req_seek_to_play;
    int f_req_cue;
    int f_cue_always;
    int stop_mode;
    int f_loop;
    int f_req_loop;
    int f_req_in_out;
    time_t f_last_play; /* written by the control thread only */
    uint64_t id;        /* never 0: 0 is the black clip */
} playlist_item_opts_t;

/* A fresh clip id: never 0, never given before in this run, and carrying
 * the run's own mark. Any thread. */
uint64_t playlist_item_id_new(void);

/* The clip's options; NULL for a NULL clip. */
playlist_item_opts_t *playlist_item_opts(const veltrox_lib_subclip_t *c);

/* A new clip of the library item at `path` on the channel server: in point 0,
 * the item's length in frames, a fresh id and options, and the thumbnail as
 * the cache has it. NULL (logged) when the item cannot be read. */
veltrox_lib_subclip_t *playlist_item_clip_new(instance_t *app, const char *path);
/* The clip's last frame, mark_in + duration - 1, held within int (the
 * marks of a text playlist may lie anywhere in it). */
int playlist_item_clip_out(const veltrox_lib_subclip_t *c);
/* Frees the options, the parent item and the clip (not the thumbnail). */
void playlist_item_clip_free(veltrox_lib_subclip_t *c);

/* The one cookie formatter: id 0 gives the black clip's cookie. */
void playlist_item_cookie_format(uint64_t id, char dst[PLAYLIST_ITEM_COOKIE_SIZE]);
/* The clip's cookie (NULL: the black clip). */
void playlist_item_cookie(const veltrox_lib_subclip_t *c, char dst[PLAYLIST_ITEM_COOKIE_SIZE]);
/* The id a cookie names; -1 when it is not one of ours. */
int playlist_item_cookie_parse(const char *cookie, uint64_t *id);

#endif
