#ifndef VELTROX_TEST_LIBRARY_ROWS_H
#define VELTROX_TEST_LIBRARY_ROWS_H

/* Rows of a library browser's tree by full path, for tests: "/" is the root,
 * a subclip is "ITEM#title". Lookups expand and wait for the rows on the way
 * with the main loop running. */

#include <gtk/gtk.h>

#include <string>
#include <vector>

/* The row's full path; "" for a placeholder. */
std::string library_rows_full(GtkTreeModel *model, GtkTreeIter *it);

/* Expands the row and waits until its children are loaded. */
bool library_rows_expand(GtkTreeView *view, GtkTreeIter *it);

bool library_rows_find(GtkTreeView *view, const std::string &full, GtkTreeIter *out);

/* Makes exactly these rows the selection; false when one is missing. */
bool library_rows_select(GtkTreeView *view, const std::vector<std::string> &fulls);

/* The one selected row's full path, "(none)" unless exactly one is. */
std::string library_rows_selected(GtkTreeView *view);

/* The full paths of a row's children, in order. */
std::vector<std::string> library_rows_children(GtkTreeView *view, GtkTreeIter *parent);

#endif
