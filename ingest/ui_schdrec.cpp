/*
 * Builds the scheduled recording panel and keeps it up to date. On the left is a fixed-width
 * status column holding the control frame with its state rows and trim, extend and stop buttons.
 * On the right are a toolbar, a note label, the plan grid (0) and the log grid (1).
 * ui_schdrec_item_set fills the grids row by row under the context lock, mapping a reclist item or
 * a log record to column values. ui_schdrec_ctl_update shows or hides the control rows depending
 * on whether a service state arrived. Row selection after a save and edit reports are queued as
 * idle sources; their ids are kept in the plan record so that at most one of each is pending.
 */
#include "ingest/ui_schdrec.h"

#include <gdk/gdkkeysyms.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "common/settings/settings.h"
#include "common/srv/srv_result.h"
#include "common/timecode.h"
#include "common/ui_dlg.h"
#include "common/ui_tools.h"
#include "ingest/schdrec.h"
#include "ingest/schdrec_texts.h"
#include "ingest/ui.h"
#include "ingest/ui_list_images.h"
#include "ingest/ui_schdrec_images.h"
#include "ingest/ui_schdrec_press.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

// Entries follow the order of the plan column enum. Entries with a NULL title hold the row's index
// and colour values rather than shown text. The entry with index -1 ends the table.
const ui_column_desc_t schdrec_plan_columns[] = {
    {SCHDREC_PLAN_COLUMN_SEL, "SEL", G_TYPE_BOOLEAN},
    {SCHDREC_PLAN_COLUMN_CALC, "CALC/NEXT", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_START_STOP, "START/STOP", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_TC, "CUSTOM TC", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_DAY, "DAY", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_WEEKDAY, "WEEKDAY", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_MONTH, "MONTH", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_TITLE, "TITLE", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_PATH, "PATH", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_PREFIX, "PREFIX", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_PROFILE, "PROFILE", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_TRANSFER, "TRANSFER", G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_IDX, NULL, G_TYPE_INT},
    {SCHDREC_PLAN_COLUMN_BG_COLOR, NULL, G_TYPE_BOOLEAN},
    {SCHDREC_PLAN_COLUMN_BG_COLOR_V, NULL, G_TYPE_STRING},
    {SCHDREC_PLAN_COLUMN_FG_COLOR, NULL, G_TYPE_BOOLEAN},
    {SCHDREC_PLAN_COLUMN_FG_COLOR_V, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

namespace {

// Same layout as the plan table: NULL-titled entries carry the log index and colours, and -1 ends
// the table.
const ui_column_desc_t columns_log[] = {
    {SCHDREC_LOG_COLUMN_TIME, "TIME", G_TYPE_STRING},
    {SCHDREC_LOG_COLUMN_DUR, "DUR", G_TYPE_STRING},
    {SCHDREC_LOG_COLUMN_TC, "CUSTOM TC", G_TYPE_STRING},
    {SCHDREC_LOG_COLUMN_ORIGIN, "ORIGIN", G_TYPE_STRING},
    {SCHDREC_LOG_COLUMN_PROFILE, "PROFILE", G_TYPE_STRING},
    {SCHDREC_LOG_COLUMN_IDX, NULL, G_TYPE_INT},
    {SCHDREC_LOG_COLUMN_BG_COLOR, NULL, G_TYPE_BOOLEAN},
    {SCHDREC_LOG_COLUMN_BG_COLOR_V, NULL, G_TYPE_STRING},
    {SCHDREC_LOG_COLUMN_FG_COLOR, NULL, G_TYPE_BOOLEAN},
    {SCHDREC_LOG_COLUMN_FG_COLOR_V, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

// Maps each button id to its tooltip, image name and inline picture; button() looks entries up by
// id, and the zero-id entry ends the table.
const ui_button_desc_t buttons[] = {
    {BUTTON_LIST_ITEM_ADD, "Add item", NULL, NULL, "item_add_image", item_add_image},
    {BUTTON_LIST_ITEM_DEL, "Delete item", NULL, NULL, "item_del_image", item_delete_image},
    {BUTTON_LIST_ITEM_EDIT, "Edit item", NULL, NULL, "item_edit_image", item_edit_image},
    {BUTTON_LIST_ITEM_SELECT, "Select item", NULL, NULL, "item_select_image",
     item_select_image},
    {BUTTON_LIST_ITEM_UNSELECT, "Un select item", NULL, NULL, "item_unselect_image",
     item_unselect_image},
    {BUTTON_LIST_ITEM_PREVIEW, "Preview", NULL, NULL, "preview", item_preview_image},
    {BUTTON_CHANNEL_STOP, "Stop channel", NULL, NULL, "channel_stop", schdrec_channel_stop_image},
    {BUTTON_HELP, "Help", NULL, NULL, "help", help_button_image},
    {BUTTON_SCHD_CTL_TRIM_M, "Trim current scheduled recording", NULL, NULL, "trim",
     button_schd_ctl_trim_m_image},
    {BUTTON_SCHD_CTL_TRIM_P, "Expand current scheduled recording", NULL, NULL, "extend",
     button_schd_ctl_trim_p_image},
    {BUTTON_SCHD_CTL_STOP, "Stop current scheduled recording", NULL, NULL, "stop",
     button_schd_ctl_stop_image},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* Toolbar order; 0 is a spacer. */
const int toolbar[] = {
    BUTTON_LIST_ITEM_ADD, BUTTON_LIST_ITEM_EDIT, BUTTON_LIST_ITEM_DEL, 0,
    BUTTON_LIST_ITEM_SELECT, BUTTON_LIST_ITEM_UNSELECT, 0, BUTTON_LIST_ITEM_PREVIEW, 0,
    BUTTON_CHANNEL_STOP, 0, BUTTON_HELP,
};

// The panel record ui_schdrec_create hung on the application context; the updaters test it for
// NULL before touching any widget.
ui_schdrec_ctx_t *panel_of(app_base_t *ctx) { return reinterpret_cast<app_ctx_t *>(ctx)->ui; }

// Stores the new button in ctx->buttons under its own id, so click handling and other code can
// reach it by slot; packing is left to the caller.
GtkWidget *button(GtkWidget *parent, app_base_t *ctx, int id)
{
    ctx->buttons[id] = ui_create_button(parent, ui_button_lookup(buttons, id));
    gtk_widget_show(ctx->buttons[id]);
    return ctx->buttons[id];
}

/* A row of the control frame: a label at the left, a bold value at the
 * right. */
GtkWidget *ctl_row(GtkWidget *table_box, const char *title, GtkWidget **value)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 4);
    gtk_widget_show(row);
    GtkWidget *label = gtk_label_new(_(title));
    gtk_widget_show(label);
    gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 4);
    *value = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(*value), 1.0, 0.5);
    ui_set_font_weight(*value, 700);
    gtk_widget_show(*value);
    gtk_box_pack_end(GTK_BOX(row), *value, TRUE, TRUE, 4);
    gtk_box_pack_start(GTK_BOX(table_box), row, FALSE, FALSE, 1);
    return row;
}

// The State row is not kept in ui->rows, so it stays visible while offline to read OFFLINE; the
// five rows stored there are the ones ui_schdrec_ctl_update hides.
GtkWidget *ctl_frame(GtkWidget *parent, app_base_t *ctx, ui_schdrec_ctx_t *ui)
{
    GtkWidget *frame = gtk_frame_new(_("Schd control"));
    gtk_frame_set_label_align(GTK_FRAME(frame), 1.0, 0.5);
    gtk_widget_show(frame);
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(box);
    gtk_container_add(GTK_CONTAINER(frame), box);
    ctl_row(box, "State:", &ui->state);
    ui->rows[0] = ctl_row(box, "Now:", &ui->now);
    ui->rows[1] = ctl_row(box, "Start:", &ui->start);
    ui->rows[2] = ctl_row(box, "Remain:", &ui->remain);
    ui->rows[3] = ctl_row(box, "Finish:", &ui->finish);
    ui->rows[4] = ctl_row(box, "Duration:", &ui->dur);

    // The three control buttons also land in ctx->buttons through button(), but are packed into
    // this homogeneous box, which the updater shows only while a recording runs.
    ui->hbox = gtk_hbox_new(TRUE, 0);
    ui->btn_trim_p = button(parent, ctx, BUTTON_SCHD_CTL_TRIM_P);
    ui->btn_stop = button(parent, ctx, BUTTON_SCHD_CTL_STOP);
    ui->btn_trim_m = button(parent, ctx, BUTTON_SCHD_CTL_TRIM_M);
    for (GtkWidget *b : {ui->btn_trim_p, ui->btn_stop, ui->btn_trim_m})
        gtk_box_pack_start(GTK_BOX(ui->hbox), b, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), ui->hbox, FALSE, FALSE, 2);
    return frame;
}

GtkWidget *status_column(GtkWidget *parent, app_base_t *ctx, ui_schdrec_ctx_t *ui)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(column);
    // Width fixed at 368 pixels; the 288x162 preview packed below is a 16:9 area inside it.
    gtk_widget_set_size_request(column, 368, -1);
    ui_status_column_head(parent, column, ctx);
    gtk_box_pack_start(GTK_BOX(column), ctl_frame(parent, ctx, ui), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), settings_create(parent, &ctx->settings, &ctx->srv.ctx, 0),
                       FALSE, FALSE, 4);
    gtk_box_pack_start(GTK_BOX(column), ui_preview_window(ctx, 288, 162), FALSE, FALSE, 4);
    GtkWidget *logo = ui_create_image_inline(schdrec_logo_image);
    gtk_widget_show(logo);
    gtk_box_pack_end(GTK_BOX(column), logo, FALSE, FALSE, 4);
    return column;
}

