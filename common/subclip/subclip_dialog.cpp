/*
 * Builds, runs and tears down the modal subclip editor. open_editor fills a subclip_dialog_t from
 * its arguments and derives the clip's rate, its whole length and the display offset from the
 * item. It then builds the widgets, shows the marks and the list, and cues the clip on the preview
 * channel unless the caller already has (SUBCLIP_VIEW_CUED). After that it connects the signals,
 * registers the status callback and blocks in run until a save succeeds or the operator accepts
 * leaving. close_editor hands the list back through psubclips, stops status delivery and queued
 * idle work, stops the channel, removes the editor's clip and frees the dialog and the record.
 */
#include "common/subclip/subclip_dialog_priv.h"

#include <libintl.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "common/srv/srv_result.h"
#include "common/timecode.h"
#include "common/timeline_subclip.h"
#include "common/ui_dlg.h"
#include "common/ui_text_keep.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"

#include "subclip/subclip_images_pixdata.inc"

#define _(text) gettext(text)

namespace {

// build stores the record on the dialog widget under this key, and subclip_dialog_of reads it back
// from there.
const char record_key[] = "subclip_dialog_t";

/* Ids 1 to 12 show their hookup name, 13 to 16 their tooltip. */
const ui_button_desc_t buttons[] = {
    {BUTTON_GOTO_MARKIN, "", NULL, NULL, "subclip_goto_markin", subclip_goto_markin},
    {BUTTON_GOTO_MARKOUT, "", NULL, NULL, "subclip_goto_markout", subclip_goto_markout},
    {BUTTON_MARKIN, "", NULL, NULL, "subclip_markin", subclip_markin},
    {BUTTON_MARKOUT, "", NULL, NULL, "subclip_markout", subclip_markout},
    {BUTTON_ONE_SEC_MINUS, "", NULL, NULL, "subclip_one_sec_minus", subclip_one_sec_minus},
    {BUTTON_ONE_SEC_PLUS, "", NULL, NULL, "subclip_one_sec_plus", subclip_one_sec_plus},
    {BUTTON_PLAY, "", NULL, NULL, "subclip_play", subclip_play},
    {BUTTON_PAUSE, "", NULL, NULL, "subclip_pause", subclip_pause},
    {BUTTON_SPEED_DOWN, "", NULL, NULL, "subclip_speed_down", subclip_speed_down},
    {BUTTON_SPEED_UP, "", NULL, NULL, "subclip_speed_up", subclip_speed_up},
    {BUTTON_STEP_BACK, "", NULL, NULL, "subclip_step_back", subclip_step_back},
    {BUTTON_STEP_FORWARD, "", NULL, NULL, "subclip_step_forward", subclip_step_forward},
    {BUTTON_SUBCLIP_ADD, "Add as new subclip", NULL, NULL, "", subclip_add_new},
    {BUTTON_SUBCLIP_SAVE, "Save subclip", NULL, NULL, "", subclip_save},
    {BUTTON_SUBCLIP_UNDO, "Undo subclip", NULL, NULL, "", subclip_undo},
    {BUTTON_SUBCLIP_DELETE, "Delete subclip", NULL, NULL, "", subclip_delete},
    {0, NULL, NULL, NULL, NULL, NULL},
};

// Every button's click arrives here with the record given at connect time. A widget with no
// descriptor under "ui_button_desc_t" is ignored; otherwise its id goes to subclip_dialog_button.
void on_button_clicked(GtkWidget *button, gpointer data)
{
    const ui_button_desc_t *info =
        (const ui_button_desc_t *)g_object_get_data(G_OBJECT(button), "ui_button_desc_t");
    if (info)
        subclip_dialog_button((subclip_dialog_t *)data, info->id);
}

// Names the widget after its hookup only when that is non-empty, so the four list buttons keep
// their default name. A width or height of -1 keeps the natural size. The widget is stored in
// entries[slot] only when slot is non-zero, so the list buttons, made with slot 0, are not kept.
GtkWidget *button(subclip_dialog_t *dlg, int id, int slot, int width, int height)
{
    GtkWidget *b = ui_create_button_image(ui_button_lookup(buttons, id));
    const ui_button_desc_t *info = ui_button_lookup(buttons, id);
    if (info->hookup && *info->hookup)
        gtk_widget_set_name(b, info->hookup);
    gtk_widget_set_size_request(b, width, height);
    g_signal_connect(b, "clicked", G_CALLBACK(on_button_clicked), dlg);
    if (slot)
        dlg->entries[slot] = b;
    return b;
}

GtkWidget *position_entry(subclip_dialog_t *dlg, int slot, const char *name)
{
    GtkWidget *e = gtk_entry_new();
    gtk_widget_set_name(e, name);
    gtk_entry_set_width_chars(GTK_ENTRY(e), 12);
    gtk_entry_set_max_length(GTK_ENTRY(e), 12);
    gtk_entry_set_alignment(GTK_ENTRY(e), 0.5);
    dlg->entries[slot] = e;
    return e;
}

/* A label over a widget over another. */
GtkWidget *column(const char *label, GtkWidget *mid, GtkWidget *bottom)
{
    GtkWidget *vbox = gtk_vbox_new(FALSE, 2);
    gtk_box_pack_start(GTK_BOX(vbox), gtk_label_new(label), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), mid, FALSE, FALSE, 0);
    GtkWidget *align = gtk_alignment_new(0.5, 0.5, 0, 0);
    gtk_container_add(GTK_CONTAINER(align), bottom);
    gtk_box_pack_start(GTK_BOX(vbox), align, FALSE, FALSE, 0);
    return vbox;
}

