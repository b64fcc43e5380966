/*
 * Carries out the operator's actions in the subclip editor: transport buttons, keys, and marks and
 * times typed into the position entries. The clip's position, its index and the channel speed are
 * read from fields that the status callback fills under status_lock. Each reader holds the lock
 * only to copy them and shows any message after releasing it. Marks and relative steps use a
 * position only when the latest status shows the editor's own clip as current. Seeks go to that
 * clip by its index on the channel, which also makes it current. Keys are dispatched by modifier,
 * and the entries keep their own typing.
 */
#include "common/subclip/subclip_dialog_priv.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>

#include <gdk/gdkkeysyms.h>

#include <string>

#include "client/veltrox_io.h"
#include "common/srv/srv_result.h"
#include "common/srv/srv_silent.h"
#include "common/timecode.h"
#include "common/timeline_subclip.h"
#include "common/ui_dlg.h"
#include "common/ui_text_keep.h"

#define _(text) gettext(text)

namespace {

// Only SUBCLIP_EDIT edits; both view modes only move and play.
bool editing(const subclip_dialog_t *dlg) { return dlg->f_ro == SUBCLIP_EDIT; }

// Slots that this mode did not build are skipped, such as the mark entries in view modes.
void set_entry(subclip_dialog_t *dlg, int slot, const char *text)
{
    if (dlg->entries[slot])
        gtk_entry_set_text(GTK_ENTRY(dlg->entries[slot]), text);
}

void show_form_b(subclip_dialog_t *dlg, int slot, int f)
{
    char buf[TC_TEXT_MAX];
    set_entry(dlg, slot, subclip_form_b(dlg->rate, f, dlg->timecode, buf));
}

TimelineSubclip *timeline(subclip_dialog_t *dlg)
{
    return TIMELINE_SUBCLIP(dlg->entries[ENTRY_TIMELINE]);
}

/* Marks are taken only from a position of the editor's own clip. */
void set_mark_in(subclip_dialog_t *dlg)
{
    int pos;
    // subclip_dialog_own_pos refuses and tells the operator when the latest status does not show
    // the editor's clip as current.
    if (subclip_dialog_own_pos(dlg, _("The mark-in"), &pos) < 0)
        return;
    // The last frame is kept, so the duration changes. For example, mark_in 100 with duration 50
    // has last frame 149; pos 120 keeps 149 and gives duration 30. The timeline and entry then
    // show the record's mark-in.
    subclip_set_mark_in(dlg->subclip, pos);
    timeline_subclip_set_mark_in(timeline(dlg),
                                 (gfloat)subclip_frames2sec(dlg->rate, dlg->subclip->mark_in));
    show_form_b(dlg, ENTRY_MARK_IN, dlg->subclip->mark_in);
    // f_dirty is a counter: any non-zero value makes run ask before closing.
    dlg->f_dirty++;
}

void set_mark_out(subclip_dialog_t *dlg)
{
    int pos;
    if (subclip_dialog_own_pos(dlg, _("The mark-out"), &pos) < 0)
        return;
    // The range now ends at pos. For example, mark_in 100 with pos 149 gives a last frame of 149,
    // which is duration 50. The timeline and the entry show pos itself.
    subclip_set_mark_out(dlg->subclip, pos);
    timeline_subclip_set_mark_out(timeline(dlg), (gfloat)subclip_frames2sec(dlg->rate, pos));
    show_form_b(dlg, ENTRY_MARK_OUT, pos);
    dlg->f_dirty++;
}

/* A step from where the editor's clip stands; speed 0 first for the keys. */
void seek_relative(subclip_dialog_t *dlg, int frames, bool stop = false)
{
    int pos;
    // The step is taken from the position in the latest status. Keys pass stop so that playback
    // halts first; buttons step without stopping.
    if (subclip_dialog_own_pos(dlg, _("The seek"), &pos) < 0)
        return;
    if (stop)
        subclip_dialog_play(dlg, 0);
    subclip_dialog_seek(dlg, pos + frames);
}

/* Speed 0, then a seek: the keys that jump. */
void stop_and_seek(subclip_dialog_t *dlg, int frames)
{
    // Unlike seek_relative, this needs no current position, since the target is absolute.
    subclip_dialog_play(dlg, 0);
    subclip_dialog_seek(dlg, frames);
}

bool entry_has_focus(subclip_dialog_t *dlg)
{
    // While one of these entries has focus, keys belong to the typing and not to the transport.
    GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(dlg->dialog));
    for (int slot : {ENTRY_MARK_IN, ENTRY_MARK_OUT, ENTRY_CURR, ENTRY_TITLE})
        if (focus && focus == dlg->entries[slot])
            return true;
    return false;
}