GtkWidget *toolbar_box(GtkWidget *parent, app_base_t *ctx)
{
    GtkWidget *bar = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(bar);
    for (int id : toolbar) {
        // Each nonzero id becomes a button stored in ctx->buttons; each 0 becomes a three-space
        // label that only spaces the groups apart.
        GtkWidget *w = id ? button(parent, ctx, id) : gtk_label_new("   ");
        gtk_widget_show(w);
        gtk_box_pack_start(GTK_BOX(bar), w, FALSE, FALSE, 0);
    }
    return bar;
}

// Keeps the view and its list store in ctx->grid[n] and ctx->model[n], where the row filler and
// selection reader find them. The widget is named from the format and the instance index, e.g.
// "schdrec_plan_list_2" for idx 2. The view is returned wrapped in a scrolled window.
GtkWidget *grid(app_base_t *ctx, int n, const char *name_fmt, const ui_column_desc_t *columns)
{
    ctx->grid[n] = ui_create_treeview_list(NULL, NULL, columns);
    ctx->model[n] = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(ctx->grid[n])));
    // snprintf cuts a longer name at 63 characters.
    char name[64];
    snprintf(name, sizeof(name), name_fmt, ctx->idx);
    gtk_widget_set_name(ctx->grid[n], name);
    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroll), ctx->grid[n]);
    gtk_widget_show(scroll);
    return scroll;
}

