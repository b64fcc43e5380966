/*
 * Keeps the playlist's list views in step with the playlist record. One list store (page 0) holds
 * a row per item, each row carrying its playlist index in a hidden column; each channel page wraps
 * that store in a filter that shows the rows whose block is routed to its channel letter. A cache
 * of each item's block letter, hung on the store and rebuilt under the playlist lock on every full
 * or single-row redraw, lets the filter judge a row without walking blocks, and the pages are
 * refiltered when it changes. The remaining-time column can also be set from a worker through an
 * idle hand-off.
 */
#include "player2/ui_playlist.h"

#include <stdio.h>

#include <vector>

#include "common/ui_g_idle_wrap.h"
#include "player2/instance.h"
#include "playlist/playlist_model.h"
#include "player2/ui_images.h"

// Generates the G_IDLE_WRAP_RUN_gtk_tree_model_foreach used by ui_playlist_draw_item_rem_lock when
// it is called with lock set.
G_IDLE_WRAP(gtk_tree_model_foreach)

const ui_column_desc_t playlist_columns[] = {
    {PLAYLIST_COLUMN_REM, "REM", G_TYPE_STRING},
    {PLAYLIST_COLUMN_BLOCK, "B", G_TYPE_OBJECT},
    {PLAYLIST_COLUMN_CH, "CH", G_TYPE_STRING},
    {PLAYLIST_COLUMN_TYPE, "T", G_TYPE_STRING},
    {PLAYLIST_COLUMN_TITLE, "TITLE", G_TYPE_STRING},
    {PLAYLIST_COLUMN_IN, "IN", G_TYPE_STRING},
    {PLAYLIST_COLUMN_DUR, "DUR", G_TYPE_STRING},
    {PLAYLIST_COLUMN_ID, "ID", G_TYPE_STRING},
    {PLAYLIST_COLUMN_AMAP, "AMAP", G_TYPE_STRING},
    {PLAYLIST_COLUMN_ASSETS, "ASSETS", G_TYPE_STRING},
    {PLAYLIST_COLUMN_IDX, NULL, G_TYPE_INT},
    {PLAYLIST_COLUMN_BG_SET, NULL, G_TYPE_BOOLEAN},
    {PLAYLIST_COLUMN_BG, NULL, G_TYPE_STRING},
    {PLAYLIST_COLUMN_FG_SET, NULL, G_TYPE_BOOLEAN},
    {PLAYLIST_COLUMN_FG, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

namespace {

/* Arguments of the row walks. */
typedef struct ui_playlist_draw_item_desc {
    instance_t *app;
    int idx;
} ui_playlist_draw_item_t;

typedef struct ui_playlist_draw_item_rem_desc {
    instance_t *app;
    int idx;
    // The text to show; never NULL, since an empty string stands for no remaining time and clears
    // the playing colours.
    const char *rem;
} ui_playlist_draw_item_rem_t;

// Rows are matched by this stored index rather than by position, because a channel page shows only
// a subset of the store's rows.
int row_index(GtkTreeModel *model, GtkTreeIter *iter)
{
    int idx = -1;
    gtk_tree_model_get(model, iter, PLAYLIST_COLUMN_IDX, &idx, -1);
    return idx;
}

// Page 0 is the full list, page n the filtered view of channel n-1; NULL when no page is current
// (-1).
GtkTreeView *current_view(instance_t *app)
{
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
    if (page < 0 || page > app->players.count)
        return NULL;
    return GTK_TREE_VIEW(app->playlist_sep_grid[page]);
}

/* The playlist index of the first selected row of the current page. */
int first_selected_index(instance_t *app)
{
    // Before the notebook is built there is no view to ask, so -1.
    GtkTreeView *view = app->playlist_notebook ? current_view(app) : NULL;
    if (!view)
        return -1;
    GtkTreeModel *model = NULL;
    // model may be a channel page's filter, whose rows still carry the IDX column; only the first
    // selected path is read, and the list and its paths are freed in every case.
    GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), &model);
    int idx = -1;
    GtkTreeIter iter;
    if (rows && gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(rows->data)))
        idx = row_index(model, &iter);
    g_list_free_full(rows, [](gpointer path) { gtk_tree_path_free(static_cast<GtkTreePath *>(path)); });
    return idx;
}

