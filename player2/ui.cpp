/*
 * Builds the main window: a horizontal pane with the operating area beside the library panel,
 * above a status label. The operating area places a status column (system-time LCD, play-state
 * pictures, one status block per player) beside a stack made of the playlist toolbar, a notebook
 * of playlist views and a transport row with library figures. Buttons are created from one
 * descriptor table and stored in app->buttons by id, so other code reaches them by id. The status
 * line and library figures can be set from outside the GTK thread, and those calls go through
 * G_IDLE_WRAP runners.
 */
#include "player2/ui.h"

#include <libintl.h>
#include <stdio.h>

#include <string>

#include "common/lcd_timer.h"
#include "common/library/library_ui.h"
#include "common/settings/settings.h"
#include "common/timecode.h"
#include "common/ui_g_idle_wrap.h"
#include "common/ui_lcd_images/ui_lcd_images.h"
#include "common/ui_tools.h"
#include "player2/control.h"
#include "player2/instance.h"
#include "playlist/ui_channel.h"
#include "player2/ui_images.h"
#include "player2/ui_playlist_row.h"

#define _(text) gettext(text)

// Provides the G_IDLE_WRAP_RUN_ forms that ui_set_status and ui_library_stat_update use when they
// are not called on the GTK thread.
G_IDLE_WRAP(gtk_label_set_text)
G_IDLE_WRAP(_ui_library_stat_update)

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
    BUTTON_PLAYLIST_ITEM_ADD, BUTTON_PLAYLIST_ITEM_EDIT, BUTTON_PLAYLIST_ITEM_DEL,
    BUTTON_PLAYLIST_ITEM_PREVIEW, 0,
    BUTTON_PLAYLIST_BLOCK_SINGLE, BUTTON_PLAYLIST_BLOCK_LOOP, 0,
    BUTTON_PLAYLIST_ITEM_UP, BUTTON_PLAYLIST_ITEM_DOWN, 0,
    BUTTON_PLAYLIST_TRANSCODE, 0,
    BUTTON_PLAYER_P2P, 0,
    BUTTON_HELP,
};

// Transport buttons, packed in this order after an expanding spacer.
const int transport_layout[] = {
    BUTTON_PLAYER_CUE, BUTTON_PLAYER_PLAY, BUTTON_PLAYER_PAUSE, BUTTON_PLAYER_STOP,
};

// Returns a shown image even when the inline data fails to decode and pixbuf is NULL; the image
// keeps its own reference, so the local one is dropped.
GtkWidget *image_from_inline(const guint8 *data)
{
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL);
    GtkWidget *image = gtk_image_new_from_pixbuf(pixbuf);
    if (pixbuf)
        g_object_unref(pixbuf);
    gtk_widget_show(image);
    return image;
}

// The widget is stored in app->buttons[id], which the Preview signal hookup depends on.
void pack_button(instance_t *app, GtkWidget *box, int id)
{
    GtkWidget *button = ui_create_button_image(ui_button_lookup(buttons, id));
    app->buttons[id] = button;
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
}

// A three-space label used as a gap; when expand is set it takes the spare width.
void pack_spacer(GtkWidget *box, bool expand)
{
    gtk_box_pack_start(GTK_BOX(box), ui_create_label(NULL, "   ", NULL, GTK_JUSTIFY_LEFT), expand,
                       expand, 0);
}

GtkWidget *create_timer(instance_t *app)
{
    GtkWidget *frame = gtk_frame_new(_("System Time"));
    // The LCD is kept in app->lcd1_timer so it can be reached after the window is built.
    app->lcd1_timer = lcd_timer_new(10, 10, 1024, lcd1_images);
    gtk_container_add(GTK_CONTAINER(frame), app->lcd1_timer);
    gtk_widget_show_all(frame);
    return frame;
}