/* The keys without a modifier; false for a key not in the table. */
bool plain_key(subclip_dialog_t *dlg, guint key)
{
    // The key arrives lowercased, so Caps Lock makes no difference.
    veltrox_lib_subclip_t *s = dlg->subclip;
    const bool edit = editing(dlg);
    switch (key) {
    case GDK_space:
        // Toggles between speed 1 and speed 0, using the speed last reported by the channel.
        subclip_dialog_play(dlg, subclip_dialog_speed(dlg) == 0 ? 1 : 0);
        break;
    // Stops, seeks to the mark-in, then plays at speed 1: the range is replayed from its start.
    case GDK_6:
        stop_and_seek(dlg, s->mark_in);
        subclip_dialog_play(dlg, 1);
        break;
    case GDK_bracketleft:
        if (edit)
            subclip_dialog_seek(dlg, s->mark_in);
        break;
    case GDK_bracketright:
        if (edit)
            subclip_dialog_seek(dlg, subclip_last_frame(s));
        break;
    // d puts the mark-in at the start, f runs the duration to the clip's end, and g does both in
    // that order. The marks are then shown in form B.
    case GDK_d:
    case GDK_f:
    case GDK_g:
        if (!edit)
            break;
        if (key != GDK_f)
            subclip_mark_in_to_start(s);
        if (key != GDK_d)
            subclip_duration_to_whole(s, dlg->whole);
        subclip_dialog_show_marks(dlg, 0);
        break;
    case GDK_i:
        if (edit)
            set_mark_in(dlg);
        break;
    case GDK_o:
        if (edit)
            set_mark_out(dlg);
        break;
    // j and l climb the speed ladder from the reported speed, and k stops.
    case GDK_j:
        subclip_dialog_fast(dlg, -1);
        break;
    case GDK_k:
        subclip_dialog_play(dlg, 0);
        break;
    case GDK_l:
        subclip_dialog_fast(dlg, 1);
        break;
    case GDK_Home:
        stop_and_seek(dlg, s->mark_in);
        break;
    case GDK_End:
        stop_and_seek(dlg, subclip_last_frame(s));
        break;
    // One frame per Left or Right press and one second per Page Up or Page Down press, each after
    // a stop.
    case GDK_Left:
        seek_relative(dlg, -1, true);
        break;
    case GDK_Right:
        seek_relative(dlg, 1, true);
        break;
    case GDK_Page_Up:
        seek_relative(dlg, -SUBCLIP_ONE_SEC, true);
        break;
    case GDK_Page_Down:
        seek_relative(dlg, SUBCLIP_ONE_SEC, true);
        break;
    default:
        return false;
    }
    return true;
}

bool control_key(subclip_dialog_t *dlg, guint key)
{
    // The control keys act only in edit mode with a list. The key is lowercased so that Control
    // with Shift or Caps Lock still matches.
    if (!dlg->f_list || !editing(dlg))
        return false;
    switch (gdk_keyval_to_lower(key)) {
    case GDK_s:
        subclip_dialog_list_save(dlg);
        return true;
    case GDK_z:
        subclip_dialog_list_undo(dlg);
        return true;
    case GDK_n:
        subclip_dialog_list_add(dlg);
        return true;
    default:
        return false;
    }
}

