/*
 * Builds the channel window. The left column holds the time displays, the channel identification,
 * the preview, the timeline slider, the transport and route buttons and a status bar; the right
 * column holds the toolbar and the scrolled slot rows. Every widget that other code reaches is
 * stored in app->uis by mode and item id, and ui_show_mode shows the current mode's widgets while
 * hiding the other mode's. Transport handlers read the id stored on the pressed button, stamp the
 * time into cmd_queue under the application lock and call control_cmd_enqueue. A close asks the
 * operator first, then runs the stop sequence on its own thread.
 */
#include "srv/ui.h"

#include <libintl.h>
#include <stdio.h>
#include <time.h>

#include "common/app_close.h"
#include "common/settings/settings.h"
#include "common/ui_button_dumb.h"
#include "common/ui_dlg.h"
#include "common/ui_tools.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "srv/control.h"
#include "srv/instance_opt.h"
#include "srv/playlist_item_thumb.h"
#include "srv/srvui_lock.h"
#include "srv/ui_images.h"
#include "srv/ui_playlist_item.h"
#include "srv/ui_playlist_plt.h"
#include "srv/ui_playlist_rels.h"
#include "srv/ui_playlist_rows.h"
#include "srv/ui_silent.h"
#include "srv/ui_told.h"
#include "srv/ui_status.h"
#include "srv/ui_stylish.h"

namespace {

GList *il; /* the window icons, built once */

instance_t *app_of(gpointer p)
{
    return static_cast<instance_t *>(p);
}

int id_of(GtkWidget *button)
{
    // Reads back the item id that sprite stored on the button, so one handler can serve several
    // buttons.
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "id"));
}

GtkWidget *sprite(const guint8 *sheet, int styles, int style, int id, ui_button_dumb_cb_t cb,
                  instance_t *app)
{
    // Cuts a dumb button from a sheet of `styles` tiles, showing tile `style`, and tags it with
    // `id` for id_of. A NULL callback leaves it without a click handler, as with the about button.
    GtkWidget *b = ui_button_dumb_create_from_tile(style, styles, sheet);
    g_object_set_data(G_OBJECT(b), "id", GINT_TO_POINTER(id));
    if (cb)
        ui_button_dumb_cb_click(b, cb, app);
    return b;
}

GtkWidget *event_box(const char *bg, GtkWidget *child)
{
    // The event box carries the background colour, since the boxes and labels placed inside have
    // no window of their own to paint.
    GtkWidget *box = gtk_event_box_new();
    ui_stylish_bg(box, bg);
    gtk_container_add(GTK_CONTAINER(box), child);
    return box;
}

GtkWidget *expander(void)
{
    // An empty label packed to expand takes up spare room, so the widgets between two of them stay
    // centred.
    return gtk_label_new("");
}

/* A title over its value, both kept in the mode's slots with their
 * alignment containers. */
GtkWidget *display(instance_t *app, int mode, int title_item, const char *title,
                   int align_item, GtkJustification j)
{
    // The title label goes to slot title_item and the value label to title_item + 1, with their
    // alignments at align_item and align_item + 1. Each value id must therefore directly follow
    // its title id for ui_stylish and ui_show_mode_playback_tc to find them.
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    GtkWidget *align = ui_create_label_align(app->window, gettext(title), NULL, j,
                                             &app->uis[mode][title_item]);
    app->uis[mode][align_item] = align;
    gtk_box_pack_start(GTK_BOX(box), align, FALSE, FALSE, 0);
    align = ui_create_label_align(app->window, "00:00:00:00", NULL, j,
                                  &app->uis[mode][title_item + 1]);
    app->uis[mode][align_item + 1] = align;
    gtk_box_pack_start(GTK_BOX(box), align, FALSE, FALSE, 0);
    return box;
}

gboolean control_preview_tc_button(GtkWidget *button, GdkEventButton *, gpointer p)
{
    instance_t *app = app_of(p);
    // The header button flips between its two tiles; tile 1 means the timecode is shown in place
    // of the playlist duration.
    int s = !ui_button_dumb_get_style(button);
    ui_button_dumb_set_style(button, s);
    app->ui_playing_tc = s;
    ui_show_mode_playback_tc(app);
    return TRUE;
}

