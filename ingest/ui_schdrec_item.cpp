/*
 * Builds the body of the scheduled item dialog and reads it back into a reclist item.
 * ui_schdrec_draw_item creates a private record, hangs it on item->priv and on the dialog, which
 * frees it, and fills a table of entries, day/weekday/month check buttons and profile and transfer
 * choices. ui_schdrec_finish_item then checks the start and duration and copies every field back;
 * on a bad field it focuses that field and returns 1. The end of a recording is entered as either
 * a duration or a stop time of day, and that choice carries over to the next dialog. Draw must run
 * before finish, which reaches the record through item->priv.
 */
#include "ingest/ui_schdrec_item.h"

#include <inttypes.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/strl.h"
#include "common/library/library_ui_select_item_dialog.h"
#include "common/timecode.h"
#include "common/ui_entry_filter.h"
#include "common/ui_tools.h"
#include "ingest/schdrec.h"
#include "ingest/schdrec_texts.h"
#include "ingest/ui_list_images.h"

#define _(s) gettext(s)

namespace {

// Key under which the record hangs on the dialog; priv_free runs when the dialog drops the data.
const char priv_key[] = "ui_schdrec_item_dialog";

/* One value for the whole run: the next dialog opens as the last one left. */
int mark_out_sel_last = SCHDREC_MARK_OUT_DURATION;

// Closes the library browse dialog if one is still open, then frees the record.
void priv_free(gpointer data)
{
    ui_schdrec_item_dialog_t *d = static_cast<ui_schdrec_item_dialog_t *>(data);
    if (d->lib_dialog_ctx)
        library_ui_select_item_dialog_destroy(&d->lib_dialog_ctx);
    free(d);
}

int entry_frames(GtkWidget *entry)
{
    return tc_tc2frames(gtk_entry_get_text(GTK_ENTRY(entry)));
}

// True when the entry holds no text at all.
bool entry_empty(GtkWidget *entry) { return !gtk_entry_get_text(GTK_ENTRY(entry))[0]; }

const char *entry_get(GtkWidget *entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

/* A time of day (f_day) or a whole value. */
void entry_set_tc(GtkWidget *entry, int frames, bool f_day)
{
    char tc[TC_TEXT_MAX];
    gtk_entry_set_text(GTK_ENTRY(entry), f_day ? schdrec_tc_text(frames, tc, sizeof(tc))
                                               : schdrec_whole_tc_text(frames, tc, sizeof(tc)));
}

// Activates-default makes Enter in the entry trigger the dialog's default button.
GtkWidget *text_entry(int max, const char *text)
{
    GtkWidget *e = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(e), max);
    gtk_entry_set_text(GTK_ENTRY(e), text);
    gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
    return e;
}

GtkWidget *tc_entry(int frames, bool f_day)
{
    // The length cap of TC_TEXT_MAX - 1 keeps the text within a timecode buffer with its
    // terminator.
    GtkWidget *e = text_entry(TC_TEXT_MAX - 1, "");
    ui_attach_tc_completition(e);
    entry_set_tc(e, frames, f_day);
    return e;
}

/* Shows dur in the duration/stop-time entry in the sense sel: a duration
 * whole, a stop time as a time of day, remembered with its whole duration. */
void mark_out_show(ui_schdrec_item_dialog_t *d, int sel, int start, int dur)
{
    if (sel != SCHDREC_MARK_OUT_STOP) {
        entry_set_tc(d->stop_time, dur, false);
        return;
    }
    entry_set_tc(d->stop_time, schdrec_stop_of(start, dur), true);
    // The duration and the exact start and stop texts are remembered so that mark_out_read can
    // tell when both were left untouched.
    d->held_dur = dur;
    strlcpy(d->held_start, entry_get(d->start_time), sizeof(d->held_start));
    strlcpy(d->held_stop, entry_get(d->stop_time), sizeof(d->held_stop));
}

/* The duration the entry holds in the sense sel. A stop time left as shown,
 * after an unchanged start, is the whole duration it was shown for (24 h
 * and more included); any other is the next such time of day. */
int mark_out_read(const ui_schdrec_item_dialog_t *d, int sel, int start)
{
    int v = entry_frames(d->stop_time);
    if (sel != SCHDREC_MARK_OUT_STOP)
        return v;
    // A zero held_dur means nothing is held, as the zeroed record starts. For example, 26 h from
    // 22:00 shows a stop of 00:00, which alone would read back as 2 h; left unchanged, it reads 26
    // h.
    if (d->held_dur > 0 && !strcmp(entry_get(d->start_time), d->held_start) &&
        !strcmp(entry_get(d->stop_time), d->held_stop))
        return d->held_dur;
    return schdrec_dur_from_stop(start, v);
}

void row(GtkWidget *table, int r, GtkWidget *label, GtkWidget *content)
{
    // Column 0 belongs to the logo. A NULL label leaves column 1 free for a widget attached by
    // hand.
    if (label)
        gtk_table_attach(GTK_TABLE(table), label, 1, 2, r, r + 1, GTK_FILL, GTK_FILL, 4, 2);
    gtk_table_attach(GTK_TABLE(table), content, 2, 3, r, r + 1,
                     (GtkAttachOptions)(GTK_FILL | GTK_EXPAND), GTK_FILL, 4, 2);
}

GtkWidget *label(const char *text)
{
    // Translated and right-aligned, so the labels line up against their fields.
    GtkWidget *l = gtk_label_new(_(text));
    gtk_misc_set_alignment(GTK_MISC(l), 1.0, 0.5);
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_RIGHT);
    return l;
}