bool shift_key(subclip_dialog_t *dlg, guint key)
{
    if (key == GDK_I)
        stop_and_seek(dlg, dlg->subclip->mark_in);
    else if (key == GDK_O)
        stop_and_seek(dlg, subclip_last_frame(dlg->subclip));
    else
        return false;
    return true;
}

/* A typed mark refused: the operator is told what the mark takes. */
void tell_mark_refused(subclip_dialog_t *dlg, const char *label, const char *text, int r, int first)
{
    // -EINVAL means the text was not a time. Any other refusal names the allowed span in form B:
    // from first up to the clip's last frame, whole - 1, when the length is known. For example,
    // whole 250 shows frame 249. When the length is not known, only the lower bound is named.
    char msg[512], from[TC_TEXT_MAX], to[TC_TEXT_MAX];
    if (r == -EINVAL)
        snprintf(msg, sizeof(msg), _("%s takes a time as HH:MM:SS:FF; \"%s\" is not one."),
                 label, text);
    else if (dlg->whole > 0)
        snprintf(msg, sizeof(msg), _("%s takes a time from %s to %s, within the clip; %s is not."),
                 label, subclip_form_b(dlg->rate, first, dlg->timecode, from),
                 subclip_form_b(dlg->rate, dlg->whole - 1, dlg->timecode, to), text);
    else
        snprintf(msg, sizeof(msg), _("%s takes a time from %s; %s is before it."), label,
                 subclip_form_b(dlg->rate, first, dlg->timecode, from), text);
    ui_show_error(dlg->dialog, dlg->subclip->parent->full, msg);
}

/* Enter in a position entry: read it, or rewrite it from the record. */
void on_mark_in_activate(GtkEntry *e, gpointer data)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    // The text is copied because show_form_b rewrites the entry below, and that replaces GTK's
    // buffer behind gtk_entry_get_text.
    std::string text = gtk_entry_get_text(e);
    int r = subclip_type_mark_in(dlg->subclip, text.c_str(), dlg->timecode, dlg->whole);
    if (r)
        tell_mark_refused(dlg, _("MARK IN"), text.c_str(), r, 0);
    // Whether or not the text was applied, the timeline and the entry show the record. A refused
    // text is therefore replaced by the mark that was kept.
    timeline_subclip_set_mark_in(timeline(dlg),
                                 (gfloat)subclip_frames2sec(dlg->rate, dlg->subclip->mark_in));
    show_form_b(dlg, ENTRY_MARK_IN, dlg->subclip->mark_in);
    gtk_editable_select_region(GTK_EDITABLE(e), 0, -1);
    subclip_dialog_focus_timeline(dlg);
}

void on_mark_out_activate(GtkEntry *e, gpointer data)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    std::string text = gtk_entry_get_text(e);
    int r = subclip_type_mark_out(dlg->subclip, text.c_str(), dlg->timecode, dlg->whole);
    if (r)
        tell_mark_refused(dlg, _("MARK OUT"), text.c_str(), r, dlg->subclip->mark_in);
    timeline_subclip_set_mark_out(
        timeline(dlg), (gfloat)subclip_frames2sec(dlg->rate, subclip_last_frame(dlg->subclip)));
    show_form_b(dlg, ENTRY_MARK_OUT, subclip_last_frame(dlg->subclip));
    gtk_editable_select_region(GTK_EDITABLE(e), 0, -1);
    subclip_dialog_focus_timeline(dlg);
}

void on_curr_activate(GtkEntry *e, gpointer data)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    // A negative result is treated as unreadable text, and the entry is rewritten with the current
    // position. A typed time is a display time, so the offset is subtracted and the result clamped
    // at 0. For example, offset 1000 with 1050 typed seeks to frame 50, and 900 typed seeks to 0.
    int v = tc_txt2frames2(gtk_entry_get_text(e));
    if (v >= 0)
        subclip_dialog_seek(dlg, v - dlg->timecode < 0 ? 0 : v - dlg->timecode);
    else
        show_form_b(dlg, ENTRY_CURR, subclip_dialog_clip_pos(dlg));
    subclip_dialog_focus_timeline(dlg);
}

