#include "playlist/playlist_dnd.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "common/ui_tree_press_hold.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_model.h"
#include "playlist/playout.h"
#include "playlist/playout_window.h"

namespace {

gchar playlist_item_target[] = "application/playlist_item_t";
gchar library_rows_target[] = "application/library_row_datas";

const GdkDragAction copy_or_move = (GdkDragAction)(GDK_ACTION_COPY | GDK_ACTION_MOVE);

playout_t *app_of(gpointer data)
{
    return static_cast<playout_t *>(data);
}

/* The library browser's drag record. */
struct library_row {
    veltrox_lib_dir_t *dir;
    veltrox_lib_item_t *item;
    veltrox_lib_subclip_t *subclip;
};
static_assert(sizeof(library_row) == 24, "the browser's drag record");

/* Records of a drop, each owning its own resources, so that what the drop
 * changes never reaches the rows they were dragged from. */
struct dropped_items {
    const playlist_record_t *rec;
    std::vector<unsigned char> bytes;
    int count = 0;

    explicit dropped_items(const playlist_record_t *r) : rec(r) {}
    ~dropped_items()
    {
        for (int i = 0; i < count; i++)
            rec->release(at(i));
    }
    dropped_items(const dropped_items &) = delete;
    dropped_items &operator=(const dropped_items &) = delete;

    void *at(int i) { return bytes.data() + (size_t)i * rec->size; }
    /* A zeroed record at the end; kept by commit(). */
    void *next()
    {
        bytes.resize((size_t)(count + 1) * rec->size);
        void *item = at(count);
        memset(item, 0, rec->size);
        return item;
    }
    void commit() { count++; }
};

/* The dragged playlist records as clones; a record that cannot be cloned
 * is left out. */
void items_from_rows(const GtkSelectionData *data, dropped_items *out)
{
    const size_t size = out->rec->size;
    int count = data->length / (int)size;
    std::vector<unsigned char> src(size);
    for (int i = 0; i < count; i++) {
        memcpy(src.data(), data->data + i * size, size);
        if (out->rec->clone(out->next(), src.data()) == 0)
            out->commit();
    }
}

/* The library browser's rows as new records on channel "A"; folders are
 * skipped. */
void items_from_library_rows(playout_t *app, const GtkSelectionData *data, dropped_items *out)
{
    int count = data->length / (int)sizeof(library_row);
    fprintf(stderr, "%s:%d: c=%d\n", __func__, __LINE__, count);
    for (int i = 0; i < count; i++) {
        library_row r;
        memcpy(&r, data->data + i * sizeof(r), sizeof(r));
        if (!r.item && !r.subclip) {
            fprintf(stderr, "%s:%d ignoring dir item %p\n", __func__, __LINE__, (void *)r.dir);
            continue;
        }
        if (!app->view->library_row ||
            app->view->library_row(app, r.subclip ? NULL : r.item, r.subclip, out->next()) < 0)
            break;
        out->commit();
    }
}

/* Before the row above the one under (x, y) of the view, or the end of the
 * playlist when no row is there. */
int drop_row_position(playout_t *app, GtkTreeView *view, int x, int y)
{
    int bx, by;
    gtk_tree_view_convert_widget_to_bin_window_coords(view, x, y, &bx, &by);
    GtkTreePath *path = NULL;
    if (!gtk_tree_view_get_path_at_pos(view, bx, by, &path, NULL, NULL, NULL) || !path)
        return app->list->count;

    int d = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    fprintf(stderr, "playlist_drag_data_received: gtk_tree_path_get_indice[0]=%d\n", d);
    return d > 0 ? d - 1 : 0;
}

/* On a channel's page rows count that channel's items only: the playlist
 * index of its pos-th item, or pos when it has fewer. */
int channel_position(playout_t *app, int page, int pos)
{
    for (int i = 0, n = 0; i < app->list->count; i++)
        if (app->rec->channel(playout_item(app, i)) == page - 1 && n++ == pos)
            return i;
    return pos;
}

/* Inserts the records where the drop points; returns true when they went
 * in. */
bool drop_items(playout_t *app, GtkTreeView *view, int x, int y, dropped_items *dropped)
{
    if (dropped->count == 0)
        return false;

    playlist_lock_guard lock(app);
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
    int idx = drop_row_position(app, view, x, y);
    fprintf(stderr, "playlist_drag_data_received: ch=%d, idx=%d\n", page, idx);
    if (page > 0) {
        idx = channel_position(app, page, idx);
        fprintf(stderr, "playlist_drag_data_received: updated idx=%d\n", idx);
    }

    int t;
    if (!playlist_insert_check(app, idx, &t))
        return false;

    // On page 0 playlist rows keep their channel and library rows are on "A".
    playlist_items_prepare(app, dropped->at(0), dropped->count, t, page);
    for (int i = 0; i < dropped->count; i++)
        *playout_field(dropped->at(i), app->rec->del) = 0;
    return playlist_insert_items(app, idx, dropped->at(0), dropped->count) == 0;
}

/* The data holds whole records of size: anything else is not ours. */
bool whole_records(const GtkSelectionData *data, size_t size)
{
    if (data->length % size == 0)
        return true;
    fprintf(stderr, "playlist_drag_data_received: ODD ITEMS, c=%d, sz=%d\n",
            data->length / (int)size, data->length);
    return false;
}

} // namespace

