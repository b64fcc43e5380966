#ifndef PLAYLIST_EDIT_H
#define PLAYLIST_EDIT_H

/* The operator's playlist operations, reached from buttons, keys and drops
 * on the GTK thread. They act on the selection of the current page's view
 * and redraw what they change. Refused operations do nothing and show
 * nothing, except an insert that would overfill the playlist, which is
 * refused whole with a status line. */

#include "playlist/playout.h"

#include <gtk/gtk.h>

#include <vector>

/* The playlist indexes of the rows selected in one view, in row order, read
 * from the program's index column. */
std::vector<int> playlist_view_selected_indexes(struct playout_desc *app, GtkTreeView *view);

/* The playlist indexes of the selected rows in row order, as a malloc'ed
 * array ended by -1 that the caller frees, with their count; NULL and 0 when
 * nothing is selected. */
int *playlist_get_selected_items_idx(struct playout_desc *app, int *count);
int playlist_get_first_selected_item_idx(struct playout_desc *app);

/* Where an inserting operation puts its items: before the first selected
 * row, or after it with after set; 0 without a selection. */
int playlist_insert_position(struct playout_desc *app, int after);

/* 1 when count more items fit in the playlist; otherwise the status line
 * says it is full and 0 is returned. For operations that ask the operator
 * before they insert. */
int playlist_insert_room(struct playout_desc *app, int count);

/* Inserts clones of the count records at items before idx (the caller
 * keeps its own),
 * redraws and selects row idx. Returns 0 or the negative result of
 * playlist_model_insert. */
int playlist_insert_items(struct playout_desc *app, int idx, const void *items, int count);

/* Deletes the items at the given ascending indexes; with sel set, selects
 * row idxs[0] afterwards. */
void playlist_delete_items(struct playout_desc *app, const int *idxs, int count, int sel);

/* Deletes the selected items that are not cued. */
void playlist_delete_selected_items(struct playout_desc *app);

/* Copies the selected items, each owning its own resources, into the
 * clipboard. */
void playlist_item_copy(struct playout_desc *app);

/* Inserts the clipboard at the selection (after it with after set); on a
 * channel page the items move to that page's channel. */
void playlist_item_paste(struct playout_desc *app, int after);

/* Moves the first selected item one row up (dir < 0) or down. */
void playlist_item_swap(struct playout_desc *app, int dir);

/* Turns the selection into one block (a loop block with loop set) at the
 * first selected row. */
void playlist_block(struct playout_desc *app, int loop);

/* Gives count records about to be inserted the insert type t and a clean
 * error; on a channel page (page > 0) they move to that page's channel. */
void playlist_items_prepare(struct playout_desc *app, void *items, int count, int t, int page);

/* Inserts the cnt records at items from the library at the selection,
 * giving them the insert type; the caller frees them. */
void playlist_item_add_from_library(struct playout_desc *app, int after, void *items, int cnt);

#endif
