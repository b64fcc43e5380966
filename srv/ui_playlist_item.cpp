/*
 * Builds and refreshes one slot row of the playlist column: a frame holding the control button,
 * thumbnail, clip texts, small option buttons, folder path and how-to-stop button. Each row
 * carries its row_widgets (freed with the row) and the instance as object data, and finds its clip
 * through the slot table at each use. Clicks go through ui_playlist_item_click_button_any, which,
 * under the application lock, raises request counters in the clip's options and wakes the control
 * thread. ui_playlist_item_redraw derives a row state from the clip and the server status and
 * restyles only what changed. Rows also drag onto each other to reorder clips, and a double
 * right-click opens the trim editor.
 */
#include "srv/ui_playlist_item.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include "common/subclip/subclip_dialog.h"
#include "common/timecode.h"
#include "common/ui_button_dumb.h"
#include "common/ui_tools.h"
#include "srv/control.h"
#include "srv/playlist_item.h"
#include "srv/srvui_lock.h"
#include "srv/ui_images.h"
#include "srv/ui_playlist_rels.h"
#include "srv/ui_playlist_rows.h"
#include "srv/ui_silent.h"
#include "srv/ui_stylish.h"

namespace {

/* Same-application drags only: the data is a row's address. */
const GtkTargetEntry drag_targets[] = {
    {(gchar *)UI_PLAYLIST_ITEM_DRAG_TARGET, GTK_TARGET_SAME_APP, 1},
};

// The order is used: redraw indexes its control_style table by this value and tests state >=
// ROW_ON_SERVER and state >= ROW_ON_AIR_PLAYING.
enum row_state {
    ROW_EMPTY,
    ROW_OFF_SERVER,
    ROW_ON_SERVER,
    ROW_ON_AIR_PLAYING,
    ROW_ON_AIR_PAUSED,
};

/* The row's widgets and what they last showed, so a redraw touches only
 * what changes. */
struct row_widgets {
    // Pointers only; the widgets are owned by the row's container tree.
    GtkWidget *frame, *control, *thumb, *info, *file, *dur, *in_out, *shortcut;
    GtkWidget *loop, *cue_mode, *first_frame, *load, *unload, *on_air, *path, *how_to_stop;
    // -1 matches no row_state, so the first redraw sets every style and the frame colour.
    int state = -1;
    // Compared by address with the pixbuf to show, so the image is reset only when a different
    // pixbuf comes in.
    const GdkPixbuf *thumb_shown = nullptr;
};

// NULL for a widget not made by ui_playlist_item_create; redraw then returns -22.
row_widgets *row_of(GtkWidget *row)
{
    return static_cast<row_widgets *>(g_object_get_data(G_OBJECT(row), "row_widgets"));
}

instance_t *app_of(GtkWidget *row)
{
    return static_cast<instance_t *>(g_object_get_data(G_OBJECT(row), "app"));
}

// Made once, on the first call, and shared by all rows; redraw relies on every empty row getting
// this same address.
GdkPixbuf *empty_thumb(void)
{
    static GdkPixbuf *pb = gdk_pixbuf_new_from_inline(-1, srv_image_item_empty_thumb, FALSE, NULL);
    return pb;
}

/* The options of the clip in row's slot; NULL for an empty slot or a row of
 * no slot. Application lock held. */
playlist_item_opts_t *row_opts(instance_t *app, GtkWidget *row)
{
    // idx is negative when the widget is in no slot of the table.
    int idx = ui_playlist_rels_widget_idx(app, row);
    return idx < 0 ? NULL : playlist_item_opts(app->playlist_rels[idx].c);
}

// The button starts at style 0 of a sheet with `styles` rows. A src of 0 connects no generic click
// handler, leaving the caller to connect its own, as the how-to-stop button does.
GtkWidget *sprite(GtkWidget *row, const char *key, const guint8 *sheet, int styles, int src)
{
    GtkWidget *b = ui_button_dumb_create_from_tile(0, styles, sheet);
    g_object_set_data(G_OBJECT(row), key, b);
    if (src) {
        g_object_set_data(G_OBJECT(b), "src", GINT_TO_POINTER(src));
        ui_button_dumb_cb_click(b, ui_playlist_item_click_button_any, row);
    }
    return b;
}

// xalign 0 puts the text left, 1 right; it is always vertically centred.
GtkWidget *label(GtkWidget *row, const char *key, float xalign)
{
    GtkWidget *l = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(l), xalign, 0.5);
    g_object_set_data(G_OBJECT(row), key, l);
    return l;
}

