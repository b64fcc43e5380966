#ifndef VELTROX_LIBRARY_H
#define VELTROX_LIBRARY_H

/* The media library browser: the library server's folders, items and
 * subclips as a lazily loaded tree, embedded by the programs that show the
 * library. The program fills the server's address and its options before
 * library_init. Everything here runs on the GTK thread with the GDK lock
 * held; listings and thumbnails are fetched by a worker and applied on the
 * GTK thread, so the window stays live while a large folder loads. */

#include <gtk/gtk.h>
#include <stdint.h>

#include "client/veltrox.h"
#include "common/ui_tools.h"

/* Widget slots of the browser; a slot may stay empty. */
enum {
    LIBRARY_UI_CLIPS_TREE = 1,
    LIBRARY_UI_SEARCH = 2,
    LIBRARY_UI_BUTTON_CREATE_DIR = 7,
    LIBRARY_UI_BUTTON_MOVE_ITEMS = 8,
    LIBRARY_UI_BUTTON_TRANSFER_LIST = 9,
    LIBRARY_UI_BUTTON_TRANSFER_EXPORT = 10,
    LIBRARY_UI_BUTTON_TRANSCODER_LIST = 11,
    LIBRARY_UI_BUTTON_AUDIONORM_ITEM = 12,
    LIBRARY_UI_BUTTON_TRANSCODER_ITEM = 13,
    LIBRARY_UI_BUTTON_FIND = 14,
    LIBRARY_UI_BUTTON_FIND_NEXT = 15,
    LIBRARY_UI_BUTTON_SUBCLIP_DLG = 16,
    /* The transfer task window: its buttons (refresh, delete, cancel,
     * restart), list, window, direction icons (export, export and delete,
     * import, import and delete) and state icons (pending .. cancelled). */
    LIBRARY_UI_BUTTON_TRANSFER_REFRESH = 17,
    LIBRARY_UI_BUTTON_TRANSFER_DELETE = 18,
    LIBRARY_UI_BUTTON_TRANSFER_CANCEL = 19,
    LIBRARY_UI_BUTTON_TRANSFER_RESTART = 20,
    LIBRARY_UI_TRANSFER_LIST = 21,
    LIBRARY_UI_TRANSFER_WINDOW = 22,
    LIBRARY_UI_TRANSFER_ICON_DIR_E = 23,
    LIBRARY_UI_TRANSFER_ICON_DIR_ED = 24,
    LIBRARY_UI_TRANSFER_ICON_DIR_I = 25,
    LIBRARY_UI_TRANSFER_ICON_DIR_ID = 26,
    LIBRARY_UI_TRANSFER_ICON_STATE_PENDING = 27,
    LIBRARY_UI_TRANSFER_ICON_STATE_CANCEL = 31,
    LIBRARY_UI_BUTTON_DELETE_ITEMS = 32,
    LIBRARY_UI_BUTTON_RENAME_ITEM = 33,
    /* The transcoder task window, likewise. */
    LIBRARY_UI_TRANSCODER_LIST = 34,
    LIBRARY_UI_TRANSCODER_WINDOW = 35,
    LIBRARY_UI_TRANSCODER_ICON_STATE_PENDING = 36,
    LIBRARY_UI_TRANSCODER_ICON_STATE_CANCEL = 40,
    LIBRARY_UI_BUTTON_TRANSCODER_REFRESH = 41,
    LIBRARY_UI_BUTTON_TRANSCODER_DELETE = 42,
    LIBRARY_UI_BUTTON_TRANSCODER_CANCEL = 43,
    LIBRARY_UI_BUTTON_TRANSCODER_RESTART = 44,
    LIBRARY_UI_BUTTON_HIDE = 45,
    LIBRARY_UI_BUTTON_SHOW = 46,
    LIBRARY_UI_SHOWAREA = 47,
    LIBRARY_UI_SIZEAREA = 48,
    LIBRARY_UI_CAPACITY_SRC = 49,
    LIBRARY_UI_CAPACITY_DST = 50,
    LIBRARY_UI_LAST = 51
};

/* Columns of the tree store. */
enum {
    LIBRARY_COLUMN_THUMB = 0,
    LIBRARY_COLUMN_TITLE,
    LIBRARY_COLUMN_DUR,
    LIBRARY_COLUMN_TIMECODE,
    LIBRARY_COLUMN_FRAME,
    LIBRARY_COLUMN_AUDIO,
    LIBRARY_COLUMN_DATE,
    LIBRARY_COLUMN_ITEM_DATA,
    LIBRARY_COLUMN_DIR_DATA,
    LIBRARY_COLUMN_SUBCLIP_DATA,
    LIBRARY_COLUMN_BG_COLOR,
    LIBRARY_COLUMN_BG_COLOR_V,
    LIBRARY_COLUMN_FG_COLOR,
    LIBRARY_COLUMN_FG_COLOR_V,
    LIBRARY_COLUMN_COUNT
};

/* Icon slots. */
enum { LIBRARY_ICON_DIR = 0, LIBRARY_ICON_CLIP = 1, LIBRARY_ICON_SUBCLIP = 2, LIBRARY_ICONS = 8 };