void on_title_activate(GtkEntry *e, gpointer data)
{
    gtk_editable_select_region(GTK_EDITABLE(e), 0, -1);
    subclip_dialog_focus_timeline((subclip_dialog_t *)data);
}

/* Leaving an entry shows the record again, whatever was typed. */
gboolean on_entry_focus_out(GtkWidget *w, GdkEventFocus *, gpointer data)
{
    // The title entry has no focus-out handler, so the last branch is reached only by the
    // current-position entry. Returning FALSE lets GTK finish its own focus-out handling.
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    if (w == dlg->entries[ENTRY_MARK_IN])
        show_form_b(dlg, ENTRY_MARK_IN, dlg->subclip->mark_in);
    else if (w == dlg->entries[ENTRY_MARK_OUT])
        show_form_b(dlg, ENTRY_MARK_OUT, subclip_last_frame(dlg->subclip));
    else
        show_form_b(dlg, ENTRY_CURR, subclip_dialog_clip_pos(dlg));
    return FALSE;
}

void connect_entry(subclip_dialog_t *dlg, int slot, GCallback activate, bool refresh)
{
    // Entries that this mode lacks are skipped.
    GtkWidget *e = dlg->entries[slot];
    if (!e)
        return;
    g_signal_connect(e, "activate", activate, dlg);
    if (refresh)
        g_signal_connect(e, "focus-out-event", G_CALLBACK(on_entry_focus_out), dlg);
}

} // namespace

int subclip_dialog_clip_pos(subclip_dialog_t *dlg)
{
    // The status callback writes own_pos, so it is read under the lock.
    std::lock_guard<std::mutex> guard(dlg->status_lock);
    return dlg->own_pos;
}

namespace {

/* Why the latest status gives no position of the editor's clip: the
 * "Not answering" box for a silent channel, else a box naming the clip. */
void tell_not_on(subclip_dialog_t *dlg, bool silent, const char *what, const char *verb)
{
    // A silent channel gets the shared "Not answering" box for "Channel <host>". Otherwise the box
    // says the operator's action (what, verb) did not happen because the clip is not current.
    if (silent) {
        std::string name = std::string("Channel ") + dlg->srv->host;
        srv_silent_show(dlg->dialog, name.c_str());
        return;
    }
    char msg[700];
    snprintf(msg, sizeof(msg),
             _("%s was not %s: the preview channel is not on %s (another clip is current, or "
               "none)."),
             what, verb, dlg->subclip->parent->full);
    ui_show_error(dlg->dialog, "PREVIEW", msg);
}

} // namespace

int subclip_dialog_own_pos(subclip_dialog_t *dlg, const char *what, int *pos)
{
    // silent means a status has arrived and its result is non-zero. pos is copied even when it is
    // refused. The message is shown after the lock is released.
    bool own, silent;
    {
        std::lock_guard<std::mutex> guard(dlg->status_lock);
        own = dlg->status_here && dlg->own_here;
        silent = dlg->status_here && dlg->status.result != 0;
        *pos = dlg->own_pos;
    }
    if (own)
        return 0;
    tell_not_on(dlg, silent, what, _("taken"));
    return -2;
}

int subclip_dialog_own_idx(subclip_dialog_t *dlg, const char *what, int *idx)
{
    {
        // The latest status is used when it shows the clip as current. Otherwise the channel's
        // list is searched by the cookie.
        std::lock_guard<std::mutex> guard(dlg->status_lock);
        if (dlg->status_here && dlg->own_here) {
            *idx = dlg->own_idx;
            return 0;
        }
    }
    /* Another clip is current, or none: the list tells where the
     * editor's clip now stands. */
    int r = subclip_own_find(dlg->srv->url, dlg->own_cookie, idx);
    // A channel that did not answer has been told about and gives a negative result.
    if (subclip_dialog_told(dlg, r))
        return -14;
    // A search result of -2 is taken as the clip not being on the channel, and the operator is
    // told it was not sent.
    if (r == -2) {
        tell_not_on(dlg, false, what, _("sent"));
        return -2;
    }
    if (r < 0) {
        char msg[700];
        srv_result_text(r, _("the list of the preview channel"), msg, sizeof(msg));
        ui_show_error(dlg->dialog, "PREVIEW", msg);
        return r;
    }
    return 0;
}