const GtkTargetEntry drag_targets[2] = {
    {playlist_item_target, GTK_TARGET_SAME_APP, PLAYLIST_DRAG_INFO_ITEMS},
    {library_rows_target, GTK_TARGET_SAME_APP, PLAYLIST_DRAG_INFO_LIBRARY_ROWS},
};

void playlist_init(playout_t *app)
{
    for (int page = 0; page <= app->players.count; page++) {
        GtkWidget *view = app->playlist_sep_grid[page];
        if (!view)
            continue;
        gtk_drag_source_set(view, GDK_BUTTON1_MASK, drag_targets, 1, copy_or_move);
        // A drag from a row of a multi-row selection carries every selected row.
        ui_tree_press_hold_attach(GTK_TREE_VIEW(view));
        // The drop is taken here rather than by GTK's default, which would
        // ask the source to delete a moved row even when it was not inserted.
        gtk_drag_dest_set(view, (GtkDestDefaults)(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT),
                          drag_targets, G_N_ELEMENTS(drag_targets), copy_or_move);

        g_signal_connect(view, "drag_data_get", G_CALLBACK(playlist_drag_data_get_cb), app);
        g_signal_connect(view, "drag_begin", G_CALLBACK(playlist_drag_begin_cb), app);
        g_signal_connect(view, "drag_data_received", G_CALLBACK(playlist_drag_data_received), app);
        g_signal_connect(view, "drag_data_delete", G_CALLBACK(playlist_drag_data_delete), app);
        g_signal_connect(view, "drag_motion", G_CALLBACK(playlist_drag_motion), app);
        g_signal_connect(view, "drag_drop", G_CALLBACK(playlist_drag_drop), app);
    }
}

void playlist_drag_begin_cb(GtkWidget *view, GdkDragContext *context, gpointer data)
{
    fprintf(stderr, "playlist_drag_begin_cb\n");
    gtk_drag_set_icon_stock(context, GTK_STOCK_DND, -2, -2);
}

gboolean playlist_drag_motion(GtkWidget *view, GdkDragContext *context, gint x, gint y,
                              guint time, gpointer data)
{
    fprintf(stderr, "playlist_grid_drag_motion\n");

    GdkDragAction action;
    if (gtk_drag_get_source_widget(context) == view)
        // Within the view a drag moves its rows; the move key copies them.
        action = context->actions == GDK_ACTION_MOVE ? GDK_ACTION_COPY : GDK_ACTION_MOVE;
    else
        // The status names one action: a set of them reads as none, and the
        // drop would be refused.
        action = context->suggested_action;
    gdk_drag_status(context, action, time);
    return TRUE;
}

