#ifndef INGEST_UI_SCHDREC_H
#define INGEST_UI_SCHDREC_H

/* The scheduled record sub-application's panel: a status column (clock,
 * record labels, channel panel, the "Schd control" frame with the service's
 * state and the trim, extend and stop buttons, channel settings, preview,
 * logo) beside a toolbar, the plan grid (grid 0) and the log grid (grid 1).
 * GTK thread. */

#include <pthread.h>

#include "common/ui_tools.h"
#include "ingest/instance.h"
#include "ingest/schdrec_edit.h"

typedef struct ui_schdrec_ctx_desc {
    GtkWidget *state, *now, *start, *remain, *finish, *dur; /* value labels */
    GtkWidget *rows[5]; /* the rows of now .. dur, hidden while offline */
    GtkWidget *hbox;    /* the control buttons */
    GtkWidget *cut;     /* above the plan: shown when the plan is longer than the list */
    GtkWidget *btn_trim_m, *btn_trim_p, *btn_stop;
    pthread_t th; /* the state thread */
    int f_th_started;
} ui_schdrec_ctx_t;

/* Plan grid columns. */
enum {
    SCHDREC_PLAN_COLUMN_SEL,
    SCHDREC_PLAN_COLUMN_CALC,
    SCHDREC_PLAN_COLUMN_START_STOP,
    SCHDREC_PLAN_COLUMN_TC,
    SCHDREC_PLAN_COLUMN_DAY,
    SCHDREC_PLAN_COLUMN_WEEKDAY,
    SCHDREC_PLAN_COLUMN_MONTH,
    SCHDREC_PLAN_COLUMN_TITLE,
    SCHDREC_PLAN_COLUMN_PATH,
    SCHDREC_PLAN_COLUMN_PREFIX,
    SCHDREC_PLAN_COLUMN_PROFILE,
    SCHDREC_PLAN_COLUMN_TRANSFER,
    SCHDREC_PLAN_COLUMN_IDX, /* the item's service id: a row a listing moves keeps it */
    SCHDREC_PLAN_COLUMN_BG_COLOR,
    SCHDREC_PLAN_COLUMN_BG_COLOR_V,
    SCHDREC_PLAN_COLUMN_FG_COLOR,
    SCHDREC_PLAN_COLUMN_FG_COLOR_V,
};

/* Log grid columns. */
enum {
    SCHDREC_LOG_COLUMN_TIME,
    SCHDREC_LOG_COLUMN_DUR,
    SCHDREC_LOG_COLUMN_TC,
    SCHDREC_LOG_COLUMN_ORIGIN,
    SCHDREC_LOG_COLUMN_PROFILE,
    SCHDREC_LOG_COLUMN_IDX,
    SCHDREC_LOG_COLUMN_BG_COLOR,
    SCHDREC_LOG_COLUMN_BG_COLOR_V,
    SCHDREC_LOG_COLUMN_FG_COLOR,
    SCHDREC_LOG_COLUMN_FG_COLOR_V,
};

/* The plan grid's columns, ended by a column of index -1. */
extern const ui_column_desc_t schdrec_plan_columns[];

/* The panel; its private record becomes the sub-application's `ui`. */
GtkWidget *ui_schdrec_create(GtkWidget *parent, app_base_t *ctx);

/* Shows the service's state; s NULL: the service did not answer. */
void ui_schdrec_ctl_update(app_base_t *ctx, veltrox_sched_state_t *s);

/* Fills a plan row (grid 0) or a log row (grid 1) of item or log idx. */
void ui_schdrec_item_set(app_base_t *ctx, GtkListStore *store, GtkTreeIter *iter, int idx,
                         int grid);
/* The saved item's row selected and scrolled to, once the list is redrawn,
 * when the service holds it (holds: SCHDREC_HOLDS_*). */
void ui_schdrec_show_kept_row(app_base_t *ctx, int holds);

/* A save found in a listing of the plan: a failed step told (from an idle
 * call) with what the service holds, and the saved item's row shown. */
void ui_schdrec_edit_listed(app_base_t *ctx, const schdrec_edit_t *e, int holds);

/* The plan's note: shown with the plan's length when the list is cut. */
void ui_schdrec_plan_note(app_base_t *ctx);

/* Tells the operator, from an idle call, what the service holds after a
 * change whose reload waited for it to answer (holds: SCHDREC_HOLDS_*). */
void ui_schdrec_edit_report_later(app_base_t *ctx, const schdrec_edit_t *e, int holds);

/* Rows of a grid: the plan's items or the log's records. */
int ui_schdrec_grid_rows(app_base_t *ctx, int grid);

/* The list index of every selected row of a grid, a heap array ended by -1
 * that the caller frees (NULL and *count 0 when nothing is selected): the
 * plan row's place (the grid holds the list row for row), the log row's
 * index column. */
int *ui_schdrec_selected_items_idxs(app_base_t *ctx, int *count, int grid);

/* The schedule's own slots (channel stop, trim, extend, stop); false for
 * others, which the list's toolbar handles through the procedures. */
bool ui_schdrec_button_click(app_base_t *ctx, int slot);

/* Grid 1 keys and double click: Space, BackSpace and Return preview the
 * selected log recording. Connected by ui_schdrec_create. */
gboolean on_grid1_key_press_event(GtkWidget *widget, GdkEventKey *event, gpointer data);
gboolean on_grid1_button_press_event(GtkWidget *widget, GdkEventButton *event, gpointer data);

#endif
