#ifndef PLAYLIST_CONTROL_SILENT_H
#define PLAYLIST_CONTROL_SILENT_H

/* The status line's "Channel A is not answering": put up when a transport
 * call to the channel got no answer, and taken down again by the first
 * status poll the channel answers after it, so the line never tells of a
 * failure that is over. */

#include "playlist/playout.h"

/* Shows that the player's channel gave no answer. GTK thread. */
void control_silent_show(playout_t *app, player_t *player);

/* Registers the status callback that clears the line, after srv_init.
 * Returns the callback slot or the negative result of srv_status_cb_add. */
int control_silent_attach(player_t *player);

#endif
