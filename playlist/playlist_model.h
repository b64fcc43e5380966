#ifndef PLAYLIST_MODEL_H
#define PLAYLIST_MODEL_H

/* The playlist array of a playout record (either program's, through its
 * record adapter): block queries, routing of
 * an item to its channel, the channels' cued ranges, and the changes that
 * restructure the array. Nothing here touches a widget; the operator's
 * operations (playlist_edit.h) redraw after calling these. */

#include <pthread.h>

#include "playlist/playout.h"

/* The playlist lock, and with players set then the players lock; released
 * in reverse order. Both are recursive, so a holder may take them again. */
struct playlist_lock_guard {
    pthread_mutex_t *first;
    pthread_mutex_t *second;

    explicit playlist_lock_guard(struct playout_desc *app, bool players = true);
    ~playlist_lock_guard();
    playlist_lock_guard(const playlist_lock_guard &) = delete;
    playlist_lock_guard &operator=(const playlist_lock_guard &) = delete;
};

/* The application's playlist as the block rules see it. */
playlist_block_list_t playlist_model_list(struct playout_desc *app);

/* Length of the block around idx and its bounds; -1 when idx is out of range
 * or its block is not terminated. */
int playlist_get_block(struct playout_desc *app, int idx, int *start, int *stop);

/* The channel item pos names; NULL when it names none or one that is not
 * configured. */
struct player_desc *playlist_get_player_at_pos(struct playout_desc *app, int pos);

/* 1 and the channel's index (player may be NULL) when idx lies in a cued
 * range; else 0. */
int playlist_idx_cued(struct playout_desc *app, int idx, int *player);
/* 1 when any index from start through stop lies in a cued range. */
int playlist_range_cued(struct playout_desc *app, int start, int stop);

/* The first index from start on, up to the end of its block, whose int_idx
 * equals int_idx; -1 otherwise. */
int playlist_item_index(struct playout_desc *app, int start, int int_idx);

/* 1 with the type new items take when they may be inserted before idx. */
int playlist_insert_check(struct playout_desc *app, int idx, int *t);

/* Inserts clones of the count records at items before idx, int_idx -1, and shifts the cued starts
 * at or after idx. All or nothing: returns 0, -22 for a bad index or count,
 * -28 when the playlist would pass PLAYLIST_MAX_ITEMS, -12 without memory. */
int playlist_model_insert(struct playout_desc *app, int idx, const void *items,
                          int count);

/* Deletes the items at the ascending indexes idxs (as they stood before the
 * call), closing the blocks around each and shifting the cued starts.
 * Indexes outside the playlist are skipped. Returns the count deleted. */
int playlist_model_delete(struct playout_desc *app, const int *idxs, int count);

/* Exchanges items a and a + 1; when their types differ both become single
 * blocks and the neighbours are closed. Returns 1 when types changed, 0 when
 * not, -22 when a or a + 1 is no item, -16 when either is cued. */
int playlist_model_swap(struct playout_desc *app, int a);

/* Gathers the items at the ascending indexes idxs into one block (a loop
 * block with loop set) at the first index, closing the blocks around it.
 * Returns the first index of the block, -22 for bad indexes, -16 when any
 * of them is cued (nothing changes). */
int playlist_model_block(struct playout_desc *app, const int *idxs, int count, int loop);

/* Releases what c records own and frees the array (malloc'ed). */
void playlist_items_free(struct playout_desc *app, void *items, int c);

/* Releases every playlist and clipboard item at shutdown. */
void playlist_release(struct playout_desc *app);

#endif