/* "HOST:PORT" into the preview's host and its NDI source name. A host
 * without a port is reached on HTTP's port 80, so its source is named
 * after that port. */
void preview_names(const char *host, std::string *ip, std::string *source)
{
    // The split is at the last colon. For example, "host:9000" gives ip "host" and source
    // "VeltroxIO_9000", while "host" or "host:" gives source "VeltroxIO_80".
    std::string h = host;
    size_t colon = h.rfind(':');
    *ip = colon == std::string::npos ? h : h.substr(0, colon);
    std::string port = colon == std::string::npos || colon + 1 == h.size() ? "80"
                                                                           : h.substr(colon + 1);
    *source = "VeltroxIO_" + port;
}

// Lays the body out top to bottom: the preview, the row of position entries, the timeline and the
// transport row. Edit mode adds the title row; with a list, the list follows. Widgets that other
// code reads are kept in dlg->entries by slot. Slots for widgets that view modes do not create are
// skipped by set_entry and connect_entry.
void build(subclip_dialog_t *dlg, GtkWidget *window)
{
    // Only edit mode has Save (ACCEPT). The view modes offer Close alone, so run never sees ACCEPT
    // there and never reads the title entry that only edit mode builds.
    const bool edit = dlg->f_ro == SUBCLIP_EDIT;
    veltrox_lib_item_t *item = dlg->subclip->parent;
    if (edit)
        dlg->dialog = gtk_dialog_new_with_buttons(
            item->full, GTK_WINDOW(window), GTK_DIALOG_MODAL, GTK_STOCK_SAVE,
            GTK_RESPONSE_ACCEPT, GTK_STOCK_CLOSE, GTK_RESPONSE_REJECT, NULL);
    else
        dlg->dialog = gtk_dialog_new_with_buttons(item->full, GTK_WINDOW(window),
                                                  GTK_DIALOG_MODAL, GTK_STOCK_CLOSE,
                                                  GTK_RESPONSE_CLOSE, NULL);
    g_object_set_data(G_OBJECT(dlg->dialog), record_key, dlg);
    GtkWidget *body = GTK_DIALOG(dlg->dialog)->vbox;

    std::string ip, source;
    preview_names(dlg->srv->host, &ip, &source);
    // The NDI preview of the channel, fixed at 480 by 270 and centred by the alignment.
    GtkWidget *preview = veltrox_io_preview_create(ip.c_str(), source.c_str(), 480, 270);
    GtkWidget *palign = gtk_alignment_new(0.5, 0.5, 0, 0);
    gtk_container_add(GTK_CONTAINER(palign), preview);
    gtk_box_pack_start(GTK_BOX(body), palign, FALSE, FALSE, 2);

    GtkWidget *row = gtk_hbox_new(TRUE, 8);
    if (edit)
        gtk_box_pack_start(GTK_BOX(row),
                           column(_("MARK IN"), position_entry(dlg, ENTRY_MARK_IN, "mark_in"),
                                  button(dlg, BUTTON_SPEED_DOWN, ENTRY_CTL_FAST_REV, 60, 30)),
                           TRUE, TRUE, 0);
    dlg->entries[ENTRY_SPEED] = gtk_label_new("0.0X");
    gtk_box_pack_start(GTK_BOX(row),
                       column(_("CURRENT"), position_entry(dlg, ENTRY_CURR, "current"),
                              dlg->entries[ENTRY_SPEED]),
                       TRUE, TRUE, 0);
    if (edit)
        gtk_box_pack_start(GTK_BOX(row),
                           column(_("MARK OUT"), position_entry(dlg, ENTRY_MARK_OUT, "mark_out"),
                                  button(dlg, BUTTON_SPEED_UP, ENTRY_CTL_FAST_FWD, 60, 30)),
                           TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(body), row, FALSE, FALSE, 2);

    veltrox_lib_subclip_t *s = dlg->subclip;
    // Every time given to the timeline is in seconds at the clip's rate. The mark-in is passed
    // twice, and the mark-out is the range's last frame, mark_in + duration - 1. For example,
    // mark_in 100 with duration 50 gives frame 149.
    GtkWidget *timeline = timeline_subclip_new(
        800, (gfloat)item->duration, (gfloat)subclip_frames2sec(dlg->rate, s->mark_in),
        (gfloat)subclip_frames2sec(dlg->rate, s->mark_in),
        (gfloat)subclip_frames2sec(dlg->rate, subclip_last_frame(s)), 0, 100, dlg->f_ro);
    // The display offset is in frames and is the same one the entries use, so the timeline and the
    // entries show the same times.
    timeline_subclip_set_timecode_offset(TIMELINE_SUBCLIP(timeline), dlg->timecode);
    // subclip_dialog_focus_timeline grabs focus on the timeline to bring the keys back to the
    // dialog, and that needs the widget to be focusable.
    gtk_widget_set_can_focus(timeline, TRUE);
    dlg->entries[ENTRY_TIMELINE] = timeline;
    gtk_box_pack_start(GTK_BOX(body), timeline, FALSE, FALSE, 2);

    GtkWidget *transport = gtk_hbox_new(FALSE, 2);
    // The expanding empty labels on both ends centre the fixed-size buttons between them.
    gtk_box_pack_start(GTK_BOX(transport), gtk_label_new(""), TRUE, TRUE, 0);
    // Left to right order of the transport row. Entries marked edit_only are not built in view
    // modes, so their slots stay empty.
    struct {
        int id, slot;
        bool edit_only;
    } const row_buttons[] = {
        {BUTTON_ONE_SEC_MINUS, ENTRY_CTL_ONE_SEC_MINUS, false},
        {BUTTON_MARKIN, ENTRY_SET_MARK_IN, true},
        {BUTTON_GOTO_MARKIN, ENTRY_GOTO_MARK_IN, true},
        {BUTTON_STEP_BACK, ENTRY_CTL_STEP_REV, false},
        {BUTTON_PAUSE, ENTRY_CTL_PAUSE, false},
        {BUTTON_PLAY, ENTRY_CTL_PLAY, false},
        {BUTTON_STEP_FORWARD, ENTRY_CTL_STEP_FWD, false},
        {BUTTON_GOTO_MARKOUT, ENTRY_GOTO_MARK_OUT, true},
        {BUTTON_MARKOUT, ENTRY_SET_MARK_OUT, true},
        {BUTTON_ONE_SEC_PLUS, ENTRY_CTL_ONE_SEC_PLUS, false},
    };
    for (const auto &b : row_buttons)
        if (edit || !b.edit_only)
            gtk_box_pack_start(GTK_BOX(transport), button(dlg, b.id, b.slot, 50, 30), FALSE,
                               FALSE, 0);
    gtk_box_pack_start(GTK_BOX(transport), gtk_label_new(""), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(body), transport, FALSE, FALSE, 2);

    if (edit) {
        GtkWidget *title_row = gtk_hbox_new(FALSE, 2);
        gtk_box_pack_start(GTK_BOX(title_row), gtk_label_new(_("Title: ")), FALSE, FALSE, 0);
        GtkWidget *title = gtk_entry_new();
        gtk_widget_set_name(title, "title");
        gtk_entry_set_max_length(GTK_ENTRY(title), 260);
        dlg->entries[ENTRY_TITLE] = title;
        gtk_box_pack_start(GTK_BOX(title_row), title, TRUE, TRUE, 0);
        // The loop needs the four list ids to be consecutive from BUTTON_SUBCLIP_ADD to
        // BUTTON_SUBCLIP_DELETE. They are made with slot 0, so they are never stored in entries.
        if (dlg->f_list)
            for (int id = BUTTON_SUBCLIP_ADD; id <= BUTTON_SUBCLIP_DELETE; id++)
                gtk_box_pack_start(GTK_BOX(title_row), button(dlg, id, 0, -1, -1), FALSE,
                                   FALSE, 0);
        gtk_box_pack_start(GTK_BOX(body), title_row, FALSE, FALSE, 2);
    }
    // The list is shown whenever psubclips was given, in view modes as well as in edit mode.
    if (dlg->f_list) {
        GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                       GTK_POLICY_AUTOMATIC);
        gtk_widget_set_size_request(scroll, -1, 400);
        gtk_container_add(GTK_CONTAINER(scroll), subclip_dialog_list_create(dlg));
        gtk_box_pack_start(GTK_BOX(body), scroll, TRUE, TRUE, 2);
    }
}

