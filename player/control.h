#ifndef PLAYER_CONTROL_H
#define PLAYER_CONTROL_H

/* The toolbar and transport buttons of VeltroxPlayerUI, the server client
 * pool, and the transport on the shared core (playlist/control_route.h):
 * a cue appends each item as a plain clip with its overlay and audio map,
 * after cueing the channel at the first item's timecode. */

#include "playlist/control_route.h"

struct instance_desc;

/* The buttons, by their slot in the record's buttons. */
typedef enum control_buttons {
    BUTTON_PLAYLIST_ITEM_ADD = 1,
    BUTTON_PLAYLIST_ITEM_DEL = 2,
    BUTTON_PLAYLIST_ITEM_EDIT = 3,
    BUTTON_PLAYLIST_ITEM_PREVIEW = 4,
    BUTTON_PLAYLIST_LOAD = 5,
    BUTTON_PLAYLIST_SAVE = 6,
    BUTTON_PLAYLIST_OVERLAY = 7,
    BUTTON_PLAYLIST_AMAP = 8,
    BUTTON_PLAYLIST_BLOCK_SINGLE = 9,
    BUTTON_PLAYLIST_BLOCK_LOOP = 10,
    BUTTON_PLAYLIST_ITEM_UP = 11,
    BUTTON_PLAYLIST_ITEM_DOWN = 12,
    BUTTON_PLAYER_CUE = 13,
    BUTTON_PLAYER_PLAY = 14,
    BUTTON_PLAYER_PAUSE = 15,
    BUTTON_PLAYER_STOP = 16,
    BUTTON_PLAYER_P2P = 17,
    BUTTON_PLAYLIST_TRANSCODE = 18,
    BUTTON_HELP = 19,
    BUTTON_LAST = 20,
} control_buttons_t;

/* Starts the server client pool; control_release stops it. */
void control_init(struct instance_desc *app);

/* Carries out a transport button (13 to 16) on the GTK thread. Returns 0,
 * the negative code of control_get_block_info when there is no block, or -2
 * when the operator declined to interrupt a recording. */
int control_route(struct instance_desc *app, int button);

#endif
