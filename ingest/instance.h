#ifndef INGEST_INSTANCE_H
#define INGEST_INSTANCE_H

/* The application record of VeltroxIngestUI and its sub-applications:
 *
 *     app = instance_create(argc, argv);   options parsed, window built
 *     gtk_widget_show(app->window);
 *     instance_init(app);                  GTK thread, GDK lock held
 *     gtk_main();                          ends when the window is destroyed
 *     instance_release(app);
 *     instance_destroy(app);
 *
 * Closing is two-staged: the first close request sets f_exit to 1 and starts
 * the stop thread, which ends every thread of the program (the workers, the
 * registered stop steps, then the status threads), sets f_exit to 2 and
 * only then destroys the window on the GTK thread. */

#include <gtk/gtk.h>
#include <limits.h>
#include <pthread.h>

#include <atomic>

#include "client/veltrox_sched.h"
#include "common/library/library.h"
#include "common/library/library_stat_thread.h"
#include "common/save_over.h"
#include "common/settings/settings.h"
#include "common/srv/srv.h"
#include "common/ui_vtr/ui_vtr.h"
#include "common/vtr/vtr_srv.h"
#include "ingest/app_procs.h"
#include "ingest/reclist.h"
#include "ingest/ui_srv.h"
#include "ingest/vtr_control.h"

#define INSTANCE_APP_NAME "VeltroxIngestUI"
#define INSTANCE_APP_VERSION "v1.2-343-g95bcf24"

/* Sub-applications the command line may add; the record coupler may take
 * one slot more, so eight simple ingest channels still get one. */
#define INSTANCE_APPS_MAX 8
#define INSTANCE_APPS_SLOTS (INSTANCE_APPS_MAX + 1)
#define INSTANCE_PROFILES_MAX 20
/* The largest "--dur-step" in minutes: the service takes the trim and the
 * extension in seconds as an int. */
#define SCHDREC_DUR_STEP_MAX (INT_MAX / 60)

enum app_types {
    APP_TYPE_INGEST = 1,
    APP_TYPE_SCHDREC = 2,
    APP_TYPE_REC_COUPLER = 3,
};

enum control_buttons {
    BUTTON_LIST_ITEM_ADD = 1,
    BUTTON_LIST_ITEM_DEL = 2,
    BUTTON_LIST_ITEM_EDIT = 3,
    BUTTON_LIST_ITEM_CLEANUP = 4,
    BUTTON_LIST_ITEM_SELECT = 5,
    BUTTON_LIST_ITEM_UNSELECT = 6,
    BUTTON_LIST_ITEM_PREVIEW = 7,
    BUTTON_INGEST = 8,
    BUTTON_LIST_OPEN = 9,
    BUTTON_LIST_SAVE = 10,
    BUTTON_LIST_SAVEAS = 11,
    BUTTON_CHANNEL_STOP = 12,
    BUTTON_HELP = 13,
    BUTTON_SCHD_CTL_TRIM_M = 14,
    BUTTON_SCHD_CTL_TRIM_P = 15,
    BUTTON_SCHD_CTL_STOP = 16,
    BUTTON_LIB_BROWSE = 17,
    BUTTON_SHOW_PRV = 18,
    BUTTON_SHOW_CFG = 19,
    BUTTON_LAST = 20,
};

/* Row colours of the ingest list, in the order of their options. */
enum row_colors_idx {
    ROW_COLOR_BG_INVAL,
    ROW_COLOR_FG_INVAL,
    ROW_COLOR_BG_EXACT,
    ROW_COLOR_FG_EXACT,
    ROW_COLOR_BG_EXIST,
    ROW_COLOR_FG_EXIST,
    ROW_COLOR_BG_OTHER,
    ROW_COLOR_FG_OTHER,
    ROW_COLORS_CNT,
};

struct instance_desc;

/* The head every sub-application starts with. */
typedef struct app_base_desc {
    int type; /* app_types */
    int idx;  /* position in apps_ctx */
    char title[260];
    char filename[260];
    save_over_t save_over; /* filename was loaded with items left out */
    pthread_mutex_t lock; /* recursive: the record list against the workers */
    struct instance_desc *app;
    struct {
        srv_t ctx;
        ui_srv_t ui; /* the channel panel */
    } srv;
    GtkWidget *buttons[BUTTON_LAST + 1];
    GtkWidget *window;
    GtkWidget *clock;
    GtkListStore *model[2]; /* grid 0 the list, grid 1 the schedule log */
    GtkWidget *grid[2];
    app_procs_t procs;
    reclist_t reclist;
    struct {
        std::atomic<int> idx; /* -1 idle, the item recorded, 0x8000 a crash record */
        std::atomic<int> f_abort;
        std::atomic<int> f_running; /* the worker works (ingest/app_worker.h) */
        int f_th_started;           /* th created, not joined; under lock */
        pthread_t th;
        /* The crash record's names (ingest/crashrecord.h); under lock. */
        std::atomic<int> f_silent_save;
        char curr[260], last[260], tmp[260], dst[260];
        /* The object a next switched to whose answer was lost, until the
         * channel tells whether it records into it; empty: none. */
        char next[260];
        int next_silent; /* that next named the finished segment silently */
        /* The worker's channel stop went unconfirmed at its first try (a
         * silent or refusing server); cleared once confirmed. */
        std::atomic<int> f_stop_unconfirmed;
        /* How the watch thread begins (ingest/crashrecord.h): the start's
         * call made by the worker itself, or one whose answer was lost. */
        std::atomic<int> start_mode;
        /* The worker's own start call: its result and srv_result_kind, and
         * done once both are set. */
        std::atomic<int> start_r, start_kind, f_start_done;
        /* The watch thread saw its recording begin (or lost sight of a
         * start it could not see): what its end is told as. */
        std::atomic<int> f_began;
        /* The watch thread has begun its end (no next is sent any more),
         * and the nexts in flight, their naming included; under lock
         * (ingest/crashrecord_naming.h). */
        int f_ending, next_busy;
        /* Stops asked of the channel (ingest_stop): a press sent before
         * one and answered after it was overtaken by it. */
        std::atomic<int> stop_seq;
    } runtime;
    std::atomic<int> srv_status_last; /* status value of the channel's last poll */
    /* What the channel's last answered poll said of its recording
     * (ingest/channel_rec_state.h). */
    std::atomic<int> srv_rec_state;
    srv_settings_t *settings; /* the channel settings panel */
    char custom_tc_override[260];
    GtkWidget *area_prv, *area_cfg;
    /* The record list's checks against the library (ingest_list.h): the
     * library's resync count last followed, and when rows whose lookup
     * failed are tried next (monotonic microseconds). */
    struct {
        std::atomic<int> resync_seen;
        std::atomic<gint64> retry_at;
    } recheck;
} app_base_t;