GtkWidget *pane_operate_status(instance_t *app)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_widget_set_size_request(column, 250, -1);
    gtk_box_pack_start(GTK_BOX(column), create_timer(app), FALSE, FALSE, 0);

    // All three play-state pictures are packed, but only the empty one stays visible; the other
    // two are hidden here.
    app->play_label[0] = image_from_inline(play_label_empty_image);
    app->play_label[1] = image_from_inline(play_label_image);
    app->play_label[2] = image_from_inline(play_label_paused_image);
    for (GtkWidget *image : app->play_label)
        gtk_box_pack_start(GTK_BOX(column), image, FALSE, FALSE, 0);
    gtk_widget_hide(app->play_label[1]);
    gtk_widget_hide(app->play_label[2]);

    // Each player gets a blank label as spacing, followed by its status block.
    for (int i = 0; i < app->players.count; i++) {
        gtk_box_pack_start(GTK_BOX(column), ui_create_label(NULL, "", NULL, GTK_JUSTIFY_CENTER),
                           FALSE, FALSE, 0);
        create_channel_status(column, app, i);
    }
    gtk_widget_show(column);
    return column;
}

/* A right double click on Preview opens the preview channel's settings; the
 * double click is the operator's either way. */
gboolean on_button_playlist_item_preview_press_event(GtkWidget *, GdkEventButton *event,
                                                     gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    // Only a right-button double click is handled here; returning FALSE for any other press leaves
    // it to the button's usual handling.
    if (event->type != GDK_2BUTTON_PRESS || event->button != 3)
        return FALSE;
    // Without a preview host the double click is still consumed by returning TRUE, but no settings
    // dialog opens.
    if (app->preview.srv.host[0])
        settings_dialog(NULL, &app->preview.srv);
    return TRUE;
}

GtkWidget *pane_operate_buttons_playlist(instance_t *app)
{
    GtkWidget *toolbar = gtk_hbox_new(FALSE, 0);
    // Zero entries in toolbar_layout become fixed spacers.
    for (int id : toolbar_layout) {
        if (id)
            pack_button(app, toolbar, id);
        else
            pack_spacer(toolbar, false);
    }
    // Connected after the loop, because app->buttons is filled only as each button is packed.
    g_signal_connect(app->buttons[BUTTON_PLAYLIST_ITEM_PREVIEW], "button-press-event",
                     G_CALLBACK(on_button_playlist_item_preview_press_event), app);
    // This expanding spacer pushes the logo to the right edge; compact mode leaves the logo out,
    // and the logo picked follows the NTSC or PAL timecode mode.
    pack_spacer(toolbar, true);
    if (!app->f_compact)
        gtk_box_pack_start(GTK_BOX(toolbar),
                           image_from_inline(tc_getmode() == TC_NTSC ? inline_image_logo_ntsc
                                                                     : inline_image_logo_pal),
                           FALSE, FALSE, 0);
    gtk_widget_show(toolbar);
    return toolbar;
}

GtkWidget *pane_operate_grid(instance_t *app)
{
    app->playlist_notebook = gtk_notebook_new();
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(app->playlist_notebook), GTK_POS_BOTTOM);

    // Pages run from 0 to players.count inclusive, so playlist_sep_grid needs players.count + 1
    // slots. With 2 players, page 0 is tabbed " A  +   B  ", page 1 "[A] " plus the first player's
    // title and page 2 "[B] " plus the second's.
    for (int page = 0; page <= app->players.count; page++) {
        GtkWidget *scrolled = gtk_scrolled_window_new(NULL, NULL);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                       GTK_POLICY_AUTOMATIC);
        app->playlist_sep_grid[page] = ui_playlist_create_view(app, page);
        gtk_container_add(GTK_CONTAINER(scrolled), app->playlist_sep_grid[page]);
        gtk_widget_show(scrolled);

        std::string tab;
        if (page == 0) {
            tab = " A ";
            for (int i = 1; i < app->players.count; i++) {
                char letter[8];
                snprintf(letter, sizeof(letter), "  %c  ", 'A' + i);
                tab += std::string(" + ") + letter;
            }
        } else {
            // Page p shows player p - 1 under letter 'A' + p - 1; snprintf cuts a long title to
            // fit 300 bytes.
            char text[300];
            snprintf(text, sizeof(text), "[%c] %s", 'A' + page - 1,
                     app->players.item[page - 1].title);
            tab = text;
        }
        gtk_notebook_append_page(GTK_NOTEBOOK(app->playlist_notebook), scrolled,
                                 ui_notebook_label_large(tab.c_str()));
    }
    gtk_widget_show(app->playlist_notebook);
    return app->playlist_notebook;
}

