/*
 * Operator playlist edits on the GTK thread. The selection in the current notebook page's view is
 * read as playlist indexes. Each change takes the playlist lock through playlist_lock_guard, goes
 * through the playlist_model calls, then redraws and reselects. Inserting operations first ask
 * playlist_insert_check where items may go and which start type they must take.
 */
#include "player2/playlist_edit.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "client/strl.h"
#include "player2/instance.h"
#include "player2/playlist_model.h"
#include "player2/ui.h"
#include "player2/ui_playlist.h"

/* Selection */

static GtkTreeView *current_view(instance_t *app)
{
    // Before the notebook exists there is no view, so every selection query reports nothing
    // selected.
    if (!app->playlist_notebook)
        return NULL;
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
    if (page < 0 || page > app->players.count || !app->playlist_sep_grid[page])
        return NULL;
    return GTK_TREE_VIEW(app->playlist_sep_grid[page]);
}

// Without the notebook the page counts as 0, which paste treats as the page that leaves each
// item's channel unchanged.
static int current_page(instance_t *app)
{
    if (!app->playlist_notebook)
        return 0;
    return gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
}

std::vector<int> playlist_view_selected_indexes(GtkTreeView *view)
{
    std::vector<int> idxs;
    GtkTreeModel *model = NULL;
    GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), &model);
    for (GList *r = rows; r; r = r->next) {
        GtkTreeIter iter;
        gint idx = -1;
        // Rows whose path no longer resolves, or whose index column holds a negative value, are
        // left out rather than reported as -1.
        if (gtk_tree_model_get_iter(model, &iter, (GtkTreePath *)r->data))
            gtk_tree_model_get(model, &iter, PLAYLIST_COLUMN_IDX, &idx, -1);
        if (idx >= 0)
            idxs.push_back(idx);
    }
    g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
    return idxs;
}

int *playlist_get_selected_items_idx(instance_t *app, int *count)
{
    *count = 0;
    GtkTreeView *view = current_view(app);
    if (!view)
        return NULL;

    std::vector<int> idxs = playlist_view_selected_indexes(view);
    if (idxs.empty())
        return NULL;
    // One extra slot holds the -1 terminator, so callers can walk the array without the count.
    int *out = (int *)malloc(sizeof(int) * (idxs.size() + 1));
    if (!out)
        return NULL;
    for (size_t i = 0; i < idxs.size(); i++)
        out[i] = idxs[i];
    out[idxs.size()] = -1;
    *count = (int)idxs.size();
    return out;
}

int playlist_get_first_selected_item_idx(instance_t *app)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);
    int first = idxs ? idxs[0] : -1;
    free(idxs);
    return first;
}

int playlist_insert_position(instance_t *app, int after)
{
    int first = playlist_get_first_selected_item_idx(app);
    // With row 4 first selected this gives 4, or 5 with after set; with nothing selected both give
    // 0, the top of the list.
    return first < 0 ? 0 : first + (after ? 1 : 0);
}

/* Insert and delete */

int playlist_insert_items(instance_t *app, int idx, const playlist_item_t *items, int count)
{
    playlist_lock_guard lock(app);
    int r = playlist_model_insert(app, idx, items, count);
    // -28 means there is no room for all the items and nothing was inserted, so the status line
    // sets the requested count against the current fill.
    if (r == -28) {
        char text[128];
        snprintf(text, sizeof(text), "Playlist full: cannot insert %d items (%d of %d used)",
                 count, app->playlist.count, PLAYLIST_MAX_ITEMS);
        ui_set_status(app, text, 0);
    }
    if (r < 0)
        return r;

    ui_playlist_draw(app);
    ui_playlist_select_item(app, idx);
    return 0;
}

void playlist_delete_items(instance_t *app, const int *idxs, int count, int sel)
{
    playlist_lock_guard lock(app);
    playlist_model_delete(app, idxs, count);
    ui_playlist_draw(app);
    if (sel && count > 0)
        ui_playlist_select_item(app, idxs[0]);
}

