#ifndef INGEST_UI_SCHDREC_ITEM_H
#define INGEST_UI_SCHDREC_ITEM_H

/* The schedule item dialog: start time, duration or stop time, custom
 * timecode, weekday, day and month checks, title, prefix, library path,
 * profile and transfer target. GTK thread. */

#include "client/veltrox_filetransfer.h"
#include "common/timecode.h"
#include "ingest/instance.h"

#define SCHDREC_TRANSFER_TARGETS_MAX 100

enum { SCHDREC_MARK_OUT_DURATION = 0, SCHDREC_MARK_OUT_STOP = 1 };

/* The dialog's widgets, kept in the item's priv and on the dialog under
 * "ui_schdrec_item_dialog" while it is open; freed with the dialog. */
typedef struct ui_schdrec_item_dialog_desc {
    GtkWidget *table, *title, *path;
    GtkWidget *day[64], *weekday[64], *month[64];
    GtkWidget *profiles; /* NULL without named profiles */
    GtkWidget *tc, *start_time, *stop_time, *prefix;
    GtkWidget *transfers;
    GtkWidget *path_hbox, *path_browse;
    GtkWidget *dlg;
    app_base_t *ctx;
    void *lib_dialog_ctx; /* the path-select dialog, made on first use */
    veltrox_filetransfer_target_t trg[SCHDREC_TRANSFER_TARGETS_MAX];
    int trg_cnt;
    /* The item's transfer when no listed target is it: an entry of its own
     * in transfers, so an unchanged edit keeps it. */
    int transfer_kept_entry; /* its index in transfers, -1 none */
    char transfer_kept[260];
    GtkWidget *transfers_note; /* why the targets are missing; NULL when listed */
    int origin_entry; /* index of "<ORIGIN>" in profiles, -1 none */
    GtkWidget *mark_out_sel;
    int tc_shown; /* the item has a custom timecode (0 is one), its row shows */
    /* A stop time cannot tell whole days: the whole duration it was last
     * shown for, with the start and stop texts it was shown with. */
    int held_dur;
    char held_start[TC_TEXT_MAX], held_stop[TC_TEXT_MAX];
} ui_schdrec_item_dialog_t;

/* Fills the dialog's content area box from item (procedure item_ui_draw). */
int ui_schdrec_draw_item(app_base_t *ctx, GtkWidget *dlg, GtkWidget *box, reclist_item_t *item);

/* Reads the dialog back into item (procedure item_ui_finish): 0 accepted;
 * 1 not valid, the focus on the field: an empty one, a start that is not a
 * time of day, a duration that is not at least one second. */
int ui_schdrec_finish_item(app_base_t *ctx, GtkWidget *dlg, GtkWidget *box,
                           reclist_item_t *item);

/* The remembered duration/stop-time choice of this run. */
int ui_schdrec_mark_out_sel(void);

#endif