// Fills the four colour columns starting at first: the background flag is set only when bg is
// given, and the foreground flag is cleared with a NULL value. Both enums keep these four columns
// adjacent in this order.
void set_colours(GtkListStore *store, GtkTreeIter *iter, int first, const char *bg)
{
    gtk_list_store_set(store, iter, first, bg != NULL, first + 1, bg, first + 2, FALSE, first + 3,
                       NULL, -1);
}

// Profile text is looked up only when both mode and encoder are set; otherwise the column stays
// empty. The IDX column takes item->in.
void plan_row(app_base_t *ctx, GtkListStore *store, GtkTreeIter *iter, const reclist_item_t *item)
{
    char calc[64], start_stop[128], tc[TC_TEXT_MAX], day[256], weekday[128], month[128],
        profile[1024] = "";
    schdrec_local_time_text(item->schd[SCHDREC_SCHD_CALC], calc, sizeof(calc));
    schdrec_start_stop_text(item->start_time, item->dur, start_stop, sizeof(start_stop));
    tc_frames2tc(item->tc, tc);
    schdrec_mask_text(item->schd[SCHDREC_SCHD_DAY], SCHDREC_MASK_DAY, day, sizeof(day));
    schdrec_mask_text(item->schd[SCHDREC_SCHD_WEEKDAY], SCHDREC_MASK_WEEKDAY, weekday,
                      sizeof(weekday));
    schdrec_mask_text(item->schd[SCHDREC_SCHD_MONTH], SCHDREC_MASK_MONTH, month, sizeof(month));
    if (item->profile_mode[0] && item->profile_enc[0])
        ui_schdrec_item_get_profile(ctx->app, item->profile_mode, item->profile_enc, profile,
                                    sizeof(profile));
    gtk_list_store_set(store, iter, SCHDREC_PLAN_COLUMN_SEL, item->sel != 0,
                       SCHDREC_PLAN_COLUMN_CALC, calc, SCHDREC_PLAN_COLUMN_START_STOP, start_stop,
                       SCHDREC_PLAN_COLUMN_TC, tc, SCHDREC_PLAN_COLUMN_DAY, day,
                       SCHDREC_PLAN_COLUMN_WEEKDAY, weekday, SCHDREC_PLAN_COLUMN_MONTH, month,
                       SCHDREC_PLAN_COLUMN_TITLE, item->title, SCHDREC_PLAN_COLUMN_PATH,
                       item->path, SCHDREC_PLAN_COLUMN_PREFIX, item->prefix,
                       SCHDREC_PLAN_COLUMN_PROFILE, profile, SCHDREC_PLAN_COLUMN_TRANSFER,
                       item->transfer, SCHDREC_PLAN_COLUMN_IDX, item->in, -1);
    set_colours(store, iter, SCHDREC_PLAN_COLUMN_BG_COLOR, NULL);
}

