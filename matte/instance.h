#ifndef MATTE_INSTANCE_H
#define MATTE_INSTANCE_H

/* The application record of VeltroxMatteCreatorUI and its life cycle:
 *
 *     app = instance_create(argc, argv);    options parsed, window built
 *     gtk_widget_show(app->ui[UI_WINDOW]);  when the options parsed
 *     instance_init(app);                   GTK thread, GDK lock held
 *     gtk_main();                           ends when the window is destroyed
 *     instance_release(app);
 *     instance_destroy(&app);
 *
 * Closing is two-staged: the first close request sets f_exit to 1 and starts
 * the stop thread, which ends a running conversion, waits until the window
 * is idle again, sets f_exit to 2 and only then destroys the window on the
 * GTK thread. */

#include <gtk/gtk.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>

#include "common/app_close.h"
#include "matte/conv_outputs.h"
#include "platform/extapp.h"

#define INSTANCE_APP_NAME "VeltroxMatteCreatorUI"
#define INSTANCE_APP_VERSION "v1.2-343-g95bcf24"

/* The widgets of the window, by their slot in instance_desc::ui. */
enum ui_items_enum {
    UI_WINDOW = 1,
    UI_BTN_KEY_BROWSE,
    UI_BTN_KEY_START,
    UI_BTN_KEY_STOP,
    UI_ENTRY_INPUT,
    UI_ENTRY_OUTPUT_FILL,
    UI_ENTRY_OUTPUT_MATTE,
    UI_PROGRESS,
    UI_LAST
};

/* What ffmpeg last wrote to its standard error, for the failure box. */
#define CONV_STDERR_TAIL 4096

/* The running conversion. th, ea and the stderr tail belong to the
 * conversion thread while it runs; the GTK thread takes them back in the
 * end-of-conversion callback. */
typedef struct conv_desc {
    pthread_t th;
    ext_app_ctx *ea;
    std::mutex ea_lock;              /* ea between Stop (any thread) and its destruction */
    guint tm;                        /* the pulse timer */
    std::atomic<int> f_running;      /* 1 from Start until the end has been handled */
    std::atomic<int> f_stopped;      /* the operator (or the close) ended it */
    guint finished_source;           /* the queued end-of-conversion callback */
    int result;                      /* extapp_exec's answer */
    std::string stderr_tail;         /* ffmpeg's last words */
    conv_output_t outputs[CONV_OUTPUTS]; /* as they stood before the run */
    int discarded;                   /* outputs of a failed or stopped run removed */
} conv_t;

typedef struct instance_desc {
    GtkWidget *ui[UI_LAST];
    int f_hide_console;
    std::atomic<int> f_exit; /* 0 running, 1 closing, 2 closed */
    int f_single_instance;
    pthread_t th_stop_wait;
    app_close_t close; /* the window's two-staged close */
    char window_title[260]; /* no option sets it: stays empty */
    conv_t conv;
} instance_t;

/* Parses the options into a new zeroed record and builds the window when
 * they parse; otherwise prints the usage and leaves ui[UI_WINDOW] NULL.
 * Never NULL. */
instance_t *instance_create(int argc, char **argv);

/* On the GTK thread with the GDK lock held, the window shown: hides the
 * console when asked and connects the window's close. */
int instance_init(instance_t *app);

/* After gtk_main: joins the stop thread (and a conversion that is still
 * there) and shows the console again. */
int instance_release(instance_t *app);

/* Frees the record and clears the caller's pointer. */
int instance_destroy(instance_t **papp);

/* The stop thread of the two-staged close. */
void *instance_stop_wait(void *arg);

#endif
