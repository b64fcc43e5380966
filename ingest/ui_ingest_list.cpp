/*
 * Builds the record list pane of an ingest sub-application and the fields of its item dialog.
 * ui_ingest_list_create lays out the toolbar and the tree view, storing them in ctx->buttons,
 * ctx->grid[0] and ctx->model[0]. ui_ingest_item_set fills one row from reclist.items[idx] and
 * keeps idx in a hidden column, so that later lookups map rows back to items. The item dialog is
 * two calls around one ui_ingest_item_dialog_t hung on item->priv. ui_ingest_draw_item creates and
 * fills the widgets. ui_ingest_finish_item then takes id and tape, parses the times and writes
 * them with the profile.
 */
#include "ingest/ui_ingest_list.h"

#include <errno.h>
#include <limits.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "client/strl.h"
#include "common/name_field.h"
#include "common/ui_dlg.h"
#include "common/timecode.h"
#include "common/typed_tc.h"
#include "common/ui_text_keep.h"
#include "common/ui_tools.h"
#include "ingest/ui_list_images.h"

#define _(s) gettext(s)

namespace {

// Column ids with headers and types. Entries with a NULL header are hidden data columns: the item
// index and the row colours. The -1 entry ends the table.
const ui_column_desc_t list_columns[] = {
    {INGEST_COLUMN_REM, "REM/STAT", G_TYPE_STRING},
    {INGEST_COLUMN_SEL, "SEL", G_TYPE_BOOLEAN},
    {INGEST_COLUMN_TAPE, "TAPE", G_TYPE_STRING},
    {INGEST_COLUMN_IN, "IN", G_TYPE_STRING},
    {INGEST_COLUMN_OUT, "OUT", G_TYPE_STRING},
    {INGEST_COLUMN_DUR, "DUR", G_TYPE_STRING},
    {INGEST_COLUMN_TC, "CUSTOM TC", G_TYPE_STRING},
    {INGEST_COLUMN_ID, "ID", G_TYPE_STRING},
    {INGEST_COLUMN_PROFILE, "PROFILE", G_TYPE_STRING},
    {INGEST_COLUMN_IDX, NULL, G_TYPE_INT},
    {INGEST_COLUMN_BG_COLOR, NULL, G_TYPE_BOOLEAN},
    {INGEST_COLUMN_BG_COLOR_V, NULL, G_TYPE_STRING},
    {INGEST_COLUMN_FG_COLOR, NULL, G_TYPE_BOOLEAN},
    {INGEST_COLUMN_FG_COLOR_V, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

// Found by id through ui_button_lookup; the zero entry ends the table, and 0 is no button id,
// which lets toolbar use it as a spacer.
const ui_button_desc_t buttons[] = {
    {BUTTON_LIST_OPEN, "Open list", NULL, NULL, "list_open_image", list_open_image},
    {BUTTON_LIST_SAVE, "Save list", NULL, NULL, "list_save_image", list_save_image},
    {BUTTON_LIST_SAVEAS, "Save as list", NULL, NULL, "list_saveas_image", list_saveas_image},
    {BUTTON_LIST_ITEM_ADD, "Add item", NULL, NULL, "item_add_image", item_add_image},
    {BUTTON_LIST_ITEM_DEL, "Delete item", NULL, NULL, "item_del_image", item_delete_image},
    {BUTTON_LIST_ITEM_EDIT, "Edit item", NULL, NULL, "item_edit_image", item_edit_image},
    {BUTTON_LIST_ITEM_CLEANUP, "Cleanup item", NULL, NULL, "item_cleanup_image",
     item_cleanup_image},
    {BUTTON_LIST_ITEM_SELECT, "Select item", NULL, NULL, "item_select_image", item_select_image},
    {BUTTON_LIST_ITEM_UNSELECT, "Un select item", NULL, NULL, "item_unselect_image",
     item_unselect_image},
    {BUTTON_INGEST, "Start Ingest", NULL, NULL, "ingest", ingest_image},
    {BUTTON_LIST_ITEM_PREVIEW, "Preview", NULL, NULL, "preview", item_preview_image},
    {BUTTON_HELP, "Help", NULL, NULL, "help", help_button_image},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* The toolbar, left to right; 0 is a spacer. */
const int toolbar[] = {
    BUTTON_LIST_OPEN,         BUTTON_LIST_SAVE,        BUTTON_LIST_SAVEAS,    0,
    BUTTON_LIST_ITEM_ADD,     BUTTON_LIST_ITEM_EDIT,   BUTTON_LIST_ITEM_DEL,  0,
    BUTTON_LIST_ITEM_SELECT,  BUTTON_LIST_ITEM_UNSELECT, 0,
    BUTTON_LIST_ITEM_PREVIEW, BUTTON_LIST_ITEM_CLEANUP, BUTTON_INGEST,       0,
    BUTTON_HELP,
};

/* The item dialog's widgets, kept in item->priv while it is open. */
typedef struct ui_ingest_item_dialog_desc {
    int f1; /* out and dur clear each other: not back again */
    GtkWidget *table;
    GtkWidget *tape, *in, *dur, *id, *out;
    GtkWidget *profiles;
    GtkWidget *tc;
    int profile_kept; /* the choice holding the item's own profile, else -1 */
} ui_ingest_item_dialog_t;

// buf must hold TC_TEXT_MAX bytes; every caller here passes such a buffer.
char *timecode(int frames, char *buf)
{
    return tc_frames2tc(frames, buf); /* "" for unset */
}

// While the ingest worker runs, ui_ingest_draw_item refuses to open the dialog.
bool worker_runs(const app_base_t *ctx)
{
    return ctx->runtime.f_running != 0;
}

// Fields go in column 2. tc chooses timecode completion, else the media-id filter. Activating
// default lets Enter press the dialog's default button.
GtkWidget *entry_new(GtkWidget *table, int row, int max, bool tc)
{
    GtkWidget *e = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(e), max);
    gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
    if (tc)
        ui_attach_tc_completition(e);
    else
        ui_attach_entry_filter_media_id(e);
    gtk_table_attach(GTK_TABLE(table), e, 2, 3, row, row + 1,
                     (GtkAttachOptions)(GTK_EXPAND | GTK_FILL), GTK_FILL, 2, 2);
    return e;
}

// Labels go in column 1, right aligned against their field.
void label_new(GtkWidget *table, int row, const char *text)
{
    GtkWidget *l = gtk_label_new(text);
    gtk_misc_set_alignment(GTK_MISC(l), 1.0, 0.5);
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_RIGHT);
    gtk_table_attach(GTK_TABLE(table), l, 1, 2, row, row + 1, GTK_FILL, GTK_FILL, 2, 2);
}

// Typing in OUT empties DUR, and typing in DUR empties OUT. Emptying fires the other entry's
// changed handler, and f1 is set across that call so the handler returns at once instead of
// emptying the first entry back.
void clear_other(ui_ingest_item_dialog_t *d, GtkWidget *other)
{
    if (d->f1)
        return;
    d->f1 = 1;
    gtk_entry_set_text(GTK_ENTRY(other), "");
    d->f1 = 0;
}

void on_out_changed(GtkEditable *e, gpointer data)
{
    auto *d = static_cast<ui_ingest_item_dialog_t *>(data);
    clear_other(d, d->dur);
}

void on_dur_changed(GtkEditable *e, gpointer data)
{
    auto *d = static_cast<ui_ingest_item_dialog_t *>(data);
    clear_other(d, d->out);
}

/* The entry's time: the stored count while it shows it untouched, else the
 * whole typed time, or a box and false. */
bool entry_frames(GtkWidget *dlg, const char *label, GtkWidget *entry, int stored, int *out)
{
    char msg[256];
    // A zero return is success and fills out; any other return leaves the reason in msg for the
    // box.
    if (!typed_tc_kept(label, stored, gtk_entry_get_text(GTK_ENTRY(entry)), INT_MAX, out, msg,
                       sizeof(msg)))
        return true;
    ui_show_error(dlg, _("Edit item"), msg);
    return false;
}

/* A typed name, TAB, CR and LF taken out, kept whole or refused. */
bool take_name(GtkWidget *parent, const char *label, int flags, const char *text, char *dst,
               size_t size)
{
    // The copy lets the cleanup edit in place; resizing to strlen trims the string to wherever the
    // cleanup ended it.
    std::string name = text;
    utils_cleanup_mediaid(&name[0]);
    name.resize(strlen(name.c_str()));
    char msg[512];
    // A non-zero return means the name is refused, with msg saying why, and dst is left unchanged.
    if (name_field_check(label, name.c_str(), size, flags, msg, sizeof(msg))) {
        ui_show_error(parent, _("Edit item"), msg);
        return false;
    }
    strlcpy(dst, name.c_str(), size);
    return true;
}

} // namespace

void ui_ingest_row_colors(int flags, int *bg, int *fg)
{
    // The first matching flag wins: INVAL or TOO_LONG over EXACT over EXIST. The foreground index
    // is always the background index plus one, so row_colors is read in background and foreground
    // pairs.
    int base = flags & (RECLIST_FLAG_INVAL | RECLIST_FLAG_TOO_LONG) ? ROW_COLOR_BG_INVAL
               : flags & RECLIST_FLAG_EXACT ? ROW_COLOR_BG_EXACT
               : flags & RECLIST_FLAG_EXIST ? ROW_COLOR_BG_EXIST
                                            : ROW_COLOR_BG_OTHER;
    *bg = base;
    *fg = base + 1;
}

GtkWidget *ui_ingest_list_create(GtkWidget *parent, app_base_t *ctx)
{
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(box);

    GtkWidget *bar = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(bar);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    // Non-zero ids are built and kept in ctx->buttons, where ui_grid_signals_connect finds the
    // preview button; 0 becomes a blank label as a gap.
    for (int id : toolbar) {
        GtkWidget *w;
        if (id) {
            w = ctx->buttons[id] = ui_create_button(parent, ui_button_lookup(buttons, id));
        } else {
            w = gtk_label_new("   ");
            gtk_widget_show(w);
        }
        gtk_box_pack_start(GTK_BOX(bar), w, FALSE, FALSE, 0);
    }

    char name[64];
    // The index makes each channel's list name distinct, for example ingest_reclist_2.
    snprintf(name, sizeof(name), "ingest_reclist_%d", ctx->idx);
    GtkWidget *grid = ui_create_treeview_list(parent, name, list_columns);
    ctx->grid[0] = grid;
    // The store made by ui_create_treeview_list; ui_grid_rebuild and the row calls write into it
    // through ctx->model[0].
    ctx->model[0] = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(grid)));
    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroll), grid);
    gtk_widget_show(scroll);
    gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
    return box;
}

