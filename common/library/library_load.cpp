#include "common/library/library_private.h"
#include "common/library/library_stat.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_set>

/* Each load runs on a worker thread of its own: it lists the row's folder or
 * item, hands the listing to the GTK thread, which puts the rows in with
 * every text cell and the clip icon, and then fetches the thumbnails the GTK
 * thread queued for it, one call at a time, visible rows first. Answers
 * reach the GTK thread through one idle call that takes whatever is waiting.
 * A collapse, a newer load of the row or the browser's release cancels a
 * load: its worker stops before its next call, and what it still hands over
 * is dropped. */

library_load::~library_load()
{
    for (int k = 0; k < dirs_count; k++)
        free(dirs[k]);
    free(dirs);
    for (int k = 0; k < items_count; k++)
        free(items[k]);
    free(items);
    veltrox_lib_list_subclips_free(&subclips);
}

void library_load::cancel()
{
    {
        std::lock_guard<std::mutex> g(mu);
        cancelled = true;
    }
    cv.notify_all();
}

namespace {

/* The GTK thread's share of one idle call: a large folder's thumbnails come
 * in several, with redraws and input between them. */
const gint64 answer_budget_us = 8000;
/* More new rows than this go in unsorted and are sorted once. */
const int sorted_insert_max = 32;

gboolean inbox_idle(gpointer data);

void post(library_loader *loader, library_answer a)
{
    std::lock_guard<std::mutex> g(loader->inbox_mu);
    loader->inbox.push_back(std::move(a));
    if (!loader->inbox_source)
        loader->inbox_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, inbox_idle, loader, NULL);
}

void list(library_load *load)
{
    char *url = const_cast<char *>(load->url.c_str());
    char *path = const_cast<char *>(load->path.c_str());
    if (load->is_item) {
        load->subclips_count = veltrox_lib_list_subclips(url, path, &load->subclips, load->parent);
        return;
    }
    if (load->kind != LIBRARY_LOAD_RELOAD_ITEMS) {
        load->dirs_count = veltrox_lib_list_dirs(url, path, &load->dirs);
        for (int k = 0; k < load->dirs_count; k++)
            load->dir_keys.push_back(library_collation_key(load->dirs[k]->name));
        if (load->cancelled)
            return;
    }
    load->items_count = veltrox_lib_list_items(url, path, &load->items);
    for (int k = 0; k < load->items_count; k++)
        load->item_keys.push_back(library_collation_key(load->items[k]->name));
}

/* The worker: the listing, then the thumbnails queued for it. */
void work(library_loader *loader, std::shared_ptr<library_load> load)
{
    if (!load->cancelled)
        list(load.get());
    post(loader, {library_answer::LISTING, load});
    if (!load->is_item && load->with_thumbs) {
        library_t lib_url = {};
        strlcpy(lib_url.url, load->url.c_str(), sizeof(lib_url.url));
        for (;;) {
            library_thumb_job job;
            {
                std::unique_lock<std::mutex> g(load->mu);
                load->cv.wait(g, [&] { return load->cancelled || load->queued; });
                if (load->cancelled || load->jobs.empty())
                    break;
                job = std::move(load->jobs.front());
                load->job_of.erase(job.rec);
                load->jobs.pop_front();
            }
            GdkPixbuf *thumb = NULL;
            if (library_thumb_item(&lib_url, const_cast<char *>(job.full.c_str()), (char *)"c", 32,
                                   32, &thumb))
                thumb = NULL;
            post(loader, {library_answer::THUMB, load, job.rec, thumb});
        }
    }
    post(loader, {library_answer::DONE, load});
}

GtkTreeModel *model_of(library_t *lib) { return GTK_TREE_MODEL(library_store(lib)); }

bool row_expanded(library_t *lib, GtkTreeIter *it)
{
    GtkTreePath *p = gtk_tree_model_get_path(model_of(lib), it);
    bool expanded = gtk_tree_view_row_expanded(library_view(lib), p);
    gtk_tree_path_free(p);
    return expanded;
}

void reset_cursor(library_t *lib)
{
    GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(library_view(lib)));
    if (top && gtk_widget_get_window(top))
        gdk_window_set_cursor(gtk_widget_get_window(top), NULL);
}

