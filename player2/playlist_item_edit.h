#ifndef PLAYER2_PLAYLIST_ITEM_EDIT_H
#define PLAYER2_PLAYLIST_ITEM_EDIT_H

/* Adding and editing one item through the event item dialog. GTK thread. */

#include "player2/playlist.h"

struct instance_desc;

/* Add a new item, or edit the first selected one, through the item dialog. */
void playlist_item_add(struct instance_desc *app, int after);
void playlist_item_edit(struct instance_desc *app);

/* Runs the event item dialog over item: on OK drops the item's reference to
 * its old event, stores the edited event and returns 1; on cancel returns 0
 * and leaves the item as it was. Defined with the item dialog. */
int ui_playlist_item_dialog(struct instance_desc *app, playlist_item_t *item);

#endif
