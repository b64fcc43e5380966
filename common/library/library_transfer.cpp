/*
 * Defines the transfer list pane and the export of selected clips to a server transfer target. The
 * pane is described by the kind table, which gathers its columns, buttons, icons and the fetch,
 * fill_row and identity callbacks that the library_tasks functions use to open and reload the
 * list. library_transfer_targets reads up to 100 targets into a caller-owned array, which both the
 * export here and the transcode dialog use, and library_transfer_targets_unread turns a failed
 * read into operator text. library_transfer_export asks for a target and a delete flag, then sends
 * one request per still-matching clip from srv_long_press_run, reloading the list after each.
 */
#include "common/library/library_transfer.h"

#include "client/veltrox.h"
#include "client/veltrox_mark.h"
#include "common/library/library_seen.h"
#include "common/library/library_tasks.h"
#include "common/library/library_tasks_images.h"
#include "common/srv/srv_long_press.h"
#include "common/srv/srv_result.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#define _(text) gettext(text)

using namespace library_tasks_images;

/* The list follows each request of an export made off the window's thread. */
G_IDLE_WRAP(library_transfer_list_reload)

static const ui_column_desc_t columns[] = {
    {TRANSFER_COLUMN_ID, "ID", G_TYPE_STRING},
    {TRANSFER_COLUMN_STATE, "STATE", G_TYPE_OBJECT},
    {TRANSFER_COLUMN_EXPORT, "DIRECTION", G_TYPE_OBJECT},
    {TRANSFER_COLUMN_TARGET, "TARGET", G_TYPE_STRING},
    {TRANSFER_COLUMN_OBJECT_LOCAL, "LOCAL", G_TYPE_STRING},
    {TRANSFER_COLUMN_OBJECT_REMOTE, "REMOTE", G_TYPE_STRING},
    {TRANSFER_COLUMN_COMMENT, "COMMENT", G_TYPE_STRING},
    {TRANSFER_COLUMN_UPDATED, "UPDATED", G_TYPE_STRING},
    {TRANSFER_COLUMN_CREATED, "CREATED", G_TYPE_STRING},
    {TRANSFER_COLUMN_IDX, NULL, G_TYPE_INT},
    {TRANSFER_COLUMN_ID_INT, NULL, G_TYPE_INT},
    {TRANSFER_COLUMN_BG_SET, NULL, G_TYPE_BOOLEAN},
    {TRANSFER_COLUMN_BG, NULL, G_TYPE_STRING},
    {TRANSFER_COLUMN_FG_SET, NULL, G_TYPE_BOOLEAN},
    {TRANSFER_COLUMN_FG, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

// The last entry is all zero and NULL, ending the table.
static const ui_button_desc_t buttons[] = {
    {8, "Refresh list", NULL, NULL, "button_library_transfer_refresh", library_tasks_refresh},
    {11, "Restart tasks", NULL, NULL, "button_library_transfer_restart", library_tasks_restart},
    {9, "Delete tasks", NULL, NULL, "button_library_transfer_delete", library_tasks_delete},
    {10, "Cancel tasks", NULL, NULL, "button_library_transfer_cancel", library_tasks_cancel},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* Direction icons first (export, export and delete, import, import and
 * delete), then the states. */
static const guint8 *const icons[] = {transfer_dir_e,         transfer_dir_ed,
                                      transfer_dir_i,         transfer_dir_id,
                                      transfer_state_pending, transfer_state_started,
                                      transfer_state_done,    transfer_state_error,
                                      transfer_state_cancel};

// Matches kind's fetch slot: recs is taken as an array of veltrox_filetransfer_request_t, the
// record size kind declares, with room for limit records. The -1 and 0 are passed on as they are.
static int fetch(char *url, int limit, void *recs)
{
    return veltrox_filetransfer_requests_list(url, -1, 0, limit,
                                              (veltrox_filetransfer_request_t *)recs);
}

void library_transfer_fill_row(library_t *lib, GtkListStore *store, GtkTreeIter *it,
                               const void *rec, int idx)
{
    const veltrox_filetransfer_request_t *r = (const veltrox_filetransfer_request_t *)rec;
    char id[16], comment[260], updated[32], created[32];
    snprintf(id, sizeof(id), "%d", r->id);
    library_tasks_comment(r->state, r->progress, r->error, comment, sizeof(comment));
    library_tasks_time(r->updated, updated, sizeof(updated));
    library_tasks_time(r->created, created, sizeof(created));
    // Only the low bit of each flag counts, and the import bit weighs two: export 0, export and
    // delete 1, import 2, import and delete 3. This index is added to
    // LIBRARY_UI_TRANSFER_ICON_DIR_E, following the order of the direction icons in icons.
    int dir = 2 * (r->f_import & 1) + (r->f_delete & 1);
    // The icons are given as objects, matching the G_TYPE_OBJECT state and direction columns; the
    // IDX and ID_INT columns carry the record's position and numeric id for the hidden columns.
    gtk_list_store_set(
        store, it, TRANSFER_COLUMN_ID, id, TRANSFER_COLUMN_STATE,
        library_tasks_state_icon(lib, LIBRARY_UI_TRANSFER_ICON_STATE_PENDING, r->state),
        TRANSFER_COLUMN_EXPORT, (GdkPixbuf *)lib->ui[LIBRARY_UI_TRANSFER_ICON_DIR_E + dir],
        TRANSFER_COLUMN_TARGET, r->target, TRANSFER_COLUMN_OBJECT_LOCAL, r->object_local,
        TRANSFER_COLUMN_OBJECT_REMOTE, r->object_remote, TRANSFER_COLUMN_COMMENT, comment,
        TRANSFER_COLUMN_UPDATED, updated, TRANSFER_COLUMN_CREATED, created, TRANSFER_COLUMN_IDX,
        idx, TRANSFER_COLUMN_ID_INT, r->id, -1);
}

// A record is identified by its id and creation time together, so an equal id with a different
// created value counts as a different record.
static library_tasks_identity_t identity(const void *rec)
{
    const veltrox_filetransfer_request_t *r = (const veltrox_filetransfer_request_t *)rec;
    return {r->id, r->created};
}

// Positional, so the order must follow library_tasks_kind_t. The action slots hold no first call,
// then the delete, cancel and restart calls, and the 9 equals the number of entries in icons.
static const library_tasks_kind_t kind = {
    LIBRARY_TASKS_TRANSFER,
    "TRANSFER LIST",
    0,
    "transfer_list_%d",
    columns,
    buttons,
    {8, 9, 10, 11},
    LIBRARY_UI_BUTTON_TRANSFER_REFRESH,
    LIBRARY_UI_TRANSFER_LIST,
    LIBRARY_UI_TRANSFER_WINDOW,
    TRANSFER_COLUMN_IDX,
    TRANSFER_COLUMN_ID_INT,
    sizeof(veltrox_filetransfer_request_t),
    fetch,
    library_transfer_fill_row,
    {NULL, veltrox_filetransfer_request_del, veltrox_filetransfer_request_cancel,
     veltrox_filetransfer_request_restart},
    icons,
    LIBRARY_UI_TRANSFER_ICON_DIR_E,
    9,
    identity,
};

void library_transfer_list(GtkWidget *button, library_t *lib)
{
    library_tasks_open(lib, &kind);
}

int library_transfer_list_reload(library_t *lib)
{
    return library_tasks_reload(lib, &kind);
}

// Allocates 100 zeroed records and asks for at most 100, starting at 0. Returns the count,
// possibly 0, with the array owned by the caller, or a negative result with *ptargets NULL and
// nothing to free; an allocation failure gives -12.
int library_transfer_targets(char *url, veltrox_filetransfer_target_t **ptargets)
{
    *ptargets = (veltrox_filetransfer_target_t *)calloc(100, sizeof(**ptargets));
    if (!*ptargets)
        return -12;
    int n = veltrox_filetransfer_targets_list(url, 0, 100, *ptargets);
    if (n < 0) {
        free(*ptargets);
        *ptargets = NULL;
    }
    return n;
}

std::string library_transfer_targets_unread(int r)
{
    // A server that did not answer gets its own sentence; otherwise srv_result_text describes r.
    if (veltrox_unanswered())
        return _("The server did not answer the listing of the transfer targets.");
    char text[600];
    srv_result_text(r, _("the listing of the transfer targets"), text, sizeof(text));
    // When srv_result_text writes nothing, the raw number is shown: for example, -5 gives "The
    // transfer targets could not be read (-5).".
    if (!text[0])
        snprintf(text, sizeof(text), _("The transfer targets could not be read (%d)."), r);
    return text;
}

// Always returns TRUE, on every exit path.
gboolean library_transfer_export(GtkWidget *button, library_t *lib)
{
    if (library_selection_refused(lib))
        return TRUE;
    /* The clips the operator chose are those selected now: the pane may
     * follow another client's changes while the dialog is open. */
    int items_cnt = 0;
    veltrox_lib_item_t *items = library_get_selected_items(lib, &items_cnt);
    if (!items_cnt) {
        ui_show_error(library_window(lib), _("Export object"), _("No library item selected"));
        return TRUE;
    }
    veltrox_filetransfer_target_t *targets = NULL;
    int targets_cnt = library_transfer_targets(lib->url, &targets);
    // A failed listing stops before the dialog, telling the reason together with the fact that
    // nothing was exported; the selection is freed on that path.
    if (targets_cnt < 0) {
        std::string text = library_transfer_targets_unread(targets_cnt) + " " + _("Nothing was exported.");
        ui_show_error(library_window(lib), _("Export object"), text.c_str());
        free(items);
        return TRUE;
    }

    GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Export object"), NULL, GTK_DIALOG_MODAL,
                                                    GTK_STOCK_OK, GTK_RESPONSE_ACCEPT,
                                                    GTK_STOCK_CANCEL, GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    GtkWidget *combo = gtk_combo_box_new_text();
    for (int i = 0; i < targets_cnt; i++)
        gtk_combo_box_append_text(GTK_COMBO_BOX(combo), targets[i].title);
    // With no targets, the combo has no active row, so target reads -1 below and OK sends nothing.
    if (targets_cnt > 0)
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    else
        gtk_box_pack_start(GTK_BOX(area), gtk_label_new(_("The server has no transfer target.")),
                           FALSE, FALSE, 2);
    gtk_box_pack_start(GTK_BOX(area), combo, FALSE, FALSE, 2);
    GtkWidget *del = gtk_check_button_new_with_label(_("Delete source"));
    gtk_box_pack_start(GTK_BOX(area), del, FALSE, FALSE, 2);
    gtk_widget_show_all(area);

    int target = -1;
    const bool accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
    if (accepted)
        target = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
    // Read before the destroy, since the check button goes with the dialog.
    int f_delete = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(del)) ? 1 : 0;
    /* Gone before the requests: a silent server does not hold it up. */
    gtk_widget_destroy(dialog);
    // The bounds check also covers an empty combo and no active row, both giving -1.
    if (accepted && target >= 0 && target < targets_cnt) {
        srv_result_batch_t told;
        srv_long_press_run(library_window(lib), _("Export object"), items_cnt,
                           [&](srv_long_press_t *progress) {
            for (int i = 0; i < items_cnt; i++) {
                srv_long_press_step(progress, i);
                std::string what = std::string(_("the export of ")) + items[i].full;
                if (srv_result_skip_silent(&told, what.c_str()))
                    continue;
                /* Only the clip the operator saw: renamed or replaced meanwhile,
                 * the path would name nothing, or another clip. */
                if (!library_seen_note(&told, library_seen_item(lib, &items[i]), what.c_str()))
                    continue;
                veltrox_filetransfer_request_t req = {};
                // The local object is the full library path and the remote one the bare item name;
                // f_import 0 makes the request an export, drawn with the export icons in
                // library_transfer_fill_row.
                strlcpy(req.object_local, items[i].full, sizeof(req.object_local));
                strlcpy(req.object_remote, items[i].name, sizeof(req.object_remote));
                strlcpy(req.target, targets[target].id, sizeof(req.target));
                req.f_delete = f_delete;
                req.f_import = 0;
                // The result is recorded in the batch rather than checked here, so the loop goes
                // on and the batch reports each outcome at the end.
                srv_result_note(&told, veltrox_filetransfer_request_add(lib->url, &req),
                                what.c_str());
                G_IDLE_WRAP_RUN_library_transfer_list_reload(lib);
            }
            srv_long_press_step(progress, items_cnt);
        });
        srv_result_batch_tell(library_window(lib), _("Export object"), &told,
                              _("Look in the transfer list (\"Show transfer list window\") "
                                "before sending it again."));
    }
    // Both arrays are freed whether or not anything was sent.
    free(items);
    free(targets);
    return TRUE;
}