gboolean playlist_drag_drop(GtkWidget *view, GdkDragContext *context, gint x, gint y, guint time,
                            gpointer data)
{
    GdkAtom target = gtk_drag_dest_find_target(view, context, NULL);
    /* No row moves while a cue sends the rows. */
    if (target == GDK_NONE || playout_busy_refuses(app_of(data)))
        gtk_drag_finish(context, FALSE, FALSE, time);
    else
        gtk_drag_get_data(view, context, target, time);
    return TRUE;
}

void playlist_drag_data_get_cb(GtkWidget *view, GdkDragContext *context, GtkSelectionData *data,
                               guint info, guint time, gpointer user)
{
    playout_t *app = app_of(user);
    const playlist_record_t *rec = app->rec;
    fprintf(stderr, "playlist_drag_data_get_cb\n");

    /* The drag's own view: the notebook may have turned to another page by
     * the time the data is asked for. */
    std::vector<int> idxs = playlist_view_selected_indexes(app, GTK_TREE_VIEW(view));
    if (idxs.empty())
        return;

    playlist_lock_guard lock(app, false);
    for (int i = 0; i < app->list->count; i++)
        *playout_field(playout_item(app, i), rec->del) = 0;

    std::vector<unsigned char> rows;
    for (int idx : idxs) {
        if (idx >= app->list->count)
            continue;
        const unsigned char *item = static_cast<const unsigned char *>(playout_item(app, idx));
        rows.insert(rows.end(), item, item + rec->size);
    }
    if (context->action == GDK_ACTION_MOVE)
        for (int idx : idxs)
            if (idx < app->list->count)
                *playout_field(playout_item(app, idx), rec->del) = 1;

    gtk_selection_data_set(data, data->target, 8, rows.data(), (gint)rows.size());
}

void playlist_drag_data_delete(GtkWidget *view, GdkDragContext *context, gpointer user)
{
    playout_t *app = app_of(user);
    fprintf(stderr, "playlist_drag_data_delete\n");

    playlist_lock_guard lock(app);
    std::vector<int> idxs;
    for (int i = 0; i < app->list->count; i++) {
        int *del = playout_field(playout_item(app, i), app->rec->del);
        // Rows in a cued range stay: a move of them leaves a copy behind.
        if (*del && !playlist_idx_cued(app, i, NULL)) {
            fprintf(stderr, "playlist_drag_data_delete: i=%d, c=%d\n", i, (int)idxs.size());
            idxs.push_back(i);
        }
        *del = 0;
    }
    if (!idxs.empty())
        playlist_delete_items(app, idxs.data(), (int)idxs.size(), 0);
}

void playlist_drag_data_received(GtkWidget *view, GdkDragContext *context, gint x, gint y,
                                 GtkSelectionData *data, guint info, guint time, gpointer user)
{
    playout_t *app = app_of(user);
    fprintf(stderr, "playlist_drag_data_received: context->action=%d, info=%d\n",
            (int)context->action, (int)info);

    bool inserted = false;
    if (data->data && data->length > 0) {
        dropped_items dropped(app->rec);
        if (info == PLAYLIST_DRAG_INFO_ITEMS && whole_records(data, app->rec->size))
            items_from_rows(data, &dropped);
        if (info == PLAYLIST_DRAG_INFO_LIBRARY_ROWS && whole_records(data, sizeof(library_row)))
            items_from_library_rows(app, data, &dropped);
        inserted = drop_items(app, GTK_TREE_VIEW(view), x, y, &dropped);
    }

    // The source deletes moved rows in its own handler, asked only when
    // they went in here.
    gtk_drag_finish(context, TRUE, inserted && context->action == GDK_ACTION_MOVE, time);
    g_signal_stop_emission_by_name(view, "drag_data_received");
}
