/*
 * Keeps the playlist array held in the application record. A lock guard serialises access, and a
 * set of callbacks presents the array to the shared block rules. Each channel's cued range is kept
 * as a start and a length. Inserts, deletes, swaps and block gathering restructure the array
 * through open_gap and take_out, which also move the cued starts so they keep pointing at the same
 * items.
 */
#include "player2/playlist_model.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "player2/instance.h"

playlist_lock_guard::playlist_lock_guard(instance_t *app, bool players)
    : first(&app->playlist.lock), second(players ? &app->players.lock : nullptr)
{
    // This guard takes the playlist lock before the players lock and releases it after, one fixed
    // order for both.
    pthread_mutex_lock(first);
    if (second)
        pthread_mutex_lock(second);
}

playlist_lock_guard::~playlist_lock_guard()
{
    if (second)
        pthread_mutex_unlock(second);
    pthread_mutex_unlock(first);
}

static instance_t *app_of(void *ctx)
{
    return static_cast<instance_t *>(ctx);
}

static int list_count(void *ctx)
{
    return app_of(ctx)->playlist.count;
}

static int list_type(void *ctx, int idx)
{
    const veltroxbox_event_t *e = app_of(ctx)->playlist.item[idx].event;
    // An item without an event is passed on as start type '\0' rather than dereferenced.
    return playlist_start_type_to_start(e ? e->start_type : '\0');
}

static void list_set_type(void *ctx, int idx, int type)
{
    veltroxbox_event_t *e = app_of(ctx)->playlist.item[idx].event;
    if (e)
        e->start_type = playlist_start_to_start_type(type);
}

static int list_cued(void *ctx, int idx)
{
    return playlist_idx_cued(app_of(ctx), idx, NULL);
}

static int list_int_idx(void *ctx, int idx)
{
    return app_of(ctx)->playlist.item[idx].int_idx;
}

playlist_block_list_t playlist_model_list(instance_t *app)
{
    return playlist_block_list_t{app, list_count, list_type, list_set_type, list_cued,
                                 list_int_idx};
}

int playlist_get_block(instance_t *app, int idx, int *start, int *stop)
{
    playlist_block_list_t l = playlist_model_list(app);
    return playlist_block_get(&l, idx, start, stop);
}

player_t *playlist_get_player_at_pos(instance_t *app, int pos)
{
    if (pos < 0 || pos >= app->playlist.count || !app->playlist.item[pos].event)
        return NULL;

    // The letter is read unsigned, so bytes above 127 fail the 'A' check instead of going
    // negative. dst "C" picks channel 2 when at least three channels exist.
    int letter = (unsigned char)app->playlist.item[pos].event->dst[0];
    if (letter < 'A' || letter - 'A' >= app->players.count)
        return NULL;
    return &app->players.item[letter - 'A'];
}

int playlist_idx_cued(instance_t *app, int idx, int *player)
{
    for (int i = 0; i < app->players.count; i++) {
        const player_t *p = &app->players.item[i];
        // A channel with length 0 has nothing cued; with start 4 and length 3 the cued range is 4,
        // 5 and 6.
        if (p->playlist_length > 0 && idx >= p->playlist_start &&
            idx < p->playlist_start + p->playlist_length) {
            if (player)
                *player = i;
            return 1;
        }
    }
    return 0;
}

int playlist_range_cued(instance_t *app, int start, int stop)
{
    for (int idx = start; idx <= stop; idx++)
        if (playlist_idx_cued(app, idx, NULL))
            return 1;
    return 0;
}

int playlist_item_index(instance_t *app, int start, int int_idx)
{
    playlist_block_list_t l = playlist_model_list(app);
    return playlist_block_item_index(&l, start, int_idx);
}

int playlist_insert_check(instance_t *app, int idx, int *t)
{
    playlist_block_list_t l = playlist_model_list(app);
    return playlist_block_insert_check(&l, idx, t);
}

/* Moves the cued starts of every channel whose block starts at or after idx. */
static void shift_cued_starts(instance_t *app, int idx, int by)
{
    for (int i = 0; i < app->players.count; i++)
        if (app->players.item[i].playlist_start >= idx)
            app->players.item[i].playlist_start += by;
}

/* Opens a gap of count slots at idx; the caller checked the capacity. */
static void open_gap(instance_t *app, int idx, int count)
{
    playlist_item_t *item = app->playlist.item;
    // Every item from idx to the end moves up by count slots, leaving slots idx through idx +
    // count - 1 for the caller to fill.
    memmove(&item[idx + count], &item[idx], sizeof(*item) * (app->playlist.count - idx));
    app->playlist.count += count;
    shift_cued_starts(app, idx, count);
}

/* Takes item idx out of the array, its event with it, closing the blocks
 * around it first. */
