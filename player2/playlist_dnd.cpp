#include "player2/playlist_dnd.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "client/strl.h"
#include "player2/instance.h"
#include "player2/library_events.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_model.h"
#include "player2/ui_playlist.h"

namespace {

gchar playlist_item_target[] = "application/playlist_item_t";
gchar library_rows_target[] = "application/library_row_datas";

const GdkDragAction copy_or_move = (GdkDragAction)(GDK_ACTION_COPY | GDK_ACTION_MOVE);

instance_t *app_of(gpointer data)
{
    return static_cast<instance_t *>(data);
}

/* Items of a drop, each holding its own event, so that what the drop
 * changes never reaches the rows they were dragged from. */
struct dropped_items {
    std::vector<playlist_item_t> items;

    ~dropped_items()
    {
        for (playlist_item_t &item : items)
            veltroxbox_event_destroy(&item.event);
    }
};

/* The dragged playlist records with clones of their events. */
void items_from_rows(const GtkSelectionData *data, dropped_items *out)
{
    int count = data->length / (int)sizeof(playlist_item_t);
    for (int i = 0; i < count; i++) {
        playlist_item_t item;
        memcpy(&item, data->data + i * sizeof(item), sizeof(item));
        if (!item.event)
            continue;
        item.event = veltroxbox_event_clone(item.event);
        if (!item.event)
            break;
        out->items.push_back(item);
    }
}

/* The library browser's row records (folder, item, subclip pointers) as new
 * events: subclips and items become events on channel "A", folders are
 * skipped. */
void items_from_library_rows(const GtkSelectionData *data, dropped_items *out)
{
    struct row {
        veltrox_lib_dir_t *dir;
        veltrox_lib_item_t *item;
        veltrox_lib_subclip_t *subclip;
    };
    static_assert(sizeof(row) == 24, "the browser's drag record");
    int count = data->length / (int)sizeof(row);
    fprintf(stderr, "%s:%d: c=%d\n", __func__, __LINE__, count);
    for (int i = 0; i < count; i++) {
        row r;
        memcpy(&r, data->data + i * sizeof(r), sizeof(r));
        if (!r.item && !r.subclip) {
            fprintf(stderr, "%s:%d ignoring dir item %p\n", __func__, __LINE__, (void *)r.dir);
            continue;
        }
        playlist_item_t item = {};
        item.event = library_events_event(r.subclip ? NULL : r.item, r.subclip);
        if (!item.event)
            break;
        strlcpy(item.event->dst, "A", sizeof(item.event->dst));
        out->items.push_back(item);
    }
}

/* Before the row above the one under (x, y) of the view, or the end of the
 * playlist when no row is there. */
int drop_row_position(instance_t *app, GtkTreeView *view, int x, int y)
{
    int bx, by;
    gtk_tree_view_convert_widget_to_bin_window_coords(view, x, y, &bx, &by);
    GtkTreePath *path = NULL;
    if (!gtk_tree_view_get_path_at_pos(view, bx, by, &path, NULL, NULL, NULL) || !path)
        return app->playlist.count;

    int d = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    fprintf(stderr, "playlist_drag_data_received: gtk_tree_path_get_indice[0]=%d\n", d);
    return d > 0 ? d - 1 : 0;
}

/* On a channel's page rows count that channel's items only: the playlist
 * index of its pos-th item, or pos when it has fewer. */
int channel_position(instance_t *app, int page, int pos)
{
    char letter = (char)('A' + page - 1);
    for (int i = 0, n = 0; i < app->playlist.count; i++)
        if (app->playlist.item[i].event->dst[0] == letter && n++ == pos)
            return i;
    return pos;
}

/* Inserts the items where the drop points; returns true when they went in. */
bool drop_items(instance_t *app, GtkTreeView *view, int x, int y, dropped_items *dropped)
{
    if (dropped->items.empty())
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

    for (playlist_item_t &item : dropped->items) {
        item.event->start_type = playlist_start_to_start_type(t);
        item.error = 0;
        item.del = 0;
        // On page 0 playlist rows keep their channel and library rows go to "A".
        if (page > 0) {
            char dst[2] = {(char)('A' + page - 1), 0};
            strlcpy(item.event->dst, dst, sizeof(item.event->dst));
        }
    }
    return playlist_insert_items(app, idx, dropped->items.data(), (int)dropped->items.size()) == 0;
}

} // namespace

