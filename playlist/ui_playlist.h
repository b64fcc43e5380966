#ifndef PLAYLIST_UI_PLAYLIST_H
#define PLAYLIST_UI_PLAYLIST_H

/* The rows of the playlist views of a playout record, over the program's
 * columns and row fill (playout_view_t): one list store (page 0) holds a
 * row per playlist item; each channel's page shows the rows of the blocks
 * routed to it through a filter. Rows are filled and walked under the
 * playlist lock, on the GTK thread. */

#include <gtk/gtk.h>

struct playout_desc;

/* The visible function's data of one channel's view, owned by its filter. */
typedef struct playlist_channel_filter_desc {
    struct playout_desc *app;
    int player;
} playlist_channel_filter_t;

/* The list view of page, over the store (page 0) or a channel's filter. */
GtkWidget *ui_playlist_create_view(struct playout_desc *app, int page);

/* Makes the block column's pictures from the program's own images, one per
 * block type (PLAYOUT_BLOCK_ICONS of them); slots already filled are kept. */
void ui_playlist_make_block_icons(struct playout_desc *app, const guint8 *const *images);

/* Rebuilds every row, keeping the first selected item selected. */
void ui_playlist_draw(struct playout_desc *app);
/* Rewrites the row of item idx; the channel pages look again at every row
 * when a block changed its channel. */
void ui_playlist_draw_item(struct playout_desc *app, int idx);
/* The same for a change that left every row's type and channel as they
 * were, such as a cue's marks: the blocks are not looked at again, so a run
 * over a whole block stays linear in its length. */
void ui_playlist_draw_item_same_blocks(struct playout_desc *app, int idx);
/* Selects the row that shows item idx in the current page's view. */
void ui_playlist_select_item(struct playout_desc *app, int idx);
/* Sets the remaining-time text of item idx's row with the playing colours,
 * or with an empty rem clears them. With lock set, from a worker thread
 * through the GTK-thread hand-off. */
void ui_playlist_draw_item_rem_lock(struct playout_desc *app, int idx, const char *rem, int lock);

gboolean playlist_filter_channel(GtkTreeModel *model, GtkTreeIter *iter, gpointer data);

#endif
