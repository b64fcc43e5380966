/*
 * Reads cells of flat tree models and turns a row index into a clickable point of a tree view.
 * Both readers take the nth top-level row and give "" or false when it is absent. gui_click_row
 * clicks the point that gui_row_point finds once the row is scrolled into sight and laid out.
 */
#include "tests/support/gui_rows.h"

#include "tests/support/gui_harness.h"

std::string gui_row_text(GtkTreeModel *model, int row, int column)
{
    GtkTreeIter iter;
    gchar *text = NULL;
    // A NULL parent means top-level rows, so nested rows are never reached.
    if (gtk_tree_model_iter_nth_child(model, &iter, NULL, row))
        gtk_tree_model_get(model, &iter, column, &text, -1);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

bool gui_row_flag(GtkTreeModel *model, int row, int column)
{
    GtkTreeIter iter;
    gboolean set = FALSE;
    if (gtk_tree_model_iter_nth_child(model, &iter, NULL, row))
        gtk_tree_model_get(model, &iter, column, &set, -1);
    return set;
}

void gui_row_point(GtkWidget *view, int row, int *x, int *y)
{
    GtkTreeView *tv = GTK_TREE_VIEW(view);
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gui_drain(); // rows are measured when the view lays them out
    gtk_tree_view_scroll_to_cell(tv, path, NULL, FALSE, 0, 0);
    // A second drain lets the scroll take effect before the cell area is read.
    gui_drain();
    GdkRectangle rect;
    gtk_tree_view_get_cell_area(tv, path, NULL, &rect);
    gtk_tree_path_free(path);
    // The point lies 4 pixels in from the row's left edge, at its vertical middle: a cell at y 40
    // with height 20 gives bin-window y 50, which is then turned into the widget coordinates that
    // gui_click_at takes.
    gtk_tree_view_convert_bin_window_to_widget_coords(tv, rect.x + 4, rect.y + rect.height / 2, x,
                                                      y);
}

void gui_click_row(GtkWidget *view, int row)
{
    int x, y;
    gui_row_point(view, row, &x, &y);
    gui_click_at(view, x, y);
}
