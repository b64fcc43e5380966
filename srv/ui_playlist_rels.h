#ifndef SRV_UI_PLAYLIST_RELS_H
#define SRV_UI_PLAYLIST_RELS_H

/* The slot table: 128 slots that may each hold a clip, the program's master
 * copy of the playlist. Only clips move; rows keep their slots. Every
 * function takes the application lock. */

#include "srv/srvui_app.h"

/* Inserts n clips at slot idx: the first into idx when it is empty, the rest
 * behind it, pushing the following slots down; clips pushed past the last
 * slot, and all of them when idx is 128, are freed and counted in *dropped
 * (when given). Returns 0. */
int ui_playlist_rels_insert_clips(instance_t *app, int idx, veltrox_lib_subclip_t **list, int n,
                                  int *dropped = NULL);
/* Frees the slot's clip, or closes the gap when the slot is empty. Returns 0,
 * -22 for an index outside the table. */
int ui_playlist_rels_remove_clip(instance_t *app, int idx);
/* Moves the clip of src to the slot dropped on (dst, above or below it);
 * -17 when that changes nothing, -22 for an index outside the table. */
int ui_playlist_rels_move_clip(instance_t *app, int src, int dst, int f_dst_after);
/* The slot whose row is `row`, or -2. */
int ui_playlist_rels_widget_idx(instance_t *app, GtkWidget *row);
/* Unload button of a row: a clip is handed to the control thread to remove
 * from the server and the slot; an empty row closes the gap. 0, -2 for a
 * row of no slot, or -110 (told) when a clip's channel is not answering. */
int ui_playlist_item_remove(instance_t *app, GtkWidget *row);
/* On the GTK thread: gives the picture to every clip of `full` and redraws
 * their rows. */
int ui_playlist_rels_thumb_ready(instance_t *app, const char *full, GdkPixbuf *pixbuf);

#endif