/* The index of the row's first child at or below the top of the view: the
 * children from there on are the ones the operator sees. */
int first_visible_child(library_t *lib, GtkTreeIter *row)
{
    GtkTreePath *start = NULL, *end = NULL;
    if (!gtk_tree_view_get_visible_range(library_view(lib), &start, &end))
        return 0;
    GtkTreePath *rp = gtk_tree_model_get_path(model_of(lib), row);
    int k0 = 0;
    if (gtk_tree_path_is_descendant(start, rp))
        k0 = gtk_tree_path_get_indices(start)[gtk_tree_path_get_depth(rp)];
    gtk_tree_path_free(rp);
    gtk_tree_path_free(start);
    gtk_tree_path_free(end);
    return k0;
}

/* Queues the thumbnails of the row's item children that are new, changed
 * or still wanted by an earlier load of the row, the visible ones first,
 * and lets the worker go. */
void queue_thumbs(library_t *lib, library_load *load, GtkTreeIter *row,
                  const std::unordered_set<const void *> &fresh)
{
    library_loader *loader = lib->loader;
    std::list<library_thumb_job> seen, before;
    GtkTreeModel *model = model_of(lib);
    int k0 = first_visible_child(lib, row);
    GtkTreeIter child;
    int k = 0;
    for (bool more = gtk_tree_model_iter_children(model, &child, row); more;
         more = gtk_tree_model_iter_next(model, &child), k++) {
        gpointer item = NULL;
        gtk_tree_model_get(model, &child, LIBRARY_COLUMN_ITEM_DATA, &item, -1);
        if (!item || (!fresh.count(item) && !loader->thumb_wanted.count(item)))
            continue;
        /* Without its whole path the row has no picture to ask for. */
        if (((veltrox_lib_item_t *)item)->too_long)
            continue;
        loader->thumb_wanted[item] = load->gen;
        (k < k0 ? before : seen).push_back({item, ((veltrox_lib_item_t *)item)->full});
    }
    seen.splice(seen.end(), before);
    {
        std::lock_guard<std::mutex> g(load->mu);
        load->jobs.swap(seen);
        for (auto it = load->jobs.begin(); it != load->jobs.end(); ++it)
            load->job_of[it->rec] = it;
        load->queued = true;
    }
    load->cv.notify_all();
}

/* Moves the jobs of the rows now in view to the front of their load's
 * queue, in view order. */
void visible_first(library_t *lib, library_load *load, GtkTreeIter *row)
{
    const int in_view_max = 64;
    GtkTreeModel *model = model_of(lib);
    GtkTreeIter child;
    if (!gtk_tree_model_iter_nth_child(model, &child, row, first_visible_child(lib, row)))
        return;
    std::vector<const void *> recs;
    do {
        gpointer item = NULL;
        gtk_tree_model_get(model, &child, LIBRARY_COLUMN_ITEM_DATA, &item, -1);
        if (item)
            recs.push_back(item);
    } while ((int)recs.size() < in_view_max && gtk_tree_model_iter_next(model, &child));

    std::lock_guard<std::mutex> g(load->mu);
    auto front = load->jobs.begin();
    for (const void *rec : recs) {
        auto job = load->job_of.find(rec);
        if (job == load->job_of.end())
            continue;
        if (job->second == front)
            ++front;
        else
            load->jobs.splice(front, load->jobs, job->second);
    }
}

/* The listing's item k as a new row at the front of the row's children;
 * the row owns its record from now on. */
void insert_listed_item(library_t *lib, library_load *load, int k, GtkTreeIter *row,
                        std::unordered_set<const void *> *fresh)
{
    GtkTreeStore *store = library_store(lib);
    veltrox_lib_item_t *item = load->items[k];
    memset(item->priv, 0, sizeof(item->priv));
    GtkTreeIter it;
    lib->loader->collation_keys[item] = std::move(load->item_keys[k]);
    library_insert_item_row(lib, store, &it, row, 0, item);
    if (item->subclips)
        library_add_fake(store, &it);
    fresh->insert(item);
    load->items[k] = NULL;
}

