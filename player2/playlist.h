#ifndef PLAYER2_PLAYLIST_H
#define PLAYER2_PLAYLIST_H

/* The event playlist of the main program: up to PLAYLIST_MAX_ITEMS items,
 * each owning one automation event, grouped into blocks and loop blocks by
 * the one-character type kept in the event's start_type.
 *
 * The array lives in the application record (player2/instance.h); its
 * queries and changes are playlist_model.h, the operator's operations
 * playlist_edit.h, the files playlist_ply.h and playlist_dialog.h. */

#include <stddef.h>

#include "events/veltroxbox_event.h"
#include "player2/playlist_block.h"

#define PLAYLIST_MAX_ITEMS 1024
#define PLAYLIST_CLIPBOARD_ITEMS 10240

/* Bit 1 of an item's error: its last cue failed. */
#define PLAYLIST_ITEM_ERROR_CUE 2

typedef struct playlist_item_desc {
    veltroxbox_event_t *event; /* one reference, destroyed with the item */
    int int_idx;               /* position in the channel's server playlist after a cue */
    int error;                 /* bit flags; non-zero rows are drawn red */
    int del;                   /* source row of a drag that moves it */
} playlist_item_t;

#endif
