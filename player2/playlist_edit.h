#ifndef PLAYER2_PLAYLIST_EDIT_H
#define PLAYER2_PLAYLIST_EDIT_H

/* The operator's playlist operations, reached from buttons, keys and drops
 * on the GTK thread. They act on the selection of the current page's view
 * and redraw what they change. Refused operations do nothing and show
 * nothing, except an insert that would overfill the playlist, which is
 * refused whole with a status line. */

#include "player2/playlist.h"

#include <gtk/gtk.h>

#include <vector>

struct instance_desc;

/* The playlist indexes of the rows selected in one view, in row order. */
std::vector<int> playlist_view_selected_indexes(GtkTreeView *view);

/* The playlist indexes of the selected rows in row order, as a malloc'ed
 * array ended by -1 that the caller frees, with their count; NULL and 0 when
 * nothing is selected. */
int *playlist_get_selected_items_idx(struct instance_desc *app, int *count);
int playlist_get_first_selected_item_idx(struct instance_desc *app);

/* Where an inserting operation puts its items: before the first selected
 * row, or after it with after set; 0 without a selection. */
int playlist_insert_position(struct instance_desc *app, int after);

/* Inserts clones of the given items before idx (the caller keeps its own),
 * redraws and selects row idx. Returns 0 or the negative result of
 * playlist_model_insert. */
int playlist_insert_items(struct instance_desc *app, int idx, const playlist_item_t *items,
                          int count);

/* Deletes the items at the given ascending indexes; with sel set, selects
 * row idxs[0] afterwards. */
void playlist_delete_items(struct instance_desc *app, const int *idxs, int count, int sel);

/* Deletes the selected items that are not cued. */
void playlist_delete_selected_items(struct instance_desc *app);

/* Copies the selected items, with their own events, into the clipboard. */
void playlist_item_copy(struct instance_desc *app);

/* Inserts the clipboard at the selection (after it with after set); on a
 * channel page the items move to that page's channel. */
void playlist_item_paste(struct instance_desc *app, int after);

/* Moves the first selected item one row up (dir < 0) or down. */
void playlist_item_swap(struct instance_desc *app, int dir);

/* Turns the selection into one block (a loop block with loop set) at the
 * first selected row. */
void playlist_block(struct instance_desc *app, int loop);

/* Inserts items from the library at the selection; the caller frees them. */
void playlist_item_add_from_library(struct instance_desc *app, int after, playlist_item_t *items,
                                    int cnt);

/* Add a new item, or edit the first selected one, through the item dialog. */
void playlist_item_add(struct instance_desc *app, int after);
void playlist_item_edit(struct instance_desc *app);

/* Runs the event item dialog over item: on OK drops the item's reference to
 * its old event, stores the edited event and returns 1; on cancel returns 0
 * and leaves the item as it was. Defined with the item dialog. */
int ui_playlist_item_dialog(struct instance_desc *app, playlist_item_t *item);

#endif