double subclip_dialog_speed(subclip_dialog_t *dlg)
{
    // This is the speed the channel last reported, not the last speed asked for.
    std::lock_guard<std::mutex> guard(dlg->status_lock);
    return dlg->status.playlist_speed;
}

int subclip_preview_told(GtkWidget *window, int r, const char *what)
{
    // Any outcome other than SRV_RESULT_DONE counts as the channel not being known to have acted,
    // and it has been told.
    return srv_result_tell(window, "PREVIEW", r, what, "The channel may still be playing.") !=
           SRV_RESULT_DONE;
}

/* A press on a channel that gives no answer is told; a refusal is not: the
 * display follows whatever the channel reports. */
int subclip_dialog_told(subclip_dialog_t *dlg, int r)
{
    return srv_silent_check_channel(dlg->dialog, dlg->srv->host, r);
}

/* The editor's own clip is sought by its index, which also makes it
 * current; a plain seek would move whichever clip is. */
void subclip_dialog_seek(subclip_dialog_t *dlg, int frames)
{
    // With an empty cookie there is no clip of its own to look up, so a plain seek moves whichever
    // clip is current.
    if (!dlg->own_cookie[0]) {
        subclip_dialog_told(dlg, veltrox_playlist_seek(dlg->srv->url, frames));
        return;
    }
    int idx;
    if (subclip_dialog_own_idx(dlg, _("The seek"), &idx) < 0)
        return;
    subclip_dialog_told(dlg, veltrox_playlist_seek_to(dlg->srv->url, idx, frames));
}

void subclip_dialog_play(subclip_dialog_t *dlg, double speed)
{
    subclip_dialog_told(dlg, veltrox_play_vari(dlg->srv->url, speed));
}

void subclip_dialog_fast(subclip_dialog_t *dlg, int dir)
{
    // The ladder steps from the reported speed. When the speed is 64 times or more, nothing is
    // sent.
    double speed = subclip_dialog_speed(dlg), next = 0;
    if (dir > 0 ? subclip_speed_faster(speed, &next) : subclip_speed_slower(speed, &next))
        subclip_dialog_play(dlg, next);
}

void subclip_dialog_button(subclip_dialog_t *dlg, int id)
{
    // Buttons mirror the keys but step without stopping. Pause goes through subclip_preview_told,
    // so a refused pause is told too, while Play reports only a channel that does not answer.
    veltrox_lib_subclip_t *s = dlg->subclip;
    switch (id) {
    case BUTTON_GOTO_MARKIN:
        subclip_dialog_seek(dlg, s->mark_in);
        break;
    case BUTTON_GOTO_MARKOUT:
        subclip_dialog_seek(dlg, subclip_last_frame(s));
        break;
    case BUTTON_MARKIN:
        set_mark_in(dlg);
        break;
    case BUTTON_MARKOUT:
        set_mark_out(dlg);
        break;
    case BUTTON_ONE_SEC_MINUS:
        seek_relative(dlg, -SUBCLIP_ONE_SEC);
        break;
    case BUTTON_ONE_SEC_PLUS:
        seek_relative(dlg, SUBCLIP_ONE_SEC);
        break;
    case BUTTON_PLAY:
        subclip_dialog_told(dlg, veltrox_play(dlg->srv->url));
        break;
    case BUTTON_PAUSE:
        subclip_preview_told(dlg->dialog, veltrox_pause(dlg->srv->url),
                            "the pause of the preview channel");
        break;
    case BUTTON_SPEED_DOWN:
        subclip_dialog_fast(dlg, -1);
        break;
    case BUTTON_SPEED_UP:
        subclip_dialog_fast(dlg, 1);
        break;
    case BUTTON_STEP_BACK:
        seek_relative(dlg, -1);
        break;
    case BUTTON_STEP_FORWARD:
        seek_relative(dlg, 1);
        break;
    case BUTTON_SUBCLIP_ADD:
        subclip_dialog_list_add(dlg);
        break;
    case BUTTON_SUBCLIP_SAVE:
        subclip_dialog_list_save(dlg);
        break;
    case BUTTON_SUBCLIP_UNDO:
        subclip_dialog_list_undo(dlg);
        break;
    case BUTTON_SUBCLIP_DELETE:
        subclip_dialog_list_delete(dlg);
        break;
    default:
        break;
    }
}

