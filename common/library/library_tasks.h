#ifndef VELTROX_LIBRARY_TASKS_H
#define VELTROX_LIBRARY_TASKS_H

/* A task list window of one of the library server's queues (transfers or
 * transcodes): a toolbar of Refresh, Restart, Delete and Cancel, and the
 * list of the queue's first LIBRARY_TASKS_MAX requests, reloaded every
 * 5 seconds for as long as the browser lives, also while the window is
 * hidden (closing it only hides it).
 *
 * The requests are fetched by a worker thread and the rows written on the
 * GTK thread, so a slow or dead server never stalls the windows; one fetch
 * runs at a time and a reload asked meanwhile runs after it. While the
 * number of requests holds, the rows are rewritten in place and the
 * selection stays on the selected requests (same id and creation time; an
 * id given to another request loses it); otherwise the list is rebuilt. A failed fetch keeps the rows and
 * says so under them. GTK thread, GDK lock held. */

#include "common/library/library.h"

#include <stddef.h>
#include <stdint.h>

#define LIBRARY_TASKS_MAX 100
#define LIBRARY_TASKS_RELOAD_MS 5000

/* The toolbar's buttons, in the order of the button slots and ids below. */
enum {
    LIBRARY_TASKS_REFRESH = 0,
    LIBRARY_TASKS_DELETE,
    LIBRARY_TASKS_CANCEL,
    LIBRARY_TASKS_RESTART
};

/* One request as the operator saw it: a row stands for this task only. */
typedef struct library_tasks_identity_desc {
    int id;
    int64_t created;
} library_tasks_identity_t;

/* What differs between the two queues' windows. */
typedef struct library_tasks_kind_desc {
    int kind; /* LIBRARY_TASKS_TRANSFER or LIBRARY_TASKS_TRANSCODER */
    const char *title;
    int f_translate_title;
    const char *view_name; /* printf form with the list's number */
    const ui_column_desc_t *columns;
    const ui_button_desc_t *buttons;
    int button_ids[4];   /* by LIBRARY_TASKS_REFRESH .. _RESTART */
    int button_slot;     /* the browser slot of Refresh; the others follow */
    int slot_list, slot_window;
    int column_idx, column_id; /* hidden ints: array position and the request's id */
    size_t rec_size;
    /* Fills at most limit records; the count or a negative result. */
    int (*fetch)(char *url, int limit, void *recs);
    /* Writes every column of a row from one record. */
    void (*fill_row)(library_t *lib, GtkListStore *store, GtkTreeIter *it, const void *rec,
                     int idx);
    /* The server's restart, delete and cancel of one request. */
    int (*op[4])(char *url, int id);
    /* The window's icons (inline data), loaded into the browser slots from
     * icon_slot on at each opening. */
    const guint8 *const *icons;
    int icon_slot, icon_count;
    /* The request's own identity: its id, which the server may give again
     * (after a restart), and its creation time. */
    library_tasks_identity_t (*identity)(const void *rec);
} library_tasks_kind_t;

/* Builds the window on the first call, loads the icons, shows it and starts
 * a reload. */
void library_tasks_open(library_t *lib, const library_tasks_kind_t *kind);

/* Starts a fetch (or marks one to follow the fetch in flight); 0. */
int library_tasks_reload(library_t *lib, const library_tasks_kind_t *kind);

/* The window, or NULL before the first opening. */
GtkWidget *library_tasks_window(library_t *lib, int kind);

/* Fetches applied to the list so far, failed ones included: tests wait on
 * it. */
int library_tasks_fetches(library_t *lib, int kind);

/* The line under the list: empty, or why the rows are not fresh. */
const char *library_tasks_status(library_t *lib, int kind);

/* Runs one of the toolbar's operations on the selected rows' requests,
 * then reloads; Refresh only reloads. The queue is listed first: a request
 * no longer under its id (the server restarted and gave the id to another)
 * is not acted on, and the operator is told. The listing and the calls are
 * made off the window's thread (srv_long_press), which keeps drawing and
 * shows how far they have come. */
void library_tasks_button(library_t *lib, const library_tasks_kind_t *kind, int which);

/* The icon slot's pixbuf for a state: slot first + state mod 5, first for a
 * negative state. */
GdkPixbuf *library_tasks_state_icon(library_t *lib, int first_slot, int state);

/* The COMMENT cell: empty when pending, the progress when started, the
 * error otherwise (out holds at least 260 bytes). */
void library_tasks_comment(int state, int progress, const char *error, char *out, size_t size);

/* A time as local "%Y-%m-%d %H:%M:%S" (out: at least 32 bytes). */
void library_tasks_time(int64_t t, char *out, size_t size);

/* Stops the timers, waits for the fetches in flight, destroys both windows
 * and drops their icons; library_release calls it. */
void library_tasks_release(library_t *lib);

#endif