struct library_desc;
struct library_loader;
struct library_tasks;

/* The two task list windows of a browser. */
enum { LIBRARY_TASKS_TRANSFER = 0, LIBRARY_TASKS_TRANSCODER = 1, LIBRARY_TASKS_KINDS = 2 };

typedef void (*library_stat_notify_cb)(struct library_desc *lib, veltrox_lib_state_t *state,
                                       int f_gtk_thread, void *cookie, char *entry);

/* An activated item row hands (item, NULL), a subclip row (NULL, subclip). */
typedef void (*library_row_activated_cb_proc)(struct library_desc *lib, veltrox_lib_item_t *item,
                                              veltrox_lib_subclip_t *subclip, void *data);

typedef struct library_desc {
    char host[260]; /* library server "HOST:PORT" */
    char url[260];  /* its XML-RPC endpoint */
    GRecMutex lock; /* guards cb and amend_idx */
    GdkPixbuf *icons[LIBRARY_ICONS];
    GtkWidget *ui[LIBRARY_UI_LAST];
    struct {
        library_stat_notify_cb proc;
        void *cookie;
    } cb[64];
    int64_t amend_idx;
    int f_amend_polled; /* amend_idx holds a server's index (0 is a valid one) */
    /* Counts the polls after which the amend list could not tell every
     * change (a restarted library, more changes than the list holds): a
     * callback that keeps its own view of the library looks at everything
     * again when it moves. Under lock. */
    int resync_gen;
    /* The figures of the last state polled, for the gauge's tooltip, which
     * must not call the server; under lock. */
    struct {
        int f_valid;
        int total_items;
        int64_t total_space, free_space;
        int cap; /* the gauge's figure of that state */
    } last_state;
    /* The state polls that failed since the last answer, and the line of
     * the last failure: a poll failing the same way writes no new line. */
    struct {
        int failed;
        char why[600];
    } poll_failure;
    veltrox_lib_dir_t root_dir;
    int last_search;
    int cap_limit;   /* used-space percentage that warns; 0: never */
    int f_no_thumbs; /* item rows show the clip icon instead of a thumbnail */
    struct {
        library_row_activated_cb_proc proc;
        void *data;
    } row_activated_cb;
    char preview_io_host[260];
    struct {
        void *ctx;
        char path[260];
    } select_item_dialog;
    struct library_loader *loader; /* the browser's own: loads, drags */
    /* The task list windows, made on first opening; the icon slots of the
     * ui array hold pixbufs. */
    struct library_tasks *tasks[LIBRARY_TASKS_KINDS];
} library_t;

/* The store's column table, for ui_create_treeview_tree. */
extern const ui_column_desc_t library_columns[];

/* After the widgets exist and host and url are set; before the first
 * expansion. library_release before the widgets go. */
int library_init(library_t *lib);
int library_release(library_t *lib);

/* Rows by full path ("" and "/" are the root). select expands and loads the
 * folders on the way, waiting with the main loop running; a name that
 * matches nothing selects the deepest folder matched. drop deletes the row
 * of that exact path when it is loaded. */
int library_unselect_all(library_t *lib);
int library_select_item(library_t *lib, const char *path);
int library_drop_item(library_t *lib, const char *path);

/* Reloads the subclips of every expanded row of the item src_full. */
int library_subclip_recollapse(library_t *lib, char *src_full);

/* Copies of the selected rows' records in selection order (NULL and 0 when
 * none), in one block the caller frees. Item copies share the rows'
 * private slots; subclip copies point at parent copies in the same block.
 * Rows whose path was too long for their record are never among them. */
veltrox_lib_item_t *library_get_selected_items(library_t *lib, int *count);
veltrox_lib_dir_t *library_get_selected_dirs(library_t *lib, int *count);
veltrox_lib_subclip_t *library_get_selected_subclips(library_t *lib, int *count);
/* True, after an error box naming it, when a selected row's path was too
 * long for its record: every operation on the selection is refused then. */
bool library_selection_refused(library_t *lib);
/* The window the pane is in, for the boxes that tell of its operations;
 * NULL before it is placed in one. */
GtkWidget *library_window(library_t *lib);

/* A new pixbuf reference in *ppixbuf: 0, or -1 when the call or the decoding
 * failed. */
int library_thumb_item(library_t *lib, char *src, char *scale_type, int scale_width,
                       int scale_height, GdkPixbuf **ppixbuf);
int library_thumb_overlay(library_t *lib, char *src, GdkPixbuf **ppixbuf);
int library_thumb_from_data(void *data, int size, GdkPixbuf **ppixbuf);
/* Decoded to fit width x height when it is larger (0 for either: as it
 * is); a picture declaring more than 4096 pixels a side is refused, -1. */
int library_thumb_decode(const void *data, int size, int width, int height, GdkPixbuf **ppixbuf);

/* The drag target of the rows: per selected row the addresses of its folder,
 * item and subclip records (24 bytes), valid until the drag ends. */
#define LIBRARY_ROWS_TARGET "application/library_row_datas"

#endif
