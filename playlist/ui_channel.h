#ifndef PLAYLIST_UI_CHANNEL_H
#define PLAYLIST_UI_CHANNEL_H

/* The channel panels of the status column of a playout record, the overall
 * play-state image and the status callbacks that keep them, and the playing
 * row, current. The panel's pictures are the program's (playout_view_t). */

#include <gtk/gtk.h>

#include "client/veltrox_io.h"
#include "common/srv/srv.h"

struct playout_desc;
struct player_desc;

/* Packs channel idx's panel into top (GTK thread). */
void create_channel_status(GtkWidget *top, struct playout_desc *app, int idx);

/* Status callbacks of each channel, the player_t as cookie; they run on the
 * channel's status thread and wait for the GTK thread. */
void ui_update_player(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new);
void ui_update_play_label(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new);

/* Drops the channel's hold on the row that shows its remaining time (at
 * shutdown, its status thread stopped). */
void ui_channel_forget_playing_row(struct player_desc *player);

/* The state text of a status: "idle", "recording", "cue record", "paused",
 * "playing" or "vari play" (untranslated). */
const char *status_to_text(const veltrox_status_t *status);

#endif