/* Check buttons for the bits first..last of mask, in rows of `per_row`. */
GtkWidget *checks(GtkWidget **out, int kind, int first, int last, int per_row, int64_t mask)
{
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    GtkWidget *line = NULL;
    for (int bit = first; bit <= last; bit++) {
        // A new line starts every per_row bits from first; days 0..30 at 16 per row give lines of
        // 16 and 15.
        if ((bit - first) % per_row == 0) {
            line = gtk_hbox_new(FALSE, 0);
            gtk_box_pack_start(GTK_BOX(box), line, FALSE, FALSE, 0);
        }
        char name[16];
        // Day bits are labelled by number, bit 0 as "1"; the other kinds by their translated mask
        // name, cut to 15 characters.
        if (kind == SCHDREC_MASK_DAY)
            snprintf(name, sizeof(name), "%d", bit + 1);
        else
            strlcpy(name, _(schdrec_mask_name(kind, bit)), sizeof(name));
        out[bit] = gtk_check_button_new_with_label(name);
        // out is indexed by absolute bit, so it needs room for last + 1 entries. The unsigned
        // shift reads each bit without sign extension.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(out[bit]), (uint64_t)mask >> bit & 1);
        gtk_box_pack_start(GTK_BOX(line), out[bit], FALSE, FALSE, 0);
    }
    return box;
}

int64_t checks_mask(GtkWidget **in, int count)
{
    // Bits whose button slot is NULL count as unset.
    int64_t mask = 0;
    for (int bit = 0; bit < count; bit++)
        if (in[bit] && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(in[bit])))
            mask |= (int64_t)1 << bit;
    return mask;
}

/* The choice moved: the entry is read in its old sense and shown in the
 * new one. */
void on_mark_out_changed(GtkComboBox *combo, gpointer data)
{
    ui_schdrec_item_dialog_t *d = static_cast<ui_schdrec_item_dialog_t *>(data);
    int sel = gtk_combo_box_get_active(combo);
    // Remembered for the next dialog of this run.
    mark_out_sel_last = sel;
    // An empty start is filled with zero, so the conversion has a start to count from.
    if (entry_empty(d->start_time))
        gtk_entry_set_text(GTK_ENTRY(d->start_time), "00:00:00:00");
    if (entry_empty(d->stop_time))
        return;
    int start = entry_frames(d->start_time);
    // With two choices, the entry still holds its value in the sense other than the new one, so it
    // is read in that sense.
    int dur = mark_out_read(
        d, sel == SCHDREC_MARK_OUT_STOP ? SCHDREC_MARK_OUT_DURATION : SCHDREC_MARK_OUT_STOP, start);
    // A negative result gets one day added; one that is still negative empties the entry rather
    // than showing a bad value.
    if (dur < 0)
        dur += schdrec_day_frames();
    if (dur < 0) {
        gtk_entry_set_text(GTK_ENTRY(d->stop_time), "");
        return;
    }
    mark_out_show(d, sel, start, dur);
}

void on_path_browse(GtkButton *button, gpointer data)
{
    ui_schdrec_item_dialog_t *d = static_cast<ui_schdrec_item_dialog_t *>(data);
    // Created on first use and reused for later browses of the same dialog; priv_free or a
    // successful finish destroys it.
    if (!d->lib_dialog_ctx)
        library_ui_select_item_dialog_create(&d->lib_dialog_ctx, d->dlg, _("Select PATH"),
                                             d->ctx->app->lib.url);
    if (!d->lib_dialog_ctx)
        return;
    int paths_cnt = 0;
    char **paths = NULL;
    library_ui_select_item_dialog_run(d->lib_dialog_ctx, NULL, &paths_cnt, &paths, NULL, NULL);
    // Only the first chosen path is taken; the returned list is freed either way.
    if (paths_cnt > 0 && paths && paths[0])
        gtk_entry_set_text(GTK_ENTRY(d->path), paths[0]);
    library_ui_select_item_dialog_list_destroy(&paths);
}