void control_timeline_changed(GtkRange *range, gpointer p)
{
    instance_t *app = app_of(p);
    double v = gtk_range_get_value(range);
    fprintf(stderr, "%s:%d v=%f\n", "_control_timeline_changed", __LINE__, v);
    // When ui_silent_refuses says no, the move is dropped without recording a seek.
    if (ui_silent_refuses(app))
        return;
    srvui_lock_guard guard(app);
    // The seek is kept as a time stamp and a position, and then control_cmd_enqueue is called with
    // NULL, as every stamped transport press does. The value is truncated, so 12.9 gives position
    // 12.
    app->cmd_queue.f_seek.when = time(NULL);
    app->cmd_queue.f_seek.pos = (int)v;
    control_cmd_enqueue(app, NULL);
}

gboolean show_hide_playlist(GtkWidget *button, GdkEventButton *, gpointer p)
{
    instance_t *app = app_of(p);
    GtkWidget *right = app->uis[UI_MODE_ALL][UI_ITEM_RIGHT_PART];
    int s = ui_button_dumb_get_style(button);
    // Tile 1 hides the slot column and asks for a small size so the window can shrink to the left
    // column; any other tile shows it again. The tile is flipped afterwards.
    if (s == 1) {
        gtk_widget_hide(right);
        gtk_window_resize(GTK_WINDOW(app->window), 50, 100);
    } else {
        gtk_widget_show(right);
    }
    ui_button_dumb_set_style(button, !s);
    return TRUE;
}

gboolean playlist_align_set(GtkWidget *button, GdkEventButton *, gpointer p)
{
    // The tile, 0 or 1, is mirrored into playlist_align.
    int s = !ui_button_dumb_get_style(button);
    ui_button_dumb_set_style(button, s);
    app_of(p)->playlist_align = s;
    return TRUE;
}

gboolean show_settings_dialog(GtkWidget *, GdkEventButton *, gpointer p)
{
    // Opens the settings dialog on the channel server record, with no parent window.
    settings_dialog(NULL, &app_of(p)->srv);
    return TRUE;
}

void on_main_window_destroy(GtkWidget *, gpointer)
{
    // Ends gtk_main, after which srvui_main goes on to its teardown.
    gtk_main_quit();
}

/* Displays, channel identification and header above the preview. */
GtkWidget *create_displays(instance_t *app)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);

    // In the left column, the playlist duration and the timecode share a place and
    // ui_show_mode_playback_tc shows one of them; the recording total below belongs to the other
    // mode.
    GtkWidget *left = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left),
                       display(app, UI_MODE_PLAY, UI_ITEM_PLAYLIST_DURATION_TITLE,
                               "PLAYLIST DURATION", _UI_ITEM_PLAYLIST_DURATION_TITLE,
                               GTK_JUSTIFY_LEFT),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left),
                       display(app, UI_MODE_PLAY, UI_ITEM_PLAYING_TIMECODE_TITLE, "TIMECODE",
                               _UI_ITEM_PLAYING_TIMECODE_TITLE, GTK_JUSTIFY_LEFT),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left),
                       display(app, UI_MODE_REC, UI_ITEM_REC_TOTAL_TITLE, "TOTAL",
                               _UI_ITEM_REC_TOTAL_TITLE, GTK_JUSTIFY_LEFT),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), left, FALSE, FALSE, 0);

    GtkWidget *ids = gtk_vbox_new(FALSE, 0);
    // The channel box shows the --title text on blue in play mode and a fixed label on red in
    // record mode. Only the current mode's frame is shown.
    GtkWidget *id_play = gtk_label_new(app->title);
    app->uis[UI_MODE_PLAY][UI_ITEM_CHANNEL_ID_LABEL] = id_play;
    app->uis[UI_MODE_PLAY][UI_ITEM_CHANNEL_ID_FRAME] = event_box("#0173e3", id_play);
    GtkWidget *id_rec = gtk_label_new("Y");
    app->uis[UI_MODE_REC][UI_ITEM_CHANNEL_ID_LABEL] = id_rec;
    app->uis[UI_MODE_REC][UI_ITEM_CHANNEL_ID_FRAME] = event_box("#d60000", id_rec);
    gtk_box_pack_start(GTK_BOX(ids), app->uis[UI_MODE_PLAY][UI_ITEM_CHANNEL_ID_FRAME], TRUE, TRUE,
                       0);
    gtk_box_pack_start(GTK_BOX(ids), app->uis[UI_MODE_REC][UI_ITEM_CHANNEL_ID_FRAME], TRUE, TRUE,
                       0);
    gtk_box_pack_start(GTK_BOX(row), ids, TRUE, TRUE, 4);

    GtkWidget *right = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right),
                       display(app, UI_MODE_PLAY, UI_ITEM_PLAYLIST_REMAIN_TITLE, "PLAYLIST REMAIN",
                               _UI_ITEM_PLAYLIST_REMAIN_TITLE, GTK_JUSTIFY_RIGHT),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right),
                       display(app, UI_MODE_REC, UI_ITEM_REC_SEGMENT_TITLE, "TOTAL",
                               _UI_ITEM_REC_SEGMENT_TITLE, GTK_JUSTIFY_RIGHT),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), right, FALSE, FALSE, 0);
    return row;
}