const GtkTargetEntry drag_targets[2] = {
    {playlist_item_target, GTK_TARGET_SAME_APP, PLAYLIST_DRAG_INFO_ITEMS},
    {library_rows_target, GTK_TARGET_SAME_APP, PLAYLIST_DRAG_INFO_LIBRARY_ROWS},
};

void playlist_init(instance_t *app)
{
    for (int page = 0; page <= app->players.count; page++) {
        GtkWidget *view = app->playlist_sep_grid[page];
        if (!view)
            continue;
        gtk_drag_source_set(view, GDK_BUTTON1_MASK, drag_targets, 1, copy_or_move);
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
    if (target == GDK_NONE)
        gtk_drag_finish(context, FALSE, FALSE, time);
    else
        gtk_drag_get_data(view, context, target, time);
    return TRUE;
}

void playlist_drag_data_get_cb(GtkWidget *view, GdkDragContext *context, GtkSelectionData *data,
                               guint info, guint time, gpointer user)
{
    instance_t *app = app_of(user);
    fprintf(stderr, "playlist_drag_data_get_cb\n");

    /* The drag's own view: the notebook may have turned to another page by
     * the time the data is asked for. */
    std::vector<int> idxs = playlist_view_selected_indexes(app, GTK_TREE_VIEW(view));
    if (idxs.empty())
        return;

    playlist_lock_guard lock(app, false);
    for (int i = 0; i < app->playlist.count; i++)
        app->playlist.item[i].del = 0;

    std::vector<playlist_item_t> rows;
    for (int idx : idxs)
        if (idx < app->playlist.count)
            rows.push_back(app->playlist.item[idx]);
    if (context->action == GDK_ACTION_MOVE)
        for (int idx : idxs)
            if (idx < app->playlist.count)
                app->playlist.item[idx].del = 1;

    gtk_selection_data_set(data, data->target, 8, reinterpret_cast<const guchar *>(rows.data()),
                           (gint)(rows.size() * sizeof(playlist_item_t)));
}

void playlist_drag_data_delete(GtkWidget *view, GdkDragContext *context, gpointer user)
{
    instance_t *app = app_of(user);
    fprintf(stderr, "playlist_drag_data_delete\n");

    playlist_lock_guard lock(app);
    std::vector<int> idxs;
    for (int i = 0; i < app->playlist.count; i++) {
        playlist_item_t *item = &app->playlist.item[i];
        // Rows in a cued range stay: a move of them leaves a copy behind.
        if (item->del && !playlist_idx_cued(app, i, NULL)) {
            fprintf(stderr, "playlist_drag_data_delete: i=%d, c=%d\n", i, (int)idxs.size());
            idxs.push_back(i);
        }
        item->del = 0;
    }
    if (!idxs.empty())
        playlist_delete_items(app, idxs.data(), (int)idxs.size(), 0);
}

void playlist_drag_data_received(GtkWidget *view, GdkDragContext *context, gint x, gint y,
                                 GtkSelectionData *data, guint info, guint time, gpointer user)
{
    instance_t *app = app_of(user);
    fprintf(stderr, "playlist_drag_data_received: context->action=%d, info=%d\n",
            (int)context->action, (int)info);

    bool inserted = false;
    if (info == PLAYLIST_DRAG_INFO_ITEMS && data->data && data->length > 0) {
        if (data->length % sizeof(playlist_item_t)) {
            fprintf(stderr, "playlist_drag_data_received: ODD ITEMS, c=%d, sz=%d\n",
                    data->length / (int)sizeof(playlist_item_t), data->length);
        } else {
            dropped_items dropped;
            items_from_rows(data, &dropped);
            inserted = drop_items(app, GTK_TREE_VIEW(view), x, y, &dropped);
        }
    }
    if (info == PLAYLIST_DRAG_INFO_LIBRARY_ROWS && data->data && data->length > 0) {
        dropped_items dropped;
        items_from_library_rows(data, &dropped);
        inserted = drop_items(app, GTK_TREE_VIEW(view), x, y, &dropped);
    }

    // The source deletes moved rows in its own handler, asked only when
    // they went in here.
    gtk_drag_finish(context, TRUE, inserted && context->action == GDK_ACTION_MOVE, time);
    g_signal_stop_emission_by_name(view, "drag_data_received");
}
