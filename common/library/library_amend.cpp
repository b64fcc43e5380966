#include "common/library/library_private.h"
#include "common/library/library_stat.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

/* The tree changes that the amend list asks for. Folders and items come in
 * as an expansion would put them; rows not loaded are left to the next
 * expansion, which reads the server's state anyway. */

namespace {

bool row_is_expanded(library_t *lib, GtkTreeIter *it)
{
    GtkTreePath *p = gtk_tree_model_get_path(GTK_TREE_MODEL(library_store(lib)), it);
    bool expanded = gtk_tree_view_row_expanded(library_view(lib), p);
    gtk_tree_path_free(p);
    return expanded;
}

veltrox_lib_dir_t *row_dir(GtkTreeModel *model, GtkTreeIter *it)
{
    gpointer dir = NULL;
    gtk_tree_model_get(model, it, LIBRARY_COLUMN_DIR_DATA, &dir, -1);
    return (veltrox_lib_dir_t *)dir;
}

/* Every row depth first in view order; visit returns true to stop. */
template <typename F>
bool walk(GtkTreeModel *model, GtkTreeIter *parent, F &&visit)
{
    GtkTreeIter it;
    if (!gtk_tree_model_iter_children(model, &it, parent))
        return false;
    do {
        if (visit(&it))
            return true;
        if (walk(model, &it, visit))
            return true;
    } while (gtk_tree_model_iter_next(model, &it));
    return false;
}

bool has_child_folder(GtkTreeModel *model, GtkTreeIter *parent, const char *name)
{
    GtkTreeIter child;
    if (!gtk_tree_model_iter_children(model, &child, parent))
        return false;
    do {
        veltrox_lib_dir_t *dir = row_dir(model, &child);
        if (dir && !strcmp(dir->name, name))
            return true;
    } while (gtk_tree_model_iter_next(model, &child));
    return false;
}

/* The parent folder and the name of a full path; the root for "/x". */
bool split_path(const char *path, std::string *parent, std::string *name)
{
    const char *slash = strrchr(path, '/');
    if (!slash)
        return false;
    *parent = slash == path ? std::string("/") : std::string(path, slash - path);
    *name = slash + 1;
    return true;
}

/* Item rows of a folder, listed now, each with its thumbnail. */
void library_add_items(library_t *lib, const char *path, GtkTreeStore *store, GtkTreeIter *parent)
{
    veltrox_lib_item_t **items = NULL;
    int count = veltrox_lib_list_items(lib->url, const_cast<char *>(path), &items);
    if (count < 0) {
        fprintf(stderr, "%s: veltrox_lib_list_items failed, r=%d\n", __func__, count);
        return;
    }
    for (int k = 0; k < count; k++) {
        veltrox_lib_item_t *item = items[k];
        item->priv[0] = NULL;
        if (!lib->f_no_thumbs) {
            GdkPixbuf *thumb = NULL;
            if (!library_thumb_item(lib, item->full, (char *)"c", 32, 32, &thumb))
                item->priv[0] = thumb;
        }
        if (lib->loader)
            lib->loader->collation_keys[item] = library_collation_key(item->name);
        GtkTreeIter it;
        library_insert_item_row(lib, store, &it, parent, -1, item);
        if (item->subclips)
            library_add_fake(store, &it);
    }
    free(items);
}

} // namespace

int library_amend_add_dir(library_t *lib, const char *path)
{
    std::string parent, name;
    if (!split_path(path, &parent, &name))
        return -14;
    GtkTreeStore *store = library_store(lib);
    GtkTreeModel *model = GTK_TREE_MODEL(store);

    walk(model, NULL, [&](GtkTreeIter *row) {
        veltrox_lib_dir_t *dir = row_dir(model, row);
        if (!dir || strcmp(dir->full, parent.c_str()))
            return false;
        if (!gtk_tree_model_iter_has_child(model, row)) {
            library_add_fake(store, row); /* now it can be expanded */
            return true;
        }
        /* A collapsed folder, or one whose listing is on its way, shows the
         * new folder when that listing arrives; the folder may already be
         * there (the same change reported twice). */
        if (!row_is_expanded(lib, row) || library_row_loading(lib, dir) ||
            has_child_folder(model, row, name.c_str()))
            return true;
        auto *rec = (veltrox_lib_dir_t *)calloc(1, sizeof(veltrox_lib_dir_t));
        if (!rec)
            return true;
        strlcpy(rec->name, name.c_str(), sizeof(rec->name));
        strlcpy(rec->full, path, sizeof(rec->full));
        if (lib->loader)
            lib->loader->collation_keys[rec] = library_collation_key(rec->name);
        GtkTreeIter it;
        library_insert_dir_row(lib, store, &it, row, 0, rec, rec->name, rec->name);
        return true;
    });
    return 0;
}

int library_reload_dir_items(library_t *lib, const char *path)
{
    GtkTreeStore *store = library_store(lib);
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    bool found = false;

    /* Collect first: the reload changes rows under the walk. */
    std::vector<GtkTreeRowReference *> rows;
    walk(model, NULL, [&](GtkTreeIter *row) {
        veltrox_lib_dir_t *dir = row_dir(model, row);
        if (dir && !strcmp(dir->full, path) && row_is_expanded(lib, row)) {
            GtkTreePath *p = gtk_tree_model_get_path(model, row);
            rows.push_back(gtk_tree_row_reference_new(model, p));
            gtk_tree_path_free(p);
        }
        return false;
    });

    for (GtkTreeRowReference *ref : rows) {
        GtkTreePath *p = gtk_tree_row_reference_get_path(ref);
        GtkTreeIter row;
        if (p && gtk_tree_model_get_iter(model, &row, p)) {
            found = true;
            /* A listing on its way brings the items itself. */
            if (!library_row_loading(lib, row_dir(model, &row))) {
                /* The temporary child keeps the row expanded while its
                 * items go. */
                GtkTreeIter keep, child;
                gtk_tree_store_append(store, &keep, &row);
                GtkTreeRowReference *keep_ref = NULL;
                {
                    GtkTreePath *kp = gtk_tree_model_get_path(model, &keep);
                    keep_ref = gtk_tree_row_reference_new(model, kp);
                    gtk_tree_path_free(kp);
                }
                bool more = gtk_tree_model_iter_children(model, &child, &row);
                while (more) {
                    gpointer item = NULL;
                    gtk_tree_model_get(model, &child, LIBRARY_COLUMN_ITEM_DATA, &item, -1);
                    if (item) {
                        library_free_row_records(lib, model, &child);
                        more = gtk_tree_store_remove(store, &child);
                    } else {
                        more = gtk_tree_model_iter_next(model, &child);
                    }
                }
                library_add_items(lib, path, store, &row);
                GtkTreePath *kp = gtk_tree_row_reference_get_path(keep_ref);
                if (kp && gtk_tree_model_get_iter(model, &keep, kp))
                    gtk_tree_store_remove(store, &keep);
                gtk_tree_path_free(kp);
                gtk_tree_row_reference_free(keep_ref);
            }
        }
        gtk_tree_path_free(p);
        gtk_tree_row_reference_free(ref);
    }
    if (found)
        return 0;

    /* Not shown: a folder that had no children gets an expander. */
    walk(model, NULL, [&](GtkTreeIter *row) {
        veltrox_lib_dir_t *dir = row_dir(model, row);
        if (!dir || strcmp(dir->full, path) || gtk_tree_model_iter_has_child(model, row))
            return false;
        library_add_fake(store, row);
        return true;
    });
    return 0;
}
