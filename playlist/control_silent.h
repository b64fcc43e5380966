#ifndef PLAYLIST_CONTROL_SILENT_H
#define PLAYLIST_CONTROL_SILENT_H

/* A channel that gave a transport call no answer. The status line's word
 * tells the press was not carried out and stays until the next press: the
 * channel answering again makes the press no less undone. A cued row whose
 * insert got no answer may be on the channel or not: it is read back from
 * the channel's list once the channel answers a poll again, and drawn as
 * the channel holds it. */

#include "playlist/playout.h"

/* Shows that the player's channel gave no answer. GTK thread. */
void control_silent_show(playout_t *app, player_t *player);

/* Row j was sent as the channel's pos-th clip and got no answer: it is
 * drawn neither cued nor refused until the channel's list tells. GTK
 * thread. */
void control_silent_unknown_row(playout_t *app, player_t *player, int j, int pos);

/* The channel's list was cleared: a row left unknown by an earlier cue is
 * no longer on it, and reading it back from the list as it is now would
 * judge that row by another cue's clips. GTK thread. */
void control_silent_forget(playout_t *app, player_t *player);

/* Registers the status callback that reads the unknown row back, after
 * srv_init. Returns the callback slot or the negative result of
 * srv_status_cb_add. */
int control_silent_attach(player_t *player);

#endif