GtkWidget *create_header(instance_t *app)
{
    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    GtkWidget *title = gtk_label_new("VeltroxSrvUI");
    // The title is ellipsized in its middle past 54 characters, so both ends of a long text stay
    // readable.
    gtk_label_set_max_width_chars(GTK_LABEL(title), 54);
    gtk_label_set_ellipsize(GTK_LABEL(title), PANGO_ELLIPSIZE_MIDDLE);
    app->uis[UI_MODE_ALL][UI_ITEM_PREVIEW_WINDOW_HEADER_TITLE] = title;
    gtk_box_pack_start(GTK_BOX(box), title, TRUE, TRUE, 4);
    // Two tiles make this the toggle that control_preview_tc_button flips.
    GtkWidget *tc = sprite(srv_image_header_tc, 2, 0, UI_ITEM_PREVIEW_WINDOW_HEADER_BUTTON_TC,
                           control_preview_tc_button, app);
    ui_button_dumb_bg_color(tc, "#656565");
    app->uis[UI_MODE_ALL][UI_ITEM_PREVIEW_WINDOW_HEADER_BUTTON_TC] = tc;
    gtk_box_pack_end(GTK_BOX(box), tc, FALSE, FALSE, 0);
    return event_box("#656565", box);
}

GtkWidget *create_clip_row(instance_t *app)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row),
                       display(app, UI_MODE_PLAY, UI_ITEM_CLIP_POSITION_TITLE, "CLIP POSITION",
                               _UI_ITEM_CLIP_POSITION_TITLE, GTK_JUSTIFY_LEFT),
                       TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row),
                       display(app, UI_MODE_PLAY, UI_ITEM_CLIP_DURATION_TITLE, "CLIP DURATION",
                               _UI_ITEM_CLIP_DURATION_TITLE, GTK_JUSTIFY_CENTER),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row),
                       display(app, UI_MODE_PLAY, UI_ITEM_CLIP_REMAIN_TITLE, "CLIP REMAIN",
                               _UI_ITEM_CLIP_REMAIN_TITLE, GTK_JUSTIFY_RIGHT),
                       TRUE, TRUE, 0);
    // The clip row is play mode's INFO_2, and a placeholder label is record mode's. create_left
    // packs the placeholder right after the row, so ui_show_mode swaps the two.
    app->uis[UI_MODE_PLAY][UI_ITEM_INFO_2] = row;
    app->uis[UI_MODE_REC][UI_ITEM_INFO_2] = gtk_label_new("ui_create_timecodes_info_2_rec");
    return row;
}