void redraw_all(instance_t *app)
{
    ui_playlist_rels_redraw(app);
}

/* Raises a request counter of row's clip and wakes the control thread. */
void raise_request(instance_t *app, GtkWidget *row, int playlist_item_opts_t::*counter)
{
    // The silent check comes before the lock is taken. The counter is a member pointer so loop and
    // first-frame clicks share this path; each click adds one to it, and an empty slot raises
    // nothing and wakes nothing.
    if (ui_silent_refuses(app))
        return;
    srvui_lock_guard guard(app);
    playlist_item_opts_t *opts = row_opts(app, row);
    if (!opts)
        return;
    (opts->*counter)++;
    control_cmd_enqueue(app, NULL);
}

// The action follows the button's current style, which redraw picks from the row state: pause when
// on air and playing, play when on air and paused, green play when on the server, cue otherwise.
// Pause is enqueued even for an empty slot; every other style needs the slot's options, and the
// two request styles wake the control thread with a NULL command.
void ui_playlist_item_ctl(instance_t *app, GtkWidget *row, GtkWidget *button)
{
    int s = ui_button_dumb_get_style(button);
    fprintf(stderr, "%s: s=%d\n", __func__, s);
    if (ui_silent_refuses(app))
        return;
    srvui_lock_guard guard(app);
    if (s == UI_PLAYLIST_ITEM_CTL_PAUSE) {
        control_cmd_enqueue(app, (void *)veltrox_pause);
        fprintf(stderr, "%s: unpause command\n", __func__);
        return;
    }
    playlist_item_opts_t *opts = row_opts(app, row);
    if (!opts)
        return;
    switch (s) {
    case UI_PLAYLIST_ITEM_CTL_PLAY:
        control_cmd_enqueue(app, (void *)veltrox_play);
        fprintf(stderr, "%s: play item command\n", __func__);
        return;
    case UI_PLAYLIST_ITEM_CTL_PLAY_GREEN:
        opts->f_req_seek_to_play++;
        break;
    case UI_PLAYLIST_ITEM_CTL_CUE:
        opts->f_req_cue++;
        break;
    default:
        return;
    }
    control_cmd_enqueue(app, NULL);
}

void set_shown(GtkWidget *w, bool shown)
{
    if (shown)
        gtk_widget_show(w);
    else
        gtk_widget_hide(w);
}

/* Brings the current clip's row to the top when it is out of view. */
void auto_scroll(GtkWidget *row)
{
    // Trace with row height 60 and scroll value 100: a row at y 400 sits 300 below the top, beyond
    // 2 × 60, so the view scrolls to 400 and the row is at the top; a row at y 150 sits 50 below
    // it and nothing moves. A row above the view (y less than value) also scrolls to its y.
    GtkWidget *viewport = gtk_widget_get_ancestor(row, GTK_TYPE_VIEWPORT);
    if (!viewport)
        return;
    GtkAdjustment *adj = gtk_viewport_get_vadjustment(GTK_VIEWPORT(viewport));
    int value = (int)gtk_adjustment_get_value(adj);
    int y = row->allocation.y, h = row->allocation.height;
    if (y - value < 0 || y - value > 2 * h)
        gtk_adjustment_set_value(adj, y);
}

