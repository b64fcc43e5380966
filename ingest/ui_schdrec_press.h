#ifndef INGEST_UI_SCHDREC_PRESS_H
#define INGEST_UI_SCHDREC_PRESS_H

/* The schedule panel's presses on the service, each told: what the service
 * refused, did not answer, or what was not sent because the item the
 * operator saw has changed or gone. GTK thread. */

#include "ingest/instance.h"

/* Saves the item through the service (procedure item_save). A step that
 * failed is told with what the service holds (or that the list is reloaded
 * once it answers); the saved item's row is then selected and scrolled to.
 * An edit of an item changed or gone on the service is not sent, and told.
 * The save's result. */
int ui_schdrec_item_save(app_base_t *ctx, reclist_item_t *item);

/* Procedure items_delete: the listed indices deleted, and told. */
int ui_schdrec_items_delete(app_base_t *ctx, const int *idxs, int cnt);

/* Procedure items_selection: the enable marks of the selected plan rows set
 * (t 1), cleared (0) or toggled (-1), and told; their number. */
int ui_schdrec_item_selection(app_base_t *ctx, int t);

/* The recording in progress trimmed (dir -1), extended (+1) or stopped (0),
 * and told when refused or unanswered; the service's result. */
int ui_schdrec_expand_press(app_base_t *ctx, int dir);

#endif