/* One slot of apps_ctx. The head comes first so a slot passes as its head;
 * the tails of every kind sit side by side (the head holds atomics and a
 * status thread record, which a union cannot carry). */
typedef struct app_ctx_desc {
    app_base_t base;
    struct {
        vtr_srv_t *ctx; /* the deck's service, from instance_init */
        ui_vtr_t ui;    /* its status panel */
        char port[260]; /* serial port; empty: no VTR */
        char title[260];
        int preroll; /* frames */
        int delay;
        int vitc;
        int sense_preroll;
        int preroll_fails;
        vtr_control_t *ctl; /* its control panel, living with the window */
    } vtr; /* ingest */
    struct {
        char host[260];
        char url[260];
    } service; /* scheduled record */
    struct {
        veltrox_sched_log_t **list;
        int count;
    } logs; /* scheduled record: the service's log, under the head's lock */
    struct ui_schdrec_ctx_desc *ui; /* scheduled record: the schedule panel */
    struct schdrec_plan_desc *plan; /* scheduled record: the plan's reloads (ingest/schdrec.h) */
    int dur_step; /* scheduled record, minutes, at most SCHDREC_DUR_STEP_MAX */
    struct {
        GtkWidget *path_browse, *item_seg_len, *item_value, *path_value;
        GtkWidget *button_stop, *button_cue_record, *button_unpause_record,
            *button_pause_record, *button_next_record, *button_cont_record;
        char custom_tc[260];
        void *lib_dialog_ctx; /* "Select PATH" */
        guint segment_timer;
        double segment_timer_spent; /* seconds recorded before the last pause */
        double segment_timer_start; /* monotonic seconds */
        int item_seg_len_idx;
        unsigned cued_mask; /* bit i: sub-application i took the cue */
        /* Stop ALL: the channels whose stop is awaited, those named to the
         * operator as not confirming it, and the timer that watches them. */
        unsigned stop_mask, named_mask;
        guint stop_timer;
        /* The channels started by the coupler and not ended since, and the
         * timer that follows them and its presses (ingest/rec_coupler.h). */
        unsigned started_mask;
        bool f_started; /* started since the last cue: else a cue is in flight */
        guint watch_timer;
        struct rec_coupler_press_desc *press; /* the press in flight; NULL: none */
        /* Channels whose cue came back after a stop overtook it: stopped
         * once more when their stop worker is done, as the cue may have
         * been carried out after the stop. */
        unsigned restop_mask;
    } coupler; /* record coupler (ingest/rec_coupler.h) */
} app_ctx_t;

/* A step of the close's stop thread (ingest/app_worker.h). */
typedef void (*instance_stop_step_t)(void *cookie);
#define INSTANCE_STOP_STEPS_MAX 32

typedef struct instance_profile_desc {
    char name[260];
    char mode[260];
    char enc[260];
} instance_profile_t;

typedef struct instance_desc {
    int f_debug;
    GtkWidget *window;
    GtkWidget *apps_notebook;
    int apps_count;
    app_ctx_t apps_ctx[INSTANCE_APPS_SLOTS];
    int simple_ingest_cnt;
    std::atomic<int> f_exit; /* 0 running, 1 stopping, 2 closed */
    /* The operator chose to close with channels whose stop is not
     * confirmed: their workers give the stop up (ingest/stop_at_close.h). */
    std::atomic<int> f_leave_recording;
    library_t lib;
    library_stat_thread_t lib_stat_notify_th;
    srv_t preview;
    char row_colors[ROW_COLORS_CNT][260];
    instance_profile_t profiles_data[INSTANCE_PROFILES_MAX];
    int profiles_cnt;
    guint clock_update_timer;
    int f_hide_console;
    int f_single_instance;
    char recording_highlight_fg[260];
    char recording_highlight_bg[260];
    pthread_t th_stop_wait;
    struct {
        instance_stop_step_t proc;
        void *cookie;
    } stop_steps[INSTANCE_STOP_STEPS_MAX];
    int stop_steps_cnt;
    char window_title[260];
    int f_disable_rec_coupler;
} instance_t;

/* The zeroed record with the row colour defaults, options parsed; the
 * window only when the options hold and add a sub-application (else the
 * usage is printed). */
instance_t *instance_create(int argc, char **argv);
int instance_init(instance_t *app);
int instance_release(instance_t *app);
int instance_destroy(instance_t *app);

/* The stop thread of the close. */
void *instance_stop_wait(void *arg);

#endif
