/*
 * Keeps the playlist's list store and its per-channel pages in step with the playlist. Page 0
 * shows the store itself; each later page shows a filter of it admitting the rows of blocks on
 * that page's channel, judged from a per-item channel table kept on the store and recomputed under
 * the playlist lock when blocks may have changed. Rows carry their item index in a column, and row
 * lookups find an item by it, trying the row at that position first since rows stand in playlist
 * order.
 */
#include "playlist/ui_playlist.h"

#include <stdio.h>

#include <vector>

#include "common/ui_g_idle_wrap.h"
#include "playlist/playlist_model.h"
#include "playlist/playout.h"

// Gives a wrapper that runs a store walk on the GTK thread, used when the remaining time is drawn
// with lock set.
G_IDLE_WRAP(gtk_tree_model_foreach)

namespace {

/* Arguments of the row walks. */
typedef struct ui_playlist_draw_item_desc {
    playout_t *app;
    int idx;
} ui_playlist_draw_item_t;

typedef struct ui_playlist_draw_item_rem_desc {
    playout_t *app;
    int idx;
    const char *rem;
} ui_playlist_draw_item_rem_t;

int row_index(playout_t *app, GtkTreeModel *model, GtkTreeIter *iter)
{
    int idx = -1;
    gtk_tree_model_get(model, iter, app->view->idx_column, &idx, -1);
    return idx;
}

void store_set(playout_t *app, int idx, GtkListStore *store, GtkTreeIter *iter)
{
    app->view->store_set(app, idx, store, iter);
}

GtkTreeView *current_view(playout_t *app)
{
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
    // playlist_sep_grid is indexed by page, 0 the whole playlist and 1 to count the channels; any
    // other page gives NULL.
    if (page < 0 || page > app->players.count)
        return NULL;
    return GTK_TREE_VIEW(app->playlist_sep_grid[page]);
}

/* The playlist index of the first selected row of the current page. */
int first_selected_index(playout_t *app)
{
    GtkTreeView *view = app->playlist_notebook ? current_view(app) : NULL;
    if (!view)
        return -1;
    GtkTreeModel *model = NULL;
    GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), &model);
    int idx = -1;
    GtkTreeIter iter;
    // Only the first selected path counts; its model is the page's own, so on a channel page the
    // index is read through the filter.
    if (rows && gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(rows->data)))
        idx = row_index(app, model, &iter);
    g_list_free_full(rows, [](gpointer path) { gtk_tree_path_free(static_cast<GtkTreePath *>(path)); });
    return idx;
}

gboolean ui_playlist_draw_item_iter(GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *iter,
                                    gpointer data)
{
    ui_playlist_draw_item_t *d = static_cast<ui_playlist_draw_item_t *>(data);
    // FALSE lets the store walk go on; TRUE ends it at the item's row.
    if (row_index(d->app, model, iter) != d->idx)
        return FALSE;
    store_set(d->app, d->idx, GTK_LIST_STORE(model), iter);
    return TRUE;
}

gboolean ui_playlist_draw_item_rem_proc(GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *iter,
                                        gpointer data)
{
    ui_playlist_draw_item_rem_t *d = static_cast<ui_playlist_draw_item_rem_t *>(data);
    if (row_index(d->app, model, iter) != d->idx)
        return FALSE;

    /* Polled many times a second: a row that shows the same stays as it is. */
    gchar *shown = NULL;
    const playout_view_t *v = d->app->view;
    gtk_tree_model_get(model, iter, v->rem_column, &shown, -1);
    // A row with no text yet compares as an empty text.
    bool same = g_strcmp0(shown ? shown : "", d->rem) == 0;
    g_free(shown);
    if (same)
        return TRUE;

    GtkListStore *store = GTK_LIST_STORE(model);
    const char *fg = d->app->playing_item_color[0];
    const char *bg = d->app->playing_item_color[1];
    /* The colour columns stand as the text cells bind them: background
     * set, background, foreground set, foreground. */
    const int bg_set = v->bg_set_column, bg_col = bg_set + 1, fg_set = bg_set + 2,
              fg_col = bg_set + 3;
    // With a bg_set_column of 5, the background sits in 6, the foreground set flag in 7 and the
    // foreground in 8.
    gtk_list_store_set(store, iter, v->rem_column, d->rem, -1);
    // A nonempty time marks the playing row in the record's colours, skipping a colour given as
    // ""; an empty one unsets both, back to the view's own.
    if (d->rem[0]) {
        if (fg[0])
            gtk_list_store_set(store, iter, fg_set, TRUE, fg_col, fg, -1);
        if (bg[0])
            gtk_list_store_set(store, iter, bg_set, TRUE, bg_col, bg, -1);
    } else {
        gtk_list_store_set(store, iter, bg_set, FALSE, fg_set, FALSE, -1);
    }
    return TRUE;
}