// Writes every column of item i from its event: the block icon indexed by the start type, the CH
// letter only when that type has the begin bit, and the event type as a one-character string. REM
// is reset to empty and the foreground flag turned off, so a rewrite drops the playing colours;
// the background is flagged red only when the item has an error. The caller holds the playlist
// lock and i is below the playlist count.
void ui_playlist_item_store_set(instance_t *app, int i, GtkListStore *store, GtkTreeIter *iter)
{
    const playlist_item_t *item = &app->playlist.item[i];
    const veltroxbox_event_t *e = item->event;
    int type = playlist_start_type_to_start(e->start_type);

    char ch[2] = {0, 0};
    if (type & PLAYLIST_ITEM_BIT_BEGIN)
        ch[0] = e->dst[0];
    char t[2] = {(char)e->event_type, 0};

    gtk_list_store_set(store, iter,
                       PLAYLIST_COLUMN_REM, "",
                       PLAYLIST_COLUMN_BLOCK, app->playlist.block_icons[type],
                       PLAYLIST_COLUMN_CH, ch,
                       PLAYLIST_COLUMN_TYPE, t,
                       PLAYLIST_COLUMN_TITLE, e->title,
                       PLAYLIST_COLUMN_IN, e->mark_in,
                       PLAYLIST_COLUMN_DUR, e->duration,
                       PLAYLIST_COLUMN_ID, e->media_id,
                       PLAYLIST_COLUMN_AMAP, e->audio_map,
                       PLAYLIST_COLUMN_ASSETS, e->assets,
                       PLAYLIST_COLUMN_IDX, i,
                       PLAYLIST_COLUMN_BG_SET, item->error != 0,
                       PLAYLIST_COLUMN_BG, "red",
                       PLAYLIST_COLUMN_FG_SET, FALSE,
                       -1);
}

// Foreach callback; returning TRUE stops the walk at the first row whose index matches.
gboolean ui_playlist_draw_item_iter(GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *iter,
                                    gpointer data)
{
    ui_playlist_draw_item_t *d = static_cast<ui_playlist_draw_item_t *>(data);
    if (row_index(model, iter) != d->idx)
        return FALSE;
    ui_playlist_item_store_set(d->app, d->idx, GTK_LIST_STORE(model), iter);
    return TRUE;
}

gboolean ui_playlist_draw_item_rem_proc(GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *iter,
                                        gpointer data)
{
    ui_playlist_draw_item_rem_t *d = static_cast<ui_playlist_draw_item_rem_t *>(data);
    if (row_index(model, iter) != d->idx)
        return FALSE;

    /* Polled many times a second: a row that shows the same stays as it is. */
    gchar *shown = NULL;
    gtk_tree_model_get(model, iter, PLAYLIST_COLUMN_REM, &shown, -1);
    // A cell never written reads as NULL and counts as empty, so clearing such a row leaves it
    // untouched.
    bool same = g_strcmp0(shown ? shown : "", d->rem) == 0;
    g_free(shown);
    if (same)
        return TRUE;

    GtkListStore *store = GTK_LIST_STORE(model);
    const char *fg = d->app->playing_item_color[0];
    const char *bg = d->app->playing_item_color[1];
    gtk_list_store_set(store, iter, PLAYLIST_COLUMN_REM, d->rem, -1);
    // A non-empty text turns on the record's playing foreground and background, each only when its
    // colour string is non-empty; an empty text turns both colour flags off.
    if (d->rem[0]) {
        if (fg[0])
            gtk_list_store_set(store, iter, PLAYLIST_COLUMN_FG_SET, TRUE, PLAYLIST_COLUMN_FG, fg, -1);
        if (bg[0])
            gtk_list_store_set(store, iter, PLAYLIST_COLUMN_BG_SET, TRUE, PLAYLIST_COLUMN_BG, bg, -1);
    } else {
        gtk_list_store_set(store, iter, PLAYLIST_COLUMN_BG_SET, FALSE, PLAYLIST_COLUMN_FG_SET, FALSE,
                           -1);
    }
    return TRUE;
}

// Destroy notify of a channel filter's data; frees the playlist_channel_filter_t that
// ui_playlist_create_view allocates, once the filter is finalised.
void playlist_channel_filter_destroyer(gpointer data)
{
    delete static_cast<playlist_channel_filter_t *>(data);
}

/* The channel letter of the block around each item, so that a channel page
 * judges a row without walking its block: a redraw costs one walk of the
 * playlist, not one of a block per row. Kept on the store. */
struct block_channels {
    // Entry i is the channel letter of the block holding item i, or 0 when it has none; sized to
    // the playlist count at the last update.
    std::vector<char> dst;
};

const char block_channels_key[] = "playlist-block-channels";

// The store owns the cache through its destroy notify, so the cache is created on first use and
// deleted along with the store's data.
block_channels *block_channels_of(instance_t *app)
{
    GObject *store = G_OBJECT(app->playlist_model);
    auto *c = static_cast<block_channels *>(g_object_get_data(store, block_channels_key));
    if (!c) {
        c = new block_channels;
        g_object_set_data_full(store, block_channels_key, c,
                               [](gpointer p) { delete static_cast<block_channels *>(p); });
    }
    return c;
}

