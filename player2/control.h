#ifndef PLAYER2_CONTROL_H
#define PLAYER2_CONTROL_H

/* Routing of playlist blocks to the player channels: the transport commands
 * (cue, play, pause, stop) on the channel of the block around the selected
 * row, and the turning of one item into one templated insert. */

#include "player2/playlist.h"
#include "playlist/control_route.h"

struct instance_desc;
struct player_desc;

/* The toolbar and transport buttons, by their slot in the record's buttons. */
typedef enum control_buttons {
    BUTTON_PLAYLIST_ITEM_ADD = 1,
    BUTTON_PLAYLIST_ITEM_DEL = 2,
    BUTTON_PLAYLIST_ITEM_EDIT = 3,
    BUTTON_PLAYLIST_ITEM_PREVIEW = 4,
    BUTTON_PLAYLIST_LOAD = 5,
    BUTTON_PLAYLIST_SAVE = 6,
    BUTTON_PLAYLIST_BLOCK_SINGLE = 7,
    BUTTON_PLAYLIST_BLOCK_LOOP = 8,
    BUTTON_PLAYLIST_ITEM_UP = 9,
    BUTTON_PLAYLIST_ITEM_DOWN = 10,
    BUTTON_PLAYER_CUE = 11,
    BUTTON_PLAYER_PLAY = 12,
    BUTTON_PLAYER_PAUSE = 13,
    BUTTON_PLAYER_STOP = 14,
    BUTTON_PLAYER_P2P = 15,
    BUTTON_PLAYLIST_TRANSCODE = 16,
    BUTTON_HELP = 17,
    BUTTON_LAST = 18,
} control_buttons_t;

/* Event flag bits set by a cue: the item was sent, or its insert failed. */
#define CONTROL_EVENT_FLAG_CUED 8
#define CONTROL_EVENT_FLAG_CUE_FAILED 16

/* Starts the server client pool; control_release (playlist/control_route.h)
 * stops it. */
void control_init(struct instance_desc *app);

/* Carries out a transport button on the GTK thread. Returns 0, the negative
 * code of control_get_block_info when there is no block, or -2 when the
 * operator declined to interrupt a recording. */
int control_route(struct instance_desc *app, int button);

/* Appends one event to the player's server playlist with its template
 * variables, metadata and marks. ply_list holds the ply_count events the
 * metadata keys may refer to, async_idx being async_e's place among them.
 * Returns the insert's result: negative on failure. */
int cue_func(struct instance_desc *app, struct player_desc *player, veltroxbox_event_t *async_e,
             int async_idx, int ply_count, veltroxbox_event_t **ply_list);

/* cue_func with the cookie the server keeps with the clip (NULL: none), by
 * which the caller finds its clip again among the channel's. */
int cue_func_tagged(struct instance_desc *app, struct player_desc *player,
                    veltroxbox_event_t *async_e, int async_idx, int ply_count,
                    veltroxbox_event_t **ply_list, const char *cookie);

/* What one event sends with its media: the template names of its assets,
 * then the template variables, "current.meta." pairs and the clip keys that
 * are set, with "VeltroxIO.mode_name" last when mode_name is not empty; each
 * pair logged under who. Lists of the event model; cue_pairs_release frees
 * them. */
typedef struct cue_pairs_desc {
    char **assets;
    int asset_count;
    char **keys;
    char **values;
    int key_count;
    int value_count;
} cue_pairs_t;

void cue_pairs_build(struct instance_desc *app, const char *who, veltroxbox_event_t *e,
                     int async_idx, int ply_count, veltroxbox_event_t **ply_list,
                     const char *mode_name, cue_pairs_t *p);
/* Adds a pair whole or not at all. */
void cue_pairs_add(cue_pairs_t *p, const char *key, const char *value);
int cue_pairs_count(const cue_pairs_t *p);
void cue_pairs_release(cue_pairs_t *p);

/* The event's mark-in and last frame as cue_func sends them: the mark-out,
 * or without one the mark-in plus the duration. */
void cue_event_in_out(const veltroxbox_event_t *e, int *in, int *out);

#endif
