/*
 * Builds the playout main window from a layout the program supplies, and keeps the shared labels'
 * text current. playout_window_create parses the highlight colours, then puts a top area beside
 * the library pane in a paned, over a status line. The top area holds a status column with clock,
 * play labels and channel panels, and an operating column with toolbar, playlist notebook and
 * transport row. Widgets are stored in the record as they are made, so later updates find them.
 * Library figures and status text from callers off the GTK thread go through idle wrappers, and
 * library updates whose figures match the last ones taken are dropped.
 */
#include "playlist/playout_window.h"

#include <libintl.h>
#include <stdio.h>

#include <string>

#include "common/lcd_timer.h"
#include "common/library/library_ui.h"
#include "common/timecode.h"
#include "common/ui_g_idle_wrap.h"
#include "common/ui_lcd_images/ui_lcd_images.h"
#include "common/ui_tools.h"

#define _(text) gettext(text)

// Generates the G_IDLE_WRAP_RUN_ forms of these two calls, which the paths below use instead of
// the direct calls when not on the GTK thread.
G_IDLE_WRAP(gtk_label_set_text)
G_IDLE_WRAP(playout_library_stat_show)

GtkWidget *playout_image(const guint8 *data)
{
    // A length of -1 has the length read from the inline data. On a failed decode pixbuf is NULL
    // and the image is made empty, hence the guarded unref.
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL);
    GtkWidget *image = gtk_image_new_from_pixbuf(pixbuf);
    if (pixbuf)
        g_object_unref(pixbuf);
    gtk_widget_show(image);
    return image;
}

GtkWidget *playout_clock_frame(playout_t *app)
{
    GtkWidget *frame = gtk_frame_new(_("System Time"));
    app->lcd1_timer = lcd_timer_new(10, 10, 1024, lcd1_images);
    gtk_container_add(GTK_CONTAINER(frame), app->lcd1_timer);
    gtk_widget_show_all(frame);
    return frame;
}

GtkWidget *playout_notebook(playout_t *app, GtkWidget *(*create_view)(playout_t *app, int page))
{
    app->playlist_notebook = gtk_notebook_new();
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(app->playlist_notebook), GTK_POS_BOTTOM);

    // One page more than channels: page 0's tab names every channel, pages 1 to count one channel
    // each, so playlist_sep_grid needs count + 1 slots.
    for (int page = 0; page <= app->players.count; page++) {
        GtkWidget *scrolled = gtk_scrolled_window_new(NULL, NULL);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                       GTK_POLICY_AUTOMATIC);
        app->playlist_sep_grid[page] = create_view(app, page);
        gtk_container_add(GTK_CONTAINER(scrolled), app->playlist_sep_grid[page]);
        gtk_widget_show(scrolled);

        std::string tab;
        if (page == 0) {
            tab = " A ";
            // For three channels the tab reads " A  +   B   +   C  ".
            for (int i = 1; i < app->players.count; i++) {
                char letter[8];
                snprintf(letter, sizeof(letter), "  %c  ", 'A' + i);
                tab += std::string(" + ") + letter;
            }
        } else {
            char text[300];
            // Page 1 is channel 0 with letter A; the 300-byte buffer cuts off a title too long for
            // it.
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

GtkWidget *playout_library_stat_frame(playout_t *app, const guint8 *dir_image)
{
    GtkWidget *frame = gtk_frame_new(_("library stat"));
    // Four rows by three columns: caption, right-aligned value, unit. Row 1 has no caption; its
    // percentage sits under the free space value.
    GtkWidget *table = gtk_table_new(4, 3, TRUE);
    gtk_container_add(GTK_CONTAINER(frame), table);

    auto cell = [table](GtkWidget *w, int col, int row) {
        gtk_table_attach_defaults(GTK_TABLE(table), w, col, col + 1, row, row + 1);
    };
    auto value = [&cell](GtkWidget **label, const char *text, int row) {
        cell(ui_create_label_align(NULL, text, NULL, GTK_JUSTIFY_RIGHT, label), 1, row);
    };
    cell(ui_create_label(NULL, _("Free space"), NULL, GTK_JUSTIFY_LEFT), 0, 0);
    // These texts stand until playout_library_stat_show writes the first figures.
    value(&app->lib_ui.free_space, "125.234", 0);
    cell(ui_create_label(NULL, "GB", NULL, GTK_JUSTIFY_LEFT), 2, 0);
    value(&app->lib_ui.free_space_p, "12.23", 1);
    cell(ui_create_label(NULL, "%", NULL, GTK_JUSTIFY_LEFT), 2, 1);
    cell(ui_create_label(NULL, _("Total space"), NULL, GTK_JUSTIFY_LEFT), 0, 2);
    value(&app->lib_ui.total_space, "125.234", 2);
    cell(ui_create_label(NULL, "GB", NULL, GTK_JUSTIFY_LEFT), 2, 2);
    cell(ui_create_label(NULL, _("Total items"), NULL, GTK_JUSTIFY_LEFT), 0, 3);
    value(&app->lib_ui.total_items, "0", 3);

    // Made once for the record; playout_life_free releases it.
    if (!app->lib_ui.icon)
        app->lib_ui.icon = gdk_pixbuf_new_from_inline(-1, dir_image, FALSE, NULL);
    gtk_widget_show_all(frame);
    return frame;
}

void playout_library_stat_show(playout_t *app, veltrox_lib_state_t *state)
{
    // A NULL state blanks every label. The percentage stays blank when total_space is zero, so no
    // division by zero is made; 50 GiB free of 200 GiB shows "50.000", "200.000" and "25.000".
    char items[16] = "", free_gb[32] = "", total_gb[32] = "", free_p[32] = "";
    if (state) {
        const double gb = 1024.0 * 1024.0 * 1024.0;
        snprintf(items, sizeof(items), "%d", state->total_items);
        snprintf(free_gb, sizeof(free_gb), "%.3f", state->free_space / gb);
        snprintf(total_gb, sizeof(total_gb), "%.3f", state->total_space / gb);
        if (state->total_space)
            snprintf(free_p, sizeof(free_p), "%.3f",
                     state->free_space * 100.0 / state->total_space);
    }
    ui_label_set_text_if_changed(app->lib_ui.total_items, items);
    ui_label_set_text_if_changed(app->lib_ui.free_space, free_gb);
    ui_label_set_text_if_changed(app->lib_ui.total_space, total_gb);
    ui_label_set_text_if_changed(app->lib_ui.free_space_p, free_p);
}

void playout_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                 void *cookie, char *item)
{
    playout_t *app = static_cast<playout_t *>(cookie);
    /* The labels show only these figures: the same ones again, polled ten
     * times a second, need no trip to the GTK thread. */
    playout_desc::lib_figures now = {};
    if (state)
        now = {1, state->total_items, state->total_space, state->free_space};
    // Calls on the GTK thread always redraw; others are dropped when the figures match the last
    // ones taken. A NULL state gives all-zero figures, while any real state's first member is 1,
    // so a change between none and some always passes.
    if (!f_gtk_thread && app->lib_ui.shown.f_set && now == app->lib_ui.shown.figures)
        return;
    // Recorded before the idle call is queued, so a repeat arriving before it runs is already
    // dropped.
    app->lib_ui.shown = {1, now};
    if (f_gtk_thread)
        playout_library_stat_show(app, state);
    else
        G_IDLE_WRAP_RUN_playout_library_stat_show(app, state);
}

