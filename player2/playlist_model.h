#ifndef PLAYER2_PLAYLIST_MODEL_H
#define PLAYER2_PLAYLIST_MODEL_H

/* The playlist array of the application record: block queries, routing of
 * an item to its channel, the channels' cued ranges, and the changes that
 * restructure the array. Nothing here touches a widget; the operator's
 * operations (playlist_edit.h) redraw after calling these. */

#include <pthread.h>

#include "player2/playlist.h"

struct instance_desc;
struct player_desc;

/* The playlist lock, and with players set then the players lock; released
 * in reverse order. Both are recursive, so a holder may take them again. */
struct playlist_lock_guard {
    pthread_mutex_t *first;
    pthread_mutex_t *second;

    explicit playlist_lock_guard(struct instance_desc *app, bool players = true);
    ~playlist_lock_guard();
    playlist_lock_guard(const playlist_lock_guard &) = delete;
    playlist_lock_guard &operator=(const playlist_lock_guard &) = delete;
};

/* The application's playlist as the block rules see it. */
playlist_block_list_t playlist_model_list(struct instance_desc *app);

/* Length of the block around idx and its bounds; -1 when idx is out of range
 * or its block is not terminated. */
int playlist_get_block(struct instance_desc *app, int idx, int *start, int *stop);

/* The channel named by the first letter of item pos's dst; NULL when the
 * letter is below "A" or names no configured channel. */
struct player_desc *playlist_get_player_at_pos(struct instance_desc *app, int pos);

/* 1 and the channel's index (player may be NULL) when idx lies in a cued
 * range; else 0. */
int playlist_idx_cued(struct instance_desc *app, int idx, int *player);
/* 1 when any index from start through stop lies in a cued range. */
int playlist_range_cued(struct instance_desc *app, int start, int stop);

/* The first index from start on, up to the end of its block, whose int_idx
 * equals int_idx; -1 otherwise. */
int playlist_item_index(struct instance_desc *app, int start, int int_idx);

/* 1 with the type new items take when they may be inserted before idx. */
int playlist_insert_check(struct instance_desc *app, int idx, int *t);

/* Inserts clones of items before idx, int_idx -1, and shifts the cued starts
 * at or after idx. All or nothing: returns 0, -22 for a bad index or count,
 * -28 when the playlist would pass PLAYLIST_MAX_ITEMS, -12 without memory. */
int playlist_model_insert(struct instance_desc *app, int idx, const playlist_item_t *items,
                          int count);

/* Deletes the items at the ascending indexes idxs (as they stood before the
 * call), closing the blocks around each and shifting the cued starts.
 * Indexes outside the playlist are skipped. Returns the count deleted. */
int playlist_model_delete(struct instance_desc *app, const int *idxs, int count);

/* Exchanges items a and a + 1; when their types differ both become single
 * blocks and the neighbours are closed. Returns 1 when types changed, 0 when
 * not, -22 when a or a + 1 is no item, -16 when either is cued. */
int playlist_model_swap(struct instance_desc *app, int a);

/* Gathers the items at the ascending indexes idxs into one block (a loop
 * block with loop set) at the first index, closing the blocks around it.
 * Returns the first index of the block, -22 for bad indexes, -16 when any
 * of them is cued (nothing changes). */
int playlist_model_block(struct instance_desc *app, const int *idxs, int count, int loop);

/* Destroys the events of c items and frees the array (malloc'ed). */
void playlist_items_free(playlist_item_t *items, int c);

/* Destroys the events of every playlist and clipboard item at shutdown. */
void playlist_release(struct instance_desc *app);

#endif