void log_row(app_base_t *ctx, GtkListStore *store, GtkTreeIter *iter, const veltrox_sched_log_t *l,
             int idx)
{
    char time[64], dur[TC_TEXT_MAX], tc[TC_TEXT_MAX], profile[1024] = "";
    schdrec_local_time_text(l->calc, time, sizeof(time));
    // A negative duration goes to tc_frames2tc as -1 instead of being converted; otherwise seconds
    // are turned into frames.
    tc_frames2tc(l->duration < 0 ? -1 : tc_sec2frames(l->duration), dur);
    tc_frames2tc(l->tc, tc);
    if (l->mode[0] && l->enc[0])
        ui_schdrec_item_get_profile(ctx->app, l->mode, l->enc, profile, sizeof(profile));
    gtk_list_store_set(store, iter, SCHDREC_LOG_COLUMN_TIME, time, SCHDREC_LOG_COLUMN_DUR, dur,
                       SCHDREC_LOG_COLUMN_TC, tc, SCHDREC_LOG_COLUMN_ORIGIN, l->origin,
                       SCHDREC_LOG_COLUMN_PROFILE, profile, SCHDREC_LOG_COLUMN_IDX, idx, -1);
    // The row's background follows the record's status; the IDX column holds idx, the record's
    // place in the log list, so a selection maps back to it.
    set_colours(store, iter, SCHDREC_LOG_COLUMN_BG_COLOR, schdrec_log_bg(l->status));
}

/* The saved item's row selected and scrolled into view. */
gboolean show_kept_row(gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    // Clearing the id first lets ui_schdrec_show_kept_row queue a new call. Returning FALSE
    // removes this source on every path.
    p->row_source = 0;
    GtkWidget *view = ctx->grid[0];
    // Skips when the view is gone, the program is exiting, or keep_row is outside the current
    // list, e.g. keep_row 120 with 100 items.
    if (!view || ctx->app->f_exit || p->keep_row < 0 || p->keep_row >= ctx->reclist.count)
        return FALSE;
    GtkTreePath *path = gtk_tree_path_new_from_indices(p->keep_row, -1);
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_unselect_all(sel);
    gtk_tree_selection_select_path(sel, path);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view), path, NULL, FALSE, 0, 0);
    gtk_tree_path_free(path);
    return FALSE;
}