void ui_ingest_item_set(app_base_t *ctx, GtkListStore *store, GtkTreeIter *iter, int idx,
                        int grid)
{
    const reclist_item_t *item = &ctx->reclist.items[idx];
    char in[TC_TEXT_MAX], out[TC_TEXT_MAX], dur[TC_TEXT_MAX], tc[TC_TEXT_MAX];
    // OUT is shown inclusive: IN 100 with DUR 25 shows OUT at frame 124. With either end unset the
    // cell stays blank.
    const bool has_out = item->in >= 0 && item->dur >= 0;
    int bg, fg;
    ui_ingest_row_colors(item->flags, &bg, &fg);
    const char(*colors)[260] = ctx->app->row_colors;
    /* A failed lookup is said in the row: plain, it would read "not
     * recorded yet". The process's own words stay. */
    const char *unknown = _(INGEST_ROW_LOOKUP_FAILED);
    gchar *rem = NULL;
    // Only the lookup-failed text is managed in REM. It is set when the flag is up and the cell is
    // empty, and cleared only while the cell still holds exactly that text.
    gtk_tree_model_get(GTK_TREE_MODEL(store), iter, INGEST_COLUMN_REM, &rem, -1);
    if (item->flags & RECLIST_FLAG_UNKNOWN) {
        if (!rem || !rem[0])
            gtk_list_store_set(store, iter, INGEST_COLUMN_REM, unknown, -1);
    } else if (rem && !strcmp(rem, unknown)) {
        gtk_list_store_set(store, iter, INGEST_COLUMN_REM, "", -1);
    }
    g_free(rem);
    // UNKNOWN alone leaves the row uncoloured; any other flag turns on both colour columns.
    const bool coloured = (item->flags & ~RECLIST_FLAG_UNKNOWN) != 0;
    gtk_list_store_set(store, iter, INGEST_COLUMN_SEL, item->sel != 0, INGEST_COLUMN_TAPE,
                       item->tape, INGEST_COLUMN_IN, timecode(item->in, in), INGEST_COLUMN_OUT,
                       has_out ? timecode(item->in + item->dur - 1, out) : "",
                       INGEST_COLUMN_DUR, timecode(item->dur, dur), INGEST_COLUMN_TC,
                       timecode(item->tc, tc), INGEST_COLUMN_ID, item->id,
                       INGEST_COLUMN_PROFILE, item->profile, INGEST_COLUMN_IDX, idx,
                       INGEST_COLUMN_BG_COLOR, coloured, INGEST_COLUMN_BG_COLOR_V,
                       colors[bg], INGEST_COLUMN_FG_COLOR, coloured,
                       INGEST_COLUMN_FG_COLOR_V, colors[fg], -1);
}

