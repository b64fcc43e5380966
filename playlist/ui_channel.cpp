/*
 * Builds each channel's status panel and keeps it, the overall play-state image and the playing
 * row's remaining time in step with the channel's statuses. The status callbacks run on each
 * channel's status thread and hand the work to the GTK thread through the G_IDLE_WRAP wrappers; an
 * unchanged status is dropped unless a remaining time is shown. The play classes and the image
 * shown live in the record's play_label_actives, and the row showing a channel's remaining time is
 * remembered on its player_t.
 */
#include "playlist/ui_channel.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include "common/shown_number.h"
#include "common/timecode.h"
#include "common/ui_tools.h"
#include "common/ui_g_idle_wrap.h"
#include "playlist/playlist_model.h"
#include "playlist/playout.h"
#include "playlist/ui_playlist.h"

#define _(text) gettext(text)

namespace {

// Declared ahead so the G_IDLE_WRAP lines below can name them; their bodies follow further down.
void _ui_update_player(player_t *player, veltrox_status_t *status);
void _ui_update_play_label(player_t *player, veltrox_status_t *status);

} // namespace

G_IDLE_WRAP(_ui_update_player)
G_IDLE_WRAP(_ui_update_play_label)

namespace {

GtkWidget *image_from_inline(const guint8 *data)
{
    // A NULL picture gives a NULL pixbuf and so an empty image; the image holds its own reference,
    // so ours is dropped.
    GdkPixbuf *pixbuf = data ? gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL) : NULL;
    GtkWidget *image = gtk_image_new_from_pixbuf(pixbuf);
    if (pixbuf)
        g_object_unref(pixbuf);
    return image;
}

/* A left-justified label in a table cell. */
GtkWidget *table_label(GtkWidget *table, const char *text, int col, int row, bool value)
{
    GtkWidget *label;
    GtkWidget *align = ui_create_label_align(NULL, text, NULL, GTK_JUSTIFY_LEFT, &label);
    if (value) {
        // Value cells are set in a monospaced font so timecodes and counts keep their width as
        // digits change.
        PangoFontDescription *font = pango_font_description_from_string("Monospace Bold 12");
        gtk_widget_modify_font(label, font);
        pango_font_description_free(font);
    }
    gtk_table_attach(GTK_TABLE(table), align, col, col + 1, row, row + 1,
                     (GtkAttachOptions)(GTK_EXPAND | GTK_FILL), GTK_FILL, 2, 1);
    return label;
}

const char *clip_base_name(const char *name)
{
    // A name such as "clips/a.mxf" gives "a.mxf"; a name without a slash is returned whole.
    const char *slash = strrchr(name, '/');
    return slash ? slash + 1 : name;
}

/* The row of the channel's remembered record now, or -1 when it is gone.
 * Records without references are taken at their last index. */
int prev_redraw_row(playout_t *app, player_t *player)
{
    const playlist_record_t *rec = app->rec;
    int i = player->prev_redraw;
    // Without row_is the index alone stands for the row, as long as it is still inside the list.
    if (!rec->row_is)
        return i >= 0 && i < app->list->count ? i : -1;
    const void *ref = player->prev_redraw_ref;
    if (!ref)
        return -1;
    // The remembered index is tried first; only when the item has moved is the whole list searched
    // for it.
    if (i >= 0 && i < app->list->count && rec->row_is(playout_item(app, i), ref))
        return i;
    for (i = 0; i < app->list->count; i++)
        if (rec->row_is(playout_item(app, i), ref))
            return i;
    return -1;
}

void remember_redraw_row(playout_t *app, player_t *player, int j)
{
    const playlist_record_t *rec = app->rec;
    // The held reference is kept while j still shows the same item; otherwise it is released and
    // one to j's item taken, none when j is -1.
    if (rec->row_ref) {
        void *held = player->prev_redraw_ref;
        if (!(j >= 0 && held && rec->row_is(playout_item(app, j), held))) {
            ui_channel_forget_playing_row(player);
            if (j >= 0)
                player->prev_redraw_ref = rec->row_ref(playout_item(app, j));
        }
    }
    player->prev_redraw = j;
}

/* After a restart the server plays a playlist of its own: the clip at the
 * cued index is then another than the row's, and the row is not on air. */
bool row_on_air(playout_t *app, int j, const veltrox_status_t *status)
{
    if (!app->rec->clip_name)
        return true;
    const char *name = app->rec->clip_name(playout_item(app, j));
    // Compared only up to the size of the status name's array, which bounds the read when that
    // name fills it.
    return name && strncmp(name, status->name, sizeof(status->name)) == 0;
}

/* The remaining time on the row of the clip now on air, cleared from the
 * row that showed it before. */
