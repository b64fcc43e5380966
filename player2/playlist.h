#ifndef PLAYER2_PLAYLIST_H
#define PLAYER2_PLAYLIST_H

/* The event playlist of the main program: up to PLAYLIST_MAX_ITEMS items,
 * each owning one automation event, grouped into blocks and loop blocks by
 * the one-character type kept in the event's start_type.
 *
 * The array lives in the application record (player2/instance.h); the
 * shared playout core (playlist/) queries and changes it through the record
 * adapter of player2/playlist_record.cpp; the files are playlist_ply.h. */

#include <stddef.h>

#include "events/veltroxbox_event.h"
#include "playlist/playlist_block.h"

typedef struct playlist_item_desc {
    veltroxbox_event_t *event; /* one reference, destroyed with the item */
    int int_idx;               /* position in the channel's server playlist after a cue */
    int error;                 /* bit flags; non-zero rows are drawn red */
    int del;                   /* source row of a drag that moves it */
} playlist_item_t;

#endif
