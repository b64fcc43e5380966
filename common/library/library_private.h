#ifndef VELTROX_LIBRARY_PRIVATE_H
#define VELTROX_LIBRARY_PRIVATE_H

/* Shared by the browser's own files only. */

#include "common/library/library.h"

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

/* What a worker fetched for one expansion, applied on the GTK thread. */
struct library_load {
    library_t *lib = nullptr;
    struct library_loader *loader = nullptr; /* outlives lib when released meanwhile */
    uint64_t gen = 0;           /* the expansion it answers */
    void *row_rec = nullptr;    /* the expanded row's folder or item record */
    bool is_item = false;
    std::string path;           /* the folder or item */
    veltrox_lib_dir_t **dirs = nullptr;
    int dirs_count = 0;         /* or the negative result */
    veltrox_lib_item_t **items = nullptr;
    int items_count = 0;
    std::vector<GdkPixbuf *> thumbs; /* one per item, NULL for the icon */
    std::vector<std::string> dir_keys, item_keys; /* names' collation keys */
    veltrox_lib_subclip_t **subclips = nullptr;
    int subclips_count = 0;
    veltrox_lib_item_t *parent = nullptr; /* the item row's record */

    ~library_load();
};

/* A dragged row's records, copied at the drag's start so a collapse during
 * the drag frees nothing the receiver reads. */
struct library_drag_row {
    veltrox_lib_dir_t *dir = nullptr;
    veltrox_lib_item_t *item = nullptr;
    veltrox_lib_subclip_t *subclip = nullptr;
};

struct library_loader {
    uint64_t next_gen = 0;
    std::map<void *, uint64_t> loading; /* row record -> expansion in flight */
    int pending = 0;                    /* fetches not yet applied or dropped */
    std::map<library_load *, std::thread> workers; /* joined once their answer is in */
    bool closed = false;                /* library_release ran */
    std::vector<library_drag_row> drag; /* the drag in progress */
    /* Collation keys of the names of folder and item rows, made by the
     * workers: the view's sort compares these instead of collating the
     * names on every comparison. */
    std::unordered_map<const void *, std::string> collation_keys;
    struct sort_column {
        library_t *lib;
        int column;
    } sort_columns[3];
    bool refilling = false;             /* the row is folded by apply() itself */
    double last_apply_ms = 0;           /* GTK-thread time of the last answer applied */
    std::vector<char> drag_payload;
    std::string drag_refused; /* the name of a dragged row that may not travel */
};

GtkTreeView *library_view(library_t *lib);
GtkTreeStore *library_store(library_t *lib);

/* Rows with all their cells; position as gtk_tree_store_insert (0 first,
 * -1 last). */
void library_insert_dir_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                            GtkTreeIter *parent, int position, veltrox_lib_dir_t *dir,
                            const char *title, const char *dur);
void library_insert_item_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                             GtkTreeIter *parent, int position, veltrox_lib_item_t *item);
void library_insert_subclip_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                                GtkTreeIter *parent, int position, veltrox_lib_subclip_t *sub);
void library_add_fake(GtkTreeStore *store, GtkTreeIter *parent);
/* Frees the records of the row and its descendants; the caller removes the
 * row right after. */
void library_free_row_records(library_t *lib, GtkTreeModel *model, GtkTreeIter *it);
/* Deletes every child of the row with its records. */
void library_remove_children(library_t *lib, GtkTreeStore *store, GtkTreeIter *parent);
/* The row's own record (folder, item or subclip), for the loader's keys. */
void *library_row_record(GtkTreeModel *model, GtkTreeIter *it);

/* Rows whose path did not fit their record: the name of the first such
 * selected row, or of the row's own record (NULL when usable), and the box
 * that names it. Nothing is ever sent for such a row. */
const char *library_too_long_name(const veltrox_lib_dir_t *dir, const veltrox_lib_item_t *item,
                                  const veltrox_lib_subclip_t *sub);
void library_too_long_box(library_t *lib, const char *name);
/* The title shown for a row's name. */
std::string library_row_title(const char *name, bool too_long);

/* Loading. */
void library_load_start(library_t *lib, GtkTreeIter *row);
void library_load_cancel(library_t *lib, void *row_rec);
bool library_row_loading(library_t *lib, void *row_rec);
void library_loader_close(library_t *lib);

/* What g_utf8_collate compares, as bytes for strcmp. */
std::string library_collation_key(const char *name);

/* The duration cell: empty for a negative or non-finite figure. */
void library_duration_text(double seconds, char *buf, size_t size);

#endif