/* An expansion: the row shows only its placeholder until now. */
void apply_expand(library_t *lib, library_load *load, GtkTreeIter *row,
                  std::unordered_set<const void *> *fresh)
{
    library_loader *loader = lib->loader;
    GtkTreeStore *store = library_store(lib);
    GtkTreeModel *model = GTK_TREE_MODEL(store);

    /* Rows put under a folded row cost the view nothing until it unfolds
     * them all in one pass; a row unfolded meanwhile would take each one on
     * its own. */
    GtkTreeView *view = library_view(lib);
    GtkTreePath *row_path = gtk_tree_model_get_path(model, row);
    loader->refilling = true;
    gtk_tree_view_collapse_row(view, row_path);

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
            fprintf(stderr, "%s: veltrox_lib_list_subclips failed, r=%d\n", "library_load",
                    load->subclips_count);
        for (int k = 0; k < load->subclips_count; k++) {
            GtkTreeIter it;
            library_insert_subclip_row(lib, store, &it, row, 0, load->subclips[k]);
            load->subclips[k] = NULL; /* the row owns it now */
        }
        load->subclips_count = 0;
    } else {
        if (load->dirs_count < 0)
            fprintf(stderr, "%s: veltrox_list_dirs failed, r=%d\n", "library_load", load->dirs_count);
        for (int k = 0; k < load->dirs_count; k++) {
            GtkTreeIter it;
            loader->collation_keys[load->dirs[k]] = std::move(load->dir_keys[k]);
            library_insert_dir_row(lib, store, &it, row, 0, load->dirs[k], load->dirs[k]->name,
                                   load->dirs[k]->name);
            library_add_fake(store, &it);
            load->dirs[k] = NULL;
        }
        load->dirs_count = 0;
        if (load->items_count < 0)
            fprintf(stderr, "%s: veltrox_lib_list_items failed, r=%d\n", "library_load",
                    load->items_count);
        /* Each at the front, from the last: O(1) where an append walks every
         * sibling before it. The view sorts them once at the end. */
        for (int k = load->items_count - 1; k >= 0; k--)
            insert_listed_item(lib, load, k, row, fresh);
        load->items_count = 0;
    }

    if (has_placeholder)
        gtk_tree_store_remove(store, &placeholder);
    if (sorted)
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), sort_col, order);

    gtk_tree_path_free(row_path);
    row_path = gtk_tree_model_get_path(model, row); /* the sort may have moved it */
    gtk_tree_view_expand_row(view, row_path, FALSE);
    loader->refilling = false;
    gtk_tree_path_free(row_path);
}

/* The children of a row by name, folders and items apart. */
struct children_by_name {
    std::unordered_map<std::string, GtkTreeIter> dirs, items;

    children_by_name(GtkTreeModel *model, GtkTreeIter *row)
    {
        GtkTreeIter child;
        for (bool more = gtk_tree_model_iter_children(model, &child, row); more;
             more = gtk_tree_model_iter_next(model, &child)) {
            gpointer dir = NULL, item = NULL;
            gtk_tree_model_get(model, &child, LIBRARY_COLUMN_DIR_DATA, &dir,
                               LIBRARY_COLUMN_ITEM_DATA, &item, -1);
            if (dir)
                dirs[((veltrox_lib_dir_t *)dir)->name] = child;
            else if (item)
                items[((veltrox_lib_item_t *)item)->name] = child;
        }
    }
};

void remove_rows(library_t *lib, std::unordered_map<std::string, GtkTreeIter> &rows)
{
    GtkTreeStore *store = library_store(lib);
    for (auto &r : rows) {
        library_free_row_records(lib, GTK_TREE_MODEL(store), &r.second);
        gtk_tree_store_remove(store, &r.second);
    }
}

/* An item that changed takes the new listing into its own record, so its
 * row, selection and drag records stay; its thumbnail stays until the new
 * one comes. A row that shows its subclips lists them again. */
