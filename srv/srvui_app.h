#ifndef SRV_SRVUI_APP_H
#define SRV_SRVUI_APP_H

/* The channel control application's record: the slot table, the copy of the
 * channel's playlist, the command queue and the threads that keep the server
 * playlist following the slots. Made with `new instance_t()` (all zero) and
 * set up by instance_init. */

#include "client/veltrox_io.h"
#include "client/veltrox_lib.h"
#include "common/srv/srv.h"
#include "srv/ui_items.h"

#include <gtk/gtk.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <atomic>
#include <string>
#include <unordered_map>

#define PLAYLIST_RELS_MAX 128

#define INSTANCE_APP_NAME "VeltroxSrvUI"
#define INSTANCE_APP_VERSION "v1.2-343-g95bcf24"
#define INSTANCE_TEXT_SIZE 260

#define UI_ITEM_PLAYLIST_ROUTE_CONT 49
#define UI_ITEM_PLAYLIST_ROUTE_SINGLE 50
#define UI_ITEM_PLAYLIST_ROUTE_LOOP 51

struct instance_desc;
typedef struct instance_desc instance_t;
struct control_async_cmd_desc;

/* What the window provides; every hook may be NULL (nothing is shown). The
 * two idle callbacks get &playlist_srv.app0 and &playlist_srv.app1 as data. */
typedef struct instance_ui_desc {
    GSourceFunc playlist_updated;
    GSourceFunc status_updated;
    /* Redraws the row of one slot; on the GTK thread, application lock held. */
    void (*row_redraw)(instance_t *app, int slot);
    /* Shows a fatal error box and returns once it is closed; NULL: the
     * worker form of the error box. */
    void (*show_error)(const char *title, const char *message);
    /* Tells the operator that the channel gave no answer to a request,
     * which was therefore not carried out; an idle call like the two
     * above, with &playlist_srv.app1 as data. */
    GSourceFunc channel_silent;
    /* Shows the words of the channel's answers not done (told), an idle
     * call with &playlist_srv.app1 as data. */
    GSourceFunc request_told;
} instance_ui_t;

struct instance_desc {
    GtkWidget *window;
    GtkWidget *uis[UI_MODE_LAST][UI_ITEM_LAST];
    int ui_mode;
    void *lib_dialog_ctx; /* the library select-item dialog */
    int f_show_console;
    int f_single_instance; /* no option sets it */
    pthread_t th_stop_wait;
    char title[INSTANCE_TEXT_SIZE];  /* "--title": the channel identification box */
    int ui_playing_tc;               /* 1: the top-left display shows the timecode */
    gulong _control_timeline_changed; /* the slider's handler, blocked while we move it */
    char playlist_path[INSTANCE_TEXT_SIZE]; /* the folder last used by a file dialog */
    int playlist_align;              /* 1: the playlist scrolls to the current clip */
    char window_title[INSTANCE_TEXT_SIZE];
    int f_opts_failed; /* the command line did not parse: usage written, no window */

    pthread_mutex_t lock; /* recursive: slots, clips, playlist_srv, cmd_queue, thumbnail cache */
    std::atomic<int> f_exit; /* 0 running, 1 closing, 2 closed */

    srv_t srv;
    srv_t preview; /* in use only when its host is set */

    struct {
        GtkWidget *w;
        veltrox_lib_subclip_t *c;
    } playlist_rels[PLAYLIST_RELS_MAX];
    int playlist_route; /* 0 behaves as CONT */

    struct {
        /* The last status the channel answered: a failed poll leaves it
         * as it was, since its zeroed numbers are not the channel's. */
        veltrox_status_t status;
        /* The last poll's result: not 0 while the channel gives no status. */
        int poll_result;
        veltrox_io_clip_t *items;
        int items_count; /* records in items: bounds every index into it */
        /* Clip id -> first server index in items, rebuilt once per fetch. */
        std::unordered_map<uint64_t, int> *index;
        /* The last poll was answered and items describe it: only then may
         * an index be looked up in them. */
        int f_fresh;
        void *app0, *app1;
    } playlist_srv;

    struct {
        int len;
        struct control_async_cmd_desc **list;
        pthread_cond_t cond; /* waits on the monotonic clock */
        time_t f_stop, f_start, f_prev, f_next;
        struct {
            time_t when;
            int pos;
        } f_seek;
        /* A request of this pass found the channel silent: the rest of the
         * pass is refused without asking it again. Control thread only. */
        int f_refusing;
        /* After a refused or unanswered call of the lazy arranging: no
         * call of it before this (monotonic ms), and the window told once
         * until one is done again. Control thread only. */
        long long lazy_after_ms;
        int f_lazy_told;
        /* The same for putting back a rest clip the channel lost. */
        long long rest_after_ms;
        int f_rest_told;
    } cmd_queue;

    /* The control thread's words about calls the channel did not do, one
     * line per press, waiting for the window (request_told). Under lock. */
    std::string told;
    /* The rest clip's full library path, kept from the start so that a
     * channel that lost it gets it back. Control thread only. */
    char black_full[INSTANCE_TEXT_SIZE];

    pthread_t th_control;
    pthread_t th_thumb;

    /* Seconds for f_last_play; NULL: time(). Tests set their own clock. */
    time_t (*now)(void);

    instance_ui_t ui;
};

#endif
