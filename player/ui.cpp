#include "player/ui.h"

#include <libintl.h>
#include <stdio.h>

#include "common/library/library_ui.h"
#include "common/settings/settings.h"
#include "common/timecode.h"
#include "common/ui_tools.h"
#include "player/control.h"
#include "player/instance.h"
#include "player/ui_images.h"
#include "player/ui_playlist.h"
#include "playlist/playout_window.h"

#define _(text) gettext(text)

namespace {

/* The toolbar and transport buttons; their clicks are dispatched by id. */
const ui_button_desc_t buttons[] = {
    {BUTTON_PLAYLIST_ITEM_ADD, "Add item to playlist (Insert)", NULL, NULL, NULL, item_add_image},
    {BUTTON_PLAYLIST_TRANSCODE, "Transcode block", NULL, NULL, NULL, playlist_transcode_image},
    {BUTTON_PLAYLIST_ITEM_EDIT, "Edit item in playlist (E)", NULL, NULL, NULL, item_edit_image},
    {BUTTON_PLAYLIST_ITEM_PREVIEW, "Preview playlist item (P)", NULL, NULL, NULL, item_preview_image},
    {BUTTON_PLAYLIST_ITEM_DEL, "Delete item from playlist (Del)", NULL, NULL, NULL, item_delete_image},
    {BUTTON_PLAYLIST_ITEM_UP, "Move item above (Ctrl-UP)", NULL, NULL, NULL, item_move_up_image},
    {BUTTON_PLAYLIST_ITEM_DOWN, "Move item below (Ctrl-DOWN)", NULL, NULL, NULL, item_move_down_image},
    {BUTTON_PLAYLIST_LOAD, "Load playlist (Ctrl-O)", NULL, NULL, NULL, playlist_open_image},
    {BUTTON_PLAYLIST_SAVE, "Save playlist (Ctrl-S)", NULL, NULL, NULL, playlist_save_image},
    {BUTTON_PLAYLIST_OVERLAY, "Change/set overlay", NULL, NULL, NULL, playlist_overlay_image},
    {BUTTON_PLAYLIST_AMAP, "Change/set audio mapping", NULL, NULL, NULL, playlist_amap_image},
    {BUTTON_PLAYLIST_BLOCK_LOOP, "Make a loop block", NULL, NULL, NULL, item_loop_image},
    {BUTTON_PLAYLIST_BLOCK_SINGLE, "Make a single block", NULL, NULL, NULL, item_block_image},
    {BUTTON_PLAYER_CUE, "Cue block (Enter)", NULL, NULL, NULL, player_cue_image},
    {BUTTON_PLAYER_PLAY, "Play (Space)", NULL, NULL, NULL, player_play_image},
    {BUTTON_PLAYER_PAUSE, "Pause", NULL, NULL, NULL, player_pause_image},
    {BUTTON_PLAYER_STOP, "STOP", NULL, NULL, NULL, player_stop_image},
    {BUTTON_PLAYER_P2P, "Print To Tape", NULL, NULL, NULL, player_p2p_image},
    {BUTTON_HELP, "Help", NULL, NULL, NULL, help_button_image},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* Toolbar order; 0 is a spacer. */
const int toolbar_layout[] = {
    BUTTON_PLAYLIST_LOAD, BUTTON_PLAYLIST_SAVE, 0,
    BUTTON_PLAYLIST_OVERLAY, BUTTON_PLAYLIST_AMAP, 0,
    BUTTON_PLAYLIST_ITEM_ADD, BUTTON_PLAYLIST_ITEM_EDIT, BUTTON_PLAYLIST_ITEM_DEL,
    BUTTON_PLAYLIST_ITEM_PREVIEW, 0,
    BUTTON_PLAYLIST_BLOCK_SINGLE, BUTTON_PLAYLIST_BLOCK_LOOP, 0,
    BUTTON_PLAYLIST_ITEM_UP, BUTTON_PLAYLIST_ITEM_DOWN, 0,
    BUTTON_PLAYLIST_TRANSCODE, 0,
    BUTTON_PLAYER_P2P, 0,
    BUTTON_HELP,
};

const int transport_layout[] = {
    BUTTON_PLAYER_CUE, BUTTON_PLAYER_PLAY, BUTTON_PLAYER_PAUSE, BUTTON_PLAYER_STOP,
};

void pack_button(instance_t *app, GtkWidget *box, int id)
{
    GtkWidget *button = ui_create_button_image(ui_button_lookup(buttons, id));
    app->buttons[id] = button;
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
}

void pack_spacer(GtkWidget *box, bool expand)
{
    gtk_box_pack_start(GTK_BOX(box), ui_create_label(NULL, "   ", NULL, GTK_JUSTIFY_LEFT), expand,
                       expand, 0);
}

GtkWidget *pane_operate_status(instance_t *app)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_widget_set_size_request(column, 250, -1);
    gtk_box_pack_start(GTK_BOX(column), playout_clock_frame(app), FALSE, FALSE, 0);

    app->play_label[0] = playout_image(play_label_empty_image);
    app->play_label[1] = playout_image(play_label_image);
    app->play_label[2] = playout_image(play_label_paused_image);
    for (GtkWidget *image : app->play_label)
        gtk_box_pack_start(GTK_BOX(column), image, FALSE, FALSE, 0);
    gtk_widget_hide(app->play_label[1]);
    gtk_widget_hide(app->play_label[2]);

    for (int i = 0; i < app->players.count; i++) {
        gtk_box_pack_start(GTK_BOX(column), ui_create_label(NULL, "", NULL, GTK_JUSTIFY_CENTER),
                           FALSE, FALSE, 0);
        ui_channel_panel(column, app, i);
    }
    gtk_widget_show(column);
    return column;
}

GtkWidget *pane_operate_buttons_playlist(instance_t *app)
{
    GtkWidget *toolbar = gtk_hbox_new(FALSE, 0);
    for (int id : toolbar_layout) {
        if (id)
            pack_button(app, toolbar, id);
        else
            pack_spacer(toolbar, false);
    }
    pack_spacer(toolbar, true);
    if (!app->f_compact)
        gtk_box_pack_start(GTK_BOX(toolbar),
                           playout_image(tc_getmode() == TC_NTSC ? inline_image_logo_ntsc
                                                                 : inline_image_logo_pal),
                           FALSE, FALSE, 0);
    gtk_widget_show(toolbar);
    return toolbar;
}

GtkWidget *create_view(playout_t *app, int page)
{
    return ui_playlist_create_view(instance_of(app), page);
}

GtkWidget *pane_operate_buttons_operate(instance_t *app)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    pack_spacer(row, true);
    for (int id : transport_layout)
        pack_button(app, row, id);

