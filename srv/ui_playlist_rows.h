#ifndef SRV_UI_PLAYLIST_ROWS_H
#define SRV_UI_PLAYLIST_ROWS_H

/* The slot table's rows in the window: creating them, redrawing them, and
 * filling slots from the library selection dialog. GTK thread. */

#include "srv/srvui_app.h"

/* Creates rows for slots that have none, packed at the end of parent (NULL:
 * the box the first row lives in), until cnt new rows of empty slots were
 * made or every slot has one. 0. */
int ui_playlist_rels_append(instance_t *app, GtkWidget *parent, int cnt);

/* Redraws the rows from slot 0 up to the first slot with neither row nor
 * clip. 0. */
int ui_playlist_rels_redraw(instance_t *app);

/* The slot after the last one holding a clip; 0 when none does, 128 when
 * the last slot holds one. Application lock held. */
int ui_playlist_rels_after_last(instance_t *app);

/* Lets the operator choose library items (or folders, with use_dirs) and
 * inserts them as clips at row's slot, or after the last used slot when row
 * is NULL; clips that found no slot are counted in an error box. 0. The
 * library calls (a listing a folder, a look-up a clip) are made off the
 * window's thread (srv_long_press), which keeps drawing and shows how far
 * they have come. */
int ui_playlist_item_dialog(instance_t *app, GtkWidget *row, int use_dirs);

/* Clear: marks every clip for deletion, then closes the gaps of the empty
 * slots, all under the lock. 0, or -110 (told, nothing changed) while the
 * channel is not answering. */
int ui_playlist_rels_clear(instance_t *app);

/* Connects the slot table's and the control thread's hooks to the window. */
void ui_playlist_rows_hook(instance_t *app);

#endif
