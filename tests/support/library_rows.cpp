/*
 * Finds, expands, selects and reads rows of a library browser's GtkTreeView by full path, for
 * tests. library_rows_full turns a row's dir, item or subclip pointer into the path that every
 * other helper compares against. find walks down from the first top-level row, following the child
 * whose path leads to the wanted one, and can expand rows and pump the loop until their
 * placeholder child is replaced. Expanding can reorder rows, so code that holds a row across an
 * expansion keeps a GtkTreeRowReference rather than an iterator. library_rows_gauge_frame matches
 * the capacity gauge's image against the 100 cells of its source sheet.
 */
#include "tests/support/library_rows.h"

#include "common/library/library.h"
#include "tests/support/gui_harness.h"

#include <string.h>

// The data pointers are tried in the order dir, item, subclip; a row with none of them (the
// placeholder) gives "". A subclip joins its parent item's path and its own title, e.g. parent
// "/news/a" and title "intro" give "/news/a#intro".
std::string library_rows_full(GtkTreeModel *model, GtkTreeIter *it)
{
    gpointer dir = NULL, item = NULL, sub = NULL;
    gtk_tree_model_get(model, it, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
    if (dir)
        return ((veltrox_lib_dir_t *)dir)->full;
    if (item)
        return ((veltrox_lib_item_t *)item)->full;
    if (sub) {
        auto *s = (veltrox_lib_subclip_t *)sub;
        return std::string(s->parent->full) + "#" + s->title;
    }
    return "";
}

// Exactly one child, and that child carries no data pointer: this is how a row looks before its
// children are loaded.
bool library_rows_placeholder_only(GtkTreeModel *model, GtkTreeIter *row)
{
    GtkTreeIter child;
    return gtk_tree_model_iter_n_children(model, row) == 1 &&
           gtk_tree_model_iter_children(model, &child, row) &&
           library_rows_full(model, &child).empty();
}

bool library_rows_expanded(GtkTreeView *view, GtkTreeIter *it)
{
    GtkTreePath *p = gtk_tree_model_get_path(gtk_tree_view_get_model(view), it);
    bool expanded = gtk_tree_view_row_expanded(view, p);
    gtk_tree_path_free(p);
    return expanded;
}

// The row is expanded without recursion; its children may arrive later, so the loop is pumped
// until the row has more than the lone placeholder.
bool library_rows_expand(GtkTreeView *view, GtkTreeIter *it)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreePath *p = gtk_tree_model_get_path(model, it);
    gtk_tree_view_expand_row(view, p, FALSE);
    // The row reference follows the row when the sort moves it, and each poll rewrites *it from
    // it, so the caller's iterator is valid afterwards; a row that vanishes makes the poll false.
    GtkTreeRowReference *ref = gtk_tree_row_reference_new(model, p);
    gtk_tree_path_free(p);
    // The result of gui_pump_until is passed on: false when the children never load within the
    // 10000 limit.
    bool done = gui_pump_until([&] {
        GtkTreePath *now = gtk_tree_row_reference_get_path(ref);
        bool loaded = now && gtk_tree_model_get_iter(model, it, now) &&
                      !library_rows_placeholder_only(model, it);
        gtk_tree_path_free(now);
        return loaded;
    }, 10000);
    gtk_tree_row_reference_free(ref);
    return done;
}

// Only the first top-level row and its descendants are searched; at each level it takes the first
// child whose path equals want, is a directory prefix of want, or is an item whose subclip want
// names. For want "/a/b#t": "/" leads to "/a" (prefix "/a/"), then "/a/b" (prefix "/a/b#"), then
// "/a/b#t" itself.
static bool find(GtkTreeView *view, const std::string &want, GtkTreeIter *out, bool load)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeIter cur;
    if (!gtk_tree_model_get_iter_first(model, &cur))
        return false;
    while (library_rows_full(model, &cur) != want) {
        // With load, every row passed on the way is expanded and loaded first, so children that
        // exist only after loading can match; a load time-out is not checked here, and the search
        // then fails further down.
        if (load && !library_rows_expanded(view, &cur))
            library_rows_expand(view, &cur);
        GtkTreeIter child;
        bool found = false;
        if (gtk_tree_model_iter_children(model, &child, &cur)) {
            do {
                std::string f = library_rows_full(model, &child);
                // The root's path already ends in "/", so it is its own prefix; other paths get a
                // "/" so that "/ab" is not taken as a parent of "/abc".
                std::string prefix = f == "/" ? f : f + "/";
                // Placeholders are skipped, since their prefix would be "/" and would match every
                // path.
                if (!f.empty() && (want == f || want.compare(0, prefix.size(), prefix) == 0 ||
                                   want.compare(0, f.size() + 1, f + "#") == 0)) {
                    cur = child;
                    found = true;
                    break;
                }
            } while (gtk_tree_model_iter_next(model, &child));
        }
        // No child leads toward want: the path is absent, or not yet loaded when load is false.
        if (!found)
            return false;
    }
    *out = cur;
    return true;
}

bool library_rows_find(GtkTreeView *view, const std::string &full, GtkTreeIter *out)
{
    return find(view, full, out, true);
}

bool library_rows_find_loaded(GtkTreeView *view, const std::string &full, GtkTreeIter *out)
{
    return find(view, full, out, false);
}

