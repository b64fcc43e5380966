#ifndef PLAYER_UI_PLAYLIST_H
#define PLAYER_UI_PLAYLIST_H

/* This program's columns of the playlist views and its row fill, with the
 * overlay's thumbnail and position picture; the views themselves, their
 * rows and channel filters are the shared playlist/ui_playlist.h. GTK
 * thread. */

#include <gtk/gtk.h>

#include "common/ui_tools.h"

struct instance_desc;
struct playout_desc;

enum playlist_column {
    PLAYLIST_COLUMN_REM = 0, /* remaining time of the item now playing */
    PLAYLIST_COLUMN_BLOCK,   /* block icon */
    PLAYLIST_COLUMN_CH,      /* channel letter on rows that begin a block */
    PLAYLIST_COLUMN_OV,      /* the overlay's 16 x 16 thumbnail */
    PLAYLIST_COLUMN_OP,      /* the overlay position picture */
    PLAYLIST_COLUMN_AMAP,
    PLAYLIST_COLUMN_TIMECODE,
    PLAYLIST_COLUMN_TITLE,
    PLAYLIST_COLUMN_IN,
    PLAYLIST_COLUMN_DUR,
    PLAYLIST_COLUMN_ID,
    PLAYLIST_COLUMN_IDX,     /* the item's playlist index */
    PLAYLIST_COLUMN_BG_SET,
    PLAYLIST_COLUMN_BG,
    PLAYLIST_COLUMN_FG_SET,
    PLAYLIST_COLUMN_FG,
};

extern const ui_column_desc_t playlist_columns[];

/* Loads the block icons and the overlay position pictures into the record. */
void ui_playlist_load_icons(struct instance_desc *app);

/* The position picture of an overlay position code: its row from the
 * second character ("T", "M", "B"), its column from the first ("L", "C",
 * "R"); anything else, a code under two characters included, counts as
 * top or left. */
int ui_playlist_overlay_pos_index(const char *pos);

/* The 16 x 16 thumbnail of the overlay name, fetched from the library
 * server the first time the name is seen (NULL when that failed); the cache
 * keeps the reference. */
GdkPixbuf *ui_playlist_overlay_thumb(struct instance_desc *app, const char *name);

/* Frees the overlay cache and the position pictures. */
void ui_playlist_overlays_release(struct instance_desc *app);

/* The row of item i: pictures and texts of the columns above, red when its
 * last cue failed. Under the playlist lock. */
void ui_playlist_item_store_set(struct playout_desc *app, int i, GtkListStore *store,
                                GtkTreeIter *iter);

#endif
