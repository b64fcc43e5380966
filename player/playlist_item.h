#ifndef PLAYER_PLAYLIST_ITEM_H
#define PLAYER_PLAYLIST_ITEM_H

/* The operations on one item or on the selected items that go through a
 * dialog: add and edit (the item dialog), the overlay and the audio map of
 * the selection. GTK thread. */

struct instance_desc;

/* A zeroed item through the item dialog, inserted at the selection (after it
 * with after set) with the insert type. */
void playlist_item_add(struct instance_desc *app, int after);

/* The first selected item through the item dialog, written back whole on OK;
 * refused for an item in a cued range. */
void playlist_item_edit(struct instance_desc *app);

/* The overlay, or the audio map, of the first selected item through its
 * dialog, then copied into every selected item; cued ranges are not looked
 * at. */
void playlist_item_overlay(struct instance_desc *app);
void playlist_item_amap(struct instance_desc *app);

#endif
