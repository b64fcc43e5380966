#include "common/library/library_private.h"
#include "common/library/library_stat.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

/* The tree changes that the amend list asks for. Folders come in as an
 * expansion would put them, an open folder's items through the loader;
 * rows not loaded are left to the next expansion, which reads the server's
 * state anyway. */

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
        /* A renamed or moved folder comes with its contents: its expansion
         * lists them, as for a folder of a listing. */
        library_add_fake(store, &it);
        return true;
    });
    return 0;
}

int library_reload_dir_items(library_t *lib, const char *path)
{
    GtkTreeStore *store = library_store(lib);
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    bool found = false;

    /* Each open folder of that path lists its items again on a worker; the
     * rows that did not change stay as they are. */
    std::vector<void *> open;
    walk(model, NULL, [&](GtkTreeIter *row) {
        veltrox_lib_dir_t *dir = row_dir(model, row);
        if (dir && !strcmp(dir->full, path) && row_is_expanded(lib, row))
            open.push_back(dir);
        return false;
    });
    for (void *rec : open) {
        GtkTreeIter row;
        if (library_row_of(lib, rec, &row)) {
            found = true;
            library_load_start(lib, &row, LIBRARY_LOAD_RELOAD_ITEMS);
        }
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