void playlist_channel_filter_destroyer(gpointer data)
{
    delete static_cast<playlist_channel_filter_t *>(data);
}

/* The channel of the block around each item (-1 none), so that a channel page
 * judges a row without walking its block: a redraw costs one walk of the
 * playlist, not one of a block per row. Kept on the store. */
struct block_channels {
    std::vector<int> channel;
};

const char block_channels_key[] = "playlist-block-channels";

block_channels *block_channels_of(playout_t *app)
{
    GObject *store = G_OBJECT(app->playlist_model);
    auto *c = static_cast<block_channels *>(g_object_get_data(store, block_channels_key));
    // Made on first use and owned by the store, which deletes it when the store is finalized.
    if (!c) {
        c = new block_channels;
        g_object_set_data_full(store, block_channels_key, c,
                               [](gpointer p) { delete static_cast<block_channels *>(p); });
    }
    return c;
}

/* Recomputes the channels under the playlist lock; true when any changed. */
bool update_block_channels(playout_t *app)
{
    std::vector<int> now(app->list->count, -1);
    for (int i = 0; i < app->list->count;) {
        int start, stop;
        // Items outside any block stay -1; the stop < i test also makes sure i always moves on.
        if (playlist_get_block(app, i, &start, &stop) < 0 || stop < i) {
            i++;
            continue;
        }
        // A block's channel is its first item's: a block over items 2 to 5 on channel 1 fills
        // entries 2 to 5 with 1 and the scan goes on at 6.
        int channel = app->rec->channel(playout_item(app, start));
        for (int j = i; j <= stop; j++)
            now[j] = channel;
        i = stop + 1;
    }
    block_channels *c = block_channels_of(app);
    // A change in the item count or in any item's channel counts as a change.
    bool changed = now != c->channel;
    c->channel.swap(now);
    return changed;
}

void refilter_channel_pages(playout_t *app)
{
    for (int page = 1; page <= app->players.count; page++) {
        if (!app->playlist_sep_grid[page])
            continue;
        GtkTreeModel *filter = gtk_tree_view_get_model(GTK_TREE_VIEW(app->playlist_sep_grid[page]));
        gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(filter));
    }
}

} // namespace

GtkWidget *ui_playlist_create_view(playout_t *app, int page)
{
    char name[64];
    snprintf(name, sizeof(name), "treeview_playlist_%d", page);
    // Each page's view gets its own name, such as "treeview_playlist_2" for page 2.
    GtkWidget *view = ui_create_treeview_list(NULL, name, app->view->columns);
    gtk_widget_set_name(view, name);

    if (page == 0) {
        // The other pages filter this store, so page 0 must be made before them.
        app->playlist_model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
        return view;
    }

    // The channel column would say the same on every row of a channel page, so it is hidden there.
    gtk_tree_view_column_set_visible(gtk_tree_view_get_column(GTK_TREE_VIEW(view), app->view->ch_column),
                                     FALSE);
    GtkTreeModel *filter = gtk_tree_model_filter_new(app->playlist_model, NULL);
    // Page p shows channel p - 1; the filter deletes this data when it is destroyed.
    playlist_channel_filter_t *f = new playlist_channel_filter_t{app, page - 1};
    gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(filter), playlist_filter_channel,
                                           f, playlist_channel_filter_destroyer);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), filter);
    g_object_unref(filter);
    return view;
}

void ui_playlist_draw(playout_t *app)
{
    // Taken before the clear, which drops the selection, and restored by item index afterwards.
    int selected = first_selected_index(app);
    GtkListStore *store = GTK_LIST_STORE(app->playlist_model);

    gtk_list_store_clear(store);
    {
        playlist_lock_guard lock(app, false);
        update_block_channels(app);
        for (int i = 0; i < app->list->count; i++) {
            GtkTreeIter iter;
            gtk_list_store_append(store, &iter);
            store_set(app, i, store, &iter);
        }
        // Marks the list's current version as the one drawn.
        app->list->ver_prev = app->list->ver_curr;
    }
    /* Rows are written after they join the store; let the channel pages
     * judge them by their final contents. */
    refilter_channel_pages(app);

    if (selected >= 0)
        ui_playlist_select_item(app, selected);
}

/* Rewrites the row of item idx; true when the blocks were looked at again
 * and a block changed its channel. */