void update_item(library_t *lib, GtkTreeIter *it, veltrox_lib_item_t *old,
                 const veltrox_lib_item_t *now, std::vector<const void *> *refold)
{
    GtkTreeStore *store = library_store(lib);
    void *priv[4];
    memcpy(priv, old->priv, sizeof(priv));
    *old = *now;
    memcpy(old->priv, priv, sizeof(priv));
    library_set_item_row(lib, store, it, old);
    if (row_expanded(lib, it)) {
        refold->push_back(old);
        return;
    }
    library_remove_children(lib, store, it);
    if (old->subclips)
        library_add_fake(store, it);
}

/* A reload: rows that did not change keep their row, selection, expansion
 * and thumbnail; new rows come in, rows gone go. A failed listing changes
 * nothing. */
void apply_reload(library_t *lib, library_load *load, GtkTreeIter *row,
                  std::unordered_set<const void *> *fresh)
{
    library_loader *loader = lib->loader;
    GtkTreeStore *store = library_store(lib);
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    children_by_name old(model, row);
    bool with_dirs = load->kind == LIBRARY_LOAD_RELOAD_ALL && load->dirs_count >= 0;
    if (load->kind == LIBRARY_LOAD_RELOAD_ALL && load->dirs_count < 0)
        fprintf(stderr, "%s: veltrox_list_dirs failed, r=%d\n", "library_reload", load->dirs_count);
    if (load->items_count < 0)
        fprintf(stderr, "%s: veltrox_lib_list_items failed, r=%d\n", "library_reload",
                load->items_count);

    int new_rows = 0;
    for (int k = 0; with_dirs && k < load->dirs_count; k++)
        new_rows += !old.dirs.count(load->dirs[k]->name);
    for (int k = 0; k < load->items_count; k++)
        new_rows += !old.items.count(load->items[k]->name);

    gint sort_col = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    gboolean sorted = gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(store), &sort_col, &order);
    bool unsort = sorted && new_rows > sorted_insert_max;
    if (unsort)
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store),
                                             GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID, order);

    if (with_dirs) {
        for (int k = 0; k < load->dirs_count; k++) {
            veltrox_lib_dir_t *dir = load->dirs[k];
            auto was = old.dirs.find(dir->name);
            if (was != old.dirs.end()) {
                old.dirs.erase(was);
                continue; /* freed with the load */
            }
            GtkTreeIter it;
            loader->collation_keys[dir] = std::move(load->dir_keys[k]);
            library_insert_dir_row(lib, store, &it, row, 0, dir, dir->name, dir->name);
            library_add_fake(store, &it);
            load->dirs[k] = NULL;
        }
        remove_rows(lib, old.dirs);
    }

    std::vector<const void *> refold;
    if (load->items_count >= 0) {
        for (int k = 0; k < load->items_count; k++) {
            veltrox_lib_item_t *item = load->items[k];
            auto was = old.items.find(item->name);
            if (was != old.items.end()) {
                GtkTreeIter it = was->second;
                old.items.erase(was);
                gpointer rec = NULL;
                gtk_tree_model_get(model, &it, LIBRARY_COLUMN_ITEM_DATA, &rec, -1);
                veltrox_lib_item_t *old_item = (veltrox_lib_item_t *)rec;
                if (!library_item_same(old_item, item)) {
                    update_item(lib, &it, old_item, item, &refold);
                    fresh->insert(old_item);
                } else {
                    old_item->stat_atime = item->stat_atime;
                }
                continue; /* the listing's copy is freed with the load */
            }
            insert_listed_item(lib, load, k, row, fresh);
        }
        remove_rows(lib, old.items);
    }

    if (unsort)
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), sort_col, order);

    for (const void *rec : refold) {
        GtkTreeIter it;
        if (!library_row_of(lib, rec, &it))
            continue;
        GtkTreePath *p = gtk_tree_model_get_path(model, &it);
        gtk_tree_view_collapse_row(library_view(lib), p);
        gtk_tree_view_expand_row(library_view(lib), p, FALSE);
        gtk_tree_path_free(p);
    }
}