GtkWidget *create_operation(instance_t *app)
{
    GtkWidget *oper = gtk_hbox_new(FALSE, 0);
    // The control column sits between two expanders, centred in the row.
    gtk_box_pack_start(GTK_BOX(oper), expander(), TRUE, TRUE, 0);
    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(oper), column, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(oper), expander(), TRUE, TRUE, 0);

    GtkWidget *transport = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(transport), expander(), TRUE, TRUE, 0);
    static const struct {
        int id, styles;
        const guint8 *sheet;
    } play[] = {
        {UI_ITEM_PLAYLIST_PLAY_PREV, 1, srv_image_play_prev},
        {UI_ITEM_PLAYLIST_PLAY_START, 2, srv_image_play_start},
        {UI_ITEM_PLAYLIST_PLAY_STOP, 1, srv_image_play_stop},
        {UI_ITEM_PLAYLIST_PLAY_NEXT, 1, srv_image_play_next},
    };
    // Only the start button has two tiles, and _control_playlist_play treats any tile other than 0
    // as a pause press.
    for (const auto &p : play) {
        GtkWidget *b = sprite(p.sheet, p.styles, 0, p.id, _control_playlist_play, app);
        app->uis[UI_MODE_PLAY][p.id] = b;
        gtk_box_pack_start(GTK_BOX(transport), b, FALSE, FALSE, 4);
    }
    gtk_box_pack_start(GTK_BOX(transport), expander(), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), transport, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), gtk_label_new(" "), TRUE, TRUE, 0);

    GtkWidget *routes = gtk_hbox_new(FALSE, 0);
    static const struct {
        int id, style;
    } route[] = {
        {UI_ITEM_PLAYLIST_ROUTE_CONT, PLAYLIST_ROUTE_CONT_ACTIVE},
        {UI_ITEM_PLAYLIST_ROUTE_SINGLE, PLAYLIST_ROUTE_SINGLE_NORMAL},
        {UI_ITEM_PLAYLIST_ROUTE_LOOP, PLAYLIST_ROUTE_LOOP_NORMAL},
    };
    // The three route buttons share one sheet of PLAYLIST_ROUTE_CNT tiles, each using its own
    // normal and active tiles; continuous starts active.
    for (const auto &r : route) {
        GtkWidget *b =
            sprite(srv_image_route, PLAYLIST_ROUTE_CNT, r.style, r.id, _control_playlist_route, app);
        app->uis[UI_MODE_PLAY][r.id] = b;
        gtk_box_pack_start(GTK_BOX(routes), b, FALSE, FALSE, 4);
    }
    GtkWidget *logo = gtk_image_new_from_pixbuf(
        gdk_pixbuf_new_from_inline(-1, srv_image_logo, FALSE, NULL));
    // The image holds its own reference to the pixbuf, so dropping the one from the inline decode
    // leaves the image as its sole owner.
    g_object_unref(gtk_image_get_pixbuf(GTK_IMAGE(logo)));
    gtk_widget_set_size_request(logo, 140, -1);
    gtk_box_pack_start(GTK_BOX(routes), logo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(routes), expander(), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), routes, FALSE, FALSE, 0);

    // As with INFO_2, each mode gets its own operation row, and create_left packs them one after
    // the other.
    app->uis[UI_MODE_PLAY][UI_OPER_CONTROL] = oper;
    GtkWidget *rec = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(rec), gtk_label_new("ui_create_oper_control_rec"), TRUE, TRUE, 0);
    app->uis[UI_MODE_REC][UI_OPER_CONTROL] = rec;
    return oper;
}