// Heap record an idle report carries: the context and the text formatted when queued. drop_report
// deletes it when its source ends.
struct late_report {
    app_base_t *ctx;
    char text[1024];
};

gboolean show_late_report(gpointer data)
{
    late_report *report = static_cast<late_report *>(data);
    // Clearing the pending id first keeps ui_schdrec_edit_report_later from removing a source that
    // has already run.
    schdrec_plan_of(report->ctx)->report_source = 0;
    instance_t *app = report->ctx->app;
    if (!app->f_exit)
        ui_show_error(app->window, _("Edit item"), report->text);
    return FALSE;
}

// Destroy notify of the report's idle source. GLib calls it both after the source ran and when
// g_source_remove cancels it, so each report is deleted once.
void drop_report(gpointer data) { delete static_cast<late_report *>(data); }

// The keys that preview the selected recording in grid 1.
bool is_preview_key(guint keyval)
{
    return keyval == GDK_space || keyval == GDK_BackSpace || keyval == GDK_Return ||
           keyval == GDK_KP_Enter;
}

} // namespace

GtkWidget *ui_schdrec_create(GtkWidget *parent, app_base_t *ctx)
{
    // Zeroed so fields not yet built read as NULL; the record lives on through the context's ui
    // pointer.
    ui_schdrec_ctx_t *ui = static_cast<ui_schdrec_ctx_t *>(calloc(1, sizeof(*ui)));
    reinterpret_cast<app_ctx_t *>(ctx)->ui = ui;

    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(hbox);
    gtk_box_pack_start(GTK_BOX(hbox), status_column(parent, ctx, ui), FALSE, FALSE, 0);

    GtkWidget *right = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(right);
    gtk_box_pack_start(GTK_BOX(hbox), right, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(right), toolbar_box(parent, ctx), FALSE, FALSE, 0);
    // Created but not shown; ui_schdrec_plan_note shows it only when the plan is longer than the
    // list.
    ui->cut = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(ui->cut), 0.0, 0.5);
    ui_set_font_weight(ui->cut, 700);
    gtk_box_pack_start(GTK_BOX(right), ui->cut, FALSE, FALSE, 2);
    gtk_box_pack_start(GTK_BOX(right), grid(ctx, 0, "schdrec_plan_list_%d", schdrec_plan_columns), TRUE,
                       TRUE, 0);
    // The plan grid takes the spare height, while the log grid keeps a fixed 300-pixel height.
    GtkWidget *log = grid(ctx, 1, "schdrec_log_list_%d", columns_log);
    gtk_widget_set_size_request(log, -1, 300);
    gtk_box_pack_start(GTK_BOX(right), log, FALSE, FALSE, 0);

    // The panel starts in the offline look until a state arrives.
    ui_schdrec_ctl_update(ctx, NULL);
    return hbox;
}

void ui_schdrec_ctl_update(app_base_t *ctx, veltrox_sched_state_t *s)
{
    ui_schdrec_ctx_t *ui = panel_of(ctx);
    if (!ui)
        return;
    // With no state, only the State row stays visible, reading OFFLINE; the five value rows and
    // the control buttons are hidden.
    if (!s) {
        ui_label_set_text_if_changed(ui->state, _("OFFLINE"));
        for (GtkWidget *row : ui->rows)
            gtk_widget_hide(row);
        gtk_widget_hide(ui->hbox);
        return;
    }
    schdrec_state_texts_t t;
    schdrec_state_texts(s, &t);
    // Only the state text goes through gettext; the time texts from schdrec_state_texts are shown
    // as given.
    ui_label_set_text_if_changed(ui->state, _(t.state));
    ui_label_set_text_if_changed(ui->now, t.now);
    ui_label_set_text_if_changed(ui->start, t.start);
    ui_label_set_text_if_changed(ui->remain, t.remain);
    ui_label_set_text_if_changed(ui->finish, t.finish);
    ui_label_set_text_if_changed(ui->dur, t.dur);
    if (t.f_recording)
        gtk_widget_show(ui->hbox);
    else
        gtk_widget_hide(ui->hbox);
    for (GtkWidget *row : ui->rows)
        gtk_widget_show(row);
}