int playout_busy_refuses(playout_t *app)
{
    return ui_busy_refuse(&app->busy);
}

void playout_set_status(playout_t *app, const char *text, int lock)
{
    // A non-zero lock routes the call through the idle wrapper instead of touching the label
    // directly.
    if (lock)
        G_IDLE_WRAP_RUN_gtk_label_set_text(GTK_LABEL(app->status_label), text);
    else
        gtk_label_set_text(GTK_LABEL(app->status_label), text);
}

namespace {

gboolean help_dialog_close(GtkWidget *, GdkEventButton *, gpointer dialog)
{
    // Any click on the picture ends gtk_dialog_run with CANCEL; TRUE stops further handling of the
    // press.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return TRUE;
}

} // namespace

void playout_help_dialog(playout_t *app, const char *title, const guint8 *picture)
{
    GtkWidget *dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(app->window));

    GtkWidget *box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), playout_image(picture));
    g_signal_connect(box, "button-press-event", G_CALLBACK(help_dialog_close), dialog);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);
    gtk_widget_show(box);

    // Blocks in a nested main loop until a response, then the dialog is hidden and destroyed.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_hide(dialog);
    gtk_widget_destroy(dialog);
}

void playout_window_set_icons(GtkWidget *wnd, const guint8 *const sizes[3])
{
    // Built once per process and shared by every window, so later calls ignore sizes; pixbufs that
    // fail to decode are left out.
    static GList *icons = NULL;
    if (!icons) {
        for (int i = 0; i < 3; i++) {
            GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, sizes[i], FALSE, NULL);
            if (pixbuf)
                icons = g_list_append(icons, pixbuf);
        }
    }
    gtk_window_set_icon_list(GTK_WINDOW(wnd), icons);
}

namespace {

void pack_button(playout_t *app, const playout_window_layout_t *l, GtkWidget *box, int id)
{
    // Kept by id in app->buttons, so the id must index within that array.
    GtkWidget *button = ui_create_button_image(ui_button_lookup(l->buttons, id));
    app->buttons[id] = button;
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
}

void pack_spacer(GtkWidget *box, bool expand)
{
    // A three-space label; with expand it takes up spare width and pushes what follows to the far
    // side.
    gtk_box_pack_start(GTK_BOX(box), ui_create_label(NULL, "   ", NULL, GTK_JUSTIFY_LEFT), expand,
                       expand, 0);
}

GtkWidget *status_column(playout_t *app, const playout_window_layout_t *l)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    // Fixed 250-pixel width, natural height.
    gtk_widget_set_size_request(column, 250, -1);
    gtk_box_pack_start(GTK_BOX(column), playout_clock_frame(app), FALSE, FALSE, 0);

