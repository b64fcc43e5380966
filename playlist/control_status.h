#ifndef PLAYLIST_CONTROL_STATUS_H
#define PLAYLIST_CONTROL_STATUS_H

/* The last status each player channel reported, for readers on the GTK
 * thread. The channel's status callback stores a copy under the snapshot's
 * own lock, so a reader never waits on the connection's callback lock nor on
 * a callback that is itself waiting for the GTK thread. */

#include "client/veltrox_io.h"

struct player_desc;

/* Registers the snapshot's status callback on the player's connection, after
 * srv_init. Returns the callback slot or the negative result of
 * srv_status_cb_add. */
int control_status_attach(struct player_desc *player);

/* Drops the player's snapshot; after srv_stop. */
void control_status_detach(struct player_desc *player);

/* Copies the last status stored for the player. Returns 0, -2 when none
 * has arrived (the status is then zeroed), or the non-zero result of a
 * failed last poll, positive ones included (its status is zeroed too). */
int control_status_last(struct player_desc *player, veltrox_status_t *status);

#endif
