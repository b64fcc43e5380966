#ifndef PLAYER_LIBRARY_EVENTS_H
#define PLAYER_LIBRARY_EVENTS_H

/* Library rows as playlist items: the double click on a library row and the
 * drop of library rows. GTK thread. */

#include "common/library/library.h"
#include "player/instance.h"

/* The item of a library item (id its full path, title its name, timecode
 * and duration as frames) or of a subclip (the parent's path and timecode,
 * the subclip's title, duration and mark-in), on channel "A". 0, or -22
 * when both are NULL. */
int library_events_item(const veltrox_lib_item_t *item, const veltrox_lib_subclip_t *subclip,
                        playlist_item_t *out);

/* The library's row-activated callback: the row's item added after the
 * selection, on the channel of the page shown ("A" on page 0). */
void library_row_activated(library_t *lib, veltrox_lib_item_t *item,
                           veltrox_lib_subclip_t *subclip, void *data);

/* Registers the callback above and names the preview channel to the library. */
void library_events_attach(struct instance_desc *app);

#endif
