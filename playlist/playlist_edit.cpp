/*
 * Carries out the operator's edits on the playlist through the selection of the notebook's current
 * page. Selected rows become playlist indexes through the program's index column. Each change then
 * takes the playlist lock, calls a playlist_model_* function and redraws and selects rows through
 * the view hooks. Inserts first get their type from playlist_insert_check and are prepared by
 * playlist_items_prepare. The clipboard holds clones that are released by the next copy.
 */
#include "playlist/playlist_edit.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "playlist/playlist_model.h"

/* Selection */

static GtkTreeView *current_view(playout_t *app)
{
    // Page 0 and one page per player give views; a missing notebook, a page outside that range or
    // a page without a view gives NULL, which callers treat as an empty selection.
    if (!app->playlist_notebook)
        return NULL;
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
    if (page < 0 || page > app->players.count || !app->playlist_sep_grid[page])
        return NULL;
    return GTK_TREE_VIEW(app->playlist_sep_grid[page]);
}

static int current_page(playout_t *app)
{
    // Page 0 leaves an item's channel as it is in playlist_items_prepare, so a paste without a
    // notebook keeps each clipboard item's channel.
    if (!app->playlist_notebook)
        return 0;
    return gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
}

std::vector<int> playlist_view_selected_indexes(playout_t *app, GtkTreeView *view)
{
    std::vector<int> idxs;
    GtkTreeModel *model = NULL;
    GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), &model);
    for (GList *r = rows; r; r = r->next) {
        GtkTreeIter iter;
        gint idx = -1;
        // A row whose iter cannot be found, or whose index column holds a negative value, is left
        // out, so the result can be shorter than the selection.
        if (gtk_tree_model_get_iter(model, &iter, (GtkTreePath *)r->data))
            gtk_tree_model_get(model, &iter, app->view->idx_column, &idx, -1);
        if (idx >= 0)
            idxs.push_back(idx);
    }
    g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
    return idxs;
}

int *playlist_get_selected_items_idx(playout_t *app, int *count)
{
    *count = 0;
    GtkTreeView *view = current_view(app);
    if (!view)
        return NULL;

    std::vector<int> idxs = playlist_view_selected_indexes(app, view);
    if (idxs.empty())
        return NULL;
    // One slot more than the count holds the -1 that ends the array.
    int *out = (int *)malloc(sizeof(int) * (idxs.size() + 1));
    if (!out)
        return NULL;
    for (size_t i = 0; i < idxs.size(); i++)
        out[i] = idxs[i];
    out[idxs.size()] = -1;
    *count = (int)idxs.size();
    return out;
}

int playlist_get_first_selected_item_idx(playout_t *app)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);
    int first = idxs ? idxs[0] : -1;
    free(idxs);
    return first;
}

int playlist_insert_position(playout_t *app, int after)
{
    int first = playlist_get_first_selected_item_idx(app);
    // For example, with row 4 selected the position is 4, or 5 with after set; with no selection,
    // 0 puts the items at the top.
    return first < 0 ? 0 : first + (after ? 1 : 0);
}

/* Insert and delete */

static void say_full(playout_t *app, int count)
{
    char text[128];
    snprintf(text, sizeof(text), "Playlist full: cannot insert %d items (%d of %d used)", count,
             app->list->count, PLAYLIST_MAX_ITEMS);
    app->view->set_status(app, text);
}

int playlist_insert_room(playout_t *app, int count)
{
    // Written as a subtraction so that a large count cannot overflow a sum.
    if (count <= PLAYLIST_MAX_ITEMS - app->list->count)
        return 1;
    say_full(app, count);
    return 0;
}

int playlist_insert_items(playout_t *app, int idx, const void *items, int count)
{
    playlist_lock_guard lock(app);
    int r = playlist_model_insert(app, idx, items, count);
    // Any negative result returns before the redraw, so nothing is selected; only -28 also writes
    // the full status line.
    if (r == -28)
        say_full(app, count);
    if (r < 0)
        return r;

    app->view->draw(app);
    app->view->select_item(app, idx);
    return 0;
}

void playlist_delete_items(playout_t *app, const int *idxs, int count, int sel)
{
    playlist_lock_guard lock(app);
    playlist_model_delete(app, idxs, count);
    app->view->draw(app);
    // The selected row is the one that moved into the first deleted row's place.
    if (sel && count > 0)
        app->view->select_item(app, idxs[0]);
}