// A click anywhere on the dialog sends focus back to the timeline so the keys work again.
// Returning FALSE lets the click still reach the widget under it.
gboolean on_dialog_button_press(GtkWidget *, GdkEventButton *, gpointer data)
{
    subclip_dialog_focus_timeline((subclip_dialog_t *)data);
    return FALSE;
}

// The timeline reports seconds. They are turned into clip frames at the clip's rate and sought on
// the editor's own clip.
void on_timeline_pos(GtkWidget *, gfloat t, gpointer data)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    subclip_dialog_seek(dlg, subclip_sec2frames(dlg->rate, t));
}

/* Nothing is cued over a channel that did not confirm its stop and pause:
 * the operator is told and sees what the channel shows. The clip goes
 * behind whatever the channel holds, so it is found again in the list by
 * its cookie and sought by its index, which makes it current. */
void cue(subclip_dialog_t *dlg)
{
    // The order matters: stop, cue with the display offset, pause, append the editor's clip, then
    // seek to the mark-in. Each step that fails has been told, and it ends the cue.
    char *url = dlg->srv->url;
    if (subclip_preview_told(dlg->dialog, veltrox_stop(url), "the stop of the preview channel"))
        return;
    /* A channel that gives no answer ends the cue, told once. */
    if (subclip_dialog_told(dlg, veltrox_cue_play_with_data(url, dlg->timecode)))
        return;
    if (subclip_preview_told(dlg->dialog, veltrox_pause(url), "the pause of the preview channel"))
        return;
    // This is set before the append, so close_editor also removes a clip whose append answer was
    // lost.
    dlg->own_sent = 1;
    // The clip is appended tagged with own_cookie. subclip_dialog_own_idx and subclip_own_remove
    // later find it on the channel by that cookie.
    int r = veltrox_playlist_append(url, dlg->subclip->parent->full, 0, dlg->whole, (char *)"",
                                    (char *)"", dlg->own_cookie);
    // A channel that gave no answer was told about by subclip_dialog_told. A refusal is still
    // negative and is told just below.
    if (subclip_dialog_told(dlg, r))
        return;
    if (r < 0) {
        srv_result_tell(dlg->dialog, "PREVIEW", r, "the append of the clip to the preview channel",
                        NULL);
        return;
    }
    int idx;
    // subclip_dialog_own_idx uses the latest status, or else searches the channel's list. It tells
    // the operator itself whenever it fails.
    if (subclip_dialog_own_idx(dlg, "The seek to the mark-in", &idx) < 0)
        return;
    // Seeking by index makes the editor's clip current and puts it at the mark-in, in clip frames.
    r = veltrox_playlist_seek_to(url, idx, dlg->subclip->mark_in);
    if (!subclip_dialog_told(dlg, r) && r < 0)
        srv_result_tell(dlg->dialog, "PREVIEW", r,
                        "the seek to the clip on the preview channel (its marks cannot be set "
                        "while another clip is current)",
                        NULL);
}

