/*
 * Finds, selects, drops and refreshes rows of the library tree by a server path, walking it
 * component by component from the first top-level row, which stands for the root. Selecting
 * expands each folder on the way and spins the main loop until the loader has filled it. Dropping
 * only walks rows already expanded, so a folder not yet loaded is left for its next expansion.
 * library_each_expanded_row is the shared walk; the subclip recollapse uses it to collect row
 * references before it collapses and re-expands each row of the source item.
 */
#include "common/library/library_private.h"

#include <string.h>

#include <functional>
#include <string>

/* A full path's components after the leading one that stands for the root:
 * "/a/b" gives "a", "b"; "" and "/" give none. */
static std::vector<std::string> components_of(const char *path)
{
    std::vector<std::string> parts;
    std::string p = path ? path : "";
    if (p.empty() || p == "/")
        return parts;
    size_t start = 0;
    // The path is split at every '/': "/a/b" gives "", "a", "b", and a trailing slash adds an
    // empty last part.
    for (;;) {
        size_t slash = p.find('/', start);
        parts.push_back(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    parts.erase(parts.begin()); /* the root's empty name */
    return parts;
}

enum class match { none, item, folder };

/* The child of parent named `name` (an empty name compares as "/"): an item
 * name first, then a folder name, as the rows come. */
static match find_child(GtkTreeModel *model, GtkTreeIter *parent, const std::string &name,
                        GtkTreeIter *found)
{
    const char *want = name.empty() ? "/" : name.c_str();
    GtkTreeIter child;
    if (!gtk_tree_model_iter_children(model, &child, parent))
        return match::none;
    do {
        gpointer dir = NULL, item = NULL;
        gtk_tree_model_get(model, &child, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA,
                           &item, -1);
        if (item && !strcmp(((veltrox_lib_item_t *)item)->name, want)) {
            *found = child;
            return match::item;
        }
        if (dir && !strcmp(((veltrox_lib_dir_t *)dir)->name, want)) {
            *found = child;
            return match::folder;
        }
    } while (gtk_tree_model_iter_next(model, &child));
    return match::none;
}

static bool row_expanded(library_t *lib, GtkTreeIter *it)
{
    GtkTreePath *p = gtk_tree_model_get_path(GTK_TREE_MODEL(library_store(lib)), it);
    bool expanded = gtk_tree_view_row_expanded(library_view(lib), p);
    gtk_tree_path_free(p);
    return expanded;
}

// Returning TRUE keeps the 20 ms timer armed, so the blocking iteration below wakes at least that
// often and the deadline is checked.
static gboolean keep_waking(gpointer) { return TRUE; }

/* Expands the row and runs the main loop until its children are loaded.
 * Rows may change meanwhile: false when the row is gone. */
static bool expand_and_wait(library_t *lib, GtkTreeIter *row)
{
    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    GtkTreePath *p = gtk_tree_model_get_path(model, row);
    // The reference follows the row through inserts and removals made while the loop runs; the
    // iter alone could go stale.
    GtkTreeRowReference *ref = gtk_tree_row_reference_new(model, p);
    if (!gtk_tree_view_row_expanded(library_view(lib), p))
        gtk_tree_view_expand_row(library_view(lib), p, FALSE);
    gtk_tree_path_free(p);

    guint tick = g_timeout_add(20, keep_waking, NULL);
    // The wait lasts at most 30 seconds; a row still loading then counts as alive, and the caller
    // goes on with whatever children it has.
    gint64 deadline = g_get_monotonic_time() + 30 * G_TIME_SPAN_SECOND;
    bool alive = false;
    for (;;) {
        GtkTreePath *now = gtk_tree_row_reference_get_path(ref);
        // The iter is refreshed from the reference on each pass, since the store may have changed
        // during the iteration.
        alive = now && gtk_tree_model_get_iter(model, row, now);
        gtk_tree_path_free(now);
        if (!alive || !library_row_loading(lib, library_row_record(model, row)) ||
            g_get_monotonic_time() > deadline)
            break;
        /* The answer's idle call takes the GDK lock. */
        gdk_threads_leave();
        // Blocks until some source fires; the tick bounds the wait.
        g_main_context_iteration(NULL, TRUE);
        gdk_threads_enter();
    }
    g_source_remove(tick);
    gtk_tree_row_reference_free(ref);
    return alive;
}

int library_select_item(library_t *lib, const char *path)
{
    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    GtkTreeIter cur, found;
    // -2 for an empty tree, as for a row that vanished while loading.
    if (!gtk_tree_model_get_iter_first(model, &cur))
        return -2;

    /* A name that matches nothing leaves the deepest folder matched, never
     * a row that merely came last (a Delete would act on it). */
    bool have_item = false;
    for (const std::string &name : components_of(path)) {
        // expand_and_wait gives up the GDK lock while it waits, so rows, selection and lib state
        // may change between components.
        if (!expand_and_wait(lib, &cur))
            return -2;
        match m = find_child(model, &cur, name, &found);
        if (m == match::none)
            break;
        if (m == match::item) {
            have_item = true;
            break;
        }
        cur = found;
    }
    // For "/" or "" this is the top-level row itself; for "/a/x" with no x, folder a.
    GtkTreeIter *target = have_item ? &found : &cur;

    GtkTreeView *view = library_view(lib);
    GtkTreePath *p = gtk_tree_model_get_path(model, target);
    // The selection is cleared after the cursor moves, so only the target ends up selected,
    // whatever the cursor move selected.
    gtk_widget_grab_focus(GTK_WIDGET(view));
    gtk_tree_view_set_cursor(view, p, NULL, FALSE);
    GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
    gtk_tree_selection_unselect_all(sel);
    gtk_tree_selection_select_path(sel, p);
    // Centred both vertically and horizontally.
    gtk_tree_view_scroll_to_cell(view, p, NULL, TRUE, 0.5, 0.5);
    gtk_tree_path_free(p);
    return 0;
}

int library_drop_item(library_t *lib, const char *path)
{
    GtkTreeStore *store = library_store(lib);
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    GtkTreeIter cur, found;
    std::vector<std::string> names = components_of(path);
    // Nothing to drop for the root or an empty tree; the result is 0 on every path.
    if (names.empty() || !gtk_tree_model_get_iter_first(model, &cur))
        return 0;

    for (size_t k = 0; k < names.size(); k++) {
        // Only rows already shown are touched: each folder on the way must be expanded.
        if (!row_expanded(lib, &cur))
            return 0; /* not loaded: the next expansion shows the server's state */
        match m = find_child(model, &cur, names[k], &found);
        // An item may only be the last component, since items are matched before folders and have
        // no folder children to walk into.
        if (m == match::none || (m == match::item && k + 1 < names.size()))
            return 0;
        cur = found;
    }

    /* Only the row of exactly that path goes. */
    gpointer dir = NULL, item = NULL;
    gtk_tree_model_get(model, &cur, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       -1);
    const char *full = dir ? ((veltrox_lib_dir_t *)dir)->full
                           : item ? ((veltrox_lib_item_t *)item)->full : "";
    if (strcmp(full, path))
        return 0;
    // Records go first, while the row and its children are still in the store to be walked.
    library_free_row_records(lib, model, &cur);
    gtk_tree_store_remove(store, &cur);
    return 0;
}

void library_each_expanded_row(library_t *lib, const std::function<void(GtkTreeIter *)> &visit)
{
    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    std::vector<GtkTreeIter> stack;
    GtkTreeIter top;
    if (gtk_tree_model_get_iter_first(model, &top))
        stack.push_back(top);
    while (!stack.empty()) {
        GtkTreeIter cur = stack.back();
        stack.pop_back();
        GtkTreeIter next = cur, child;
        // The next sibling is pushed before the child, so the child is popped first and the walk
        // is depth first.
        if (gtk_tree_model_iter_next(model, &next))
            stack.push_back(next);
        /* A row without children cannot be expanded: no path to look up. */
        if (!gtk_tree_model_iter_has_child(model, &cur) || !row_expanded(lib, &cur))
            continue;
        visit(&cur);
        if (gtk_tree_model_iter_children(model, &child, &cur))
            stack.push_back(child);
    }
}

int library_subclip_recollapse(library_t *lib, char *src_full)
{
    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    GtkTreeView *view = library_view(lib);

    /* References first: collapsing changes the rows under the walk. */
    std::vector<GtkTreeRowReference *> rows;
    // Only expanded rows are offered, so these are item rows of the source whose subclips are
    // showing; the same item may appear in more than one expanded folder.
    library_each_expanded_row(lib, [&](GtkTreeIter *cur) {
        gpointer item = NULL;
        gtk_tree_model_get(model, cur, LIBRARY_COLUMN_ITEM_DATA, &item, -1);
        if (item && !strcmp(((veltrox_lib_item_t *)item)->full, src_full)) {
            GtkTreePath *p = gtk_tree_model_get_path(model, cur);
            rows.push_back(gtk_tree_row_reference_new(model, p));
            gtk_tree_path_free(p);
        }
    });

    for (GtkTreeRowReference *ref : rows) {
        // NULL when an earlier collapse removed the row.
        GtkTreePath *p = gtk_tree_row_reference_get_path(ref);
        if (p) {
            GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
            gtk_tree_selection_unselect_all(sel);
            gtk_tree_selection_select_path(sel, p);
            gtk_tree_view_set_cursor(view, p, NULL, FALSE);
            // Collapsing and expanding again puts the row through an expansion, with the row
            // selected and under the cursor.
            gtk_tree_view_collapse_row(view, p);
            gtk_tree_view_expand_row(view, p, FALSE);
            gtk_tree_path_free(p);
        }
        gtk_tree_row_reference_free(ref);
    }
    // 0 whether or not any row was found.
    return 0;
}