void ui_schdrec_item_set(app_base_t *ctx, GtkListStore *store, GtkTreeIter *iter, int idx, int grid)
{
    // Both lists are read under ctx->lock. An idx outside the list, or a grid other than 0 or 1,
    // leaves the row untouched.
    platform_lock_guard guard(&ctx->lock);
    app_ctx_t *s = reinterpret_cast<app_ctx_t *>(ctx);
    if (grid == 0 && idx >= 0 && idx < ctx->reclist.count)
        plan_row(ctx, store, iter, &ctx->reclist.items[idx]);
    else if (grid == 1 && idx >= 0 && idx < s->logs.count)
        log_row(ctx, store, iter, s->logs.list[idx], idx);
}

void ui_schdrec_show_kept_row(app_base_t *ctx, int holds)
{
    // A call is queued only when holds is not negative and includes SCHDREC_HOLDS_NEW, a row is
    // kept, and no call is pending. Repeated listings before the idle runs therefore queue a
    // single call.
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    /* After the list's own redraw that follows the save. */
    if (holds >= 0 && (holds & SCHDREC_HOLDS_NEW) && p->keep_row >= 0 && !p->row_source)
        p->row_source = gdk_threads_add_idle(show_kept_row, ctx);
}

void ui_schdrec_edit_listed(app_base_t *ctx, const schdrec_edit_t *e, int holds)
{
    // A step other than SCHDREC_STEP_NONE is reported later with what the service holds; the kept
    // row is shown in either case, subject to holds.
    if (e->step != SCHDREC_STEP_NONE)
        ui_schdrec_edit_report_later(ctx, e, holds);
    ui_schdrec_show_kept_row(ctx, holds);
}

void ui_schdrec_plan_note(app_base_t *ctx)
{
    ui_schdrec_ctx_t *ui = panel_of(ctx);
    if (!ui || !ui->cut)
        return;
    const schdrec_plan_t *p = schdrec_plan_of(ctx);
    // Up to RECLIST_ITEMS_MAX planned items fit the list, so no note is shown. If the maximum were
    // 100 with 250 planned, the note names the first 100, or the first 99 when the saved item
    // takes the last row.
    if (p->planned <= RECLIST_ITEMS_MAX) {
        gtk_widget_hide(ui->cut);
        return;
    }
    char text[256];
    if (p->f_kept_past)
        snprintf(text, sizeof(text),
                 _("The schedule service plans %d items: the list shows the first %d and, last, "
                   "the item saved."),
                 p->planned, RECLIST_ITEMS_MAX - 1);
    else
        snprintf(text, sizeof(text),
                 _("The schedule service plans %d items: the list shows the first %d."),
                 p->planned, RECLIST_ITEMS_MAX);
    ui_label_set_text_if_changed(ui->cut, text);
    gtk_widget_show(ui->cut);
}

void ui_schdrec_edit_report_later(app_base_t *ctx, const schdrec_edit_t *e, int holds)
{
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    // The text is formatted now into the report's own buffer, so the idle call needs neither e nor
    // holds.
    late_report *report = new late_report();
    report->ctx = ctx;
    schdrec_edit_text(e, holds, report->text, sizeof(report->text));
    fprintf(stderr, "ui_schdrec_edit_report_later: %s\n", report->text);
    if (p->report_source) /* the newer report replaces one not shown yet */
        g_source_remove(p->report_source);
    // Runs at default idle priority; drop_report frees the report when the source ends, whether it
    // ran or was removed.
    p->report_source =
        gdk_threads_add_idle_full(G_PRIORITY_DEFAULT_IDLE, show_late_report, report, drop_report);
}