void update_playing_row(player_t *player, veltrox_status_t *status)
{
    playout_t *app = player->app;
    playlist_lock_guard lock(app);
    if (player->playlist_length == 0)
        return;

    // The row for the status's clip index counted from the channel's playlist start; a negative j
    // means no row.
    int j = playlist_item_index(app, player->playlist_start, status->clip_idx);
    if (j >= 0 && !row_on_air(app, j, status))
        j = -1;
    if (j >= 0) {
        char rem[TC_TEXT_MAX] = "";
        // A remaining time shows only while playing (status 1, nonzero speed): clip_dur 250 and
        // clip_pos 100 give 150 frames; otherwise the empty text clears the row.
        if (status->status == 1 && status->playlist_speed != 0)
            tc_frames2tc(shown_number((long long)status->clip_dur - status->clip_pos), rem);
        ui_playlist_draw_item_rem_lock(app, j, rem, 0);
    }
    int prev = prev_redraw_row(app, player);
    // The row that showed it before is cleared only when the clip now sits on another row or on
    // none.
    if (prev >= 0 && prev != j)
        ui_playlist_draw_item_rem_lock(app, prev, "", 0);
    remember_redraw_row(app, player, j);
}

void _ui_update_player(player_t *player, veltrox_status_t *status)
{
    playout_t *app = player->app;

    /* Any result but 0 is a failed poll, whose zeroed status is no word
     * on the channel: a positive one is no idle channel. */
    if (status->result != 0) {
        ui_label_set_text_if_changed(player->label_tc_cur, "");
        ui_label_set_text_if_changed(player->label_tc_rem, "");
        ui_label_set_text_if_changed(player->label_items_count, "");
        ui_label_set_text_if_changed(player->label_state, "");
        ui_label_set_text_if_changed(player->label_clip, "");
        // icons_status[0] marks a failed poll and icons_status[1] a status read.
        gtk_widget_hide(player->icons_status[1]);
        gtk_widget_show(player->icons_status[0]);
    } else {
        char buf[TC_TEXT_MAX];
        ui_label_set_text_if_changed(player->label_tc_cur,
                                     tc_frames2tc(shown_number(status->playlist_pos), buf));
        ui_label_set_text_if_changed(
            player->label_tc_rem,
            tc_frames2tc(shown_number((long long)status->playlist_dur - status->playlist_pos), buf));
        char count[16];
        snprintf(count, sizeof(count), "%d", shown_number(status->playlist_count));
        ui_label_set_text_if_changed(player->label_items_count, count);
        ui_label_set_text_if_changed(player->label_clip, clip_base_name(status->name));
        ui_label_set_text_if_changed(player->label_state, _(status_to_text(status)));
        gtk_widget_hide(player->icons_status[0]);
        gtk_widget_show(player->icons_status[1]);

        /* A style change redraws the whole panel: only when it changes. */
        const int recording = status->status < 0 ? 2 : 1;
        GObject *frame = G_OBJECT(player->main_frame);
        // Recording and cue record (a negative status) get the highlight colours. The frame's
        // stored style starts unset, reading 0, so the first good status always sets it.
        if (GPOINTER_TO_INT(g_object_get_data(frame, "recording-style")) != recording) {
            g_object_set_data(frame, "recording-style", GINT_TO_POINTER(recording));
            gtk_widget_modify_bg(player->main_frame, GTK_STATE_NORMAL,
                                 recording == 2 ? app->highlight.p_bg : NULL);
            gtk_widget_modify_fg(player->main_frame, GTK_STATE_NORMAL,
                                 recording == 2 ? app->highlight.p_fg : NULL);
        }
    }

    // Runs after a failed poll too, where the zeroed status shows no remaining time.
    update_playing_row(player, status);
}

/* 0 nothing on air, 1 playing, 2 paused. */
int play_class(const veltrox_status_t *status)
{
    // A failed poll counts as nothing on air.
    if (status->result != 0 || status->status <= 0)
        return 0;
    return status->playlist_speed != 0 ? 1 : 2;
}

/* Runs on the GTK thread, so the channels' status threads never race over
 * the shared classes and the image shown. */
void _ui_update_play_label(player_t *player, veltrox_status_t *status)
{
    playout_t *app = player->app;
    int *actives = app->play_label_actives;
    // play_label_actives holds one class per channel slot, then the image shown in its last slot.
    actives[player->idx] = play_class(status);

    int playing = 0, paused = 0;
    for (int i = 0; i < PLAYOUT_PLAYERS_MAX; i++) {
        playing += actives[i] == 1;
        paused += actives[i] == 2;
    }
    // The larger count wins and a tie goes to playing: one playing and two paused give 2, two
    // playing and one paused give 1, neither gives 0.
    int image = !playing && !paused ? 0 : paused > playing ? 2 : 1;
    if (image == actives[PLAYOUT_PLAYERS_MAX])
        return;
    actives[PLAYOUT_PLAYERS_MAX] = image;
    // Every play label is hidden before one is shown, so only the chosen one stays visible.
    for (GtkWidget *label : app->play_label)
        gtk_widget_hide(label);
    gtk_widget_show(app->play_label[image]);
}

} // namespace

