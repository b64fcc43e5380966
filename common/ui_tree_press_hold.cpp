/*
 * Keeps a multi-row selection whole when button 1 is pressed on one of its rows, so a drag carries
 * every selected row. on_press records the pressed row in a press_hold stored on the view. While
 * the hold lasts, select_unless_held refuses every selection change, so the view's own press
 * handling alters nothing. A release without a drag makes the held row the only selection.
 * drag-begin ends the hold and leaves the selection as it was. Each handler returns FALSE, so the
 * view still receives every event.
 */
#include "common/ui_tree_press_hold.h"

namespace {

const char hold_key[] = "ui-tree-press-hold";

struct press_hold {
    bool held = false;
    // Owned by the hold: end_hold frees it, or on_release takes it over.
    GtkTreePath *path = nullptr; /* the pressed row while held */
};

press_hold *hold_of(gpointer view)
{
    return static_cast<press_hold *>(g_object_get_data(G_OBJECT(view), hold_key));
}

void end_hold(press_hold *h)
{
    h->held = false;
    if (h->path)
        gtk_tree_path_free(h->path);
    h->path = nullptr;
}

void hold_free(gpointer data)
{
    press_hold *h = static_cast<press_hold *>(data);
    end_hold(h);
    delete h;
}

gboolean select_unless_held(GtkTreeSelection *, GtkTreeModel *, GtkTreePath *, gboolean,
                            gpointer data)
{
    // Refuses any select or unselect while held, which stops the view's default press from
    // collapsing the selection.
    return !static_cast<press_hold *>(data)->held;
}

/* A press on the expander arrow opens or closes the row and selects
 * nothing. */
bool on_expander(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column, int cell_x)
{
    if (!column || column != gtk_tree_view_get_expander_column(view))
        return false;
    GdkRectangle cell, background;
    gtk_tree_view_get_cell_area(view, path, column, &cell);
    gtk_tree_view_get_background_area(view, path, column, &background);
    // cell_x is measured from the background area's left edge, and the expander arrow lies before
    // the cell area. With background.x 0 and cell.x 20, presses at x below 20 hit the arrow.
    return cell_x < cell.x - background.x;
}

gboolean on_press(GtkWidget *w, GdkEventButton *ev, gpointer data)
{
    press_hold *h = static_cast<press_hold *>(data);
    GtkTreeView *view = GTK_TREE_VIEW(w);
    // Any earlier hold ends first, so a press whose release never arrived cannot leave the
    // selection locked.
    end_hold(h);
    if (ev->type != GDK_BUTTON_PRESS || ev->button != 1 ||
        (ev->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) ||
        ev->window != gtk_tree_view_get_bin_window(view))
        return FALSE;
    GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
    GtkTreePath *path = nullptr;
    GtkTreeViewColumn *column = nullptr;
    int cell_x = 0;
    // With fewer than two rows selected, or a press on no row, the view handles the press as
    // usual.
    if (gtk_tree_selection_count_selected_rows(sel) < 2 ||
        !gtk_tree_view_get_path_at_pos(view, (gint)ev->x, (gint)ev->y, &path, &column, &cell_x,
                                       NULL))
        return FALSE;
    if (gtk_tree_selection_path_is_selected(sel, path) && !on_expander(view, path, column, cell_x)) {
        h->held = true;
        h->path = path;
    } else {
        gtk_tree_path_free(path);
    }
    return FALSE;
}

gboolean on_release(GtkWidget *w, GdkEventButton *ev, gpointer data)
{
    press_hold *h = static_cast<press_hold *>(data);
    if (!h->held || ev->button != 1)
        return FALSE;
    // The path is taken out before end_hold so it is not freed. Clearing held first lets the two
    // selection changes below pass select_unless_held.
    GtkTreePath *path = h->path;
    h->path = nullptr;
    end_hold(h);
    // No drag came of the press: it was a click on that row.
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(w));
    gtk_tree_selection_unselect_all(sel);
    gtk_tree_selection_select_path(sel, path);
    gtk_tree_path_free(path);
    return FALSE;
}

void on_drag_begin(GtkWidget *, GdkDragContext *, gpointer data)
{
    end_hold(static_cast<press_hold *>(data));
}

} // namespace

void ui_tree_press_hold_attach(GtkTreeView *view)
{
    // Attaching twice does nothing, because one hold and one set of handlers per view is enough.
    if (hold_of(view))
        return;
    press_hold *h = new press_hold();
    g_object_set_data_full(G_OBJECT(view), hold_key, h, hold_free);
    gtk_tree_selection_set_select_function(gtk_tree_view_get_selection(view), select_unless_held,
                                           h, NULL);
    // The view must receive both press and release events for the hold to start and end.
    gtk_widget_add_events(GTK_WIDGET(view), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), h);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_release), h);
    g_signal_connect(view, "drag-begin", G_CALLBACK(on_drag_begin), h);
}