// Places the menu just under the button: the origin of the button's GDK window plus its
// allocation, which is relative to that window; push_in keeps it on screen.
void how_to_stop_pos(GtkMenu *menu, gint *x, gint *y, gboolean *push_in, gpointer data)
{
    GtkWidget *button = GTK_WIDGET(data);
    gdk_window_get_origin(button->window, x, y);
    *x += button->allocation.x;
    *y += button->allocation.y + button->allocation.height;
    *push_in = TRUE;
}

// "activate" also comes when a click turns the already-checked item off; only the item turned on
// sets a mode.
void how_to_stop_menu(GtkMenuItem *item, gpointer row)
{
    if (!gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        return;
    int mode = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "stop_mode"));
    ui_playlist_item_how_to_stop_set(app_of(GTK_WIDGET(row)), GTK_WIDGET(row), mode);
}

// The mode is read under the lock, which is released before the menu is built so no GTK work runs
// under it. An empty slot shows no menu and the click is still consumed; the item matching the
// current mode starts checked.
gboolean how_to_stop_button(GtkWidget *button, GdkEventButton *event, gpointer data)
{
    GtkWidget *row = GTK_WIDGET(data);
    instance_t *app = app_of(row);
    int mode;
    {
        srvui_lock_guard guard(app);
        playlist_item_opts_t *opts = row_opts(app, row);
        if (!opts)
            return TRUE;
        mode = opts->stop_mode;
    }
    GtkWidget *menu = gtk_menu_new();
    g_object_set_data(G_OBJECT(menu), "source_button", button);
    fprintf(stderr, "%s:%d button=%p\n", __func__, __LINE__, (void *)button);
    static const struct {
        const char *text;
        int mode;
    } items[] = {{"No Stop", PLAYLIST_ITEM_BUTTON_HOW2STOP_NO_STOP},
                 {"Stop At End", PLAYLIST_ITEM_BUTTON_HOW2STOP_AT_END}};
    for (const auto &i : items) {
        GtkWidget *item = gtk_check_menu_item_new_with_label(gettext(i.text));
        g_object_set_data(G_OBJECT(item), "stop_mode", GINT_TO_POINTER(i.mode));
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), i.mode == mode);
        g_signal_connect(item, "activate", G_CALLBACK(how_to_stop_menu), row);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        gtk_widget_show(item);
    }
    /* The menu goes with its selection. */
    g_signal_connect(menu, "selection-done", G_CALLBACK(gtk_widget_destroy), NULL);
    // Button 0 with the current event time, since the click arrived through the tile button's own
    // handler rather than as a raw press on the menu.
    gtk_menu_popup(GTK_MENU(menu), NULL, NULL, how_to_stop_pos, button, 0,
                   gtk_get_current_event_time());
    return TRUE;
}

// Negative hot-spot values let GTK choose the stock icon's default hot spot.
void drag_begin(GtkWidget *row, GdkDragContext *context, gpointer)
{
    fprintf(stderr, "%s:\n", __func__);
    gtk_drag_set_icon_stock(context, GTK_STOCK_DND, -2, -2);
}

void drag_data_get(GtkWidget *row, GdkDragContext *, GtkSelectionData *data, guint, guint,
                   gpointer)
{
    // The payload is the row pointer itself, as sizeof(row) bytes in 8-bit format; the receiver
    // accepts only data of exactly that length.
    gtk_selection_data_set(data, data->target, 8, (const guchar *)&row, sizeof(row));
    fprintf(stderr, "%s: widget=%p\n", __func__, (void *)row);
}

gboolean drag_motion(GtkWidget *row, GdkDragContext *context, gint, gint, guint time, gpointer)
{
    /* The status names one action: a set of them reads as none, and the
     * drop would be refused. */
    GdkDragAction action = context->suggested_action;
    // Over the row the drag started from, the action is switched: COPY when only MOVE is offered,
    // MOVE otherwise.
    if (gtk_drag_get_source_widget(context) == row)
        action = context->actions == GDK_ACTION_MOVE ? GDK_ACTION_COPY : GDK_ACTION_MOVE;
    gdk_drag_status(context, action, time);
    // TRUE with a status set, because the destination defaults on these rows do not include motion
    // handling.
    return TRUE;
}