gboolean subclip_dialog_key(GtkWidget *, GdkEventKey *event, gpointer data)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    // Escape always returns focus to the timeline, even from an entry, and is consumed. Other keys
    // typed in an entry go on to it. Control is tested before Shift, so Control with Shift goes to
    // control_key.
    if (event->keyval == GDK_Escape) {
        subclip_dialog_focus_timeline(dlg);
        return TRUE;
    }
    if (entry_has_focus(dlg))
        return FALSE;
    if (event->state & GDK_CONTROL_MASK)
        return control_key(dlg, event->keyval);
    if (event->state & GDK_SHIFT_MASK)
        return shift_key(dlg, event->keyval);
    /* Caps Lock gives the same keys. */
    return plain_key(dlg, gdk_keyval_to_lower(event->keyval));
}

void subclip_dialog_connect_entries(subclip_dialog_t *dlg)
{
    // Only the title entry is left as typed when focus leaves; the position entries are rewritten
    // from the record.
    connect_entry(dlg, ENTRY_MARK_IN, G_CALLBACK(on_mark_in_activate), true);
    connect_entry(dlg, ENTRY_MARK_OUT, G_CALLBACK(on_mark_out_activate), true);
    connect_entry(dlg, ENTRY_CURR, G_CALLBACK(on_curr_activate), true);
    connect_entry(dlg, ENTRY_TITLE, G_CALLBACK(on_title_activate), false);
}

void subclip_dialog_show_marks(subclip_dialog_t *dlg, int f_form_a)
{
    veltrox_lib_subclip_t *s = dlg->subclip;
    // f_form_a selects form A for every mark. One buffer serves both entries because
    // gtk_entry_set_text copies the text before the second form writes into it.
    int last = subclip_last_frame(s);
    timeline_subclip_set_mark_in(timeline(dlg), (gfloat)subclip_frames2sec(dlg->rate, s->mark_in));
    timeline_subclip_set_mark_out(timeline(dlg), (gfloat)subclip_frames2sec(dlg->rate, last));
    char buf[TC_TEXT_MAX];
    auto form = f_form_a ? subclip_form_a : subclip_form_b;
    set_entry(dlg, ENTRY_MARK_IN, form(dlg->rate, s->mark_in, dlg->timecode, buf));
    set_entry(dlg, ENTRY_MARK_OUT, form(dlg->rate, last, dlg->timecode, buf));
}

/* The server's bytes go back unless the operator changes the title. */
void subclip_dialog_show_title(subclip_dialog_t *dlg)
{
    // In view modes there is no title entry, and nothing is shown.
    if (!dlg->entries[ENTRY_TITLE])
        return;
    ui_text_keep_entry_set(dlg->entries[ENTRY_TITLE], dlg->subclip->title);
    ui_text_keep_note(dlg->dialog, 0);
}

void subclip_dialog_focus_timeline(subclip_dialog_t *dlg)
{
    // Called after every entry action, after clicks and on Escape, so that the keys keep reaching
    // subclip_dialog_key.
    gtk_widget_grab_focus(dlg->entries[ENTRY_TIMELINE]);
}