// Searches by the hidden index column, not by row position. An index with no row changes nothing,
// and a NULL text empties the cell.
void ui_ingest_item_rem(app_base_t *ctx, int idx, const char *text)
{
    GtkTreeModel *model = GTK_TREE_MODEL(ctx->model[0]);
    GtkTreeIter iter;
    if (!model)
        return;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        int row_idx = -1;
        gtk_tree_model_get(model, &iter, INGEST_COLUMN_IDX, &row_idx, -1);
        if (row_idx == idx) {
            gtk_list_store_set(ctx->model[0], &iter, INGEST_COLUMN_REM, text ? text : "", -1);
            return;
        }
    }
}

// Returns a malloc'd array of the selected items' indexes from the hidden column, ended by -1,
// which the caller frees. With no grid, or on a failed allocation, count is 0 and the result is
// NULL.
int *ui_ingest_selected_items_idxs(app_base_t *ctx, int *count, int grid)
{
    *count = 0;
    if (!ctx->grid[0])
        return NULL;
    GtkTreeModel *model = NULL;
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->grid[0]));
    GList *rows = gtk_tree_selection_get_selected_rows(sel, &model);
    int n = (int)g_list_length(rows);
    int *idxs = static_cast<int *>(malloc(sizeof(int) * (n + 1)));
    if (idxs) {
        for (GList *l = rows; l; l = l->next) {
            GtkTreeIter iter;
            // A path that no longer resolves is skipped and not counted.
            if (!gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(l->data)))
                continue;
            gtk_tree_model_get(model, &iter, INGEST_COLUMN_IDX, &idxs[*count], -1);
            (*count)++;
        }
        idxs[*count] = -1;
    }
    for (GList *l = rows; l; l = l->next)
        gtk_tree_path_free(static_cast<GtkTreePath *>(l->data));
    g_list_free(rows);
    return idxs;
}

