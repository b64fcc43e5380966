#ifndef PLAYLIST_PLAYOUT_LIFE_H
#define PLAYLIST_PLAYOUT_LIFE_H

/* The life of a playout program's record that both programs share: what
 * instance_create, instance_init, the stop thread, instance_release and
 * instance_destroy do for the shared part, in the order they need it. */

#include <gtk/gtk.h>

#include "common/srv/srv.h"
#include "playlist/playout.h"

/* The shared defaults of a new zeroed record. */
void playout_life_defaults(playout_t *app);

/* A new zeroed record with the shared defaults and its options parsed;
 * when they name a channel, its window is built, else the usage printed
 * and window left NULL. Never NULL. */
template <class Instance>
Instance *playout_life_create(int argc, char **argv, int (*opt)(int, char **, Instance *),
                              void (*usage)(void), GtkWidget *(*ui_create)(Instance *))
{
    Instance *app = new Instance(); /* value-initialised: all zero */
    playout_life_defaults(app);
    if (opt(argc, argv, app) || !app->players.count)
        usage();
    else
        app->window = ui_create(app);
    return app;
}

/* First in instance_init: the sockets, and the console hidden when asked. */
void playout_life_start(playout_t *app);

/* The players' and the playlist's recursive locks, then the library. */
void playout_life_init_library(playout_t *app);

/* Each channel: its settings panel brought up to date, its connection with
 * the status callbacks of its panel, play label and control, its status
 * thread started; then the preview's bare connection when it names a host. */
void playout_life_run_channels(playout_t *app, srv_t *preview);

/* On the stop thread: the run of server calls on its way (ended at its
 * next step, and waited for), then the channels' and the preview's status
 * threads. */
void playout_life_stop_channels(playout_t *app, srv_t *preview);

/* After gtk_main: joins the stop thread, then releases the channels, the
 * preview connection when it names a host, the playlist, the library, the
 * client pool and the locks. */
void playout_life_release(playout_t *app, srv_t *preview);

/* Frees what the shared record owns (channel settings panels, block icons,
 * library icons, the dialogs' folder); the record itself stays the
 * caller's to delete. */
void playout_life_free(playout_t *app);

/* Clears the caller's pointer, runs own (when given) for what only the
 * program's record has, frees the shared part and deletes the record.
 * -22 for no record. */
template <class Instance>
int playout_life_destroy(Instance **papp, void (*own)(Instance *) = NULL)
{
    if (!papp || !*papp)
        return -22;
    Instance *app = *papp;
    *papp = NULL;
    if (own)
        own(app);
    playout_life_free(app);
    delete app;
    return 0;
}

#endif
