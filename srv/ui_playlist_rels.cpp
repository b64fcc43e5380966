/*
 * Keeps the slot table app->playlist_rels, where each entry pairs a row widget w with a clip c
 * (NULL for an empty slot), under the application lock. Inserting shifts later clips down and
 * frees any pushed off the end, removing empties a slot or closes a gap, and moving shifts the
 * span between two slots by one. A thumbnail that arrives is stored on every slot showing that
 * file, and those rows are redrawn through app->ui.row_redraw.
 */
#include "srv/ui_playlist_rels.h"

#include "srv/control.h"
#include "srv/playlist_item.h"
#include "srv/srvui_lock.h"
#include "srv/ui_silent.h"

#include <stdio.h>
#include <string.h>

#include <deque>

int ui_playlist_rels_insert_clips(instance_t *app, int idx, veltrox_lib_subclip_t **list, int n,
                                  int *dropped)
{
    srvui_lock_guard guard(app);
    // A negative n leaves the queue empty, so nothing is inserted.
    std::deque<veltrox_lib_subclip_t *> pending(list, list + (n > 0 ? n : 0));
    if (idx >= 0 && idx < PLAYLIST_RELS_MAX) {
        auto &rels = app->playlist_rels;
        // An empty slot at idx takes the first clip. An occupied one keeps its clip, and insertion
        // starts after it.
        if (!rels[idx].c && !pending.empty()) {
            rels[idx].c = pending.front();
            pending.pop_front();
        }
        // Each slot swaps its clip through the queue up to the table's end. For example, with A
        // inserted at slot 3 over Y, then an empty slot: slot 3 gets A, slot 4 gets Y, and the
        // empty slot rides on in the queue.
        for (int j = idx + 1; j < PLAYLIST_RELS_MAX && !pending.empty(); j++) {
            pending.push_back(rels[j].c);
            rels[j].c = pending.front();
            pending.pop_front();
        }
    }
    /* Whatever fell off the end of the table, or found no room. */
    int lost = 0;
    for (veltrox_lib_subclip_t *c : pending) {
        // Only real clips count as dropped. Empty slots carried off the end are freed as NULL
        // without counting.
        lost += c != NULL;
        playlist_item_clip_free(c);
    }
    if (dropped)
        *dropped = lost;
    return 0;
}

int ui_playlist_rels_remove_clip(instance_t *app, int idx)
{
    if (idx < 0 || idx >= PLAYLIST_RELS_MAX)
        return -22;
    srvui_lock_guard guard(app);
    auto &rels = app->playlist_rels;
    if (rels[idx].c) {
        playlist_item_clip_free(rels[idx].c);
        rels[idx].c = NULL;
        return 0;
    }
    // An already empty slot is closed instead: later clips move up one, and the last slot empties.
    for (int j = idx; j + 1 < PLAYLIST_RELS_MAX; j++)
        rels[j].c = rels[j + 1].c;
    rels[PLAYLIST_RELS_MAX - 1].c = NULL;
    return 0;
}

int ui_playlist_rels_move_clip(instance_t *app, int src, int dst, int f_dst_after)
{
    fprintf(stderr, "%s: src_idx=%d, dst_idx=%d, f_dst_after=%d\n", __FUNCTION__, src, dst,
            f_dst_after);
    // Slot 1 dropped before slot 4 lands at 3, since later slots shift up once it leaves; dropped
    // after slot 4 it lands at 4. Slot 4 dropped before 1 lands at 1.
    int target = src < dst ? dst + f_dst_after - 1 : dst < src ? dst + f_dst_after : dst;
    if (src < 0 || src >= PLAYLIST_RELS_MAX || target < 0 || target >= PLAYLIST_RELS_MAX)
        return -22;
    if (target == src)
        return -17;
    srvui_lock_guard guard(app);
    auto &rels = app->playlist_rels;
    veltrox_lib_subclip_t *moved = rels[src].c;
    int step = target > src ? 1 : -1;
    for (int j = src; j != target; j += step)
        rels[j].c = rels[j + step].c;
    rels[target].c = moved;
    return 0;
}

int ui_playlist_rels_widget_idx(instance_t *app, GtkWidget *row)
{
    srvui_lock_guard guard(app);
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++)
        if (row && app->playlist_rels[j].w == row)
            return j;
    // -2 covers both a NULL row and a row not in the table.
    return -2;
}

int ui_playlist_rels_thumb_ready(instance_t *app, const char *full, GdkPixbuf *pixbuf)
{
    fprintf(stderr, "%s: full=[%s], pixbuf=%p\n", __FUNCTION__, full, (void *)pixbuf);
    srvui_lock_guard guard(app);
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
        veltrox_lib_subclip_t *c = app->playlist_rels[j].c;
        if (!c || !c->parent || strcmp(c->parent->full, full) != 0)
            continue;
        c->parent->priv[PLAYLIST_ITEM_PRIV_THUMB] = pixbuf;
        if (app->ui.row_redraw)
            app->ui.row_redraw(app, j);
    }
    return 0;
}

int ui_playlist_item_remove(instance_t *app, GtkWidget *row)
{
    srvui_lock_guard guard(app);
    int idx = ui_playlist_rels_widget_idx(app, row);
    if (idx < 0)
        return -2;
    // A row whose clip has options is only marked for deletion, and a command is enqueued for the
    // control code. Otherwise the slot is removed here, and the shifted rows are redrawn up to the
    // first slot without a widget.
    playlist_item_opts_t *opts = playlist_item_opts(app->playlist_rels[idx].c);
    if (opts) {
        /* Unloading a clip takes it off the server as well. */
        if (ui_silent_refuses(app))
            return -110;
        opts->f_delete++;
        control_cmd_enqueue(app, NULL);
        return 0;
    }
    if (ui_playlist_rels_remove_clip(app, idx) == 0 && app->ui.row_redraw)
        for (int j = idx; j < PLAYLIST_RELS_MAX && app->playlist_rels[j].w; j++)
            app->ui.row_redraw(app, j);
    return 0;
}