int ui_ingest_draw_item(app_base_t *ctx, GtkWidget *dlg, GtkWidget *box, reclist_item_t *item)
{
    // While the worker runs no dialog is drawn, and item->priv is left untouched.
    if (worker_runs(ctx))
        return -EBUSY;
    auto *d = static_cast<ui_ingest_item_dialog_t *>(g_malloc0(sizeof(ui_ingest_item_dialog_t)));
    // The dialog owns the state block and g_frees it when destroyed. item->priv points at it until
    // then, so ui_ingest_finish_item must run while the dialog lives.
    g_object_set_data_full(G_OBJECT(dlg), "ui_ingest_item_dialog_t", d, g_free);
    item->priv = d;

    // Seven rows by three columns: the picture in column 0 spanning every row, labels in column 1,
    // fields in column 2.
    d->table = gtk_table_new(7, 3, FALSE);
    gtk_box_pack_start(GTK_BOX(box), d->table, TRUE, TRUE, 4);
    GtkWidget *picture = ui_create_image_inline(item_edit_dlg_image);
    gtk_table_attach(GTK_TABLE(d->table), picture, 0, 1, 0, 7, GTK_FILL, GTK_FILL, 8, 8);
    const char *labels[] = {_("TAPE:"), _("IN:"), _("OUT:"), _("DUR:"),
                            _("CUSTOM TC:"), _("ID:"), _("PROFILE:")};
    for (int row = 0; row < 7; row++)
        label_new(d->table, row, labels[row]);
    d->tape = entry_new(d->table, 0, 260, false);
    /* As long as any stored time's text. */
    d->in = entry_new(d->table, 1, TC_TEXT_MAX - 1, true);
    d->out = entry_new(d->table, 2, TC_TEXT_MAX - 1, true);
    d->dur = entry_new(d->table, 3, TC_TEXT_MAX - 1, true);
    d->tc = entry_new(d->table, 4, TC_TEXT_MAX - 1, true);
    d->id = entry_new(d->table, 5, 260, false);
    d->profiles = gtk_combo_box_new_text();
    // Choice 0 is the empty profile, and profile i sits at choice i+1.
    gtk_combo_box_append_text(GTK_COMBO_BOX(d->profiles), "");
    gtk_combo_box_set_active(GTK_COMBO_BOX(d->profiles), 0);
    instance_t *app = ctx->app;
    bool found = false;
    for (int i = 0; i < app->profiles_cnt; i++) {
        gtk_combo_box_append_text(GTK_COMBO_BOX(d->profiles), app->profiles_data[i].name);
        // For example, with profiles A and B and an item profile of B, choice 2 is set.
        if (!found && item->profile[0] && !strcmp(item->profile, app->profiles_data[i].name)) {
            gtk_combo_box_set_active(GTK_COMBO_BOX(d->profiles), i + 1);
            found = true;
        }
    }
    /* A profile this run does not know stays chosen: an OK without a change
     * keeps it. */
    d->profile_kept = -1;
    if (item->profile[0] && !found) {
        // The stored name is made displayable for the combo, which copies the text, so both
        // strings are freed right after.
        char *name = ui_text_keep_shown(item->profile, NULL);
        gchar *shown = g_strdup_printf(_("%s (not among the profiles)"), name);
        gtk_combo_box_append_text(GTK_COMBO_BOX(d->profiles), shown);
        g_free(shown);
        g_free(name);
        // The kept choice follows the last profile: with 3 profiles it is choice 4.
        d->profile_kept = app->profiles_cnt + 1;
        gtk_combo_box_set_active(GTK_COMBO_BOX(d->profiles), d->profile_kept);
    }
    gtk_table_attach(GTK_TABLE(d->table), d->profiles, 2, 3, 6, 7, GTK_FILL, GTK_FILL, 2, 2);

    char buf[TC_TEXT_MAX];
    /* The list's bytes go back unless the operator changes the text. */
    ui_text_keep_entry_set(d->tape, item->tape);
    ui_text_keep_entry_set(d->id, item->id);
    gtk_entry_set_text(GTK_ENTRY(d->in), timecode(item->in, buf));
    gtk_entry_set_text(GTK_ENTRY(d->dur), timecode(item->dur, buf));
    // OUT is filled only when both ends are known, the same rule as the grid row.
    if (item->in >= 0 && item->dur >= 0)
        gtk_entry_set_text(GTK_ENTRY(d->out), timecode(item->in + item->dur - 1, buf));
    gtk_entry_set_text(GTK_ENTRY(d->tc), timecode(item->tc, buf));
    /* Connected after the texts are in, so drawing clears nothing. */
    g_signal_connect(d->out, "changed", G_CALLBACK(on_out_changed), d);
    g_signal_connect(d->dur, "changed", G_CALLBACK(on_dur_changed), d);
    gtk_widget_show_all(d->table);
    return 0;
}