// An edited range always counts as unsaved work. A dirty list counts only when the editor has a
// list.
bool unsaved(const subclip_dialog_t *dlg)
{
    return dlg->f_dirty || (dlg->f_list && dlg->subclips_dirty);
}

/* A save that failed leaves the editor open: its list is the operator's
 * only copy of the work. */
int save_list(subclip_dialog_t *dlg)
{
    // peek gives an array that is freed here, while the records in it are only lent to the
    // callback. When it fails, the negative result keeps the editor open with its list.
    veltrox_lib_subclip_t **list = subclip_dialog_list_peek(dlg);
    if (!list) {
        ui_show_error(dlg->dialog, dlg->subclip->parent->full,
                      _("Out of memory: the subclips are not saved"));
        return -12;
    }
    int r = dlg->save(dlg->dialog, list, dlg->save_data);
    free(list);
    return r;
}

/* Runs the dialog until it may close; 1 when saved. */
int run(subclip_dialog_t *dlg)
{
    for (;;) {
        // ACCEPT saves only when the range check passes and the list save (if any) succeeds; any
        // failure goes round again with the dialog still open. Every other response, such as Close
        // or the window being closed, ends the dialog. When work is unsaved it first asks, and a
        // refusal loops back.
        gint r = gtk_dialog_run(GTK_DIALOG(dlg->dialog));
        if (r == GTK_RESPONSE_ACCEPT) {
            if (subclip_dialog_check_range(dlg) < 0)
                continue;
            // The title is copied from the entry into the record before the list is saved, so the
            // saved rows include the edited title.
            strlcpy_utf8(dlg->subclip->title,
                         ui_text_keep_entry_get(dlg->entries[ENTRY_TITLE]),
                         sizeof(dlg->subclip->title));
            if (dlg->save && dlg->f_list && save_list(dlg) < 0)
                continue;
            return 1;
        }
        if (!unsaved(dlg) || ui_dialog_ok_cancel(_("Subclips not saved! Are you sure to quit?")))
            return 0;
    }
}