void take_listing(library_t *lib, const std::shared_ptr<library_load> &load)
{
    library_loader *loader = lib->loader;
    loader->pending--;
    auto loading = loader->loading.find(load->row_rec);
    auto current = loader->loads.find(load->row_rec);
    GtkTreeIter row;
    if (loading == loader->loading.end() || loading->second != load->gen ||
        current == loader->loads.end() || current->second != load ||
        !library_row_of(lib, load->row_rec, &row)) {
        load->cancel(); /* stale: a collapse or a newer load came first */
    } else {
        loader->loading.erase(loading);
        gint64 t0 = g_get_monotonic_time();
        std::unordered_set<const void *> fresh;
        if (load->kind == LIBRARY_LOAD_EXPAND)
            apply_expand(lib, load.get(), &row, &fresh);
        else
            apply_reload(lib, load.get(), &row, &fresh);
        if (load->with_thumbs && library_row_of(lib, load->row_rec, &row))
            queue_thumbs(lib, load.get(), &row, fresh);
        loader->last_apply_ms = (g_get_monotonic_time() - t0) / 1000.0;

        /* The folder changed again while this listing was on its way. */
        auto again = loader->reload_again.find(load->row_rec);
        if (again != loader->reload_again.end()) {
            int kind = again->second;
            loader->reload_again.erase(again);
            if (library_row_of(lib, load->row_rec, &row))
                library_load_start(lib, &row, kind);
        }
    }
    if (loader->pending == 0)
        reset_cursor(lib);
}

void take_thumb(library_t *lib, const library_answer &a)
{
    library_loader *loader = lib->loader;
    loader->thumbs_done++;
    auto wanted = loader->thumb_wanted.find(a.rec);
    GtkTreeIter it;
    if (wanted == loader->thumb_wanted.end() || wanted->second != a.load->gen ||
        !library_row_of(lib, a.rec, &it)) {
        if (a.thumb)
            g_object_unref(a.thumb);
        return;
    }
    loader->thumb_wanted.erase(wanted);
    if (!a.thumb)
        return; /* the clip icon stays; the call wrote its line */
    veltrox_lib_item_t *item = (veltrox_lib_item_t *)a.rec;
    if (item->priv[0])
        g_object_unref(item->priv[0]);
    item->priv[0] = a.thumb;
    gtk_tree_store_set(library_store(lib), &it, LIBRARY_COLUMN_THUMB, a.thumb, -1);
}

void take_done(library_t *lib, const std::shared_ptr<library_load> &load)
{
    library_loader *loader = lib->loader;
    /* Its worker posted this as its last act. */
    auto worker = loader->workers.find(load.get());
    if (worker != loader->workers.end()) {
        worker->second.thread.join();
        loader->workers.erase(worker);
    }
    auto current = loader->loads.find(load->row_rec);
    if (current != loader->loads.end() && current->second == load)
        loader->loads.erase(current);
}

gboolean inbox_idle(gpointer data)
{
    library_loader *loader = (library_loader *)data;
    gdk_threads_enter();
    gint64 deadline = g_get_monotonic_time() + answer_budget_us;
    gboolean again = TRUE;
    for (;;) {
        library_answer a;
        {
            std::lock_guard<std::mutex> g(loader->inbox_mu);
            if (loader->inbox.empty()) {
                loader->inbox_source = 0;
                again = FALSE;
                break;
            }
            a = std::move(loader->inbox.front());
            loader->inbox.pop_front();
        }
        library_t *lib = a.load->lib;
        switch (a.what) {
        case library_answer::LISTING:
            take_listing(lib, a.load);
            break;
        case library_answer::THUMB:
            take_thumb(lib, a);
            break;
        case library_answer::DONE:
            take_done(lib, a.load);
            break;
        }
        if (g_get_monotonic_time() > deadline)
            break; /* the rest in the next call: this one stays */
    }
    gdk_threads_leave();
    return again;
}

} // namespace

bool library_row_of(library_t *lib, const void *rec, GtkTreeIter *it)
{
    if (!lib->loader)
        return false;
    auto r = lib->loader->rows.find(rec);
    if (r == lib->loader->rows.end())
        return false;
    *it = r->second;
    return true;
}