/* Recomputes the letters under the playlist lock; true when any changed. */
bool update_block_channels(instance_t *app)
{
    // Walks block by block: the block's letter is the dst of its start item, written over i..stop,
    // and the walk resumes after stop. Example: blocks 0-2 to A and 3-4 to B give A,A,A,B,B. An
    // item with no block, or whose stop lies before i, keeps 0 and the walk steps by one, so it
    // always moves forward.
    std::vector<char> now(app->playlist.count, 0);
    for (int i = 0; i < app->playlist.count;) {
        int start, stop;
        if (playlist_get_block(app, i, &start, &stop) < 0 || stop < i) {
            i++;
            continue;
        }
        char dst = app->playlist.item[start].event->dst[0];
        for (int j = i; j <= stop; j++)
            now[j] = dst;
        i = stop + 1;
    }
    block_channels *c = block_channels_of(app);
    // Vector inequality also counts a change of length, so added or removed items report a change.
    bool changed = now != c->dst;
    c->dst.swap(now);
    return changed;
}

void refilter_channel_pages(instance_t *app)
{
    // Starts at page 1 because page 0 shows the store itself and has no filter; pages not yet
    // built are skipped.
    for (int page = 1; page <= app->players.count; page++) {
        if (!app->playlist_sep_grid[page])
            continue;
        GtkTreeModel *filter = gtk_tree_view_get_model(GTK_TREE_VIEW(app->playlist_sep_grid[page]));
        gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(filter));
    }
}

} // namespace

// Decodes the inline block icons into the record, indexed by the start type that
// ui_playlist_item_store_set uses, so the table's order must follow those values. Slots already
// filled are kept, so a repeated call decodes only those still NULL.
void ui_playlist_load_block_icons(instance_t *app)
{
    static const guint8 *const icons[INSTANCE_BLOCK_ICONS] = {
        inline_image_block_type_block_middle, /* PLAYLIST_ITEM_BLOCK_BODY */
        inline_image_block_type_block_start,  /* PLAYLIST_ITEM_BLOCK_BEGIN */
        inline_image_block_type_block_end,    /* PLAYLIST_ITEM_BLOCK_END */
        inline_image_block_type_block_single, /* PLAYLIST_ITEM_BLOCK_SINGLE */
        inline_image_block_type_loop_middle,  /* PLAYLIST_ITEM_LOOP_BODY */
        inline_image_block_type_loop_start,   /* PLAYLIST_ITEM_LOOP_BEGIN */
        inline_image_block_type_loop_end,     /* PLAYLIST_ITEM_LOOP_END */
        inline_image_block_type_block_loop,   /* PLAYLIST_ITEM_LOOP_SINGLE */
    };
    for (int t = 0; t < INSTANCE_BLOCK_ICONS; t++)
        if (!app->playlist.block_icons[t])
            app->playlist.block_icons[t] = gdk_pixbuf_new_from_inline(-1, icons[t], FALSE, NULL);
}

// Page 0 must be built first: its model becomes app->playlist_model, which every later page wraps
// in a filter for player page-1. The CH column is hidden there because all of a page's rows share
// one channel. After the unref, the view holds the filter's only reference.
GtkWidget *ui_playlist_create_view(instance_t *app, int page)
{
    char name[64];
    snprintf(name, sizeof(name), "treeview_playlist_%d", page);
    GtkWidget *view = ui_create_treeview_list(NULL, name, playlist_columns);
    gtk_widget_set_name(view, name);

    if (page == 0) {
        app->playlist_model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
        return view;
    }

    gtk_tree_view_column_set_visible(gtk_tree_view_get_column(GTK_TREE_VIEW(view), PLAYLIST_COLUMN_CH),
                                     FALSE);
    GtkTreeModel *filter = gtk_tree_model_filter_new(app->playlist_model, NULL);
    playlist_channel_filter_t *f = new playlist_channel_filter_t{app, page - 1};
    gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(filter), playlist_filter_channel,
                                           f, playlist_channel_filter_destroyer);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), filter);
    g_object_unref(filter);
    return view;
}

void ui_playlist_draw(instance_t *app)
{
    // The selection is read first because clearing the store drops it.
    int selected = first_selected_index(app);
    GtkListStore *store = GTK_LIST_STORE(app->playlist_model);

    gtk_list_store_clear(store);
    {
        playlist_lock_guard lock(app, false);
        update_block_channels(app);
        for (int i = 0; i < app->playlist.count; i++) {
            GtkTreeIter iter;
            gtk_list_store_append(store, &iter);
            ui_playlist_item_store_set(app, i, store, &iter);
        }
        // Marks the store as drawn from the current playlist version.
        app->playlist.ver_prev = app->playlist.ver_curr;
    }
    /* Rows are written after they join the store; let the channel pages
     * judge them by their final contents. */
    refilter_channel_pages(app);

    // The reselection is by playlist index, so the same item is selected even when its row moved;
    // an index past the new end finds no row and selects nothing.
    if (selected >= 0)
        ui_playlist_select_item(app, selected);
}

