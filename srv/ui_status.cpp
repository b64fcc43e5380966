/*
 * Turns the control thread's last status and the slot table into display text and widget values.
 * ui_status_compute fills a ui_status_view_t under the lock, in order, from clip_names,
 * playlist_times and clip_times. ui_callback_status_updated then, without the lock, pushes that
 * view into labels, the Start button's style and the timeline slider, and redraws the rows. Every
 * frame count passes through shown_number before it is formatted as a timecode.
 */
#include "srv/ui_status.h"

#include <stdio.h>
#include <string.h>

#include "client/strl.h"
#include "common/shown_number.h"
#include "common/timecode.h"
#include "common/ui_button_dumb.h"
#include "common/ui_tools.h"
#include "srv/control.h"
#include "srv/playlist_item.h"
#include "srv/srvui_lock.h"
#include "srv/ui_playlist_rows.h"
#include "srv/ui_silent.h"

#define UI_STATUS_NO_TIME "--:--:--:--"

namespace {

/* Frames as shown: held within 0..INT_MAX. */
void timecode(long long frames, char *dst)
{
    char buf[UI_STATUS_TEXT];
    strlcpy(dst, tc_frames2tc(shown_number(frames), buf), UI_STATUS_TEXT);
}

void playlist_times(instance_t *app, ui_status_view_t *v)
{
    const int clip_idx = app->playlist_srv.status.clip_idx;
    long long total = 0, remain = 0;
    int f_after_current = 0;
    // Remain counts only the clips after the one on air, not what is left of that clip. Example:
    // durations 100, 50 and 25 with the second on air give a total of 175 and a remain of 25. When
    // no clip matches the channel's index, remain is 0.
    for (const auto &rel : app->playlist_rels) {
        const veltrox_lib_subclip_t *c = rel.c;
        if (!c)
            continue;
        /* The channel's repeat, not what was asked of it. */
        if (control_clip_loops(app, c)) {
            // One looping clip anywhere makes both displays LOOP and skips the sums.
            strlcpy(v->playlist_dur, "LOOP", UI_STATUS_TEXT);
            strlcpy(v->playlist_remain, "LOOP", UI_STATUS_TEXT);
            return;
        }
        total += shown_number(c->duration);
        if (f_after_current)
            remain += shown_number(c->duration);
        else if (clip_idx >= 0 && control_playlist_find(app, c) == clip_idx)
            f_after_current = 1;
    }
    timecode(total, v->playlist_dur);
    timecode(remain, v->playlist_remain);
}

void clip_names(instance_t *app, ui_status_view_t *v)
{
    const veltrox_status_t &s = app->playlist_srv.status;
    v->current[0] = v->next[0] = 0;
    /* Only a clip the channel holds is named: one off its list is not on
     * air, whatever the channel's index says. */
    for (const auto &rel : app->playlist_rels)
        if (rel.c && s.clip_idx >= 0 && control_playlist_find(app, rel.c) == s.clip_idx) {
            strlcpy(v->current, rel.c->parent->name, sizeof(v->current));
            break;
        }
    // The next name is shown only when exactly one clip follows the current one. Example: clip_idx
    // 3 with playlist_count 5 names item 4; a count of 6 names nothing. A cookie that matches no
    // slot leaves the footer empty.
    long long next = (long long)s.clip_idx + 1;
    if (s.playlist_count == next + 1 && next >= 0 && next < app->playlist_srv.items_count) {
        int slot = control_rels_find(app, app->playlist_srv.items[next].cookie);
        if (slot >= 0)
            strlcpy(v->next, app->playlist_rels[slot].c->parent->name, sizeof(v->next));
    }
}

void clip_times(instance_t *app, ui_status_view_t *v)
{
    const veltrox_status_t &s = app->playlist_srv.status;
    const veltrox_io_clip_t *cur = control_current_clip(app);
    // Every figure is blanked when there is no current clip, or when the channel's index equals
    // what control_playlist_find gives for NULL.
    if (!cur || control_playlist_find(app, NULL) == s.clip_idx) {
        for (char *t : {v->clip_pos, v->clip_dur, v->clip_remain, v->timecode})
            strlcpy(t, UI_STATUS_NO_TIME, UI_STATUS_TEXT);
        v->start_style = 0;
        v->slider_max = 1;
        v->slider_value = 0;
        return;
    }
    /* The server's figures are held within 0..INT_MAX before any sum. */
    int length = shown_number(s.clip_dur), pos = shown_number(s.clip_pos);
    // A repeated clip shows one pass. Example: dur 300 with repeat 3 gives a length of 100, and
    // pos 250 becomes 50. A length of 0 gives pos -1, which blanks position and remain.
    if (cur->repeat >= 2) {
        /* One pass of a repeating clip; a pass of no frames has no position. */
        length = shown_number(cur->dur / cur->repeat);
        pos = length > 0 ? pos % length : -1;
    }
    timecode(length, v->clip_dur);
    if (pos < 0) {
        strlcpy(v->clip_pos, UI_STATUS_NO_TIME, UI_STATUS_TEXT);
        strlcpy(v->clip_remain, UI_STATUS_NO_TIME, UI_STATUS_TEXT);
    } else {
        timecode(pos, v->clip_pos);
        timecode((long long)length - pos, v->clip_remain);
    }
    timecode(s.tc_frames, v->timecode);
    // Only a speed of exactly 1.0 gets style 1; paused, reverse and other speeds all get 0.
    v->start_style = s.playlist_speed == 1.0 ? 1 : 0;
    /* A range needs two ends apart. */
    v->slider_max = length - 1 > 0 ? length - 1 : 1;
    // The value is held within 0..slider_max. Example: length 100 gives max 99; lengths 0 and 1
    // give max 1; pos -1 gives value 0.
    v->slider_value = pos > v->slider_max ? v->slider_max : pos > 0 ? pos : 0;
}

void slider_set(instance_t *app, int max, int value)
{
    GtkWidget *slider = app->uis[UI_MODE_ALL][UI_ITEM_PREVIEW_WINDOW_TIMELINE];
    if (!slider)
        return;
    GtkAdjustment *adj = gtk_range_get_adjustment(GTK_RANGE(slider));
    // An unchanged slider is left alone, so no redundant redraw or signal follows.
    if (adj->lower == 0 && adj->upper == max && adj->value == value)
        return;
    // The changed handler is blocked so that moving the slider from status does not run the code
    // connected for the operator's moves.
    g_signal_handler_block(slider, app->_control_timeline_changed);
    if (adj->lower != 0 || adj->upper != max)
        gtk_range_set_range(GTK_RANGE(slider), 0, max);
    gtk_range_set_value(GTK_RANGE(slider), value);
    g_signal_handler_unblock(slider, app->_control_timeline_changed);
}

void label_set(instance_t *app, int mode, int item, const char *text)
{
    GtkWidget *label = app->uis[mode][item];
    // Slots for modes or items without a widget stay NULL and are skipped; the text is set only
    // when it differs.
    if (label)
        ui_label_set_text_if_changed(label, text);
}

} // namespace