void library_load_start(library_t *lib, GtkTreeIter *row, int kind)
{
    library_loader *loader = lib->loader;
    GtkTreeModel *model = model_of(lib);
    gpointer dir = NULL, item = NULL;
    gtk_tree_model_get(model, row, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       -1);
    if (!loader || (!dir && !item))
        return;
    void *rec = dir ? dir : item;
    if (kind != LIBRARY_LOAD_EXPAND) {
        if (!dir)
            return;
        if (loader->loading.count(rec)) {
            int &again = loader->reload_again[rec];
            again = std::max(again, kind);
            return;
        }
    }
    library_load_cancel(lib, rec);

    auto load = std::make_shared<library_load>();
    load->lib = lib;
    load->gen = ++loader->next_gen;
    load->kind = kind;
    load->row_rec = rec;
    load->is_item = !dir;
    load->path = dir ? ((veltrox_lib_dir_t *)dir)->full : ((veltrox_lib_item_t *)item)->full;
    load->parent = (veltrox_lib_item_t *)item;
    load->url = lib->url;
    load->with_thumbs = !lib->f_no_thumbs && !load->is_item;
    loader->loading[rec] = load->gen;
    loader->loads[rec] = load;
    loader->pending++;

    GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(library_view(lib)));
    if (kind == LIBRARY_LOAD_EXPAND && top && gtk_widget_get_window(top)) {
        GdkCursor *watch = gdk_cursor_new(GDK_WATCH);
        gdk_window_set_cursor(gtk_widget_get_window(top), watch);
        gdk_cursor_unref(watch);
        gdk_flush();
    }

    /* Stored before the worker can post: its answers are taken on this
     * thread. */
    library_loader::worker &w = loader->workers[load.get()];
    w.load = load;
    w.thread = std::thread(work, loader, load);
}

void library_load_cancel(library_t *lib, void *row_rec)
{
    library_loader *loader = lib->loader;
    if (!loader)
        return;
    loader->loading.erase(row_rec);
    loader->reload_again.erase(row_rec);
    auto current = loader->loads.find(row_rec);
    if (current != loader->loads.end()) {
        current->second->cancel();
        loader->loads.erase(current);
    }
}

bool library_row_loading(library_t *lib, void *row_rec)
{
    return lib->loader && lib->loader->loading.count(row_rec);
}

void library_loader_visible_first(library_t *lib)
{
    library_loader *loader = lib->loader;
    if (!loader)
        return;
    for (auto &l : loader->loads) {
        GtkTreeIter row;
        if (l.second->with_thumbs && library_row_of(lib, l.first, &row))
            visible_first(lib, l.second.get(), &row);
    }
}

void library_reload_open_dirs(library_t *lib)
{
    GtkTreeModel *model = model_of(lib);
    /* Folders only: an item row's expansion is its subclips. */
    std::vector<void *> open;
    library_each_expanded_row(lib, [&](GtkTreeIter *row) {
        gpointer dir = NULL;
        gtk_tree_model_get(model, row, LIBRARY_COLUMN_DIR_DATA, &dir, -1);
        if (dir)
            open.push_back(dir);
    });
    for (void *rec : open) {
        GtkTreeIter row;
        if (library_row_of(lib, rec, &row))
            library_load_start(lib, &row, LIBRARY_LOAD_RELOAD_ALL);
    }
}

void library_loader_close(library_t *lib)
{
    library_loader *loader = lib->loader;
    lib->loader = NULL;
    if (!loader)
        return;
    /* Each worker ends after the call it is in: nothing waits for more. */
    for (auto &w : loader->workers)
        w.second.load->cancel();
    for (auto &w : loader->workers)
        w.second.thread.join();
    loader->workers.clear();
    {
        std::lock_guard<std::mutex> g(loader->inbox_mu);
        if (loader->inbox_source)
            g_source_remove(loader->inbox_source);
        loader->inbox_source = 0;
        for (library_answer &a : loader->inbox)
            if (a.thumb)
                g_object_unref(a.thumb);
        loader->inbox.clear();
    }
    if (loader->vadj) {
        g_signal_handler_disconnect(loader->vadj, loader->vadj_handler);
        g_object_unref(loader->vadj);
    }
    delete loader;
}
