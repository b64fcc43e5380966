#ifndef TMPL_INSTANCE_H
#define TMPL_INSTANCE_H

/* The application record of VeltroxTmplUI and its life cycle:
 *
 *     app = instance_create(argc, argv);   options parsed, window built
 *     gtk_widget_show(app->ui[UI_WINDOW]);
 *     instance_init(app);                  GTK thread, GDK lock held
 *     instance_lib_dialog_create(app);
 *     gtk_main();                          ends when the window is destroyed
 *     instance_lib_dialog_destroy(app);
 *     instance_release(app);
 *     instance_destroy(&app);
 *
 * Closing is two-staged: the first close request sets f_exit to 1 and starts
 * the stop thread, which stops the preview channel's status thread, sets
 * f_exit to 2 and only then destroys the window on the GTK thread. */

#include <gtk/gtk.h>
#include <pthread.h>

#include <atomic>
#include <string>

#include "client/veltrox_io.h"
#include "common/app_close.h"
#include "common/save_over.h"
#include "common/srv/srv.h"
#include "tmpl/tmpl_op_fonts.h"
#include "tmpl/tmpl_veltrox.h"
#include "tmpl/ui_items.h"

#define INSTANCE_APP_NAME "VeltroxTmplUI"
#define INSTANCE_APP_VERSION "v1.2-343-g95bcf24"

/* A preview item's cookie: the run's mark, "/" and the insertion's number. */
#define PREVIEW_ITEM_COOKIE_SIZE 96

typedef struct instance_desc {
    GtkWidget *ui[UI_LAST + 1];
    int f_hide_console;
    std::atomic<int> f_exit; /* 0 open, 1 closing, 2 closed */
    char lib_host[260]; /* HOST:PORT of the library, as named */
    char lib_url[260];
    char media_id[260];
    char media_dur[260];
    srv_t srv; /* the preview channel */
    int srv_status_here;
    veltrox_status_t srv_status;
    /* P: the preview item's latest clip position, written by the status
     * thread (only from a status of the preview item) and read on the GTK
     * thread. */
    std::atomic<int> current_pos;
    /* The preview item on the channel (tmpl/preview_item.h): this run's
     * mark in every cookie (written before the status thread runs), the
     * insertions' count (GTK thread), what the last poll said and where
     * the item stood then (status thread), whether an item was ever put
     * there, and the put-back of one that went (once until seen again). */
    char preview_run[64];
    unsigned preview_seq;
    std::atomic<int> preview_state;
    std::atomic<int> preview_idx;
    std::atomic<int> f_preview_inserted;
    std::atomic<int> f_put_back_done;
    std::atomic<int> f_put_back_pending;
    /* Refusals of the insertion not told yet (GTK thread). */
    std::string insert_refused;
    fonts_t fonts;
    char metalist_filename[260];
    /* Negated errno of a metadata list file that was there but could not
     * be read at start-up: it is then never written over. */
    int metalist_unread;
    save_over_t metalist_save_over; /* lines of it were skipped at start-up */
    int f_single_instance;
    void *lib_dialog_ctx; /* the library select-item dialog */
    pthread_t th_stop_wait;
    app_close_t close; /* the window's two-staged close */
    char window_title[260]; /* no option sets it: the single-instance check reads it */
} instance_t;

/* One open template page; hangs on the page as object data "ctx". */
typedef struct tmpl_ctx_desc {
    instance_t *app;
    GtkWidget *ui[UI_LAST + 1];
    veltrox_lib_tmpl_template_t *runtime;
    /* The layer texts the library held when the page read or last stored
     * the template, and those of a store left unanswered: a store goes out
     * over either without asking (tmpl_op_store). */
    char **held;
    char **sent;
    int current_keyframe;
    int font_desc_idx[32];
} tmpl_ctx_t;

instance_t *instance_create(int argc, char **argv);
int instance_init(instance_t *app);
/* The library select-item dialog the attribute editor's pickers run; made
 * after instance_init and destroyed when the main loop has ended (GTK
 * thread, GDK lock held). */
int instance_lib_dialog_create(instance_t *app);
int instance_lib_dialog_destroy(instance_t *app);
int instance_release(instance_t *app);
int instance_destroy(instance_t **papp);

/* The stop thread of the close. */
void *instance_stop_wait(void *arg);

#endif