GtkWidget *profiles_choice(ui_schdrec_item_dialog_t *d, const reclist_item_t *item)
{
    // Entry 0 is the empty choice, meaning no profile; profile i sits at entry i + 1. Profiles are
    // listed up to INSTANCE_PROFILES_MAX.
    const instance_t *app = d->ctx->app;
    GtkWidget *combo = gtk_combo_box_new_text();
    gtk_combo_box_append_text(GTK_COMBO_BOX(combo), "");
    for (int i = 0; i < app->profiles_cnt && i < INSTANCE_PROFILES_MAX; i++)
        gtk_combo_box_append_text(GTK_COMBO_BOX(combo), app->profiles_data[i].name);
    int found = schdrec_profile_find(app, item->profile_mode, item->profile_enc);
    d->origin_entry = -1;
    if (found >= 0) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), found + 1);
    } else if (item->profile_mode[0] && item->profile_enc[0]) {
        gtk_combo_box_append_text(GTK_COMBO_BOX(combo), _("<ORIGIN>"));
        d->origin_entry = app->profiles_cnt + 1;
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), d->origin_entry);
    } else {
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    }
    return combo;
}

/* The choice of the library's transfer targets (d->transfers), with the
 * item's own target kept as an entry of its own when it is not among them;
 * a list that could not be read is said under it. Returns the row. */
GtkWidget *transfers_choice(ui_schdrec_item_dialog_t *d, const reclist_item_t *item)
{
    GtkWidget *combo = d->transfers = gtk_combo_box_new_text();
    gtk_combo_box_append_text(GTK_COMBO_BOX(combo), "");
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    // With no library URL no list is asked for and r is 0, so the choice holds only the empty
    // entry and any kept target.
    int r = d->ctx->app->lib.url[0]
                ? veltrox_filetransfer_targets_list(d->ctx->app->lib.url, 0,
                                                    SCHDREC_TRANSFER_TARGETS_MAX, d->trg)
                : 0;
    /* Never more than the room asked for, whatever the count says. */
    d->trg_cnt = r < 0 ? 0 : r > SCHDREC_TRANSFER_TARGETS_MAX ? SCHDREC_TRANSFER_TARGETS_MAX : r;
    bool found = false;
    for (int i = 0; i < d->trg_cnt; i++) {
        gtk_combo_box_append_text(GTK_COMBO_BOX(combo), d->trg[i].title);
        // Targets are matched by id but shown by title; the first match is chosen.
        if (!found && item->transfer[0] && !strcmp(item->transfer, d->trg[i].id)) {
            gtk_combo_box_set_active(GTK_COMBO_BOX(combo), i + 1);
            found = true;
        }
    }
    d->transfer_kept_entry = -1;
    if (item->transfer[0] && !found) {
        strlcpy(d->transfer_kept, item->transfer, sizeof(d->transfer_kept));
        gchar *shown = g_strdup_printf(_("%s (not among the targets)"), item->transfer);
        gtk_combo_box_append_text(GTK_COMBO_BOX(combo), shown);
        g_free(shown);
        d->transfer_kept_entry = d->trg_cnt + 1;
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), d->transfer_kept_entry);
    }
    // A negative r is the listing's error; the combo then comes back in a box with a note naming
    // that error below it.
    if (r >= 0)
        return combo;

    fprintf(stderr, "%s: veltrox_filetransfer_targets_list => %d\n", __func__, r);
    gchar *note = g_strdup_printf(_("The transfer targets could not be read (error %d)."), r);
    d->transfers_note = gtk_label_new(note);
    g_free(note);
    gtk_misc_set_alignment(GTK_MISC(d->transfers_note), 0.0, 0.5);
    gtk_label_set_line_wrap(GTK_LABEL(d->transfers_note), TRUE);
    GtkWidget *box = gtk_vbox_new(FALSE, 2);
    gtk_box_pack_start(GTK_BOX(box), combo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), d->transfers_note, FALSE, FALSE, 0);
    return box;
}

// Removes tabs, CRs and LFs in place: "a\tb\n" becomes "ab".
void strip_controls(char *s)
{
    char *w = s;
    for (const char *r = s; *r; r++)
        if (*r != '\t' && *r != '\r' && *r != '\n')
            *w++ = *r;
    *w = 0;
}