static playlist_item_t take_out(instance_t *app, int idx)
{
    playlist_block_list_t l = playlist_model_list(app);
    // Blocks are repaired while the item is still in place, so the block rules see its neighbours
    // as they stood.
    playlist_block_repair_delete(&l, idx);

    playlist_item_t *item = app->playlist.item;
    playlist_item_t taken = item[idx];
    memmove(&item[idx], &item[idx + 1], sizeof(*item) * (app->playlist.count - idx - 1));
    app->playlist.count--;
    // The vacated last slot is zeroed so that no stale event pointer remains past the count.
    memset(&item[app->playlist.count], 0, sizeof(*item));
    shift_cued_starts(app, idx, -1);
    return taken;
}

int playlist_model_insert(instance_t *app, int idx, const playlist_item_t *items, int count)
{
    fprintf(stderr, "playlist_insert_items: idx=%d, count=%d, app->playlist.count=%d\n", idx,
            count, app->playlist.count);

    playlist_lock_guard lock(app);
    if (idx < 0 || idx > app->playlist.count || count < 0 || (count > 0 && !items))
        return -22;
    // The check subtracts from the limit so that adding count to the fill cannot overflow. With
    // the fill two short of the limit, three items are refused and two fit.
    if (count > PLAYLIST_MAX_ITEMS - app->playlist.count)
        return -28;

    // All clones are made before the array changes, so a failed clone destroys only the new ones
    // and leaves the playlist untouched.
    std::vector<playlist_item_t> clones(items, items + count);
    for (int i = 0; i < count; i++) {
        clones[i].int_idx = -1;
        clones[i].event = veltroxbox_event_clone(items[i].event);
        if (!clones[i].event) {
            for (int j = 0; j < i; j++)
                veltroxbox_event_destroy(&clones[j].event);
            return -12;
        }
    }

    open_gap(app, idx, count);
    memcpy(&app->playlist.item[idx], clones.data(), sizeof(playlist_item_t) * count);
    return 0;
}

int playlist_model_delete(instance_t *app, const int *idxs, int count)
{
    playlist_lock_guard lock(app);
    int deleted = 0;

    for (int j = 0; j < count; j++) {
        // Each earlier deletion shifts later items down by one, so with idxs {2, 5} the second
        // target is found at 4.
        int idx = idxs[j] - deleted;
        if (idx < 0 || idx >= app->playlist.count)
            continue;
        playlist_item_t gone = take_out(app, idx);
        veltroxbox_event_destroy(&gone.event);
        deleted++;
    }
    return deleted;
}

int playlist_model_swap(instance_t *app, int a)
{
    playlist_lock_guard lock(app);
    if (a < 0 || a + 1 >= app->playlist.count)
        return -22;
    if (playlist_range_cued(app, a, a + 1))
        return -16;

    playlist_item_t *item = app->playlist.item;
    playlist_item_t moved = item[a];
    item[a] = item[a + 1];
    item[a + 1] = moved;

    playlist_block_list_t l = playlist_model_list(app);
    return playlist_block_repair_swap(&l, a);
}

int playlist_model_block(instance_t *app, const int *idxs, int count, int loop)
{
    playlist_lock_guard lock(app);
    if (count <= 0)
        return -22;
    for (int j = 0; j < count; j++)
        if (idxs[j] < 0 || idxs[j] >= app->playlist.count || (j > 0 && idxs[j] <= idxs[j - 1]))
            return -22;
    for (int j = 0; j < count; j++) {
        if (playlist_idx_cued(app, idxs[j], NULL)) {
            fprintf(stderr, "playlist_block: selection overlaps the playing range\n");
            return -16;
        }
    }

    // The items move with their events; nothing is cloned or destroyed.
    std::vector<playlist_item_t> moved;
    for (int j = 0; j < count; j++)
        moved.push_back(take_out(app, idxs[j] - j));

    // No item before idxs[0] is moved by the removals, so that index is still the right place for
    // the block.
    int first = idxs[0];
    open_gap(app, first, count);
    for (int j = 0; j < count; j++) {
        moved[j].int_idx = -1;
        app->playlist.item[first + j] = moved[j];
    }

    // The new block may land inside another one: split that block around it
    // rather than leave the two overlapping.
    playlist_block_list_t l = playlist_model_list(app);
    playlist_block_assign(&l, first, count, loop);
    playlist_block_repair_around(&l, first, count);
    return first;
}

void playlist_items_free(playlist_item_t *items, int c)
{
    if (!items)
        return;
    for (int i = 0; i < c; i++)
        veltroxbox_event_destroy(&items[i].event);
    free(items);
}

void playlist_release(instance_t *app)
{
    playlist_lock_guard lock(app, false);
    for (int i = 0; i < app->playlist.count; i++)
        veltroxbox_event_destroy(&app->playlist.item[i].event);
    // The counts drop to 0 once the events are gone, so a later query or release sees empty lists.
    app->playlist.count = 0;
    for (int i = 0; i < app->clipboard.count; i++)
        veltroxbox_event_destroy(&app->clipboard.item[i].event);
    app->clipboard.count = 0;
}
