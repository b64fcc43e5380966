#ifndef VELTROX_TESTS_LIBRARY_ROWS_H
#define VELTROX_TESTS_LIBRARY_ROWS_H

/* Rows of a library browser's tree by full path, for tests: the root is "/",
 * a subclip "ITEM#title". GTK thread, GDK lock held (gui_harness). */

#include <gtk/gtk.h>

#include <string>
#include <vector>

/* The full path of a row; "" for a placeholder. */
std::string library_rows_full(GtkTreeModel *model, GtkTreeIter *it);

/* True when the row's only child is a placeholder. */
bool library_rows_placeholder_only(GtkTreeModel *model, GtkTreeIter *row);

/* Expands the row and pumps until its children are loaded (the iterator is
 * refreshed, as the sort may move the row); false on a time-out. */
bool library_rows_expand(GtkTreeView *view, GtkTreeIter *it);

/* The row of a full path, expanding and loading what lies on the way. */
bool library_rows_find(GtkTreeView *view, const std::string &full, GtkTreeIter *out);

/* The row of a full path among the rows loaded now; expands nothing. */
bool library_rows_find_loaded(GtkTreeView *view, const std::string &full, GtkTreeIter *out);

/* The NAME cells of a row's children in view order ("" for a placeholder). */
std::vector<std::string> library_rows_child_titles(GtkTreeModel *model, GtkTreeIter *parent);

/* Makes exactly these rows the selection, loading what lies on the way;
 * false when one is missing. */
bool library_rows_select(GtkTreeView *view, const std::vector<std::string> &fulls);

/* The one selected row's full path, "(none)" unless exactly one is. */
std::string library_rows_selected(GtkTreeView *view);
/* Every selected row's full path, in selection order. */
std::vector<std::string> library_rows_selection(GtkTreeView *view);

/* The middle of a row's NAME cell in the view's own coordinates, where a
 * pointer would press it. */
void library_rows_name_point(GtkTreeView *view, GtkTreeIter *it, int *x, int *y);

/* The full paths of a row's children in view order. */
std::vector<std::string> library_rows_children(GtkTreeView *view, GtkTreeIter *parent);

bool library_rows_expanded(GtkTreeView *view, GtkTreeIter *it);

/* The frame (0-99) of the capacity sheet that the gauge image shows, or -1
 * when it shows none of them. */
struct library_desc;
int library_rows_gauge_frame(struct library_desc *lib);

#endif
