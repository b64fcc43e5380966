#ifndef PLAYER2_PLAYLIST_PREVIEW_H
#define PLAYER2_PLAYLIST_PREVIEW_H

/* One playlist item on the preview channel ("--io-preview") in the subclip
 * editor: read-only over what the channel plays, or trimming the item's
 * marks. */

struct instance_desc;

/* GTK thread. ro 1: the item as cued, read-only; ro 0: trim, writing the
 * marks back into the item when the operator saves. Without a selection
 * nothing happens; a failing step only logs. */
void playlist_item_preview(struct instance_desc *app, int ro);

#endif
