#ifndef PLAYER_PLAYLIST_PREVIEW_H
#define PLAYER_PLAYLIST_PREVIEW_H

/* One playlist item in the subclip editor: on the preview channel
 * ("--io-preview") when there is one, else on the item's own channel while
 * that channel is idle. An item that is cued anywhere is only viewed;
 * otherwise a saved range and title go back into the item. GTK thread. */

struct instance_desc;

/* Without a selection nothing happens; a refusal shows its box. */
void playlist_item_preview(struct instance_desc *app);

#endif
