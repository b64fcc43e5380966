/*
 * Draws a sub-application's grids through its procedure table, and routes grid 0's keys, double
 * clicks and the toolbar slots to the item dialogs and procedures. Rows come from item_ui_set,
 * called once per row with that row's index. Grid 0 counts reclist.count rows, while other grids
 * ask grid_rows. Optional procedures are checked for null at each use, so a kind that leaves one
 * unset gets no action for it. The redraw calls expect ctx->model and ctx->grid to be filled for
 * the grid index. ui_grid_signals_connect needs grid 0 and the preview button to exist already.
 */
#include "ingest/ui_grid.h"

#include <gdk/gdkkeysyms.h>

#include "common/settings/settings_dialog.h"
#include "ingest/ui_list_dialogs.h"

namespace {

// Grid 0 is the record list; any other grid has no rows unless the kind supplies grid_rows.
int grid_rows(app_base_t *ctx, int grid)
{
    if (grid == 0)
        return ctx->reclist.count;
    return ctx->procs.grid_rows ? ctx->procs.grid_rows(ctx, grid) : 0;
}

// Runs an optional procedure; a null one yields 0.
int call(int (*proc)(app_base_t *), app_base_t *ctx)
{
    return proc ? proc(ctx) : 0;
}

gboolean on_grid_key_press_event(GtkWidget *widget, GdkEventKey *event, gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    const bool ingest = ctx->type == APP_TYPE_INGEST;
    const bool ctrl = event->state & GDK_CONTROL_MASK;
    // Space hands -1 to items_selection, where the toolbar's select and unselect pass 1 and 0. E
    // and Return edit the current item, Insert opens a new one and Delete deletes. Returning TRUE
    // keeps the view from also handling the key.
    switch (event->keyval) {
    case GDK_space:
        if (ctx->procs.items_selection)
            ctx->procs.items_selection(ctx, -1);
        return TRUE;
    case GDK_E:
    case GDK_e:
    case GDK_Return:
        ui_dialog_edit(ctx, 0);
        return TRUE;
    case GDK_Insert:
        ui_dialog_edit(ctx, 1);
        return TRUE;
    case GDK_Delete:
        ui_dialog_delete(ctx);
        return TRUE;
    case GDK_O:
    case GDK_o:
        // Ctrl+O and Ctrl+S act only in ingest sub-applications. Otherwise FALSE passes the key on
        // to the view.
        if (!ctrl || !ingest)
            return FALSE;
        ui_dialog_open(ctx);
        return TRUE;
    case GDK_S:
    case GDK_s:
        if (!ctrl || !ingest)
            return FALSE;
        ui_dialog_save(ctx, 0);
        return TRUE;
    case GDK_BackSpace:
        // Backspace previews but returns FALSE, so the view still receives the key.
        if (ingest)
            call(ctx->procs.item_preview, ctx);
        return FALSE;
    default:
        return FALSE;
    }
}

gboolean on_grid_button_press_event(GtkWidget *widget, GdkEventButton *event, gpointer data)
{
    // Only a left double click edits; other presses return FALSE, so selection by click still
    // works.
    if (event->type != GDK_2BUTTON_PRESS || event->button != 1)
        return FALSE;
    ui_dialog_edit(static_cast<app_base_t *>(data), 0);
    return TRUE;
}

/* A right double click on Preview: the preview channel's settings. */
gboolean on_button_press_event(GtkWidget *widget, GdkEventButton *event, gpointer data)
{
    if (event->type != GDK_2BUTTON_PRESS || event->button != 3)
        return FALSE;
    instance_t *app = static_cast<app_base_t *>(data)->app;
    // With no preview host configured nothing opens, yet the click is still consumed.
    if (app->preview.host[0])
        settings_dialog_run(app->window, &app->preview);
    return TRUE;
}

} // namespace