GtkWidget *create_library_stat(instance_t *app)
{
    GtkWidget *frame = gtk_frame_new(_("library stat"));
    // Four rows by three columns of caption, value and unit; the percentage row has no caption.
    GtkWidget *table = gtk_table_new(4, 3, TRUE);
    gtk_container_add(GTK_CONTAINER(frame), table);

    auto cell = [table](GtkWidget *w, int col, int row) {
        gtk_table_attach_defaults(GTK_TABLE(table), w, col, col + 1, row, row + 1);
    };
    // Puts a right-justified label in column 1 and stores the widget in the given lib_ui field;
    // the text given here stays until _ui_library_stat_update overwrites it.
    auto value = [&cell](GtkWidget **label, const char *text, int row) {
        cell(ui_create_label_align(NULL, text, NULL, GTK_JUSTIFY_RIGHT, label), 1, row);
    };
    cell(ui_create_label(NULL, _("Free space"), NULL, GTK_JUSTIFY_LEFT), 0, 0);
    value(&app->lib_ui.free_space, "125.234", 0);
    cell(ui_create_label(NULL, "GB", NULL, GTK_JUSTIFY_LEFT), 2, 0);
    value(&app->lib_ui.free_space_p, "12.23", 1);
    cell(ui_create_label(NULL, "%", NULL, GTK_JUSTIFY_LEFT), 2, 1);
    cell(ui_create_label(NULL, _("Total space"), NULL, GTK_JUSTIFY_LEFT), 0, 2);
    value(&app->lib_ui.total_space, "125.234", 2);
    cell(ui_create_label(NULL, "GB", NULL, GTK_JUSTIFY_LEFT), 2, 2);
    cell(ui_create_label(NULL, _("Total items"), NULL, GTK_JUSTIFY_LEFT), 0, 3);
    value(&app->lib_ui.total_items, "0", 3);

    // The folder icon is loaded only once and kept in lib_ui.icon across calls.
    if (!app->lib_ui.icon)
        app->lib_ui.icon = gdk_pixbuf_new_from_inline(-1, dir_image, FALSE, NULL);
    gtk_widget_show_all(frame);
    return frame;
}

GtkWidget *pane_operate_buttons_operate(instance_t *app)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    pack_spacer(row, true);
    for (int id : transport_layout)
        pack_button(app, row, id);

    GtkWidget *right = gtk_hbox_new(FALSE, 0);
    // pack_end fills from the right, so the library figures sit rightmost with the logo to their
    // left.
    gtk_box_pack_end(GTK_BOX(right), create_library_stat(app), FALSE, FALSE, 20);
    gtk_box_pack_end(GTK_BOX(right), image_from_inline(inline_image_logo), FALSE, FALSE, 20);
    gtk_box_pack_start(GTK_BOX(row), right, TRUE, TRUE, 0);
    gtk_widget_show_all(row);
    return row;
}

GtkWidget *pane_operate_operate(instance_t *app)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), pane_operate_buttons_playlist(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), pane_operate_grid(app), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), pane_operate_buttons_operate(app), FALSE, FALSE, 0);
    gtk_widget_show(column);
    return column;
}

GtkWidget *pane_operate(instance_t *app)
{
    GtkWidget *area = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), pane_operate_status(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), pane_operate_operate(app), TRUE, TRUE, 0);
    gtk_widget_show(area);
    return area;
}

GtkWidget *pane_top(instance_t *app)
{
    GtkWidget *paned = gtk_hpaned_new();
    // The operating pane grows with the window, while the library panel keeps its size; neither
    // may shrink below its requested size.
    gtk_paned_pack1(GTK_PANED(paned), pane_operate(app), TRUE, FALSE);
    gtk_paned_pack2(GTK_PANED(paned), library_ui_create_main(paned, &app->lib, 1, NULL), FALSE,
                    FALSE);
    gtk_widget_show(paned);
    return paned;
}

void parse_highlight(const char *name, GdkColor *color, GdkColor **parsed)
{
    // An empty name, or one gdk_color_parse rejects, leaves *parsed as it was; otherwise *parsed
    // points at the color stored in app.
    if (name[0] && gdk_color_parse(name, color))
        *parsed = color;
}

gboolean ui_help_dialog_close(GtkWidget *widget, GdkEventButton *event, gpointer dialog)
{
    // A click on the help picture ends gtk_dialog_run with a cancel response; returning TRUE stops
    // further handling of the press.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return TRUE;
}

} // namespace

