#ifndef INGEST_UI_GRID_H
#define INGEST_UI_GRID_H

/* The grids of a sub-application, drawn through its procedure table:
 * grid 0 the record list (reclist.count rows), grid 1 the schedule log
 * (the kind's grid_rows procedure counts them). And the grid's keys and
 * clicks. GTK thread. */

#include "ingest/instance.h"

/* Brings the grid to its rows: the kind's grid_redraw procedure when it
 * has one, else ui_grid_rebuild. */
void ui_grid_redraw_all(app_base_t *ctx, int grid);
/* Refills the whole grid, one row per item (the selection and the scroll
 * start again). */
void ui_grid_rebuild(app_base_t *ctx, int grid);
/* Refills the row at position idx; nothing when there is none. */
void ui_grid_redraw_item(app_base_t *ctx, int idx, int grid);

/* Connects grid 0's keys and double click and the preview button's right
 * double click (the preview channel's settings). */
void ui_grid_signals_connect(app_base_t *ctx);

/* The list slots of the toolbar; false for a slot that is not one. */
bool ui_grid_button_click(app_base_t *ctx, int slot);

#endif