void ui_grid_redraw_all(app_base_t *ctx, int grid)
{
    // A kind with its own grid_redraw draws everything itself; ui_grid_rebuild is the default.
    if (ctx->procs.grid_redraw)
        ctx->procs.grid_redraw(ctx, grid);
    else
        ui_grid_rebuild(ctx, grid);
}

void ui_grid_rebuild(app_base_t *ctx, int grid)
{
    GtkListStore *store = ctx->model[grid];
    GtkWidget *view = ctx->grid[grid];
    // Without a store, a view or item_ui_set there is nothing to fill, and the grid is left as it
    // is.
    if (!store || !view || !ctx->procs.item_ui_set)
        return;
    /* Detached, the view does not follow every row appended. */
    g_object_ref(store);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), NULL);
    // Clear, then append all: for example, 3 items give rows 0, 1 and 2, each filled by
    // item_ui_set with its own index.
    gtk_list_store_clear(store);
    const int rows = grid_rows(ctx, grid);
    for (int i = 0; i < rows; i++) {
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        ctx->procs.item_ui_set(ctx, store, &iter, i, grid);
    }
    // Reattaching the model is what resets the selection and the scroll.
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
    g_object_unref(store);
}

void ui_grid_redraw_item(app_base_t *ctx, int idx, int grid)
{
    GtkListStore *store = ctx->model[grid];
    GtkTreeIter iter;
    // gtk_tree_model_iter_nth_child fails past the last row, so an index beyond the grid is
    // ignored.
    if (!store || !ctx->procs.item_ui_set || idx < 0 ||
        !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, NULL, idx))
        return;
    ctx->procs.item_ui_set(ctx, store, &iter, idx, grid);
}

void ui_grid_signals_connect(app_base_t *ctx)
{
    if (GtkWidget *grid = ctx->grid[0]) {
        // The press events must be in the widget's event mask for the handlers below to fire.
        gtk_widget_add_events(grid, GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK);
        g_signal_connect(grid, "key-press-event", G_CALLBACK(on_grid_key_press_event), ctx);
        g_signal_connect(grid, "button-press-event", G_CALLBACK(on_grid_button_press_event), ctx);
    }
    if (GtkWidget *preview = ctx->buttons[BUTTON_LIST_ITEM_PREVIEW]) {
        gtk_widget_add_events(preview, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(preview, "button-press-event", G_CALLBACK(on_button_press_event), ctx);
    }
}

bool ui_grid_button_click(app_base_t *ctx, int slot)
{
    // Maps a toolbar slot to its action. BUTTON_INGEST has no case here and returns false, like
    // any unknown slot.
    switch (slot) {
    case BUTTON_LIST_ITEM_ADD:
        ui_dialog_edit(ctx, 1);
        return true;
    case BUTTON_LIST_ITEM_DEL:
        ui_dialog_delete(ctx);
        return true;
    case BUTTON_LIST_ITEM_EDIT:
        ui_dialog_edit(ctx, 0);
        return true;
    case BUTTON_LIST_ITEM_CLEANUP:
        call(ctx->procs.items_cleanup, ctx);
        return true;
    case BUTTON_LIST_ITEM_SELECT:
    case BUTTON_LIST_ITEM_UNSELECT:
        if (ctx->procs.items_selection)
            ctx->procs.items_selection(ctx, slot == BUTTON_LIST_ITEM_SELECT);
        return true;
    case BUTTON_LIST_ITEM_PREVIEW:
        call(ctx->procs.item_preview, ctx);
        return true;
    case BUTTON_LIST_OPEN:
        ui_dialog_open(ctx);
        return true;
    case BUTTON_LIST_SAVE:
    case BUTTON_LIST_SAVEAS:
        // SAVE and SAVEAS share ui_dialog_save, whose second argument is 1 only for Save as.
        ui_dialog_save(ctx, slot == BUTTON_LIST_SAVEAS);
        return true;
    case BUTTON_HELP:
        ui_help_dialog(ctx->app);
        return true;
    default:
        return false;
    }
}
