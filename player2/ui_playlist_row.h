#ifndef PLAYER2_UI_PLAYLIST_ROW_H
#define PLAYER2_UI_PLAYLIST_ROW_H

/* This program's playlist rows: the list store's columns, the row fill of
 * an item's event and the block column's icons. The shared views
 * (playlist/ui_playlist.h) build and walk the rows over them. */

#include <gtk/gtk.h>

#include "common/ui_tools.h"
#include "playlist/ui_playlist.h"

struct playout_desc;
struct instance_desc;

enum playlist_column {
    PLAYLIST_COLUMN_REM = 0, /* remaining time of the item now playing */
    PLAYLIST_COLUMN_BLOCK,   /* block icon */
    PLAYLIST_COLUMN_CH,      /* channel letter on rows that begin a block */
    PLAYLIST_COLUMN_TYPE,
    PLAYLIST_COLUMN_TITLE,
    PLAYLIST_COLUMN_IN,
    PLAYLIST_COLUMN_DUR,
    PLAYLIST_COLUMN_ID,
    PLAYLIST_COLUMN_AMAP,
    PLAYLIST_COLUMN_ASSETS,
    PLAYLIST_COLUMN_IDX,     /* the item's playlist index */
    PLAYLIST_COLUMN_BG_SET,
    PLAYLIST_COLUMN_BG,
    PLAYLIST_COLUMN_FG_SET,
    PLAYLIST_COLUMN_FG,
};

extern const ui_column_desc_t playlist_columns[];

/* Loads the block column's icons into the record. */
void ui_playlist_load_block_icons(struct instance_desc *app);

/* Fills the row of item i (under the playlist lock). */
void ui_playlist_item_store_set(struct playout_desc *app, int i, GtkListStore *store,
                                GtkTreeIter *iter);

#endif