GtkWidget *ui_create(instance_t *app)
{
    parse_highlight(app->highlight.fg, &app->highlight.c_fg, &app->highlight.p_fg);
    parse_highlight(app->highlight.bg, &app->highlight.c_bg, &app->highlight.p_bg);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    app->window = window;
    // An empty window_title falls back to the application name.
    gtk_window_set_title(GTK_WINDOW(window),
                         app->window_title[0] ? app->window_title : INSTANCE_APP_NAME);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    ui_window_set_icons_list(window);
    g_object_set_data(G_OBJECT(window), "veltroxui_window", window);

    ui_playlist_load_block_icons(app);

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
    // The list is built on the first call and kept for the rest of the process, so every window
    // gets the same pixbufs; icons that fail to decode are left out.
    static GList *icons = NULL;
    if (!icons) {
        for (const guint8 *data :
             {inline_image_logo_16x16, inline_image_logo_32x32, inline_image_logo_48x48}) {
            GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL);
            if (pixbuf)
                icons = g_list_append(icons, pixbuf);
        }
    }
    gtk_window_set_icon_list(GTK_WINDOW(wnd), icons);
}

void ui_set_status(instance_t *app, const char *text, int lock)
{
    // A nonzero lock sends the update through the idle runner, while 0 sets the label directly in
    // the calling thread.
    if (lock)
        G_IDLE_WRAP_RUN_gtk_label_set_text(GTK_LABEL(app->status_label), text);
    else
        gtk_label_set_text(GTK_LABEL(app->status_label), text);
}

int ui_help_dialog(instance_t *app)
{
    GtkWidget *dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), INSTANCE_APP_NAME "-" INSTANCE_APP_VERSION);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(app->window));

    GtkWidget *box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), image_from_inline(inline_image_help_window));
    g_signal_connect(box, "button-press-event", G_CALLBACK(ui_help_dialog_close), dialog);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);
    gtk_widget_show(box);

    // Blocks in the dialog's own loop until a response arrives, either from the click handler or
    // from closing the window.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_hide(dialog);
    gtk_widget_destroy(dialog);
    return 0;
}

void _ui_library_stat_update(instance_t *app, veltrox_lib_state_t *state)
{
    // A NULL state clears every figure to an empty label.
    char items[16] = "", free_gb[32] = "", total_gb[32] = "", free_p[32] = "";
    if (state) {
        // Example: free_space 5368709120 and total_space 10737418240 show as "5.000" GB, "10.000"
        // GB and "50.000" %.
        const double gb = 1024.0 * 1024.0 * 1024.0;
        snprintf(items, sizeof(items), "%d", state->total_items);
        snprintf(free_gb, sizeof(free_gb), "%.3f", state->free_space / gb);
        snprintf(total_gb, sizeof(total_gb), "%.3f", state->total_space / gb);
        // A zero total leaves the percentage empty instead of dividing by zero.
        if (state->total_space)
            snprintf(free_p, sizeof(free_p), "%.3f",
                     state->free_space * 100.0 / state->total_space);
    }
    ui_label_set_text_if_changed(app->lib_ui.total_items, items);
    ui_label_set_text_if_changed(app->lib_ui.free_space, free_gb);
    ui_label_set_text_if_changed(app->lib_ui.total_space, total_gb);
    ui_label_set_text_if_changed(app->lib_ui.free_space_p, free_p);
}

void ui_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                            void *cookie, char *item)
{
    instance_t *app = static_cast<instance_t *>(cookie);
    /* The labels show only these figures: the same ones again, polled ten
     * times a second, need no trip to the GTK thread. */
    instance_desc::lib_figures now = {};
    // A NULL state leaves every figure zero, with the set flag 0, so it never matches figures
    // taken from a real state.
    if (state)
        now = {1, state->total_items, state->total_space, state->free_space};
    // Only calls from other threads are skipped on a match; a call on the GTK thread always
    // redraws, and nothing is skipped until shown.f_set has been set once.
    if (!f_gtk_thread && app->lib_ui.shown.f_set && now == app->lib_ui.shown.figures)
        return;
    // shown is updated before the redraw is queued, so a repeat that arrives before the idle call
    // runs is already skipped.
    app->lib_ui.shown = {1, now};
    if (f_gtk_thread)
        _ui_library_stat_update(app, state);
    else
        G_IDLE_WRAP_RUN__ui_library_stat_update(app, state);
}