void playlist_delete_selected_items(playout_t *app)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);
    if (!idxs)
        return;

    playlist_lock_guard lock(app);
    // Compacts idxs in place, keeping only the uncued rows in order, so kept is the count that is
    // deleted.
    int kept = 0;
    for (int i = 0; i < count; i++)
        if (!playlist_idx_cued(app, idxs[i], NULL))
            idxs[kept++] = idxs[i];
    if (kept > 0)
        playlist_delete_items(app, idxs, kept, 1);
    free(idxs);
}

/* Clipboard */

void playlist_item_copy(playout_t *app)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);
    if (!idxs)
        return;

    // The previous clones are released first, since each owns its own resources.
    for (int i = 0; i < app->clip->count; i++)
        app->rec->release(playout_clip_item(app, i));
    app->clip->count = 0;

    // Takes at most PLAYLIST_CLIPBOARD_ITEMS and skips indexes past the end; a failed clone stops
    // the copy, and clip->count is not raised, so the failed slot is never released.
    for (int i = 0; i < count && i < PLAYLIST_CLIPBOARD_ITEMS; i++) {
        if (idxs[i] >= app->list->count)
            continue;
        if (app->rec->clone(playout_clip_item(app, app->clip->count), playout_item(app, idxs[i])))
            break;
        app->clip->count++;
    }
    free(idxs);
}

void playlist_items_prepare(playout_t *app, void *items, int count, int t, int page)
{
    const playlist_record_t *rec = app->rec;
    for (int i = 0; i < count; i++) {
        void *item = static_cast<unsigned char *>(items) + rec->size * i;
        // Page p > 0 shows channel p - 1; for example, page 2 sets channel 1.
        if (page > 0)
            rec->set_channel(item, page - 1);
        rec->set_type(item, t);
        *playout_field(item, rec->error) = 0;
    }
}

void playlist_item_paste(playout_t *app, int after)
{
    int idx = playlist_insert_position(app, after);
    int t;
    if (app->clip->count == 0 || !playlist_insert_check(app, idx, &t))
        return;

    // Prepared in place: the clipboard keeps the new channel and type for later pastes, while the
    // playlist gets clones of them.
    playlist_items_prepare(app, app->clip_items, app->clip->count, t, current_page(app));
    playlist_insert_items(app, idx, app->clip_items, app->clip->count);
}

/* Moving and grouping */

void playlist_item_swap(playout_t *app, int dir)
{
    int first = playlist_get_first_selected_item_idx(app);
    if (first < 0)
        return;
    // a is the upper row of the swapped pair. For example, with first = 3, up swaps rows 2 and 3
    // and selects 2, and down swaps 3 and 4 and selects 4.
    int a = dir < 0 ? first - 1 : first;

    playlist_lock_guard lock(app);
    int r = playlist_model_swap(app, a);
    if (r < 0)
        return;

    app->view->draw_item(app, a);
    app->view->draw_item(app, a + 1);
    // With a model result of 1, the rows on either side of the pair are redrawn too, kept within
    // the list.
    if (r == 1) {
        if (a > 0)
            app->view->draw_item(app, a - 1);
        if (a + 2 < app->list->count)
            app->view->draw_item(app, a + 2);
    }
    app->view->select_item(app, dir < 0 ? a : a + 1);
}

void playlist_block(playout_t *app, int loop)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);
    if (!idxs)
        return;

    playlist_lock_guard lock(app);
    // The model gives the row that is selected afterwards, or a negative value when it refuses;
    // idxs is no longer needed either way.
    int first = playlist_model_block(app, idxs, count, loop);
    free(idxs);
    if (first < 0)
        return;

    app->view->draw(app);
    app->view->select_item(app, first);
}

void playlist_item_add_from_library(playout_t *app, int after, void *items, int cnt)
{
    fprintf(stderr, "playlist_item_add_from_library: cnt=%d\n", cnt);

    int idx = playlist_insert_position(app, after);
    int t;
    if (!items || !playlist_insert_check(app, idx, &t))
        return;

    // Page 0 is passed so that the items keep the channel the caller gave them.
    playlist_items_prepare(app, items, cnt, t, 0);
    playlist_insert_items(app, idx, items, cnt);
}
