#ifndef PLAYER_INSTANCE_H
#define PLAYER_INSTANCE_H

/* The application record of VeltroxPlayerUI and its life cycle:
 *
 *     app = instance_create(argc, argv);    options parsed, window built
 *     gtk_widget_show(app->window);         when the options named a channel
 *     instance_init(app);                   GTK thread, GDK lock held
 *     gtk_main();                           ends when the window is destroyed
 *     instance_release(app);
 *     instance_destroy(&app);
 *
 * Closing is two-staged: the first close request sets f_exit to 1 and starts
 * the stop thread, which joins the statistics and clock threads, stops every
 * channel's status thread and the preview's, sets f_exit to 2 and only then
 * destroys the window on the GTK thread. */

#include <gtk/gtk.h>
#include <pthread.h>

#include "common/app_close.h"
#include "common/srv/srv.h"
#include "playlist/playlist_plt_record.h"
#include "playlist/playout.h"

#define INSTANCE_APP_NAME "VeltroxPlayerUI"
#define INSTANCE_APP_VERSION "v1.2-343-g95bcf24"

typedef playlist_plt_item_t playlist_item_t;

/* The overlay thumbnails fetched so far, by exact overlay name; a name whose
 * fetch failed stays with no picture, so it is never fetched again. Both
 * arrays are NULL-terminated and grow by one entry per name. */
typedef struct overlays_cache_desc {
    GdkPixbuf **pixbuf;
    char **name;
    GdkPixbuf *pos_icons[9]; /* LT CT RT LM CM RM LB CB RB */
} overlays_cache_t;

/* The shared playout record over flat items, and what only this program
 * has. */
typedef struct instance_desc : playout_with<playlist_item_t> {
    overlays_cache_t overlays_cache;
    srv_t preview; /* "--io-preview": a bare connection, no panel */
    pthread_t th_clock_update_timer;
    int f_clock_started;
    app_close_t close;
} instance_t;

/* The record of a channel's app pointer. */
static inline instance_t *instance_of(struct playout_desc *app)
{
    return static_cast<instance_t *>(app);
}

/* Parses the options into a new zeroed record and builds the window when
 * they name at least one channel; otherwise prints the usage and leaves
 * window NULL. Never NULL. */
instance_t *instance_create(int argc, char **argv);

/* On the GTK thread with the GDK lock held, the window shown: connects the
 * window, starts the client pool, the channels' status threads, the clock
 * thread and the library statistics thread. */
int instance_init(instance_t *app);

/* After gtk_main: joins the stop thread and releases what instance_init
 * started. */
int instance_release(instance_t *app);

/* Frees the record and clears the caller's pointer. */
int instance_destroy(instance_t **papp);

/* The stop thread of the two-staged close. */
void *instance_stop_wait(void *arg);

/* The clock thread: sets the "System Time" clock through the GTK-thread
 * hand-off about ten times a second until f_exit is set. */
void *clock_update_timer_proc(void *arg);

#endif