// The caller's old list is freed and replaced by the editor's list, whether or not it was saved,
// as the header promises.
void close_editor(subclip_dialog_t *dlg, veltrox_lib_subclip_t ***psubclips)
{
    if (dlg->f_list) {
        veltrox_lib_subclip_t **list = subclip_dialog_list_take(dlg);
        veltrox_lib_list_subclips_free(psubclips);
        *psubclips = list;
    }
    /* The callback never waits for this thread, so clearing it here cannot
     * deadlock; once cleared it queues nothing more, and what it queued goes. */
    if (dlg->status_cb_idx >= 0)
        srv_status_cb_clear(dlg->srv, dlg->status_cb_idx);
    // Removes every idle source whose data is this record, repeating until none is left. This runs
    // after the status callback is cleared, so nothing can queue another one, and no queued
    // callback runs on the deleted record.
    while (g_idle_remove_by_data(dlg))
        ;
    /* A channel left not stopped is told before the editor goes; a silent
     * one is asked nothing more. */
    char *url = dlg->srv->url;
    // The channel is stopped in every mode, SUBCLIP_VIEW_CUED included.
    int r = veltrox_stop(url);
    bool silent = srv_result_kind(r) == SRV_RESULT_UNANSWERED;
    subclip_preview_told(dlg->dialog, r, "the stop of the preview channel");
    /* The clip the editor appended goes with it; other clips stay. */
    if (!silent && dlg->own_sent) {
        // own_sent is also set in open_editor for a cued clip. So the caller's cued clip is
        // removed too, and only the clip with this cookie is removed.
        r = subclip_own_remove(url, dlg->own_cookie);
        srv_result_tell(dlg->dialog, "PREVIEW", r,
                        "the removal of the clip from the preview channel",
                        "The clip may still be on the preview channel.");
    }
    // The dialog is destroyed before the record it points to is deleted.
    gtk_widget_destroy(dlg->dialog);
    delete dlg;
}

} // namespace

// Gives NULL for a NULL widget and for any widget that carries no record under record_key.
subclip_dialog_t *subclip_dialog_of(GtkWidget *dialog)
{
    return dialog ? (subclip_dialog_t *)g_object_get_data(G_OBJECT(dialog), record_key) : NULL;
}

// This is the editor with no save callback: a list, if given, is only handed back through
// psubclips.
int subclip_dialog(GtkWidget *window, srv_t *srv, veltrox_lib_subclip_t *subclip, int timecode,
                   int f_ro, veltrox_lib_subclip_t ***psubclips)
{
    return subclip_dialog_with_save(window, srv, subclip, timecode, f_ro, psubclips, NULL, NULL);
}

