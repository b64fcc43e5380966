#ifndef PLAYER2_UI_PLAYLIST_H
#define PLAYER2_UI_PLAYLIST_H

/* The rows of the playlist views: one list store (page 0) holds a row per
 * playlist item; each channel's page shows the rows of the blocks routed to
 * it through a filter. Rows are filled and walked under the playlist lock,
 * on the GTK thread. */

#include <gtk/gtk.h>

#include "common/ui_tools.h"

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

/* The visible function's data of one channel's view, owned by its filter. */
typedef struct playlist_channel_filter_desc {
    struct instance_desc *app;
    int player;
} playlist_channel_filter_t;

/* Loads the block column's icons into the record. */
void ui_playlist_load_block_icons(struct instance_desc *app);

/* The list view of page, over the store (page 0) or a channel's filter. */
GtkWidget *ui_playlist_create_view(struct instance_desc *app, int page);

/* Rebuilds every row, keeping the first selected item selected. */
void ui_playlist_draw(struct instance_desc *app);
/* Rewrites the row of item idx; the channel pages look again at every row
 * when a block changed its channel. */
void ui_playlist_draw_item(struct instance_desc *app, int idx);
/* Selects the row that shows item idx in the current page's view. */
void ui_playlist_select_item(struct instance_desc *app, int idx);
/* Sets the remaining-time text of item idx's row with the playing colours,
 * or with an empty rem clears them. With lock set, from a worker thread
 * through the GTK-thread hand-off. */
void ui_playlist_draw_item_rem_lock(struct instance_desc *app, int idx, const char *rem, int lock);

gboolean playlist_filter_channel(GtkTreeModel *model, GtkTreeIter *iter, gpointer data);

#endif