int ui_ingest_finish_item(app_base_t *ctx, GtkWidget *dlg, GtkWidget *box, reclist_item_t *item)
{
    auto *d = static_cast<ui_ingest_item_dialog_t *>(item->priv);
    // No state means ui_ingest_draw_item did not run for this item or refused.
    if (!d)
        return -EINVAL;
    if (!ui_ingest_take_id(dlg, ui_text_keep_entry_get(d->id), item->id, sizeof(item->id)))
        return -EINVAL;
    if (!ui_ingest_take_tape(dlg, ui_text_keep_entry_get(d->tape), item->tape,
                             sizeof(item->tape)))
        return -EINVAL;
    // The OUT value the dialog showed, so an untouched OUT returns that same count.
    const int shown_out = item->in >= 0 && item->dur >= 0 ? item->in + item->dur - 1 : -1;
    int in, dur, out, tc;
    // The first failing field shows its box, and the later fields are not checked.
    if (!entry_frames(dlg, "IN", d->in, item->in, &in) ||
        !entry_frames(dlg, "OUT", d->out, shown_out, &out) ||
        !entry_frames(dlg, "DUR", d->dur, item->dur, &dur) ||
        !entry_frames(dlg, "CUSTOM TC", d->tc, item->tc, &tc))
        return -EINVAL;
    /* An item without a duration would never be recorded. */
    if (dur == 0) {
        ui_show_error(dlg, _("Edit item"),
                      _("The duration is 00:00:00:00: the item would record nothing. Give it a "
                        "duration or an OUT point."));
        return -EINVAL;
    }
    // With no duration given, OUT sets the length, so only then must it not lie before IN.
    if (dur < 0 && !ui_ingest_out_after_in(dlg, in, out))
        return -EINVAL;
    item->in = in;
    // DUR wins over OUT. Otherwise OUT is inclusive: IN 100 and OUT 124 give 25 frames. With
    // either end missing, the duration is unset.
    if (dur >= 0)
        item->dur = dur;
    else if (out >= 0 && in >= 0)
        item->dur = out - in + 1;
    else
        item->dur = -1;
    item->tc = tc;
    // Choice 0 or no choice clears the profile, and 1 to profiles_cnt copy that profile's name.
    // The kept unknown choice leaves item->profile as it was.
    int active = gtk_combo_box_get_active(GTK_COMBO_BOX(d->profiles));
    instance_t *app = ctx->app;
    if (active > 0 && active <= app->profiles_cnt)
        strlcpy(item->profile, app->profiles_data[active - 1].name, sizeof(item->profile));
    else if (active <= 0 || active != d->profile_kept)
        item->profile[0] = 0;
    return 0;
}