namespace {

/* cued_cookie: the caller's clip in SUBCLIP_VIEW_CUED, NULL for none. */
int open_editor(GtkWidget *window, srv_t *srv, veltrox_lib_subclip_t *subclip, int timecode,
                int f_ro, veltrox_lib_subclip_t ***psubclips, subclip_dialog_save_cb save,
                void *save_data, const char *cued_cookie)
{
    // Returns 0 without showing anything when the server, the subclip or its item record is
    // missing.
    if (!srv || !subclip || !subclip->parent)
        return 0;
    subclip_dialog_t *dlg = new subclip_dialog_t();
    dlg->f_ro = f_ro;
    dlg->srv = srv;
    dlg->subclip = subclip;
    dlg->f_list = psubclips != NULL;
    dlg->subclips = psubclips ? *psubclips : NULL;
    // -1 means no status callback is registered yet and no index of the clip is known.
    // close_editor clears the callback only when the index is 0 or more.
    dlg->status_cb_idx = -1;
    dlg->own_idx = -1;
    /* Made before the cue: a cue that stops short leaves the editor with a
     * clip no status is of, never with every clip its own. */
    if (f_ro != SUBCLIP_VIEW_CUED) {
        // Every mode except SUBCLIP_VIEW_CUED gets a fresh cookie. In cued mode the caller's
        // cookie is adopted, and own_sent marks that clip for removal on close. With no cookie
        // from the caller, nothing is copied and own_sent is not set here.
        subclip_own_cookie("subclip", dlg->own_cookie, sizeof(dlg->own_cookie));
    } else if (cued_cookie && cued_cookie[0]) {
        strlcpy(dlg->own_cookie, cued_cookie, sizeof(dlg->own_cookie));
        dlg->own_sent = 1;
    }
    dlg->save = save;
    dlg->save_data = save_data;
    // These values are derived before build, which uses the rate and the offset to lay out the
    // timeline.
    dlg->rate = subclip_rate(subclip->parent);
    dlg->whole = subclip_whole_clip(subclip->parent);
    dlg->timecode = subclip_timecode_offset(timecode, subclip->parent);
    // A subclip with idx -1 starts as the whole clip. For example, whole 250 gives duration 250,
    // so the last frame is mark_in + 249.
    if (subclip->idx == -1)
        subclip->duration = dlg->whole;

    build(dlg, window);
    // The first showing of the marks uses form A. Later updates in the ctl file use form B.
    if (f_ro == SUBCLIP_EDIT) {
        subclip_dialog_show_title(dlg);
        subclip_dialog_show_marks(dlg, 1);
    }
    if (dlg->f_list)
        subclip_dialog_list_fill(dlg);
    // A cued caller has already put its clip on the channel, so no cue happens here.
    if (f_ro != SUBCLIP_VIEW_CUED)
        cue(dlg);

    g_signal_connect(dlg->entries[ENTRY_TIMELINE], "timeline_subclip_signal_pos_modified",
                     G_CALLBACK(on_timeline_pos), dlg);
    g_signal_connect(dlg->dialog, "key-press-event", G_CALLBACK(subclip_dialog_key), dlg);
    gtk_widget_add_events(dlg->dialog, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(dlg->dialog, "button-press-event", G_CALLBACK(on_dialog_button_press), dlg);
    subclip_dialog_connect_entries(dlg);

    gtk_widget_show_all(dlg->dialog);
    subclip_dialog_focus_timeline(dlg);
    // A negative index from srv_status_cb_add becomes -1, which close_editor reads as nothing to
    // clear.
    dlg->status_cb_idx = srv_status_cb_add(srv, srv_status_received, dlg);
    if (dlg->status_cb_idx < 0)
        dlg->status_cb_idx = -1;

    // run blocks until the dialog may close. close_editor deletes dlg, so nothing may use it
    // afterwards.
    int saved = run(dlg);
    close_editor(dlg, psubclips);
    return saved;
}

} // namespace

int subclip_dialog_with_save(GtkWidget *window, srv_t *srv, veltrox_lib_subclip_t *subclip,
                             int timecode, int f_ro, veltrox_lib_subclip_t ***psubclips,
                             subclip_dialog_save_cb save, void *save_data)
{
    return open_editor(window, srv, subclip, timecode, f_ro, psubclips, save, save_data, NULL);
}

// A cued view has no list and no save callback; the caller's cookie names the clip to work on.
int subclip_dialog_cued(GtkWidget *window, srv_t *srv, veltrox_lib_subclip_t *subclip,
                        int timecode, const char *cookie)
{
    return open_editor(window, srv, subclip, timecode, SUBCLIP_VIEW_CUED, NULL, NULL, NULL,
                       cookie);
}