// Labels and boxes have no window of their own; the event box gives them a background that can be
// painted.
GtkWidget *event_box(const char *bg, GtkWidget *child)
{
    GtkWidget *box = gtk_event_box_new();
    ui_stylish_bg(box, bg);
    gtk_container_add(GTK_CONTAINER(box), child);
    return box;
}

} // namespace

// Keeps the text before the last slash: "/d/e/x.mov" gives "/d/e", "/x.mov" gives "/", and
// "x.mov", with no slash, gives "". The result is cut to size - 1 characters.
void ui_playlist_item_folder(const char *full, char *dst, size_t size)
{
    const char *slash = strrchr(full, '/');
    size_t len = !slash ? 0 : slash == full ? 1 : (size_t)(slash - full);
    snprintf(dst, size, "%.*s", (int)len, full);
}

// The row is the frame itself; its row_widgets is deleted by the destroy notify when the frame is
// destroyed. Presses on the frame and on the thumbnail box both go to the double-right-click
// handler with the row as data.
GtkWidget *ui_playlist_item_create(instance_t *app)
{
    row_widgets *w = new row_widgets();
    GtkWidget *row = w->frame = gtk_frame_new(NULL);
    g_object_set_data_full(G_OBJECT(row), "row_widgets", w,
                           [](gpointer p) { delete static_cast<row_widgets *>(p); });
    g_object_set_data(G_OBJECT(row), "app", app);
    ui_stylish_bg(row, "#646464");
    gtk_frame_set_shadow_type(GTK_FRAME(row), GTK_SHADOW_IN);
    g_signal_connect(row, "button-press-event", G_CALLBACK(playlist_item_button_press_event), row);

    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(row), vbox);
    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 2);

    w->control = sprite(row, "button_control", srv_image_item_control, UI_PLAYLIST_ITEM_CTL_STYLES,
                        UI_PLAYLIST_ITEM_BTN_CTL);
    gtk_box_pack_start(GTK_BOX(hbox), w->control, FALSE, FALSE, 2);

    GtkWidget *thumb_frame = gtk_frame_new(NULL);
    ui_stylish_bg(thumb_frame, "#646464");
    gtk_frame_set_shadow_type(GTK_FRAME(thumb_frame), GTK_SHADOW_IN);
    w->thumb = gtk_image_new_from_pixbuf(empty_thumb());
    w->thumb_shown = empty_thumb();
    g_object_set_data(G_OBJECT(row), "image_thumb", w->thumb);
    GtkWidget *thumb_box = gtk_event_box_new();
    g_signal_connect(thumb_box, "button-press-event",
                     G_CALLBACK(playlist_item_button_press_event), row);
    gtk_container_add(GTK_CONTAINER(thumb_box), w->thumb);
    gtk_container_add(GTK_CONTAINER(thumb_frame), thumb_box);
    gtk_box_pack_start(GTK_BOX(hbox), thumb_frame, FALSE, FALSE, 2);

    GtkWidget *texts = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(hbox), texts, TRUE, TRUE, 2);
    w->info = label(row, "label_clip_info", 0);
    ui_stylish_label("#808080", "Tahoma 7", -1, w->info);
    gtk_box_pack_end(GTK_BOX(texts), w->info, FALSE, FALSE, 0);
    GtkWidget *columns = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(texts), columns, TRUE, TRUE, 0);

    GtkWidget *left = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(columns), left, TRUE, TRUE, 0);
    w->file = label(row, "label_clip_file", 0);
    ui_stylish_label("#ffffff", "Arial Bold 12", 700, w->file);
    gtk_label_set_max_width_chars(GTK_LABEL(w->file), 30);
    gtk_label_set_ellipsize(GTK_LABEL(w->file), PANGO_ELLIPSIZE_MIDDLE);
    gtk_box_pack_start(GTK_BOX(left), w->file, FALSE, FALSE, 0);
    GtkWidget *times = gtk_hbox_new(FALSE, 5);
    gtk_box_pack_start(GTK_BOX(left), times, FALSE, FALSE, 0);
    w->dur = label(row, "label_clip_dur", 0);
    ui_stylish_label("#ffffff", "Arial Bold 14", 700, w->dur);
    gtk_box_pack_start(GTK_BOX(times), w->dur, TRUE, TRUE, 0);
    GtkWidget *caption = gtk_label_new("IN:\nOUT:");
    ui_stylish_label("#808080", "Tahoma 7", 700, caption);
    gtk_box_pack_start(GTK_BOX(times), caption, FALSE, FALSE, 15);
    w->in_out = label(row, "label_clip_in_out", 1);
    gtk_label_set_justify(GTK_LABEL(w->in_out), GTK_JUSTIFY_RIGHT);
    ui_stylish_label("#808080", "Tahoma 7", 700, w->in_out);
    gtk_box_pack_start(GTK_BOX(times), w->in_out, FALSE, FALSE, 5);

    GtkWidget *right = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(columns), right, FALSE, FALSE, 0);
    w->shortcut = label(row, "label_shortcut", 1);
    ui_stylish_label("#808080", "Tahoma 5", 700, w->shortcut);
    gtk_box_pack_start(GTK_BOX(right), w->shortcut, FALSE, FALSE, 0);
    GtkWidget *small = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right), small, FALSE, FALSE, 2);
    w->loop = sprite(row, "button_loop_item", srv_image_item_loop, 2, UI_PLAYLIST_ITEM_BTN_LOOP);
    w->cue_mode = sprite(row, "button_cue_mode_item", srv_image_item_cue_mode, 2,
                         UI_PLAYLIST_ITEM_BTN_CUE_MODE);
    w->first_frame = sprite(row, "button_first_frame_item", srv_image_item_first_frame, 2,
                            UI_PLAYLIST_ITEM_BTN_FIRST_FRAME);
    w->load = sprite(row, "button_load_item", srv_image_item_load, 2, UI_PLAYLIST_ITEM_BTN_LOAD);
    w->unload =
        sprite(row, "button_unload_item", srv_image_item_unload, 2, UI_PLAYLIST_ITEM_BTN_UNLOAD);
    // Kept out of show_all; redraw shows it only while the row is on air, in place of the
    // first-frame, load and unload buttons.
    w->on_air = sprite(row, "button_on_air_paused_item", srv_image_item_on_air_paused, 2,
                       UI_PLAYLIST_ITEM_BTN_UNLOAD);
    for (GtkWidget *b : {w->loop, w->cue_mode, w->first_frame, w->load, w->unload, w->on_air})
        gtk_box_pack_start(GTK_BOX(small), b, FALSE, FALSE, 2);
    gtk_widget_set_no_show_all(w->on_air, TRUE);

    GtkWidget *bottom = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_end(GTK_BOX(vbox), event_box("#1d1d1d", bottom), FALSE, FALSE, 0);
    w->path = label(row, "label_clip_path", 0);
    ui_stylish_label("#808080", "Tahoma 7", -1, w->path);
    gtk_label_set_max_width_chars(GTK_LABEL(w->path), 80);
    gtk_label_set_ellipsize(GTK_LABEL(w->path), PANGO_ELLIPSIZE_MIDDLE);
    gtk_box_pack_start(GTK_BOX(bottom), w->path, TRUE, TRUE, 2);
    // Source 0: this button gets its own handler just below instead of the generic dispatcher.
    w->how_to_stop = sprite(row, "button_how_to_stop_item", srv_image_item_how_to_stop,
                            PLAYLIST_ITEM_BUTTON_HOW2STOP_, 0);
    ui_button_dumb_cb_click(w->how_to_stop, how_to_stop_button, row);
    gtk_box_pack_end(GTK_BOX(bottom), w->how_to_stop, FALSE, FALSE, 0);

    // Each row is both a drag source and a destination of the same same-application target, so
    // rows reorder among themselves.
    gtk_drag_source_set(row, GDK_BUTTON1_MASK, drag_targets, G_N_ELEMENTS(drag_targets),
                        (GdkDragAction)(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    gtk_drag_dest_set(row, (GtkDestDefaults)(GTK_DEST_DEFAULT_HIGHLIGHT | GTK_DEST_DEFAULT_DROP),
                      drag_targets, G_N_ELEMENTS(drag_targets),
                      (GdkDragAction)(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(row, "drag_begin", G_CALLBACK(drag_begin), app);
    g_signal_connect(row, "drag_data_get", G_CALLBACK(drag_data_get), app);
    g_signal_connect(row, "drag_data_received", G_CALLBACK(ui_playlist_item_drag_data_received_cb),
                     app);
    g_signal_connect(row, "drag_motion", G_CALLBACK(drag_motion), app);

    gtk_widget_show_all(vbox);
    // Draws the empty state; since state starts at -1, this sets all styles and the idle frame
    // colour.
    ui_playlist_item_redraw(app, row, NULL);
    return row;
}

// clip may be NULL for an empty slot; then the options are NULL, dashes are shown and the state is
// ROW_EMPTY. Returns -22 for a widget that is not a row, else 0.
int ui_playlist_item_redraw(instance_t *app, GtkWidget *row, veltrox_lib_subclip_t *clip)
{
    row_widgets *w = row_of(row);
    if (!w)
        return -22;
    playlist_item_opts_t *opts = playlist_item_opts(clip);
    // text holds the duration timecode first and is then reused for the two-line in/out text.
    char text[2 * 32], in[32], out[32], cookie[PLAYLIST_ITEM_COOKIE_SIZE], folder[260];
    const GdkPixbuf *pixbuf =
        clip && clip->parent ? (const GdkPixbuf *)clip->parent->priv[PLAYLIST_ITEM_PRIV_THUMB] : NULL;
    if (!pixbuf)
        pixbuf = empty_thumb();
    // Comparing addresses avoids resetting the image, and its redraw, on each refresh.
    if (pixbuf != w->thumb_shown) {
        gtk_image_set_from_pixbuf(GTK_IMAGE(w->thumb), (GdkPixbuf *)pixbuf);
        w->thumb_shown = pixbuf;
    }
    playlist_item_cookie(clip, cookie);
    ui_label_set_text_if_changed(w->info, cookie);
    if (clip) {
        ui_label_set_text_if_changed(w->file, clip->parent->name);
        ui_label_set_text_if_changed(w->dur, tc_frames2tc(clip->duration, text));
        tc_frames2tc(clip->mark_in, in);
        tc_frames2tc(playlist_item_clip_out(clip), out);
        ui_playlist_item_folder(clip->parent->full, folder, sizeof(folder));
    } else {
        ui_label_set_text_if_changed(w->file, "");
        ui_label_set_text_if_changed(w->dur, "--:--:--:--");
        strcpy(in, "--:--:--:--");
        strcpy(out, in);
        folder[0] = 0;
    }
    snprintf(text, sizeof(text), "%s\n%s", in, out);
    ui_label_set_text_if_changed(w->in_out, text);
    ui_label_set_text_if_changed(w->shortcut, "bar");
    ui_label_set_text_if_changed(w->path, folder);

    const veltrox_status_t &status = app->playlist_srv.status;
    int idx = clip ? control_playlist_find(app, clip) : -1;
    // Trace: a clip found at server index 3 while status.clip_idx is 3 and speed is 1.0 gives
    // ROW_ON_AIR_PLAYING and the pause style; speed 0 gives ROW_ON_AIR_PAUSED and the play style;
    // index 5 gives ROW_ON_SERVER and green play.
    int state = !clip                          ? ROW_EMPTY
                : idx < 0                      ? ROW_OFF_SERVER
                : idx != status.clip_idx       ? ROW_ON_SERVER
                : status.playlist_speed == 1.0 ? ROW_ON_AIR_PLAYING
                                               : ROW_ON_AIR_PAUSED;
    bool on_air = state >= ROW_ON_AIR_PLAYING;
    if (state != w->state) {
        // One entry per row_state, in enum order: empty and off-server rows both show cue.
        static const int control_style[] = {UI_PLAYLIST_ITEM_CTL_CUE, UI_PLAYLIST_ITEM_CTL_CUE,
                                            UI_PLAYLIST_ITEM_CTL_PLAY_GREEN,
                                            UI_PLAYLIST_ITEM_CTL_PAUSE, UI_PLAYLIST_ITEM_CTL_PLAY};
        ui_button_dumb_set_style(w->control, control_style[state]);
        ui_button_dumb_set_style(w->first_frame, state >= ROW_ON_SERVER ? 1 : 0);
        ui_button_dumb_set_blank(w->first_frame, state == ROW_EMPTY);
        ui_button_dumb_set_style(w->on_air, state == ROW_ON_AIR_PAUSED ? 1 : 0);
        set_shown(w->on_air, on_air);
        for (GtkWidget *b : {w->first_frame, w->load, w->unload})
            set_shown(b, !on_air);
        // The frame colour changes only when on-air status flips, or on the first draw where
        // w->state is -1.
        if (on_air != (w->state >= ROW_ON_AIR_PLAYING) || w->state < 0) {
            const char *c = on_air ? UI_PLAYLIST_ITEM_FRAME_ON_AIR : UI_PLAYLIST_ITEM_FRAME_IDLE;
            ui_stylish_frame(c, c, row);
        }
        w->state = state;
    }
    int stop_mode = opts ? opts->stop_mode : 0;
    // Loop, cue-mode and how-to-stop styles are reset on every redraw, since they can change
    // without any change of state.
    ui_button_dumb_set_style(w->loop, clip ? control_clip_loops(app, clip) : 0);
    ui_button_dumb_set_style(w->cue_mode, opts ? opts->f_cue_always != 0 : 0);
    // A stop mode outside the sheet's rows is drawn as style 0.
    ui_button_dumb_set_style(w->how_to_stop,
                             stop_mode >= 0 && stop_mode < PLAYLIST_ITEM_BUTTON_HOW2STOP_ ? stop_mode
                                                                                          : 0);
    // Runs on every redraw of the on-air row while alignment is on, so the playing clip stays in
    // view.
    if (on_air && app->playlist_align)
        auto_scroll(row);
    return 0;
}

// The action comes from the "src" number sprite stored on the button; all clicks are consumed,
// unknown ones only logged.
gboolean ui_playlist_item_click_button_any(GtkWidget *button, GdkEventButton *, gpointer data)
{
    GtkWidget *row = GTK_WIDGET(data);
    instance_t *app = app_of(row);
    int src = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "src"));
    fprintf(stderr, "%s:%d app=%p, src=%d, item_widget=%p\n", __func__, __LINE__, (void *)app, src,
            (void *)row);
    switch (src) {
    case UI_PLAYLIST_ITEM_BTN_CTL:
        ui_playlist_item_ctl(app, row, button);
        break;
    case UI_PLAYLIST_ITEM_BTN_LOOP:
        raise_request(app, row, &playlist_item_opts_t::f_req_loop);
        break;
    case UI_PLAYLIST_ITEM_BTN_FIRST_FRAME:
        raise_request(app, row, &playlist_item_opts_t::f_req_seek_to);
        break;
    // A local option: flipped and redrawn under the lock, with no request to the control thread.
    case UI_PLAYLIST_ITEM_BTN_CUE_MODE: {
        srvui_lock_guard guard(app);
        playlist_item_opts_t *opts = row_opts(app, row);
        if (opts)
            opts->f_cue_always = !opts->f_cue_always;
        redraw_all(app);
        break;
    }
    case UI_PLAYLIST_ITEM_BTN_LOAD:
        ui_playlist_item_dialog(app, row, 0);
        break;
    case UI_PLAYLIST_ITEM_BTN_UNLOAD:
        ui_playlist_item_remove(app, row);
        break;
    default:
        fprintf(stderr, "%s:%d unknown src=%d\n", __func__, __LINE__, src);
    }
    return TRUE;
}

// An empty slot changes nothing, but every row is still redrawn.
void ui_playlist_item_how_to_stop_set(instance_t *app, GtkWidget *row, int mode)
{
    srvui_lock_guard guard(app);
    playlist_item_opts_t *opts = row_opts(app, row);
    if (opts)
        opts->stop_mode = mode;
    redraw_all(app);
}

// Only a double right-click acts; all other presses pass on to other handlers by returning FALSE.
gboolean playlist_item_button_press_event(GtkWidget *, GdkEventButton *event, gpointer data)
{
    if (event->type != GDK_2BUTTON_PRESS || event->button != 3)
        return FALSE;
    GtkWidget *row = GTK_WIDGET(data);
    instance_t *app = app_of(row);
    veltrox_lib_subclip_t trim = {};
    veltrox_lib_item_t parent = {};
    uint64_t id;
    {
        srvui_lock_guard guard(app);
        int slot = ui_playlist_rels_widget_idx(app, row);
        veltrox_lib_subclip_t *clip = slot < 0 ? NULL : app->playlist_rels[slot].c;
        fprintf(stderr, "%s:%d subclip=%p\n", __func__, __LINE__, (void *)clip);
        // Without a preview host there is nothing to trim against, so no editor opens.
        if (!clip || !app->preview.host[0])
            return TRUE;
        /* The editor works on copies: the control thread may free the clip
         * while the lock is released. */
        trim = *clip;
        parent = *clip->parent;
        trim.parent = &parent;
        // Zeroed on the copy only; the slot's clip keeps its own idx.
        trim.idx = 0;
        id = playlist_item_opts(clip)->id;
    }
    int r = subclip_dialog(app->window, &app->preview, &trim, 0, 0, NULL);
    // r of 0 leaves the clip untouched; the silent check is made after the dialog, as silence may
    // have begun while it was open.
    if (!r || ui_silent_refuses(app))
        return TRUE;
    srvui_lock_guard guard(app);
    /* The clip is found again by its id, not its address, which may now
     * belong to another clip. */
    for (auto &rel : app->playlist_rels) {
        playlist_item_opts_t *opts = playlist_item_opts(rel.c);
        if (!opts || opts->id != id)
            continue;
        fprintf(stderr, "%s:%d mark_in=%d, duration=%d\n", __func__, __LINE__, trim.mark_in,
                trim.duration);
        rel.c->mark_in = trim.mark_in;
        rel.c->duration = trim.duration;
        // New mark_in and duration are written directly, and the in/out request counter tells the
        // control thread to apply them.
        opts->f_req_in_out++;
        control_cmd_enqueue(app, NULL);
        redraw_all(app);
        break;
    }
    return TRUE;
}

// y is in the row's own coordinates. Trace with row height 60: y 31 gives after 1, a drop below
// the middle; y 30 gives 0.
void ui_playlist_item_drag_data_received_cb(GtkWidget *row, GdkDragContext *context, gint,
                                            gint y, GtkSelectionData *data, guint info, guint,
                                            gpointer p)
{
    instance_t *app = static_cast<instance_t *>(p);
    fprintf(stderr, "%s: context->action=%d, info=%d\n", __func__, context ? context->action : 0,
            info);
    if (!data || data->length != (gint)sizeof(GtkWidget *))
        return;
    GtkWidget *source;
    memcpy(&source, data->data, sizeof(source));
    /* Only a row of this window is a source: the address is compared, never
     * followed. */
    int src = ui_playlist_rels_widget_idx(app, source);
    int dst = ui_playlist_rels_widget_idx(app, row);
    if (src < 0 || dst < 0)
        return;
    int after = y > row->allocation.height / 2;
    // A non-zero return from the move leaves the rows unredrawn.
    if (ui_playlist_rels_move_clip(app, src, dst, after) == 0)
        redraw_all(app);
}
