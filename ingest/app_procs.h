#ifndef INGEST_APP_PROCS_H
#define INGEST_APP_PROCS_H

/* The procedure table of a sub-application, filled by its kind's init, and
 * its record list file formats: the list dialogs and the grids work through
 * them without knowing the kind. Empty slots do nothing. */

#include <gtk/gtk.h>

#include "common/library/library.h"
#include "ingest/reclist.h"

struct app_base_desc;

/* One record list format; a table ends with an entry without title. load
 * and save return 0 or a negated errno with a text in err_buf. */
typedef struct app_io_func_desc {
    const char *title;
    const char *ext; /* file pattern, "*.tfr" */
    int (*load)(struct app_base_desc *ctx, const char *filename, char *err_buf, int err_len);
    int (*save)(struct app_base_desc *ctx, const char *filename, char *err_buf, int err_len);
} app_io_func_t;

typedef struct app_procs_desc {
    const app_io_func_t *io;
    /* Writes item idx of grid 0 (the list) or 1 (the log) into a row. */
    void (*item_ui_set)(struct app_base_desc *ctx, GtkListStore *store, GtkTreeIter *iter,
                        int idx, int grid);
    /* Brings a grid to the kind's rows when the kind keeps its grid in
     * step itself; NULL: the grid is rebuilt from item_ui_set. */
    void (*grid_redraw)(struct app_base_desc *ctx, int grid);
    /* Rows of grid 1 (the schedule log); grid 0 has reclist.count. */
    int (*grid_rows)(struct app_base_desc *ctx, int grid);
    /* Fills the item dialog's content area; negative: no dialog. */
    int (*item_ui_draw)(struct app_base_desc *ctx, GtkWidget *dlg, GtkWidget *box,
                        reclist_item_t *item);
    /* Reads the dialog back into item; non-zero: not valid, ask again. */
    int (*item_ui_finish)(struct app_base_desc *ctx, GtkWidget *dlg, GtkWidget *box,
                          reclist_item_t *item);
    int (*item_default)(struct app_base_desc *ctx, reclist_item_t *item);
    int (*item_save)(struct app_base_desc *ctx, reclist_item_t *item);
    int (*items_delete)(struct app_base_desc *ctx, const int *idxs, int cnt);
    library_stat_notify_cb library_stat_notify;
    /* The selected rows' indexes ended by -1 (the caller frees it). */
    int *(*items_ui_selected)(struct app_base_desc *ctx, int *count, int grid);
    /* The kind's own toolbar and key actions: queue marks set (1), clear
     * (0) or toggle (-1); preview of the selection; deleting the selected
     * recordings. */
    int (*items_selection)(struct app_base_desc *ctx, int t);
    int (*item_preview)(struct app_base_desc *ctx);
    int (*items_cleanup)(struct app_base_desc *ctx);
} app_procs_t;

#endif