// A NULL title cell gives ""; the string from the model is a copy and is freed here.
std::vector<std::string> library_rows_child_titles(GtkTreeModel *model, GtkTreeIter *parent)
{
    std::vector<std::string> titles;
    GtkTreeIter child;
    if (gtk_tree_model_iter_children(model, &child, parent)) {
        do {
            gchar *t = NULL;
            gtk_tree_model_get(model, &child, LIBRARY_COLUMN_TITLE, &t, -1);
            titles.push_back(t ? t : "");
            g_free(t);
        } while (gtk_tree_model_iter_next(model, &child));
    }
    return titles;
}

bool library_rows_select(GtkTreeView *view, const std::vector<std::string> &fulls)
{
    /* Found first: expanding moves rows. */
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    // Each found row is kept as a row reference, because finding a later path may expand rows and
    // shift the paths of rows already found.
    std::vector<GtkTreeRowReference *> refs;
    bool all = true;
    for (const std::string &f : fulls) {
        GtkTreeIter it;
        // A missing path makes the result false, but the paths that were found are still selected.
        if (!library_rows_find(view, f, &it)) {
            all = false;
            continue;
        }
        GtkTreePath *p = gtk_tree_model_get_path(model, &it);
        refs.push_back(gtk_tree_row_reference_new(model, p));
        gtk_tree_path_free(p);
    }
    GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
    // The old selection is cleared so that the result is exactly the found rows.
    gtk_tree_selection_unselect_all(sel);
    for (GtkTreeRowReference *ref : refs) {
        GtkTreePath *p = gtk_tree_row_reference_get_path(ref);
        // A reference whose row has since been removed gives no path and counts as missing.
        if (p)
            gtk_tree_selection_select_path(sel, p);
        else
            all = false;
        gtk_tree_path_free(p);
        gtk_tree_row_reference_free(ref);
    }
    return all;
}

std::string library_rows_selected(GtkTreeView *view)
{
    GtkTreeModel *m = NULL;
    GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), &m);
    std::string full = "(none)";
    GtkTreeIter it;
    // Zero selected rows and several selected rows both leave "(none)".
    if (rows && !rows->next && gtk_tree_model_get_iter(m, &it, (GtkTreePath *)rows->data))
        full = library_rows_full(m, &it);
    g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
    return full;
}

std::vector<std::string> library_rows_children(GtkTreeView *view, GtkTreeIter *parent)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    std::vector<std::string> fulls;
    GtkTreeIter child;
    if (gtk_tree_model_iter_children(model, &child, parent)) {
        do
            fulls.push_back(library_rows_full(model, &child));
        while (gtk_tree_model_iter_next(model, &child));
    }
    return fulls;
}

// Only the w * channels bytes of each row are compared, each image at its own rowstride, so
// padding at row ends and differing strides do not matter.
static bool same_pixels(GdkPixbuf *a, GdkPixbuf *b)
{
    int w = gdk_pixbuf_get_width(a), h = gdk_pixbuf_get_height(a);
    if (w != gdk_pixbuf_get_width(b) || h != gdk_pixbuf_get_height(b) ||
        gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b))
        return false;
    int row_bytes = w * gdk_pixbuf_get_n_channels(a);
    for (int y = 0; y < h; y++)
        if (memcmp(gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
                   gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b), row_bytes))
            return false;
    return true;
}

int library_rows_gauge_frame(library_t *lib)
{
    GdkPixbuf *sheet = (GdkPixbuf *)lib->ui[LIBRARY_UI_CAPACITY_SRC];
    GtkWidget *gauge = lib->ui[LIBRARY_UI_CAPACITY_DST];
    // Also -1 when the gauge image is not currently holding a pixbuf.
    if (!sheet || !gauge || gtk_image_get_storage_type(GTK_IMAGE(gauge)) != GTK_IMAGE_PIXBUF)
        return -1;
    GdkPixbuf *shown = gtk_image_get_pixbuf(GTK_IMAGE(gauge));
    // The sheet is a 10 by 10 grid of equal cells. Frame n lies at column n % 10 and row n / 10,
    // e.g. frame 37 at x = 7w, y = 3h. The first cell that matches wins.
    int w = gdk_pixbuf_get_width(sheet) / 10, h = gdk_pixbuf_get_height(sheet) / 10;
    for (int n = 0; n < 100; n++) {
        // A subpixbuf shares the sheet's pixels, so nothing is copied; it is unreferenced after
        // each comparison.
        GdkPixbuf *frame = gdk_pixbuf_new_subpixbuf(sheet, w * (n % 10), h * (n / 10), w, h);
        bool same = same_pixels(frame, shown);
        g_object_unref(frame);
        if (same)
            return n;
    }
    return -1;
}

std::vector<std::string> library_rows_selection(GtkTreeView *view)
{
    std::vector<std::string> out;
    GtkTreeModel *model = NULL;
    GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), &model);
    for (GList *r = rows; r; r = r->next) {
        GtkTreeIter it;
        // A selected path that no longer resolves to a row is left out.
        if (gtk_tree_model_get_iter(model, &it, (GtkTreePath *)r->data))
            out.push_back(library_rows_full(model, &it));
    }
    g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
    return out;
}

void library_rows_name_point(GtkTreeView *view, GtkTreeIter *it, int *x, int *y)
{
    GtkTreePath *p = gtk_tree_model_get_path(gtk_tree_view_get_model(view), it);
    GdkRectangle r;
    // The cell area is in bin-window coordinates, which leave out the column headers; the middle
    // point is converted to the widget's own coordinates.
    gtk_tree_view_get_cell_area(view, p, gtk_tree_view_get_column(view, LIBRARY_COLUMN_TITLE), &r);
    gtk_tree_path_free(p);
    gtk_tree_view_convert_bin_window_to_widget_coords(view, r.x + r.width / 2, r.y + r.height / 2,
                                                      x, y);
}