GtkWidget *create_left(instance_t *app)
{
    GtkWidget *left = gtk_vbox_new(FALSE, 0);
    GtkWidget *outer = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), outer, FALSE, FALSE, 0);
    GtkWidget *control = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(outer), control, TRUE, TRUE, 22);
    gtk_box_pack_start(GTK_BOX(left), gtk_label_new(" "), TRUE, TRUE, 0);

    gtk_box_pack_start(GTK_BOX(control), create_displays(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(control), create_header(app), FALSE, FALSE, 0);

    // name is 128 bytes, the most instance_preview_source writes. The preview source is derived
    // from the channel server's host field and shown at 480 by 270.
    char host[INSTANCE_TEXT_SIZE], name[128];
    instance_preview_source(app->srv.host, host, sizeof(host), name, sizeof(name));
    gtk_box_pack_start(GTK_BOX(control), veltrox_io_preview_create(host, name, 480, 270), FALSE,
                       FALSE, 0);

    GtkWidget *slider = gtk_hscale_new_with_range(0, 1, 1);
    gtk_scale_set_draw_value(GTK_SCALE(slider), FALSE);
    // The slider starts with range 0 to 1 in steps of 1. Every value change, by the operator or
    // not, reaches control_timeline_changed unless the handler whose id is kept here is blocked.
    app->_control_timeline_changed =
        g_signal_connect(slider, "value-changed", G_CALLBACK(control_timeline_changed), app);
    app->uis[UI_MODE_ALL][UI_ITEM_PREVIEW_WINDOW_TIMELINE] = slider;
    gtk_box_pack_start(GTK_BOX(control), slider, TRUE, TRUE, 0);

    gtk_box_pack_start(GTK_BOX(control), create_clip_row(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(control), app->uis[UI_MODE_REC][UI_ITEM_INFO_2], FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(control), create_operation(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(control), app->uis[UI_MODE_REC][UI_OPER_CONTROL], FALSE, FALSE, 0);

    /* Status bar. */
    GtkWidget *bar = gtk_hbox_new(FALSE, 15);
    // In the status bar, settings sits at the left, the footer in the middle, and the show/hide
    // toggle is packed from the end.
    gtk_box_pack_start(GTK_BOX(bar), sprite(srv_image_settings, 1, 0, 0, show_settings_dialog, app),
                       FALSE, FALSE, 0);
    GtkWidget *footer = gtk_label_new("");
    gtk_label_set_max_width_chars(GTK_LABEL(footer), 48);
    gtk_label_set_ellipsize(GTK_LABEL(footer), PANGO_ELLIPSIZE_MIDDLE);
    app->uis[UI_MODE_ALL][UI_ITEM_PREVIEW_WINDOW_HEADER_FOOTER] = footer;
    gtk_box_pack_start(GTK_BOX(bar), footer, TRUE, TRUE, 4);
    gtk_box_pack_end(GTK_BOX(bar), sprite(srv_image_show_hide, 2, 0, 0, show_hide_playlist, app),
                     FALSE, FALSE, 0);
    // The bar is packed at the end of the column, below the filler label, so it stays at the
    // bottom as the column grows.
    gtk_box_pack_end(GTK_BOX(left), event_box("#1d1d1d", bar), FALSE, FALSE, 0);
    return left;
}

GtkWidget *create_right(instance_t *app)
{
    GtkWidget *right = gtk_vbox_new(FALSE, 0);
    app->uis[UI_MODE_ALL][UI_ITEM_RIGHT_PART] = right;

    GtkWidget *tools = gtk_hbox_new(FALSE, 5);
    static const struct {
        int id;
        const guint8 *sheet;
        bool at_end;
    } toolbar[] = {
        {UI_ITEM_RIGHT_TOOLBAR_BUTTON_OPEN_PLAYLIST, srv_image_toolbar_open, false},
        {UI_ITEM_RIGHT_TOOLBAR_BUTTON_SAVE_PLAYLIST, srv_image_toolbar_save, false},
        {UI_ITEM_RIGHT_TOOLBAR_BUTTON_CLEAR_PLAYLIST, srv_image_toolbar_clear, false},
        {UI_ITEM_RIGHT_TOOLBAR_BUTTON_ADD_DIR, srv_image_toolbar_add_dir, true},
        {UI_ITEM_RIGHT_TOOLBAR_BUTTON_ADD_ITEM, srv_image_toolbar_add_item, true},
    };
    // Open, save and clear pack from the left, and add-folder and add-item pack from the right.
    // The first button packed at the end sits outermost, so add-folder is rightmost.
    for (const auto &t : toolbar) {
        GtkWidget *b = sprite(t.sheet, 1, 0, t.id, _toolbar_button_clicked, app);
        app->uis[UI_MODE_ALL][t.id] = b;
        if (t.at_end)
            gtk_box_pack_end(GTK_BOX(tools), b, FALSE, FALSE, 0);
        else
            gtk_box_pack_start(GTK_BOX(tools), b, FALSE, FALSE, 0);
    }
    // Packed after the start-packed buttons, the expander fills the gap between the two groups.
    gtk_box_pack_start(GTK_BOX(tools), expander(), TRUE, TRUE, 0);
    GtkWidget *tools_box = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(tools_box), tools, FALSE, FALSE, 5);
    gtk_box_pack_start(GTK_BOX(right), event_box("#191919", tools_box), FALSE, FALSE, 0);

    GtkWidget *scrolled = gtk_scrolled_window_new(NULL, NULL);
    // There is no horizontal scrollbar and always a vertical one, and the column is held at least
    // 620 pixels wide.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_ALWAYS);
    gtk_widget_set_size_request(scrolled, 620, -1);
    GtkWidget *rows = gtk_vbox_new(FALSE, 2);
    gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), rows);
    gtk_box_pack_start(GTK_BOX(right), scrolled, TRUE, TRUE, 0);
    // Hands the rows box to the slot code, then draws the slots once before the window is shown.
    ui_playlist_rels_append(app, rows, 20);
    ui_playlist_rels_redraw(app);

    GtkWidget *bottom = gtk_hbox_new(FALSE, 15);
    gtk_box_pack_start(GTK_BOX(bottom), sprite(srv_image_align, 2, 0, 0, playlist_align_set, app),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bottom), expander(), TRUE, TRUE, 0);
    // The about button gets no click handler.
    gtk_box_pack_end(GTK_BOX(bottom), sprite(srv_image_about, 1, 0, 0, NULL, app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right), event_box("#1d1d1d", bottom), FALSE, FALSE, 0);
    return right;
}

} // namespace

