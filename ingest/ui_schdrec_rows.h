#ifndef INGEST_UI_SCHDREC_ROWS_H
#define INGEST_UI_SCHDREC_ROWS_H

/* The plan grid (grid 0) kept in step with each listing of the plan, row by
 * row: a listing that finds the plan shown changes nothing on screen (the
 * selection, the scroll and every row stay as they are); one that finds
 * another plan removes, adds and rewrites only the rows that differ, and
 * the operator's selection stays on the items selected, or goes with their
 * rows. A press then acts on the item the operator selected, however long
 * ago. GTK thread. */

#include "ingest/instance.h"

/* The listed rows (n, their idx their row) into the list and grid 0. */
void ui_schdrec_plan_rows(app_base_t *ctx, const reclist_item_t *listed, int n);

/* Procedure grid_redraw: grid 0 already shows the list (rebuilt only when
 * it does not hold its rows), grid 1 is rebuilt. */
void ui_schdrec_grid_redraw(app_base_t *ctx, int grid);

#endif
