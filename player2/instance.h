#ifndef PLAYER2_INSTANCE_H
#define PLAYER2_INSTANCE_H

/* The application record of VeltroxPlayer2UI and its life cycle:
 *
 *     app = instance_create(argc, argv);    options parsed, window built
 *     gtk_widget_show(app->window);         when the options named a channel
 *     instance_init(app);                   GTK thread, GDK lock held
 *     gtk_main();                           ends when the window is destroyed
 *     instance_release(app);
 *     instance_destroy(&app);
 *
 * Closing is two-staged: the first close request sets f_exit to 1 and starts
 * the stop thread, which stops every channel's status thread, sets f_exit to
 * 2 and only then destroys the window on the GTK thread. */

#include <gtk/gtk.h>
#include <pthread.h>

#include <atomic>

#include "common/app_close.h"
#include "events/veltroxbox_whois.h"
#include "player2/playlist.h"
#include "playlist/playout.h"

#define INSTANCE_APP_NAME "VeltroxPlayer2UI"
#define INSTANCE_APP_VERSION "v1.2-343-g95bcf24"

#define INSTANCE_PLAYERS_MAX PLAYOUT_PLAYERS_MAX
#define INSTANCE_BUTTONS 19
#define INSTANCE_BLOCK_ICONS PLAYOUT_BLOCK_ICONS

/* The shared core's view of this program's items and rows
 * (player2/playlist_record.cpp). */
template <> const playlist_record_t *playlist_record_of<playlist_item_t>();
template <> const playout_view_t *playout_view_of<playlist_item_t>();

/* The shared playout record (playlist/playout.h: channels, playlist and
 * clipboard, window, shell flags) over this program's event items, and what
 * only this program has. */
typedef struct instance_desc : playout_with<playlist_item_t> {
    player_t preview; /* "--io-preview": only srv.host and srv.url are used */

    guint clock_update_timer;
    veltroxbox_whois_meta_t whois;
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
 * window, starts the client pool, the channels' status threads and the
 * clock. */
int instance_init(instance_t *app);

/* After gtk_main: joins the stop thread and releases what instance_init
 * started. */
int instance_release(instance_t *app);

/* Frees the record and clears the caller's pointer. */
int instance_destroy(instance_t **papp);

/* The stop thread of the two-staged close. */
void *instance_stop_wait(void *arg);

#endif