void ui_status_compute(instance_t *app, ui_status_view_t *v)
{
    clip_names(app, v);
    /* While the channel gives no status the displays keep what it last
     * said, and the footer says why they stand still. */
    if (control_channel_silent(app))
        ui_silent_text(app, v->next, sizeof(v->next));
    playlist_times(app, v);
    clip_times(app, v);
}

gboolean ui_callback_status_updated(gpointer data)
{
    instance_t *app = *static_cast<instance_t **>(data);
    ui_status_view_t v;
    {
        srvui_lock_guard guard(app);
        ui_status_compute(app, &v);
    }
    label_set(app, UI_MODE_PLAY, UI_ITEM_CLIP_POSITION_VALUE, v.clip_pos);
    label_set(app, UI_MODE_PLAY, UI_ITEM_CLIP_DURATION_VALUE, v.clip_dur);
    label_set(app, UI_MODE_PLAY, UI_ITEM_CLIP_REMAIN_VALUE, v.clip_remain);
    label_set(app, UI_MODE_PLAY, UI_ITEM_PLAYING_TIMECODE_VALUE, v.timecode);
    label_set(app, UI_MODE_PLAY, UI_ITEM_PLAYLIST_DURATION_VALUE, v.playlist_dur);
    label_set(app, UI_MODE_PLAY, UI_ITEM_PLAYLIST_REMAIN_VALUE, v.playlist_remain);
    label_set(app, UI_MODE_ALL, UI_ITEM_PREVIEW_WINDOW_HEADER_TITLE, v.current);
    label_set(app, UI_MODE_ALL, UI_ITEM_PREVIEW_WINDOW_HEADER_FOOTER, v.next);
    if (app->uis[UI_MODE_PLAY][UI_ITEM_PLAYLIST_PLAY_START])
        ui_button_dumb_set_style(app->uis[UI_MODE_PLAY][UI_ITEM_PLAYLIST_PLAY_START], v.start_style);
    slider_set(app, v.slider_max, v.slider_value);
    ui_playlist_rels_redraw(app);
    return FALSE;
}

gboolean ui_callback_playlist_updated(gpointer data)
{
    instance_t *app = *static_cast<instance_t **>(data);
    fprintf(stderr, "%s: app=%p\n", __func__, (void *)app);
    // A playlist change touches only the rows; the timing displays wait for the next status
    // update.
    ui_playlist_rels_redraw(app);
    return FALSE;
}
