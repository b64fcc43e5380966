#ifndef VELTROX_LIBRARY_PRIVATE_H
#define VELTROX_LIBRARY_PRIVATE_H

/* Shared by the browser's own files only. */

#include "common/library/library.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

/* The kinds of load: an expansion fills a row that shows only its
 * placeholder; a reload brings an open folder's rows in step with the
 * server, keeping every row that did not change. */
enum library_load_kind {
    LIBRARY_LOAD_EXPAND = 0,
    LIBRARY_LOAD_RELOAD_ITEMS, /* the folder's items; its folder rows stay */
    LIBRARY_LOAD_RELOAD_ALL    /* its folders and items */
};

/* One thumbnail to fetch: the row's record (a key only: the worker never
 * reads it) and the path to ask for. */
struct library_thumb_job {
    const void *rec;
    std::string full;
};

/* One load of a row: the worker lists, the GTK thread puts the rows in and
 * queues the thumbnails they need, the worker fetches those one at a time
 * until it is done or cancelled. Shared by the worker and the GTK thread. */
struct library_load {
    library_t *lib = nullptr;
    uint64_t gen = 0;           /* unique per load */
    int kind = LIBRARY_LOAD_EXPAND;
    void *row_rec = nullptr;    /* the row's folder or item record */
    bool is_item = false;
    std::string path;           /* the folder or item */
    std::string url;
    bool with_thumbs = false;
    std::atomic<bool> cancelled{false}; /* looked at before every call */

    /* The listing: the worker's until it posts it, then the GTK thread's. */
    veltrox_lib_dir_t **dirs = nullptr;
    int dirs_count = 0;         /* or the negative result */
    veltrox_lib_item_t **items = nullptr;
    int items_count = 0;
    std::vector<std::string> dir_keys, item_keys; /* names' collation keys */
    veltrox_lib_subclip_t **subclips = nullptr;
    int subclips_count = 0;
    veltrox_lib_item_t *parent = nullptr; /* the item row's record */

    /* The thumbnails to fetch, the next first; under mu. */
    std::mutex mu;
    std::condition_variable cv;
    bool queued = false; /* the GTK thread has filled jobs (maybe with none) */
    std::list<library_thumb_job> jobs;
    std::unordered_map<const void *, std::list<library_thumb_job>::iterator> job_of;

    ~library_load();
    void cancel();
};

/* What a worker hands the GTK thread. */
struct library_answer {
    enum { LISTING, THUMB, DONE } what;
    std::shared_ptr<library_load> load;
    const void *rec = nullptr;  /* THUMB: the row it was fetched for */
    GdkPixbuf *thumb = nullptr; /* THUMB: NULL when none came */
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
    std::map<void *, uint64_t> loading; /* row record -> load whose listing is on its way */
    std::map<void *, std::shared_ptr<library_load>> loads; /* row record -> its current load */
    std::map<void *, int> reload_again; /* rows changed while their listing was on its way */
    int pending = 0;                    /* listings not yet answered */
    struct worker {
        std::shared_ptr<library_load> load;
        std::thread thread;
    };
    std::map<library_load *, worker> workers; /* joined once they are done */
    /* Answers on their way to the GTK thread, taken by one idle call. */
    std::mutex inbox_mu;
    std::deque<library_answer> inbox;
    guint inbox_source = 0;
    /* Rows by their record: tree store iterators stay valid while the row
     * lives, so a row is found without a walk. */
    std::unordered_map<const void *, GtkTreeIter> rows;
    /* Item rows whose thumbnail is still to come, with the load that fetches
     * it: an answer for a row freed meanwhile (or for an older load) finds
     * no entry of its load here. */
    std::unordered_map<const void *, uint64_t> thumb_wanted;
    std::vector<library_drag_row> drag; /* the drag in progress */
    /* Collation keys of the names of folder and item rows, made by the
     * workers: the view's sort compares these instead of collating the
     * names on every comparison. */
    std::unordered_map<const void *, std::string> collation_keys;
    struct sort_column {
        library_t *lib;
        int column;
    } sort_columns[3];
    bool refilling = false;             /* the row is folded by the loader itself */
    /* The view's scrolling, watched to fetch the thumbnails in view first. */
    GtkAdjustment *vadj = nullptr;
    gulong vadj_handler = 0;
    /* Figures for the bench: GTK-thread time of the last listing applied,
     * and thumbnail calls answered. */
    double last_apply_ms = 0;
    int thumbs_done = 0;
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

/* Loading. start: an expansion or a reload of the row; a reload asked
 * while the row's listing is on its way runs after it. cancel: the row's
 * load stops before its next call. loading: its listing is on its way.
 * close: cancels every load and waits only for the calls in flight. */
void library_load_start(library_t *lib, GtkTreeIter *row, int kind = LIBRARY_LOAD_EXPAND);
void library_load_cancel(library_t *lib, void *row_rec);
bool library_row_loading(library_t *lib, void *row_rec);
void library_loader_close(library_t *lib);
/* Every expanded row, depth first, skipping what collapsed rows hold. */
void library_each_expanded_row(library_t *lib, const std::function<void(GtkTreeIter *)> &visit);
/* The row of a record, when it is in the tree. */
bool library_row_of(library_t *lib, const void *rec, GtkTreeIter *it);
/* The thumbnails of the rows now in view are fetched next. */
void library_loader_visible_first(library_t *lib);

/* The cells of an item row set again from its record. */
void library_set_item_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                          veltrox_lib_item_t *item);
/* Whether two listings of an item show the same thing (the access time and
 * the interface's own slots aside). */
bool library_item_same(const veltrox_lib_item_t *a, const veltrox_lib_item_t *b);

/* What g_utf8_collate compares, as bytes for strcmp. */
std::string library_collation_key(const char *name);

/* The duration cell: empty for a negative or non-finite figure. */
void library_duration_text(double seconds, char *buf, size_t size);

#endif
