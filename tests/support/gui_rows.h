#ifndef VELTROX_TEST_GUI_ROWS_H
#define VELTROX_TEST_GUI_ROWS_H

/* The rows of a list as the operator sees and clicks them. */

#include <gtk/gtk.h>

#include <string>

/* The text, or the boolean, of one cell of a flat model ("" or false for a
 * row that is not there). */
std::string gui_row_text(GtkTreeModel *model, int row, int column);
bool gui_row_flag(GtkTreeModel *model, int row, int column);

/* A point of a row of a tree view in the view's own coordinates, the row
 * scrolled into sight first. */
void gui_row_point(GtkWidget *view, int row, int *x, int *y);

/* A real button-1 click on a row of a tree view, scrolled into sight first. */
void gui_click_row(GtkWidget *view, int row);

#endif
