#ifndef PLAYLIST_PLAYOUT_LIFE_H
#define PLAYLIST_PLAYOUT_LIFE_H

/* The end of a playout program's record that both programs share: what
 * instance_release and instance_destroy do for the shared part, in the
 * order they need it. */

#include "common/srv/srv.h"
#include "playlist/playout.h"

/* After gtk_main: joins the stop thread, then releases the channels, the
 * preview connection when it names a host, the playlist, the library, the
 * client pool and the locks. */
void playout_life_release(playout_t *app, srv_t *preview);

/* Frees what the shared record owns (channel settings panels, block icons,
 * library icons, the dialogs' folder); the record itself stays the
 * caller's to delete. */
void playout_life_free(playout_t *app);

#endif