    GtkWidget *right = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_end(GTK_BOX(right), playout_library_stat_frame(app, dir_image), FALSE, FALSE, 20);
    gtk_box_pack_end(GTK_BOX(right), playout_image(inline_image_logo), FALSE, FALSE, 20);
    gtk_box_pack_start(GTK_BOX(row), right, TRUE, TRUE, 0);
    gtk_widget_show_all(row);
    return row;
}

GtkWidget *pane_operate_operate(instance_t *app)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), pane_operate_buttons_playlist(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), playout_notebook(app, create_view), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), pane_operate_buttons_operate(app), FALSE, FALSE, 0);
    gtk_widget_show(column);
    return column;
}

GtkWidget *pane_top(instance_t *app)
{
    GtkWidget *area = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), pane_operate_status(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), pane_operate_operate(app), TRUE, TRUE, 0);
    gtk_widget_show(area);

    GtkWidget *paned = gtk_hpaned_new();
    gtk_paned_pack1(GTK_PANED(paned), area, TRUE, FALSE);
    gtk_paned_pack2(GTK_PANED(paned), library_ui_create_main(paned, &app->lib, 1, NULL), FALSE,
                    FALSE);
    gtk_widget_show(paned);
    return paned;
}

void parse_highlight(const char *name, GdkColor *color, GdkColor **parsed)
{
    if (name[0] && gdk_color_parse(name, color))
        *parsed = color;
}

} // namespace

GtkWidget *ui_create(instance_t *app)
{
    parse_highlight(app->highlight.fg, &app->highlight.c_fg, &app->highlight.p_fg);
    parse_highlight(app->highlight.bg, &app->highlight.c_bg, &app->highlight.p_bg);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    app->window = window;
    gtk_window_set_title(GTK_WINDOW(window),
                         app->window_title[0] ? app->window_title : INSTANCE_APP_NAME);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    ui_window_set_icons_list(window);
    g_object_set_data(G_OBJECT(window), "veltroxui_window", window);

    ui_playlist_load_icons(app);

    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), vbox);
    gtk_box_pack_start(GTK_BOX(vbox), pane_top(app), TRUE, TRUE, 0);
    GtkWidget *status = ui_create_label_align(NULL, _("started"), NULL, GTK_JUSTIFY_LEFT,
                                              &app->status_label);
    gtk_box_pack_start(GTK_BOX(vbox), status, FALSE, FALSE, 0);
    gtk_widget_show(vbox);
    return window;
}

void ui_window_set_icons_list(GtkWidget *wnd)
{
    static const guint8 *const icons[3] = {inline_image_logo_16x16, inline_image_logo_32x32,
                                           inline_image_logo_48x48};
    playout_window_set_icons(wnd, icons);
}

void ui_set_status(instance_t *app, const char *text, int lock)
{
    playout_set_status(app, text, lock);
}

void ui_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                            void *cookie, char *item)
{
    if (!item)
        playout_library_stat_update(lib, state, f_gtk_thread, cookie, item);
}

int ui_help_dialog(instance_t *app)
{
    playout_help_dialog(app, INSTANCE_APP_NAME "-" INSTANCE_APP_VERSION, inline_image_help_window);
    return 0;
}