void entry_text(GtkWidget *entry, char *out, size_t size)
{
    // Copies at most size - 1 characters, then strips control characters from the copy.
    strlcpy(out, gtk_entry_get_text(GTK_ENTRY(entry)), size);
    strip_controls(out);
}

// Puts focus on the bad field and returns 1, the failure value of the finish callback.
int invalid(GtkWidget *entry)
{
    gtk_widget_grab_focus(entry);
    return 1;
}

} // namespace

// The sense, duration or stop time, that the last dialog left selected.
int ui_schdrec_mark_out_sel(void) { return mark_out_sel_last; }

int ui_schdrec_draw_item(app_base_t *ctx, GtkWidget *dlg, GtkWidget *box, reclist_item_t *item)
{
    // Returns -12 when the record cannot be allocated.
    ui_schdrec_item_dialog_t *d =
        static_cast<ui_schdrec_item_dialog_t *>(calloc(1, sizeof(ui_schdrec_item_dialog_t)));
    if (!d)
        return -12;
    d->ctx = ctx;
    d->dlg = dlg;
    /* The item as the operator saw it: the edit acts on it alone. */
    if (item->idx != -1)
        schdrec_plan_of(ctx)->seen = *item;
    // The dialog owns the record through priv_free, so item->priv points to freed memory once the
    // dialog is gone.
    item->priv = d;
    g_object_set_data_full(G_OBJECT(dlg), priv_key, d, priv_free);

    // Eleven rows for at most eleven fields, with the logo spanning all of them in column 0.
    d->table = gtk_table_new(11, 3, FALSE);
    GtkWidget *logo = ui_create_image_inline(item_edit_dlg_image);
    gtk_table_attach(GTK_TABLE(d->table), logo, 0, 1, 0, 11, GTK_FILL, GTK_FILL, 8, 8);

    int r = 0;
    d->start_time = tc_entry(item->start_time, true);
    row(d->table, r++, label("Start time:"), d->start_time);

    d->mark_out_sel = gtk_combo_box_new_text();
    gtk_combo_box_append_text(GTK_COMBO_BOX(d->mark_out_sel), _("Duration:"));
    gtk_combo_box_append_text(GTK_COMBO_BOX(d->mark_out_sel), _("Stop time:"));
    gtk_combo_box_set_active(GTK_COMBO_BOX(d->mark_out_sel), mark_out_sel_last);
    // The stop entry gets the item's value only when the item has a duration.
    d->stop_time = tc_entry(-1, false);
    if (item->dur >= 0)
        mark_out_show(d, mark_out_sel_last, item->start_time, item->dur);
    // The sense combo is attached in the label column itself, so row() is given no label.
    gtk_table_attach(GTK_TABLE(d->table), d->mark_out_sel, 1, 2, r, r + 1, GTK_FILL, GTK_FILL, 4,
                     2);
    row(d->table, r++, NULL, d->stop_time);
    // Connected after the initial choice is set, so that setting does not trigger a conversion.
    g_signal_connect(d->mark_out_sel, "changed", G_CALLBACK(on_mark_out_changed), d);

    // The custom timecode row is shown only when the item already has one.
    d->tc_shown = item->tc >= 0;
    d->tc = tc_entry(item->tc, false);
    GtkWidget *tc_label = label("CUSTOM TC:");
    row(d->table, r++, tc_label, d->tc);

    // schd[2], schd[3] and schd[4] are the weekday, day and month masks; finish writes them back
    // from the same buttons.
    row(d->table, r++, label("Weekday:"),
        checks(d->weekday, SCHDREC_MASK_WEEKDAY, 0, 6, 7, item->schd[2]));
    row(d->table, r++, label("Day:"), checks(d->day, SCHDREC_MASK_DAY, 0, 30, 16, item->schd[3]));
    row(d->table, r++, label("Month:"),
        checks(d->month, SCHDREC_MASK_MONTH, 0, 11, 6, item->schd[4]));

    d->title = text_entry(260, item->title);
    ui_attach_entry_filter_media_id(d->title);
    row(d->table, r++, label("Title:"), d->title);
    d->prefix = text_entry(260, item->prefix);
    row(d->table, r++, label("Prefix:"), d->prefix);

    d->path = text_entry(260, item->path);
    d->path_browse = gtk_button_new_with_label("...");
    g_signal_connect(d->path_browse, "clicked", G_CALLBACK(on_path_browse), d);
    d->path_hbox = gtk_hbox_new(FALSE, 2);
    gtk_box_pack_start(GTK_BOX(d->path_hbox), d->path, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(d->path_hbox), d->path_browse, FALSE, FALSE, 0);
    row(d->table, r++, label("Path:"), d->path_hbox);

    // With no profiles, d->profiles stays NULL and finish leaves the item's profile untouched.
    if (ctx->app->profiles_cnt > 0) {
        d->profiles = profiles_choice(d, item);
        row(d->table, r++, label("Profile:"), d->profiles);
    }
    row(d->table, r++, label("Transfer:"), transfers_choice(d, item));

    // show_all would also show the timecode row, so that row is hidden again after it.
    gtk_widget_show_all(d->table);
    if (!d->tc_shown) { /* kept, hidden and empty; the read-back keeps the item's */
        gtk_widget_hide(tc_label);
        gtk_widget_hide(d->tc);
    }
    gtk_box_pack_start(GTK_BOX(box), d->table, TRUE, TRUE, 0);
    return 0;
}