void playlist_delete_selected_items(instance_t *app)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);
    if (!idxs)
        return;

    playlist_lock_guard lock(app);
    int kept = 0;
    // Cued items are dropped by compacting idxs in place, which keeps the remaining indexes
    // ascending as playlist_delete_items needs.
    for (int i = 0; i < count; i++)
        if (!playlist_idx_cued(app, idxs[i], NULL))
            idxs[kept++] = idxs[i];
    if (kept > 0)
        playlist_delete_items(app, idxs, kept, 1);
    free(idxs);
}

/* Clipboard */

void playlist_item_copy(instance_t *app)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);
    if (!idxs)
        return;

    // The previous clipboard's events are destroyed only once a selection exists; with nothing
    // selected the old clipboard stays.
    for (int i = 0; i < app->clipboard.count; i++)
        veltroxbox_event_destroy(&app->clipboard.item[i].event);
    app->clipboard.count = 0;

    for (int i = 0; i < count && i < PLAYLIST_CLIPBOARD_ITEMS; i++) {
        // Indexes past the end are skipped; a failed clone stops the copy and keeps the items
        // already taken.
        if (idxs[i] >= app->playlist.count)
            continue;
        playlist_item_t copy = app->playlist.item[idxs[i]];
        copy.event = veltroxbox_event_clone(copy.event);
        if (!copy.event)
            break;
        app->clipboard.item[app->clipboard.count++] = copy;
    }
    free(idxs);
}

void playlist_item_paste(instance_t *app, int after)
{
    int idx = playlist_insert_position(app, after);
    int t;
    if (app->clipboard.count == 0 || !playlist_insert_check(app, idx, &t))
        return;

    int page = current_page(app);
    for (int i = 0; i < app->clipboard.count; i++) {
        playlist_item_t *item = &app->clipboard.item[i];
        if (page > 0) {
            // Page p above 0 maps to channel letter 'A' + p - 1, so page 2 writes "B"; page 0
            // keeps each item's own dst.
            char dst[2] = {(char)('A' + page - 1), 0};
            strlcpy(item->event->dst, dst, sizeof(item->event->dst));
        }
        item->event->start_type = playlist_start_to_start_type(t);
        item->error = 0;
    }
    // The clipboard items are changed in place but the model inserts clones of them, so the
    // clipboard stays whole for the next paste.
    playlist_insert_items(app, idx, app->clipboard.item, app->clipboard.count);
}

/* Moving and grouping */

void playlist_item_swap(instance_t *app, int dir)
{
    int first = playlist_get_first_selected_item_idx(app);
    if (first < 0)
        return;
    // With row 3 first selected, up swaps rows 2 and 3 and selects 2, while down swaps 3 and 4 and
    // selects 4. At row 0, up gives a = -1, which the model refuses.
    int a = dir < 0 ? first - 1 : first;

    playlist_lock_guard lock(app);
    int r = playlist_model_swap(app, a);
    if (r < 0)
        return;

    ui_playlist_draw_item(app, a);
    ui_playlist_draw_item(app, a + 1);
    // A result of 1 means the types changed and the neighbouring blocks were closed, so rows a - 1
    // and a + 2 may need redrawing too.
    if (r == 1) {
        if (a > 0)
            ui_playlist_draw_item(app, a - 1);
        if (a + 2 < app->playlist.count)
            ui_playlist_draw_item(app, a + 2);
    }
    ui_playlist_select_item(app, dir < 0 ? a : a + 1);
}

void playlist_block(instance_t *app, int loop)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);
    if (!idxs)
        return;

    playlist_lock_guard lock(app);
    int first = playlist_model_block(app, idxs, count, loop);
    free(idxs);
    if (first < 0)
        return;

    ui_playlist_draw(app);
    ui_playlist_select_item(app, first);
}

void playlist_item_add_from_library(instance_t *app, int after, playlist_item_t *items, int cnt)
{
    fprintf(stderr, "%s:%s:%d:: cnt=%d\n", __FILE__, __func__, __LINE__, cnt);

    int idx = playlist_insert_position(app, after);
    int t;
    if (!items || !playlist_insert_check(app, idx, &t))
        return;

    for (int i = 0; i < cnt; i++) {
        items[i].event->start_type = playlist_start_to_start_type(t);
        items[i].error = 0;
    }
    playlist_insert_items(app, idx, items, cnt);
}