const char *status_to_text(const veltrox_status_t *status)
{
    // Status 0 is idle, negative ones record and positive ones play; any speed other than 0 and 1,
    // negative too, reads as vari play.
    if (status->status == 0)
        return "idle";
    if (status->status < 0)
        return status->playlist_speed != 0 ? "recording" : "cue record";
    if (status->playlist_speed == 0)
        return "paused";
    return status->playlist_speed == 1 ? "playing" : "vari play";
}

void create_channel_status(GtkWidget *top, playout_t *app, int idx)
{
    player_t *player = &app->players.item[idx];

    char title[300];
    // Channels are lettered from their index: idx 0 shows as "[A] " followed by its title.
    snprintf(title, sizeof(title), "[%c] %s", 'A' + idx, player->title);
    player->main_frame = gtk_frame_new(title);
    gtk_box_pack_start(GTK_BOX(top), player->main_frame, FALSE, FALSE, 0);

    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(player->main_frame), column);
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);

    player->icons_status[0] = image_from_inline(app->view->status_icons[0]);
    player->icons_status[1] = image_from_inline(app->view->status_icons[1]);
    // Packed from the end, icons_status[1] sits rightmost and [0] left of it; only one is shown at
    // a time.
    gtk_box_pack_end(GTK_BOX(row), player->icons_status[1], FALSE, FALSE, 20);
    gtk_box_pack_end(GTK_BOX(row), player->icons_status[0], FALSE, FALSE, 20);

    GtkWidget *left = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), left, TRUE, TRUE, 0);

    GtkWidget *clip_box = gtk_event_box_new();
    GdkColor clip_bg, clip_fg;
    gdk_color_parse("#454545", &clip_bg);
    gdk_color_parse("white", &clip_fg);
    gtk_widget_modify_bg(clip_box, GTK_STATE_NORMAL, &clip_bg);
    GtkWidget *clip_align =
        ui_create_label_align(NULL, "<pending>", NULL, GTK_JUSTIFY_LEFT, &player->label_clip);
    gtk_widget_modify_fg(player->label_clip, GTK_STATE_NORMAL, &clip_fg);
    gtk_container_add(GTK_CONTAINER(clip_box), clip_align);
    gtk_box_pack_start(GTK_BOX(left), clip_box, FALSE, FALSE, 0);

    // Three rows of a caption and a value: items, then state with the current timecode, then the
    // remaining timecode.
    GtkWidget *table = gtk_table_new(3, 2, FALSE);
    gtk_box_pack_start(GTK_BOX(left), table, FALSE, FALSE, 0);
    table_label(table, _("items:"), 0, 0, false);
    player->label_items_count = table_label(table, "0", 1, 0, true);
    player->label_state = table_label(table, _("idle:"), 0, 1, false);
    ui_set_font_weight(player->label_state, PANGO_WEIGHT_BOLD);
    player->label_tc_cur = table_label(table, "00:00:00:00", 1, 1, true);
    table_label(table, _("remain:"), 0, 2, false);
    player->label_tc_rem = table_label(table, "00:00:00:00", 1, 2, true);

    GtkWidget *settings_frame = gtk_frame_new(_("settings"));
    gtk_container_add(GTK_CONTAINER(settings_frame),
                      settings_create(settings_frame, &player->settings, &player->srv, 1));
    gtk_box_pack_start(GTK_BOX(column), settings_frame, FALSE, FALSE, 0);

    gtk_widget_show_all(player->main_frame);
    // Until a first status is read only the failed-poll icon shows.
    gtk_widget_hide(player->icons_status[1]);
}

/* An idle channel polls ten times a second: a status that did not change
 * leaves the panel as it is, with no trip to the GTK thread. Only the
 * remaining time on the row on air can need a new look then (the rows may
 * have moved), and it shows only while playing. */
void ui_update_player(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new)
{
    const bool shows_remaining =
        status->result == 0 && status->status == 1 && status->playlist_speed != 0;
    if (f_new || shows_remaining)
        G_IDLE_WRAP_RUN__ui_update_player(static_cast<player_t *>(cookie), status);
}

void ui_update_play_label(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new)
{
    // The play image depends only on the status, so an unchanged one is not handed over.
    if (f_new)
        G_IDLE_WRAP_RUN__ui_update_play_label(static_cast<player_t *>(cookie), status);
}

void ui_channel_forget_playing_row(player_t *player)
{
    // The field is cleared even when the record has no row_unref, so no later redraw treats the
    // item as still held.
    if (player->prev_redraw_ref && player->app->rec->row_unref)
        player->app->rec->row_unref(&player->prev_redraw_ref);
    player->prev_redraw_ref = NULL;
}
