#ifndef PLAYER2_LIBRARY_EVENTS_H
#define PLAYER2_LIBRARY_EVENTS_H

/* Library rows becoming playlist events: an activated item or subclip is
 * added after the selection, and dropped rows build the same events. GTK
 * thread. */

#include "common/library/library.h"
#include "events/veltroxbox_event.h"

struct instance_desc;

/* Registers library_row_activated and hands the preview host to the
 * library (its subclip editor previews there). */
void library_events_attach(struct instance_desc *app);

/* An item or subclip row activated: one event on the current page's channel
 * ("A" on the page of all channels), added after the selection. */
void library_row_activated(library_t *lib, veltrox_lib_item_t *item, veltrox_lib_subclip_t *subclip,
                           void *data);

/* A new event of an item (its full path, name and duration) or a subclip
 * (its item's full path, its title, duration and mark-in); NULL for neither
 * or without memory. */
veltroxbox_event_t *library_events_event(veltrox_lib_item_t *item, veltrox_lib_subclip_t *subclip);

#endif