bool ui_ingest_take_id(GtkWidget *parent, const char *text, char *dst, size_t size)
{
    // The ID goes through the NAME_FIELD_LINE_START check, which TAPE does not get.
    return take_name(parent, "ID", NAME_FIELD_LINE_START, text, dst, size);
}

bool ui_ingest_take_tape(GtkWidget *parent, const char *text, char *dst, size_t size)
{
    /* The tape line begins with a TAB: a "#" first is no comment there. */
    return take_name(parent, "TAPE", 0, text, dst, size);
}

bool ui_ingest_out_after_in(GtkWidget *parent, int in, int out)
{
    // Nothing to compare when either end is unset. Equal points pass, since an inclusive OUT equal
    // to IN covers one frame.
    if (in < 0 || out < 0 || out >= in)
        return true;
    char in_text[TC_TEXT_MAX], out_text[TC_TEXT_MAX];
    // The message names both points as timecodes, so the operator sees which two times conflict.
    std::string msg = std::string(_("The OUT point ")) + tc_frames2tc(out, out_text) +
                      _(" is before the IN point ") + tc_frames2tc(in, in_text) +
                      _(": the item would have no duration. Set an OUT point after the IN "
                        "point.");
    ui_show_error(parent, _("Edit item"), msg.c_str());
    return false;
}
