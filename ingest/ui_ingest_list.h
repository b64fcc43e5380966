#ifndef INGEST_UI_INGEST_LIST_H
#define INGEST_UI_INGEST_LIST_H

/* The record list half of the ingest panel: toolbar, grid of 14 columns
 * with rows coloured by the probe, REM texts, and the item dialog. GTK
 * thread (workers reach ui_ingest_item_rem through the hand-off). */

#include "ingest/instance.h"

enum ingest_columns {
    INGEST_COLUMN_REM,
    INGEST_COLUMN_SEL,
    INGEST_COLUMN_TAPE,
    INGEST_COLUMN_IN,
    INGEST_COLUMN_OUT,
    INGEST_COLUMN_DUR,
    INGEST_COLUMN_TC,
    INGEST_COLUMN_ID,
    INGEST_COLUMN_PROFILE,
    INGEST_COLUMN_IDX,
    INGEST_COLUMN_BG_COLOR,
    INGEST_COLUMN_BG_COLOR_V,
    INGEST_COLUMN_FG_COLOR,
    INGEST_COLUMN_FG_COLOR_V,
    INGEST_COLUMN_LAST,
};

/* Toolbar and grid 0 in a box (sets model[0], grid[0] and the buttons). */
GtkWidget *ui_ingest_list_create(GtkWidget *parent, app_base_t *ctx);

void ui_ingest_item_set(app_base_t *ctx, GtkListStore *store, GtkTreeIter *iter, int idx,
                        int grid);
void ui_ingest_item_rem(app_base_t *ctx, int idx, const char *text);
int *ui_ingest_selected_items_idxs(app_base_t *ctx, int *count, int grid);

/* The item dialog: -16 while a worker runs. */
int ui_ingest_draw_item(app_base_t *ctx, GtkWidget *dlg, GtkWidget *box, reclist_item_t *item);
int ui_ingest_finish_item(app_base_t *ctx, GtkWidget *dlg, GtkWidget *box, reclist_item_t *item);

/* A typed id, TAB, CR and LF taken out, into dst (size bytes). False, with
 * a message box over parent and dst untouched, when it does not fit whole
 * or begins with "#" (the ".tfr" reader takes such a line for a comment). */
bool ui_ingest_take_id(GtkWidget *parent, const char *text, char *dst, size_t size);
/* The same for a typed tape name, which decides the tape recorded from. */
bool ui_ingest_take_tape(GtkWidget *parent, const char *text, char *dst, size_t size);

/* False, with a message box over parent, when the out point falls before
 * the in point (frames; -1 for either: nothing to compare). */
bool ui_ingest_out_after_in(GtkWidget *parent, int in, int out);

/* The REM/STAT words of a row whose library lookup failed (translated
 * where shown); the row keeps the plain colours, which say nothing. */
#define INGEST_ROW_LOOKUP_FAILED "LOOKUP FAILED"

/* The row colours (row_colors indexes, -1: the view's own) of flags. */
void ui_ingest_row_colors(int flags, int *bg, int *fg);

#endif