int ui_schdrec_grid_rows(app_base_t *ctx, int grid)
{
    platform_lock_guard guard(&ctx->lock);
    // Grid 0 counts reclist items; any other grid counts log records.
    return grid == 0 ? ctx->reclist.count : reinterpret_cast<app_ctx_t *>(ctx)->logs.count;
}

int *ui_schdrec_selected_items_idxs(app_base_t *ctx, int *count, int grid)
{
    *count = 0;
    // With no view for this grid yet, the result is the same as with nothing selected: NULL and a
    // count of 0.
    if (!ctx->grid[grid])
        return NULL;
    GtkTreeModel *model = NULL;
    GList *rows =
        gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->grid[grid])), &model);
    std::vector<int> idxs;
    for (GList *l = rows; l; l = l->next) {
        GtkTreePath *path = static_cast<GtkTreePath *>(l->data);
        GtkTreeIter iter;
        if (!gtk_tree_model_get_iter(model, &iter, path))
            continue;
        // Plan rows match reclist items one to one, so a row's place is its index; log rows read
        // their IDX column instead.
        int idx = gtk_tree_path_get_indices(path)[0];
        if (grid != 0)
            gtk_tree_model_get(model, &iter, SCHDREC_LOG_COLUMN_IDX, &idx, -1);
        fprintf(stderr, "ui_schdrec_selected_items_idxs_iter: idx=%d\n", idx);
        idxs.push_back(idx);
    }
    // GTK hands over the list and every path it holds, so both are freed here, after the indexes
    // are copied out.
    for (GList *l = rows; l; l = l->next)
        gtk_tree_path_free(static_cast<GtkTreePath *>(l->data));
    g_list_free(rows);
    if (idxs.empty())
        return NULL;
    // One extra slot holds the -1 end mark. For example, rows 2 and 5 selected give {2, 5, -1}
    // with a count of 2.
    int *out = static_cast<int *>(malloc((idxs.size() + 1) * sizeof(int)));
    if (!out)
        return NULL;
    for (size_t i = 0; i < idxs.size(); i++)
        out[i] = idxs[i];
    out[idxs.size()] = -1;
    *count = (int)idxs.size();
    return out;
}

bool ui_schdrec_button_click(app_base_t *ctx, int slot)
{
    // Trim passes -1, extend +1 and stop 0 to ui_schdrec_expand_press. Other slots return false so
    // the caller handles them.
    switch (slot) {
    case BUTTON_CHANNEL_STOP:
        schdrec_channel_stop(ctx);
        return true;
    case BUTTON_SCHD_CTL_TRIM_M:
        ui_schdrec_expand_press(ctx, -1);
        return true;
    case BUTTON_SCHD_CTL_TRIM_P:
        ui_schdrec_expand_press(ctx, 1);
        return true;
    case BUTTON_SCHD_CTL_STOP:
        ui_schdrec_expand_press(ctx, 0);
        return true;
    default:
        return false;
    }
}

gboolean on_grid1_key_press_event(GtkWidget *widget, GdkEventKey *event, gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    // Only in a scheduled record context. Any other key returns FALSE, after a warning, so GTK
    // goes on with its own handling.
    if (ctx->type == APP_TYPE_SCHDREC && is_preview_key(event->keyval)) {
        schdrec_item_preview(ctx);
        return TRUE;
    }
    g_warning("on_grid1_key_press_event");
    return FALSE;
}

gboolean on_grid1_button_press_event(GtkWidget *widget, GdkEventButton *event, gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    // Only a left-button double click counts; GDK sends GDK_2BUTTON_PRESS on the second press of a
    // pair.
    if (ctx->type == APP_TYPE_SCHDREC && event->button == 1 && event->type == GDK_2BUTTON_PRESS) {
        schdrec_item_preview(ctx);
        return TRUE;
    }
    g_warning("on_grid1_button_press_event");
    return FALSE;
}