void ui_playlist_draw_item(instance_t *app, int idx)
{
    bool blocks_changed;
    {
        playlist_lock_guard lock(app, false);
        // An out-of-range idx returns without touching the store; the guard releases the lock.
        if (idx < 0 || idx >= app->playlist.count)
            return;
        // The cache is updated before the row is rewritten, so the filters judge the row against
        // the new letters.
        blocks_changed = update_block_channels(app);
        /* Rows stand in playlist order: look at the idx-th first. */
        GtkTreeIter iter;
        if (gtk_tree_model_iter_nth_child(app->playlist_model, &iter, NULL, idx) &&
            row_index(app->playlist_model, &iter) == idx) {
            ui_playlist_item_store_set(app, idx, GTK_LIST_STORE(app->playlist_model), &iter);
        } else {
            ui_playlist_draw_item_t d = {app, idx};
            // The fallback walk finds the row by its stored index when the row at position idx
            // holds another item.
            gtk_tree_model_foreach(app->playlist_model, ui_playlist_draw_item_iter, &d);
        }
    }
    /* The row's own change is seen by the pages; other rows need a new look
     * only when a block moved to another channel. */
    if (blocks_changed)
        refilter_channel_pages(app);
}

// Finds the row in the store by its index and, on a channel page, converts its path through the
// filter; an item the filter hides converts to NULL and the selection stays as it was.
void ui_playlist_select_item(instance_t *app, int idx)
{
    GtkTreeView *view = current_view(app);
    if (!view)
        return;

    GtkTreePath *path = NULL;
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(app->playlist_model, &iter); ok;
         ok = gtk_tree_model_iter_next(app->playlist_model, &iter)) {
        if (row_index(app->playlist_model, &iter) == idx) {
            path = gtk_tree_model_get_path(app->playlist_model, &iter);
            break;
        }
    }
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    if (path && model != app->playlist_model) {
        GtkTreePath *child = path;
        path = gtk_tree_model_filter_convert_child_path_to_path(GTK_TREE_MODEL_FILTER(model), child);
        gtk_tree_path_free(child);
    }
    if (!path)
        return;

    GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
    // Everything else is unselected first, so only this row stays selected, and the cursor moves
    // onto it.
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
    // FALSE when no row stands at that position or it holds another item, so the caller falls back
    // to a full walk.
    if (!gtk_tree_model_iter_nth_child(model, &iter, NULL, d->idx) ||
        row_index(model, &iter) != d->idx)
        return FALSE;
    ui_playlist_draw_item_rem_proc(model, NULL, &iter, d);
    return TRUE;
}

void ui_playlist_draw_item_rem_lock(instance_t *app, int idx, const char *rem, int lock)
{
    // A NULL rem is treated as empty. Without lock, the direct lookup is tried first and the store
    // is walked only on a miss; with lock, the walk goes through the idle wrapper so that it runs
    // on the GTK thread.
    ui_playlist_draw_item_rem_t d = {app, idx, rem ? rem : ""};
    if (!lock && draw_item_rem_direct(&d))
        return;
    if (lock)
        G_IDLE_WRAP_RUN_gtk_tree_model_foreach(app->playlist_model, ui_playlist_draw_item_rem_proc,
                                               &d);
    else
        gtk_tree_model_foreach(app->playlist_model, ui_playlist_draw_item_rem_proc, &d);
}

// Visible function of a channel page: a row shows when its block's letter equals 'A' plus the
// page's player, so player 0 is A. The cache answers when it covers idx; an index beyond it falls
// back to reading the block directly. Rows whose index lies outside the playlist, or that belong
// to no block, are hidden.
gboolean playlist_filter_channel(GtkTreeModel *model, GtkTreeIter *iter, gpointer data)
{
    playlist_channel_filter_t *f = static_cast<playlist_channel_filter_t *>(data);
    instance_t *app = f->app;
    int idx = row_index(model, iter);

    // GTK calls this on store changes, including those made inside the redraws' locked sections.
    playlist_lock_guard lock(app, false);
    if (idx < 0 || idx >= app->playlist.count)
        return FALSE;
    const block_channels *c = block_channels_of(app);
    if (idx < (int)c->dst.size())
        return c->dst[idx] == 'A' + f->player;
    int start, stop;
    if (playlist_get_block(app, idx, &start, &stop) < 0)
        return FALSE;
    return app->playlist.item[start].event->dst[0] == 'A' + f->player;
}