static bool draw_item(playout_t *app, int idx, bool blocks_may_change)
{
    playlist_lock_guard lock(app, false);
    if (idx < 0 || idx >= app->list->count)
        return false;
    // The block table is recomputed only when the caller says blocks may have changed.
    bool blocks_changed = blocks_may_change && update_block_channels(app);
    /* Rows stand in playlist order: look at the idx-th first. */
    GtkTreeIter iter;
    // The row at position idx is used when it holds item idx; otherwise the whole store is walked
    // for it.
    if (gtk_tree_model_iter_nth_child(app->playlist_model, &iter, NULL, idx) &&
        row_index(app, app->playlist_model, &iter) == idx) {
        store_set(app, idx, GTK_LIST_STORE(app->playlist_model), &iter);
    } else {
        ui_playlist_draw_item_t d = {app, idx};
        gtk_tree_model_foreach(app->playlist_model, ui_playlist_draw_item_iter, &d);
    }
    return blocks_changed;
}

void ui_playlist_draw_item(playout_t *app, int idx)
{
    /* The row's own change is seen by the pages; other rows need a new look
     * only when a block moved to another channel. */
    if (draw_item(app, idx, true))
        refilter_channel_pages(app);
}

void ui_playlist_draw_item_same_blocks(playout_t *app, int idx)
{
    // The caller answers for the blocks being unchanged: neither the table nor the pages are
    // looked at again.
    draw_item(app, idx, false);
}

void ui_playlist_select_item(playout_t *app, int idx)
{
    GtkTreeView *view = current_view(app);
    if (!view)
        return;

    GtkTreePath *path = NULL;
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(app->playlist_model, &iter); ok;
         ok = gtk_tree_model_iter_next(app->playlist_model, &iter)) {
        if (row_index(app, app->playlist_model, &iter) == idx) {
            path = gtk_tree_model_get_path(app->playlist_model, &iter);
            break;
        }
    }
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    // On a channel page the store's path becomes the filter's, NULL when the row is hidden there,
    // and the selection then stays as it was.
    if (path && model != app->playlist_model) {
        GtkTreePath *child = path;
        path = gtk_tree_model_filter_convert_child_path_to_path(GTK_TREE_MODEL_FILTER(model), child);
        gtk_tree_path_free(child);
    }
    if (!path)
        return;

    GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
    // Exactly this row ends up selected, and the cursor moves to it without starting an edit.
    gtk_tree_selection_unselect_all(selection);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_view_set_cursor(view, path, NULL, FALSE);
    gtk_tree_path_free(path);
}

/* The row of item idx straight, where rows stand in playlist order. */
static gboolean draw_item_rem_direct(ui_playlist_draw_item_rem_t *d)
{
    GtkTreeIter iter;
    GtkTreeModel *model = d->app->playlist_model;
    if (!gtk_tree_model_iter_nth_child(model, &iter, NULL, d->idx) ||
        row_index(d->app, model, &iter) != d->idx)
        return FALSE;
    // The callback reads no path, so it is given none.
    ui_playlist_draw_item_rem_proc(model, NULL, &iter, d);
    return TRUE;
}

void ui_playlist_draw_item_rem_lock(playout_t *app, int idx, const char *rem, int lock)
{
    ui_playlist_draw_item_rem_t d = {app, idx, rem ? rem : ""};
    // Without lock the row at position idx is tried first, then a walk runs on this thread; with
    // lock the walk runs on the GTK thread through the wrapper, with no direct try.
    if (!lock && draw_item_rem_direct(&d))
        return;
    if (lock)
        G_IDLE_WRAP_RUN_gtk_tree_model_foreach(app->playlist_model, ui_playlist_draw_item_rem_proc,
                                               &d);
    else
        gtk_tree_model_foreach(app->playlist_model, ui_playlist_draw_item_rem_proc, &d);
}

gboolean playlist_filter_channel(GtkTreeModel *model, GtkTreeIter *iter, gpointer data)
{
    playlist_channel_filter_t *f = static_cast<playlist_channel_filter_t *>(data);
    playout_t *app = f->app;
    int idx = row_index(app, model, iter);

    playlist_lock_guard lock(app, false);
    if (idx < 0 || idx >= app->list->count)
        return FALSE;
    const block_channels *c = block_channels_of(app);
    // The table answers for the items it covers; beyond it the item's block is looked up directly.
    if (idx < (int)c->channel.size())
        return c->channel[idx] == f->player;
    int start, stop;
    if (playlist_get_block(app, idx, &start, &stop) < 0)
        return FALSE;
    return app->rec->channel(playout_item(app, start)) == f->player;
}

void ui_playlist_make_block_icons(playout_t *app, const guint8 *const *images)
{
    // Each icon is built once and icons already made are kept; images must hold
    // PLAYOUT_BLOCK_ICONS pictures.
    for (int t = 0; t < PLAYOUT_BLOCK_ICONS; t++)
        if (!app->list->block_icons[t])
            app->list->block_icons[t] = gdk_pixbuf_new_from_inline(-1, images[t], FALSE, NULL);
}