    for (int i = 0; i < 3; i++) {
        app->play_label[i] = playout_image(l->play_labels[i]);
        gtk_box_pack_start(GTK_BOX(column), app->play_label[i], FALSE, FALSE, 0);
    }
    // Only the first play label shows at start; the other two stay packed but hidden.
    gtk_widget_hide(app->play_label[1]);
    gtk_widget_hide(app->play_label[2]);

    for (int i = 0; i < app->players.count; i++) {
        // An empty label separates each channel's panel from what is above it.
        gtk_box_pack_start(GTK_BOX(column), ui_create_label(NULL, "", NULL, GTK_JUSTIFY_CENTER),
                           FALSE, FALSE, 0);
        l->channel_panel(column, app, i);
    }
    gtk_widget_show(column);
    return column;
}

GtkWidget *toolbar(playout_t *app, const playout_window_layout_t *l)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    // The list ends at the first negative id; 0 puts a spacer instead of a button.
    for (const int *id = l->toolbar; *id >= 0; id++) {
        if (*id)
            pack_button(app, l, row, *id);
        else
            pack_spacer(row, false);
    }
    pack_spacer(row, true);
    // Left out in compact mode; otherwise the NTSC or PAL logo is picked by the current timecode
    // mode.
    if (!app->f_compact)
        gtk_box_pack_start(GTK_BOX(row),
                           playout_image(tc_getmode() == TC_NTSC ? l->logo_ntsc : l->logo_pal),
                           FALSE, FALSE, 0);
    gtk_widget_show(row);
    return row;
}

GtkWidget *transport_row(playout_t *app, const playout_window_layout_t *l)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    pack_spacer(row, true);
    // Every entry up to the negative terminator becomes a button; 0 is not a spacer in this list.
    for (const int *id = l->transport; *id >= 0; id++)
        pack_button(app, l, row, *id);

    GtkWidget *right = gtk_hbox_new(FALSE, 0);
    // pack_end places from the right, so the stat frame is rightmost and the logo left of it, each
    // padded by 20 pixels.
    gtk_box_pack_end(GTK_BOX(right), playout_library_stat_frame(app, l->dir_image), FALSE, FALSE,
                     20);
    gtk_box_pack_end(GTK_BOX(right), playout_image(l->logo), FALSE, FALSE, 20);
    gtk_box_pack_start(GTK_BOX(row), right, TRUE, TRUE, 0);
    gtk_widget_show_all(row);
    return row;
}

GtkWidget *operate_column(playout_t *app, const playout_window_layout_t *l)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), toolbar(app, l), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), playout_notebook(app, l->create_view), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), transport_row(app, l), FALSE, FALSE, 0);
    gtk_widget_show(column);
    return column;
}

GtkWidget *top_pane(playout_t *app, const playout_window_layout_t *l)
{
    GtkWidget *area = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), status_column(app, l), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), operate_column(app, l), TRUE, TRUE, 0);
    gtk_widget_show(area);

    GtkWidget *paned = gtk_hpaned_new();
    // Neither side can shrink below its request; only the playing area takes extra width when the
    // window grows.
    gtk_paned_pack1(GTK_PANED(paned), area, TRUE, FALSE);
    gtk_paned_pack2(GTK_PANED(paned), library_ui_create_main(paned, &app->lib, 1, NULL), FALSE,
                    FALSE);
    gtk_widget_show(paned);
    return paned;
}

void parse_highlight(const char *name, GdkColor *color, GdkColor **parsed)
{
    // An empty or unparsable name leaves the pointer as it was, so an unset colour keeps its
    // pointer NULL in the zeroed record.
    if (name[0] && gdk_color_parse(name, color))
        *parsed = color;
}

} // namespace

GtkWidget *playout_window_create(playout_t *app, const playout_window_layout_t *layout)
{
    // With the default "red" background, p_bg points at c_bg, and p_fg stays NULL unless a
    // foreground was set.
    parse_highlight(app->highlight.fg, &app->highlight.c_fg, &app->highlight.p_fg);
    parse_highlight(app->highlight.bg, &app->highlight.c_bg, &app->highlight.p_bg);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    app->window = window;
    gtk_window_set_title(GTK_WINDOW(window),
                         app->window_title[0] ? app->window_title : layout->app_name);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    layout->set_icons(window);
    g_object_set_data(G_OBJECT(window), "veltroxui_window", window);

    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), vbox);
    gtk_box_pack_start(GTK_BOX(vbox), top_pane(app, layout), TRUE, TRUE, 0);
    GtkWidget *status = ui_create_label_align(NULL, _("started"), NULL, GTK_JUSTIFY_LEFT,
                                              &app->status_label);
    GtkWidget *line = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(line), status, TRUE, TRUE, 0);
    // The right-hand label is kept as busy.label for the busy helpers to write.
    GtkWidget *progress = ui_create_label_align(NULL, "", NULL, GTK_JUSTIFY_RIGHT, &app->busy.label);
    gtk_box_pack_end(GTK_BOX(line), progress, FALSE, FALSE, 4);
    gtk_widget_show(line);
    gtk_box_pack_start(GTK_BOX(vbox), line, FALSE, FALSE, 0);
    gtk_widget_show(vbox);
    return window;
}
