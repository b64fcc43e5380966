#include "common/library/library_private.h"

#include <stdio.h>
#include <stdlib.h>

#include <thread>

/* Expansions fetch on a worker thread and hand their answer to the GTK
 * thread through an idle call, which applies it only when the row is still
 * expanded by that same expansion: a collapse or a newer expansion makes the
 * answer stale, and it is dropped. */

library_load::~library_load()
{
    for (int k = 0; k < dirs_count; k++)
        free(dirs[k]);
    free(dirs);
    for (int k = 0; k < items_count; k++) {
        if (k < (int)thumbs.size() && thumbs[k])
            g_object_unref(thumbs[k]);
        free(items[k]);
    }
    free(items);
    veltrox_lib_list_subclips_free(&subclips);
}

static void fetch(library_load *load, const std::string &url, bool with_thumbs)
{
    char *u = const_cast<char *>(url.c_str());
    char *path = const_cast<char *>(load->path.c_str());
    if (load->is_item) {
        load->subclips_count = veltrox_lib_list_subclips(u, path, &load->subclips, load->parent);
        return;
    }
    load->dirs_count = veltrox_lib_list_dirs(u, path, &load->dirs);
    load->items_count = veltrox_lib_list_items(u, path, &load->items);
    for (int k = 0; k < load->dirs_count; k++)
        load->dir_keys.push_back(library_collation_key(load->dirs[k]->name));
    for (int k = 0; k < load->items_count; k++)
        load->item_keys.push_back(library_collation_key(load->items[k]->name));
    for (int k = 0; k < load->items_count; k++) {
        GdkPixbuf *thumb = NULL;
        if (with_thumbs) {
            library_t lib_url = {};
            strlcpy(lib_url.url, url.c_str(), sizeof(lib_url.url));
            library_thumb_item(&lib_url, load->items[k]->full, (char *)"c", 32, 32, &thumb);
        }
        load->thumbs.push_back(thumb);
    }
}

static void reset_cursor(library_t *lib)
{
    GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(library_view(lib)));
    if (top && gtk_widget_get_window(top))
        gdk_window_set_cursor(gtk_widget_get_window(top), NULL);
}

/* The expanded row of the load, or false when the answer is stale. */
static bool find_row(library_t *lib, library_load *load, GtkTreeIter *row)
{
    library_loader *loader = lib->loader;
    auto it = loader->loading.find(load->row_rec);
    if (it == loader->loading.end() || it->second != load->gen)
        return false;
    loader->loading.erase(it);

    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    /* Walk the rows for the record: rows hold no back pointer. */
    std::vector<GtkTreeIter> stack;
    GtkTreeIter top;
    if (gtk_tree_model_get_iter_first(model, &top))
        stack.push_back(top);
    while (!stack.empty()) {
        GtkTreeIter cur = stack.back();
        stack.pop_back();
        if (library_row_record(model, &cur) == load->row_rec) {
            *row = cur;
            return true;
        }
        GtkTreeIter next = cur;
        if (gtk_tree_model_iter_next(model, &next))
            stack.push_back(next);
        GtkTreeIter child;
        GtkTreePath *p = gtk_tree_model_get_path(model, &cur);
        bool expanded = gtk_tree_view_row_expanded(library_view(lib), p);
        gtk_tree_path_free(p);
        if (expanded && gtk_tree_model_iter_children(model, &child, &cur))
            stack.push_back(child);
    }
    return false;
}