void ui_window_set_icons_list(GtkWidget *window)
{
    // The three icon sizes are decoded only on the first call, and every later window gets the
    // same list.
    if (!il)
        for (const guint8 *icon : {srv_image_icon_16, srv_image_icon_32, srv_image_icon_48})
            il = g_list_append(il, gdk_pixbuf_new_from_inline(-1, icon, FALSE, NULL));
    gtk_window_set_icon_list(GTK_WINDOW(window), il);
}

GtkWidget *ui_create(instance_t *app)
{
    GtkWidget *window = app->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_set_data(G_OBJECT(window), "veltroxui_window", window);
    // A close first goes through on_main_window_delete_event; only when that lets the event
    // through is the window destroyed and the main loop ended.
    g_signal_connect(window, "delete-event", G_CALLBACK(on_main_window_delete_event), app);
    g_signal_connect(window, "destroy", G_CALLBACK(on_main_window_destroy), app);
    gtk_window_set_title(GTK_WINDOW(window), INSTANCE_APP_NAME);
    gtk_window_set_default_size(GTK_WINDOW(window), 50, 80);
    ui_window_set_icons_list(window);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    gtk_window_set_policy(GTK_WINDOW(window), FALSE, TRUE, TRUE);

    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), hbox);
    gtk_box_pack_start(GTK_BOX(hbox), create_left(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(hbox), create_right(app), TRUE, TRUE, 0);

    // The hooks are set only once the widgets exist. Until then they stay NULL, which the record's
    // rules take as nothing shown.
    ui_playlist_rows_hook(app);
    app->ui.playlist_updated = ui_callback_playlist_updated;
    app->ui.status_updated = ui_callback_status_updated;
    app->ui.channel_silent = ui_silent_callback;
    app->ui.request_told = ui_told_callback;

    // Only the contents are shown here; srvui_main shows the window itself after ui_show_mode has
    // settled which mode's widgets are visible.
    gtk_widget_show_all(hbox);
    return window;
}

int ui_stylish(instance_t *app)
{
    GtkWidget *(&u)[UI_MODE_LAST][UI_ITEM_LAST] = app->uis;
    // Styling comes in groups: small grey titles, large light values, the big channel labels, and
    // then the header title and the footer.
    ui_stylish_labels("#808080", "Arial Bold 8", 700, u[1][UI_ITEM_PLAYING_TIMECODE_TITLE],
                      u[1][UI_ITEM_PLAYLIST_DURATION_TITLE], u[1][UI_ITEM_PLAYLIST_REMAIN_TITLE],
                      u[1][UI_ITEM_CLIP_DURATION_TITLE], u[1][UI_ITEM_CLIP_POSITION_TITLE],
                      u[1][UI_ITEM_CLIP_REMAIN_TITLE], u[2][UI_ITEM_REC_SEGMENT_TITLE],
                      u[2][UI_ITEM_REC_TOTAL_TITLE], NULL);
    ui_stylish_labels("#c2c2c2", "Tahoma Bold 14", 700, u[1][UI_ITEM_PLAYING_TIMECODE_VALUE],
                      u[1][UI_ITEM_PLAYLIST_DURATION_VALUE], u[1][UI_ITEM_PLAYLIST_REMAIN_VALUE],
                      u[1][UI_ITEM_CLIP_DURATION_VALUE], u[1][UI_ITEM_CLIP_POSITION_VALUE],
                      u[1][UI_ITEM_CLIP_REMAIN_VALUE], u[2][UI_ITEM_REC_SEGMENT_VALUE],
                      u[2][UI_ITEM_REC_TOTAL_VALUE], NULL);
    ui_stylish_labels("#fffff0", "Tahoma Bold 30", 700, u[1][UI_ITEM_CHANNEL_ID_LABEL],
                      u[2][UI_ITEM_CHANNEL_ID_LABEL], NULL);
    ui_stylish_label("#ffffff", "Arial Bold 12", 700, u[0][UI_ITEM_PREVIEW_WINDOW_HEADER_TITLE]);
    ui_stylish_label("#00ff00", "Arial Bold 8", 0, u[0][UI_ITEM_PREVIEW_WINDOW_HEADER_FOOTER]);
    return 0;
}

