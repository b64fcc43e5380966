#include "playlist/playlist_model.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>


playlist_lock_guard::playlist_lock_guard(playout_t *app, bool players)
    : first(&app->list->lock), second(players ? &app->players.lock : nullptr)
{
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

static playout_t *app_of(void *ctx)
{
    return static_cast<playout_t *>(ctx);
}

static int list_count(void *ctx)
{
    return app_of(ctx)->list->count;
}

static int list_type(void *ctx, int idx)
{
    playout_t *app = app_of(ctx);
    return app->rec->type(playout_item(app, idx));
}

static void list_set_type(void *ctx, int idx, int type)
{
    playout_t *app = app_of(ctx);
    app->rec->set_type(playout_item(app, idx), type);
}

static int list_cued(void *ctx, int idx)
{
    return playlist_idx_cued(app_of(ctx), idx, NULL);
}

static int list_int_idx(void *ctx, int idx)
{
    playout_t *app = app_of(ctx);
    return *playout_field(playout_item(app, idx), app->rec->int_idx);
}

playlist_block_list_t playlist_model_list(playout_t *app)
{
    return playlist_block_list_t{app, list_count, list_type, list_set_type, list_cued,
                                 list_int_idx};
}

int playlist_get_block(playout_t *app, int idx, int *start, int *stop)
{
    playlist_block_list_t l = playlist_model_list(app);
    return playlist_block_get(&l, idx, start, stop);
}

player_t *playlist_get_player_at_pos(playout_t *app, int pos)
{
    if (pos < 0 || pos >= app->list->count)
        return NULL;
    int ch = app->rec->channel(playout_item(app, pos));
    if (ch < 0 || ch >= app->players.count)
        return NULL;
    return &app->players.item[ch];
}

int playlist_idx_cued(playout_t *app, int idx, int *player)
{
    for (int i = 0; i < app->players.count; i++) {
        const player_t *p = &app->players.item[i];
        if (p->playlist_length > 0 && idx >= p->playlist_start &&
            idx < p->playlist_start + p->playlist_length) {
            if (player)
                *player = i;
            return 1;
        }
    }
    return 0;
}

int playlist_range_cued(playout_t *app, int start, int stop)
{
    for (int idx = start; idx <= stop; idx++)
        if (playlist_idx_cued(app, idx, NULL))
            return 1;
    return 0;
}

int playlist_item_index(playout_t *app, int start, int int_idx)
{
    playlist_block_list_t l = playlist_model_list(app);
    return playlist_block_item_index(&l, start, int_idx);
}

int playlist_insert_check(playout_t *app, int idx, int *t)
{
    playlist_block_list_t l = playlist_model_list(app);
    return playlist_block_insert_check(&l, idx, t);
}

/* Moves the cued starts of every channel whose block starts at or after idx. */
static void shift_cued_starts(playout_t *app, int idx, int by)
{
    for (int i = 0; i < app->players.count; i++)
        if (app->players.item[i].playlist_start >= idx)
            app->players.item[i].playlist_start += by;
}

/* Opens a gap of count slots at idx; the caller checked the capacity. */
static void open_gap(playout_t *app, int idx, int count)
{
    size_t size = app->rec->size;
    memmove(playout_item(app, idx + count), playout_item(app, idx),
            size * (app->list->count - idx));
    app->list->count += count;
    shift_cued_starts(app, idx, count);
}

/* Takes item idx out of the array into taken, what it owns with it, closing
 * the blocks around it first. */
static void take_out(playout_t *app, int idx, void *taken)
{
    playlist_block_list_t l = playlist_model_list(app);
    playlist_block_repair_delete(&l, idx);

    size_t size = app->rec->size;
    memcpy(taken, playout_item(app, idx), size);
    memmove(playout_item(app, idx), playout_item(app, idx + 1),
            size * (app->list->count - idx - 1));
    app->list->count--;
    memset(playout_item(app, app->list->count), 0, size);
    shift_cued_starts(app, idx, -1);
}

int playlist_model_insert(playout_t *app, int idx, const void *items, int count)
{
    fprintf(stderr, "playlist_insert_items: idx=%d, count=%d, app->list->count=%d\n", idx,
            count, app->list->count);

    playlist_lock_guard lock(app);
    if (idx < 0 || idx > app->list->count || count < 0 || (count > 0 && !items))
        return -22;
    if (count > PLAYLIST_MAX_ITEMS - app->list->count)
        return -28;

    const playlist_record_t *rec = app->rec;
    std::vector<unsigned char> clones(rec->size * count);
    const unsigned char *src = static_cast<const unsigned char *>(items);
    for (int i = 0; i < count; i++) {
        void *clone = &clones[rec->size * i];
        if (rec->clone(clone, src + rec->size * i)) {
            for (int j = 0; j < i; j++)
                rec->release(&clones[rec->size * j]);
            return -12;
        }
        *playout_field(clone, rec->int_idx) = -1;
    }

    open_gap(app, idx, count);
    if (count > 0)
        memcpy(playout_item(app, idx), clones.data(), clones.size());
    return 0;
}

int playlist_model_delete(playout_t *app, const int *idxs, int count)
{
    playlist_lock_guard lock(app);
    std::vector<unsigned char> gone(app->rec->size);
    int deleted = 0;

    for (int j = 0; j < count; j++) {
        int idx = idxs[j] - deleted;
        if (idx < 0 || idx >= app->list->count)
            continue;
        take_out(app, idx, gone.data());
        app->rec->release(gone.data());
        deleted++;
    }
    return deleted;
}

int playlist_model_swap(playout_t *app, int a)
{
    playlist_lock_guard lock(app);
    if (a < 0 || a + 1 >= app->list->count)
        return -22;
    if (playlist_range_cued(app, a, a + 1))
        return -16;

    size_t size = app->rec->size;
    std::vector<unsigned char> moved(size);
    memcpy(moved.data(), playout_item(app, a), size);
    memcpy(playout_item(app, a), playout_item(app, a + 1), size);
    memcpy(playout_item(app, a + 1), moved.data(), size);

    playlist_block_list_t l = playlist_model_list(app);
    return playlist_block_repair_swap(&l, a);
}

int playlist_model_block(playout_t *app, const int *idxs, int count, int loop)
{
    playlist_lock_guard lock(app);
    if (count <= 0)
        return -22;
    for (int j = 0; j < count; j++)
        if (idxs[j] < 0 || idxs[j] >= app->list->count || (j > 0 && idxs[j] <= idxs[j - 1]))
            return -22;
    for (int j = 0; j < count; j++) {
        if (playlist_idx_cued(app, idxs[j], NULL)) {
            fprintf(stderr, "playlist_block: selection overlaps the playing range\n");
            return -16;
        }
    }

    // The items move with what they own; nothing is cloned or released.
    size_t size = app->rec->size;
    std::vector<unsigned char> moved(size * count);
    for (int j = 0; j < count; j++)
        take_out(app, idxs[j] - j, &moved[size * j]);

    int first = idxs[0];
    open_gap(app, first, count);
    for (int j = 0; j < count; j++) {
        *playout_field(&moved[size * j], app->rec->int_idx) = -1;
        memcpy(playout_item(app, first + j), &moved[size * j], size);
    }

    // The new block may land inside another one: split that block around it
    // rather than leave the two overlapping.
    playlist_block_list_t l = playlist_model_list(app);
    playlist_block_assign(&l, first, count, loop);
    playlist_block_repair_around(&l, first, count);
    return first;
}

void playlist_items_free(playout_t *app, void *items, int c)
{
    if (!items)
        return;
    for (int i = 0; i < c; i++)
        app->rec->release(static_cast<unsigned char *>(items) + app->rec->size * i);
    free(items);
}

void playlist_release(playout_t *app)
{
    playlist_lock_guard lock(app, false);
    for (int i = 0; i < app->list->count; i++)
        app->rec->release(playout_item(app, i));
    app->list->count = 0;
    for (int i = 0; i < app->clip->count; i++)
        app->rec->release(playout_clip_item(app, i));
    app->clip->count = 0;
}