static void apply(library_t *lib, library_load *load, GtkTreeIter *row)
{
    GtkTreeStore *store = library_store(lib);
    GtkTreeModel *model = GTK_TREE_MODEL(store);

    /* Rows put under a folded row cost the view nothing until it unfolds
     * them all in one pass; a row unfolded meanwhile would take each one on
     * its own. */
    GtkTreeView *view = library_view(lib);
    GtkTreePath *row_path = gtk_tree_model_get_path(model, row);
    lib->loader->refilling = true;
    gtk_tree_view_collapse_row(view, row_path);

    /* The placeholder is the row's first child until now. */
    GtkTreeIter placeholder;
    bool has_placeholder = gtk_tree_model_iter_children(model, &placeholder, row) &&
                           !library_row_record(model, &placeholder);

    /* One sort at the end instead of one per inserted row. */
    gint sort_col = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    gboolean sorted = gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(store), &sort_col, &order);
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store),
                                         GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID, order);

    if (load->is_item) {
        if (load->subclips_count < 0)
            fprintf(stderr, "%s: veltrox_lib_list_subclips failed, r=%d\n", __func__,
                    load->subclips_count);
        for (int k = 0; k < load->subclips_count; k++) {
            GtkTreeIter it;
            library_insert_subclip_row(lib, store, &it, row, 0, load->subclips[k]);
            load->subclips[k] = NULL; /* the row owns it now */
        }
        load->subclips_count = 0;
    } else {
        if (load->dirs_count < 0)
            fprintf(stderr, "%s: veltrox_list_dirs failed, r=%d\n", __func__, load->dirs_count);
        for (int k = 0; k < load->dirs_count; k++) {
            GtkTreeIter it;
            library_insert_dir_row(lib, store, &it, row, 0, load->dirs[k], load->dirs[k]->name,
                                   load->dirs[k]->name);
            lib->loader->collation_keys[load->dirs[k]] = std::move(load->dir_keys[k]);
            library_add_fake(store, &it);
            load->dirs[k] = NULL;
        }
        load->dirs_count = 0;
        if (load->items_count < 0)
            fprintf(stderr, "%s: veltrox_lib_list_items failed, r=%d\n", __func__,
                    load->items_count);
        /* Each at the front, from the last: O(1) where an append walks every
         * sibling before it. The view sorts them once at the end. */
        for (int k = load->items_count - 1; k >= 0; k--) {
            veltrox_lib_item_t *item = load->items[k];
            item->priv[0] = load->thumbs[k];
            load->thumbs[k] = NULL;
            GtkTreeIter it;
            library_insert_item_row(lib, store, &it, row, 0, item);
            lib->loader->collation_keys[item] = std::move(load->item_keys[k]);
            if (item->subclips)
                library_add_fake(store, &it);
            load->items[k] = NULL;
        }
        load->items_count = 0;
    }

    if (has_placeholder)
        gtk_tree_store_remove(store, &placeholder);
    if (sorted)
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), sort_col, order);

    gtk_tree_path_free(row_path);
    row_path = gtk_tree_model_get_path(model, row); /* the sort may have moved it */
    gtk_tree_view_expand_row(view, row_path, FALSE);
    lib->loader->refilling = false;
    gtk_tree_path_free(row_path);
}

static gboolean apply_idle(gpointer data)
{
    library_load *load = (library_load *)data;
    library_t *lib = load->lib;

    gdk_threads_enter();
    library_loader *loader = load->loader;
    loader->pending--;
    /* Its worker posted this as its last act. */
    auto worker = loader->workers.find(load);
    if (worker != loader->workers.end()) {
        worker->second.join();
        loader->workers.erase(worker);
    }
    if (!loader->closed) {
        GtkTreeIter row;
        if (find_row(lib, load, &row)) {
            gint64 t0 = g_get_monotonic_time();
            apply(lib, load, &row);
            loader->last_apply_ms = (g_get_monotonic_time() - t0) / 1000.0;
        }
        if (loader->pending == 0)
            reset_cursor(lib);
    } else if (loader->pending == 0) {
        delete loader;
    }
    gdk_threads_leave();
    delete load;
    return FALSE;
}

void library_load_start(library_t *lib, GtkTreeIter *row)
{
    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    gpointer dir = NULL, item = NULL;
    gtk_tree_model_get(model, row, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       -1);
    if (!dir && !item)
        return;

    auto *load = new library_load;
    load->lib = lib;
    load->loader = lib->loader;
    load->gen = ++lib->loader->next_gen;
    load->row_rec = dir ? dir : item;
    load->is_item = !dir;
    load->path = dir ? ((veltrox_lib_dir_t *)dir)->full : ((veltrox_lib_item_t *)item)->full;
    load->parent = (veltrox_lib_item_t *)item;
    lib->loader->loading[load->row_rec] = load->gen;
    lib->loader->pending++;

    GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(library_view(lib)));
    if (top && gtk_widget_get_window(top)) {
        GdkCursor *watch = gdk_cursor_new(GDK_WATCH);
        gdk_window_set_cursor(gtk_widget_get_window(top), watch);
        gdk_cursor_unref(watch);
        gdk_flush();
    }

    std::string url = lib->url;
    bool thumbs = !lib->f_no_thumbs;
    /* The answer's idle call runs on this thread, so the worker is stored
     * before it can be looked for. */
    lib->loader->workers.emplace(load, std::thread([load, url, thumbs] {
        fetch(load, url, thumbs);
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, apply_idle, load, NULL);
    }));
}

void library_load_cancel(library_t *lib, void *row_rec)
{
    if (lib->loader)
        lib->loader->loading.erase(row_rec);
}

bool library_row_loading(library_t *lib, void *row_rec)
{
    return lib->loader && lib->loader->loading.count(row_rec);
}

void library_loader_close(library_t *lib)
{
    library_loader *loader = lib->loader;
    lib->loader = NULL;
    if (!loader)
        return;
    loader->closed = true;
    loader->loading.clear();
    /* Workers only fetch and post, never wait for this thread: joining them
     * here leaves nothing running behind a released browser. Their answers
     * still arrive, find the loader closed and free themselves. */
    for (auto &w : loader->workers)
        w.second.join();
    loader->workers.clear();
    /* Answers still on their way free it when the last one arrives. */
    if (loader->pending == 0)
        delete loader;
}