int ui_show_mode(instance_t *app, int mode)
{
    // Any other mode keeps the current one, but the visibility is still applied again. Widgets of
    // the shared row are never touched here.
    if (mode == UI_MODE_PLAY || mode == UI_MODE_REC)
        app->ui_mode = mode;
    for (int m : {UI_MODE_PLAY, UI_MODE_REC})
        for (int i = 0; i < UI_ITEM_LAST; i++) {
            GtkWidget *w = app->uis[m][i];
            if (!w)
                continue;
            /* A show-all of the window keeps what the mode shows. */
            gtk_widget_set_no_show_all(w, TRUE);
            app->ui_mode == m ? gtk_widget_show(w) : gtk_widget_hide(w);
        }
    // Showing play mode shows both the timecode and the duration displays, so the operator's
    // choice between them is applied again.
    if (mode == UI_MODE_PLAY)
        ui_show_mode_playback_tc(app);
    return 0;
}

int ui_show_mode_playback_tc(instance_t *app)
{
    GtkWidget **p = app->uis[UI_MODE_PLAY];
    // The alignments, not the labels, are shown and hidden, so a title and its value always go
    // together, and the timecode and duration displays are always opposite.
    for (int i : {_UI_ITEM_PLAYING_TIMECODE_TITLE, _UI_ITEM_PLAYING_TIMECODE_VALUE,
                  _UI_ITEM_PLAYLIST_DURATION_TITLE, _UI_ITEM_PLAYLIST_DURATION_VALUE})
        gtk_widget_set_no_show_all(p[i], TRUE);
    for (int i : {_UI_ITEM_PLAYING_TIMECODE_TITLE, _UI_ITEM_PLAYING_TIMECODE_VALUE})
        app->ui_playing_tc ? gtk_widget_show(p[i]) : gtk_widget_hide(p[i]);
    for (int i : {_UI_ITEM_PLAYLIST_DURATION_TITLE, _UI_ITEM_PLAYLIST_DURATION_VALUE})
        app->ui_playing_tc ? gtk_widget_hide(p[i]) : gtk_widget_show(p[i]);
    return 0;
}

gboolean _control_playlist_play(GtkWidget *button, GdkEventButton *, gpointer p)
{
    instance_t *app = app_of(p);
    int id = id_of(button);
    if (ui_silent_refuses(app))
        return TRUE;
    srvui_lock_guard guard(app);
    // Each press stamps its own cmd_queue field with the second it happened, and a second press of
    // the same button overwrites the stamp.
    time_t now = time(NULL);
    switch (id) {
    case UI_ITEM_PLAYLIST_PLAY_NEXT:
        app->cmd_queue.f_next = now;
        break;
    case UI_ITEM_PLAYLIST_PLAY_STOP:
        app->cmd_queue.f_stop = now;
        break;
    case UI_ITEM_PLAYLIST_PLAY_START:
        // A start button showing its other tile queues the pause call itself and sets no stamp.
        if (ui_button_dumb_get_style(button) != 0) {
            control_cmd_enqueue(app, (void *)veltrox_pause);
            return TRUE;
        }
        app->cmd_queue.f_start = now;
        break;
    case UI_ITEM_PLAYLIST_PLAY_PREV:
        app->cmd_queue.f_prev = now;
        break;
    default:
        fprintf(stderr, "%s: unprocessed id=%d\n", "_control_playlist_play", id);
        return TRUE;
    }
    control_cmd_enqueue(app, NULL);
    return TRUE;
}