int ui_schdrec_finish_item(app_base_t *ctx, GtkWidget *dlg, GtkWidget *box, reclist_item_t *item)
{
    // Returns -22 when draw_item did not attach a record.
    ui_schdrec_item_dialog_t *d = static_cast<ui_schdrec_item_dialog_t *>(item->priv);
    if (!d)
        return -22;
    if (entry_empty(d->start_time))
        return invalid(d->start_time);
    if (entry_empty(d->stop_time))
        return invalid(d->stop_time);
    // The start must fall within one day; e.g. a parsed start of a full day or more is refused.
    int start = entry_frames(d->start_time);
    /* The service counts starts in seconds of one day. */
    if (start < 0 || start >= schdrec_day_frames())
        return invalid(d->start_time);
    int dur =
        mark_out_read(d, gtk_combo_box_get_active(GTK_COMBO_BOX(d->mark_out_sel)), start);
    // A stop earlier than the start reads as negative and is moved to the next day by adding one
    // day's frames.
    if (dur < 0)
        dur += schdrec_day_frames();
    /* It goes out in whole seconds: less than half of one would be none. */
    if (dur <= 0 || schdrec_frames2sec(dur) <= 0)
        return invalid(d->stop_time);

    entry_text(d->title, item->title, sizeof(item->title));
    entry_text(d->path, item->path, sizeof(item->path));
    entry_text(d->prefix, item->prefix, sizeof(item->prefix));
    item->start_time = start;
    item->dur = dur;
    // The timecode is read back only when shown; an emptied entry clears it to -1.
    if (d->tc_shown)
        item->tc = entry_empty(d->tc) ? -1 : entry_frames(d->tc);
    item->schd[2] = checks_mask(d->weekday, 7);
    item->schd[3] = checks_mask(d->day, 31);
    item->schd[4] = checks_mask(d->month, 12);

    if (d->profiles) {
        int p = gtk_combo_box_get_active(GTK_COMBO_BOX(d->profiles));
        // Entry 0 or no choice clears the profile. The <ORIGIN> entry, or one past the list, keeps
        // the item's own mode and encoder.
        if (p <= 0) {
            item->profile_mode[0] = item->profile_enc[0] = 0;
        } else if (p != d->origin_entry && p <= ctx->app->profiles_cnt) {
            const instance_profile_t *prof = &ctx->app->profiles_data[p - 1];
            strlcpy(item->profile_mode, prof->mode, sizeof(item->profile_mode));
            strlcpy(item->profile_enc, prof->enc, sizeof(item->profile_enc));
        }
    }
    // Entries 1..trg_cnt map to the listed targets' ids, and the kept entry to the item's old
    // target; any other choice clears the transfer.
    int t = gtk_combo_box_get_active(GTK_COMBO_BOX(d->transfers));
    if (t > 0 && t <= d->trg_cnt)
        strlcpy(item->transfer, d->trg[t - 1].id, sizeof(item->transfer));
    else if (t > 0 && t == d->transfer_kept_entry)
        strlcpy(item->transfer, d->transfer_kept, sizeof(item->transfer));
    else
        item->transfer[0] = 0;

    fprintf(stderr,
            "%s: weekday=[%" PRIx64 "], day=[%" PRIx64 "], month=[%" PRIx64
            "], start_time=[%d], dur=[%d], path=[%s], title=[%s], mode=[%s], enc=[%s]\n",
            __func__, item->schd[2], item->schd[3], item->schd[4], item->start_time, item->dur,
            item->path, item->title, item->profile_mode, item->profile_enc);
    // Closed on success only; after a refused field it stays for another browse, and priv_free
    // closes it with the dialog.
    if (d->lib_dialog_ctx)
        library_ui_select_item_dialog_destroy(&d->lib_dialog_ctx);
    return 0;
}
