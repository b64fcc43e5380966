#include "tests/support/library_rows.h"

#include "common/library/library.h"
#include "tests/support/gui_harness.h"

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

static bool placeholder_only(GtkTreeModel *model, GtkTreeIter *row)
{
    GtkTreeIter child;
    return gtk_tree_model_iter_n_children(model, row) == 1 &&
           gtk_tree_model_iter_children(model, &child, row) &&
           library_rows_full(model, &child).empty();
}

bool library_rows_expand(GtkTreeView *view, GtkTreeIter *it)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreePath *p = gtk_tree_model_get_path(model, it);
    gtk_tree_view_expand_row(view, p, FALSE);
    GtkTreeRowReference *ref = gtk_tree_row_reference_new(model, p);
    gtk_tree_path_free(p);
    bool loaded = gui_pump_until([&] {
        GtkTreePath *now = gtk_tree_row_reference_get_path(ref);
        bool done = now && gtk_tree_model_get_iter(model, it, now) && !placeholder_only(model, it);
        gtk_tree_path_free(now);
        return done;
    }, 10000);
    GtkTreePath *now = gtk_tree_row_reference_get_path(ref);
    if (now)
        gtk_tree_model_get_iter(model, it, now);
    gtk_tree_path_free(now);
    gtk_tree_row_reference_free(ref);
    return loaded;
}

bool library_rows_find(GtkTreeView *view, const std::string &full, GtkTreeIter *out)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeIter cur;
    if (!gtk_tree_model_get_iter_first(model, &cur))
        return false;
    while (library_rows_full(model, &cur) != full) {
        library_rows_expand(view, &cur);
        GtkTreeIter child;
        bool found = false;
        if (gtk_tree_model_iter_children(model, &child, &cur)) {
            do {
                std::string f = library_rows_full(model, &child);
                if (!f.empty() && (full == f || full.compare(0, f.size() + 1, f + "/") == 0 ||
                                   full.compare(0, f.size() + 1, f + "#") == 0)) {
                    cur = child;
                    found = true;
                    break;
                }
            } while (gtk_tree_model_iter_next(model, &child));
        }
        if (!found)
            return false;
    }
    *out = cur;
    return true;
}

bool library_rows_select(GtkTreeView *view, const std::vector<std::string> &fulls)
{
    GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
    /* Found first: expanding moves rows. */
    std::vector<GtkTreeRowReference *> refs;
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    bool all = true;
    for (const std::string &f : fulls) {
        GtkTreeIter it;
        if (!library_rows_find(view, f, &it)) {
            all = false;
            continue;
        }
        GtkTreePath *p = gtk_tree_model_get_path(model, &it);
        refs.push_back(gtk_tree_row_reference_new(model, p));
        gtk_tree_path_free(p);
    }
    gtk_tree_selection_unselect_all(sel);
    for (GtkTreeRowReference *ref : refs) {
        GtkTreePath *p = gtk_tree_row_reference_get_path(ref);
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