gboolean _control_playlist_route(GtkWidget *button, GdkEventButton *, gpointer p)
{
    instance_t *app = app_of(p);
    int id = id_of(button);
    {
        srvui_lock_guard guard(app);
        // The route id is written under the lock; the button styles are set afterwards, outside
        // it.
        app->playlist_route = id;
    }
    GtkWidget **u = app->uis[UI_MODE_PLAY];
    // The pressed route gets its active tile and the other two their normal one.
    ui_button_dumb_set_style(u[UI_ITEM_PLAYLIST_ROUTE_CONT], id == UI_ITEM_PLAYLIST_ROUTE_CONT
                                                                 ? PLAYLIST_ROUTE_CONT_ACTIVE
                                                                 : PLAYLIST_ROUTE_CONT_NORMAL);
    ui_button_dumb_set_style(u[UI_ITEM_PLAYLIST_ROUTE_SINGLE], id == UI_ITEM_PLAYLIST_ROUTE_SINGLE
                                                                   ? PLAYLIST_ROUTE_SINGLE_ACTIVE
                                                                   : PLAYLIST_ROUTE_SINGLE_NORMAL);
    ui_button_dumb_set_style(u[UI_ITEM_PLAYLIST_ROUTE_LOOP], id == UI_ITEM_PLAYLIST_ROUTE_LOOP
                                                                 ? PLAYLIST_ROUTE_LOOP_ACTIVE
                                                                 : PLAYLIST_ROUTE_LOOP_NORMAL);
    return TRUE;
}

gboolean _toolbar_button_clicked(GtkWidget *button, GdkEventButton *, gpointer p)
{
    instance_t *app = app_of(p);
    int id = id_of(button);
    switch (id) {
    case UI_ITEM_RIGHT_TOOLBAR_BUTTON_OPEN_PLAYLIST:
        ui_playlist_open(app);
        break;
    case UI_ITEM_RIGHT_TOOLBAR_BUTTON_SAVE_PLAYLIST:
        ui_playlist_save(app);
        break;
    case UI_ITEM_RIGHT_TOOLBAR_BUTTON_CLEAR_PLAYLIST:
        ui_playlist_rels_clear(app);
        break;
    case UI_ITEM_RIGHT_TOOLBAR_BUTTON_ADD_ITEM:
    case UI_ITEM_RIGHT_TOOLBAR_BUTTON_ADD_DIR:
        ui_playlist_item_dialog(app, NULL, id == UI_ITEM_RIGHT_TOOLBAR_BUTTON_ADD_DIR);
        break;
    // This id is recognised but does nothing.
    case UI_ITEM_RIGHT_TOOLBAR_BUTTON_CLEAR_AIRED:
        break;
    default:
        fprintf(stderr, "%s:%d id=%d\n", "_toolbar_button_clicked", __LINE__, id);
    }
    return TRUE;
}

gboolean on_main_window_delete_event(GtkWidget *window, GdkEvent *, gpointer p)
{
    instance_t *app = app_of(p);
    static bool asking; /* a close while the question is up is refused */
    // While closing (f_exit 1) or while the question is up, the close is refused. Once closed
    // (f_exit 2), FALSE lets GTK destroy the window, which ends the main loop.
    if (app->f_exit != 0 || asking)
        return app->f_exit == 2 ? FALSE : TRUE;
    asking = true;
    int e = ui_dialog_ok_cancel(gettext("Are you sure to quit application?"));
    asking = false;
    fprintf(stderr, "%s:%d e=%d\n", "on_main_window_delete_event", __LINE__, e);
    // f_exit is checked again, since a close may have started while the question was open.
    if (!e || app->f_exit != 0)
        return TRUE;
    // The stop sequence runs as instance_stop_wait on the thread kept in th_stop_wait, which
    // instance_release later joins. The handler returns what app_close_request gives.
    return app_close_request(window, &app->f_exit, &app->th_stop_wait, instance_stop_wait, app);
}

void *instance_stop_wait(void *p)
{
    instance_t *app = app_of(p);
    // The control thread is stopped before the thumbnail worker, and both before app_close_finish.
    // This runs on the stop thread rather than the GTK thread, as playlist_item_thumb_stop
    // requires.
    control_stop(app);
    playlist_item_thumb_stop(app);
    app_close_finish(app->window, &app->f_exit);
    return NULL;
}
