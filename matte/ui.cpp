/*
 * Builds the converter window, proposes output names from the source path, and routes the Browse,
 * Start and Stop clicks to the file chooser, conv_start and conv_stop. Each widget is stored in
 * app->ui under its ui_items_enum slot as it is made, so the callbacks, which get app as data,
 * find it there. Every change to the source entry rewrites both output entries, including a change
 * made by Browse.
 */
#include "matte/ui.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include "common/ui_tools.h"
#include "matte/conv.h"
#include "matte/instance.h"
#include "matte/ui_images.h"

#define _(text) gettext(text)

/* The entries hold paths of at most this many characters. */
#define UI_PATH_MAX 260

// The list ends with 0, which no slot uses because UI_WINDOW is 1.
const int conv_start_dis[] = {UI_BTN_KEY_BROWSE, UI_ENTRY_INPUT, UI_ENTRY_OUTPUT_FILL,
                              UI_ENTRY_OUTPUT_MATTE, UI_BTN_KEY_START, 0};

namespace {

// Looked up by id through ui_button_lookup; the table ends with a zeroed entry.
const ui_button_desc_t buttons[] = {
    {UI_BTN_KEY_BROWSE, "Browse", "gtk-directory", NULL, "UI_BTN_KEY_BROWSE", NULL},
    {UI_BTN_KEY_START, "Start convertion", "gtk-go-forward", NULL, "UI_BTN_KEY_START", NULL},
    {UI_BTN_KEY_STOP, "Stop convertion", "gtk-stop", NULL, "UI_BTN_KEY_STOP", NULL},
    {0, NULL, NULL, NULL, NULL, NULL},
};

// Each pair becomes its own filter in the Browse dialog, in this order.
const struct {
    const char *name;
    const char *pattern;
} filters[] = {
    {"Quicktime MOV (*.mov)", "*.mov"},
    {"Microsoft AVI (*.avi)", "*.avi"},
};

void ui_entry_modified_input(GtkEditable *editable, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    const char *source = gtk_entry_get_text(GTK_ENTRY(editable));
    fprintf(stderr, "%s: %s\n", __func__, source);

    // Any edit, even a half-typed path, replaces whatever the operator put in the output entries.
    std::string fill, matte;
    ui_output_names(source, &fill, &matte);
    gtk_entry_set_text(GTK_ENTRY(app->ui[UI_ENTRY_OUTPUT_FILL]), fill.c_str());
    gtk_entry_set_text(GTK_ENTRY(app->ui[UI_ENTRY_OUTPUT_MATTE]), matte.c_str());
}

void ui_button_click_browse(GtkButton *button, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    GtkWidget *dialog = gtk_file_chooser_dialog_new(
        _("Select File"), GTK_WINDOW(app->ui[UI_WINDOW]), GTK_FILE_CHOOSER_ACTION_OPEN,
        "gtk-cancel", GTK_RESPONSE_CANCEL, "gtk-open", GTK_RESPONSE_ACCEPT, NULL);
    /* Opens where the current source lies, else in the working folder. */
    const char *source = gtk_entry_get_text(GTK_ENTRY(app->ui[UI_ENTRY_INPUT]));
    // A bare name such as "clip.mov" gives ".", which is a folder, so the dialog opens in the
    // working folder. An empty source, or a folder that does not exist, falls back to the current
    // directory.
    gchar *folder = g_path_get_dirname(source);
    if (!*source || !g_file_test(folder, G_FILE_TEST_IS_DIR)) {
        g_free(folder);
        folder = g_get_current_dir();
    }
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder);
    g_free(folder);
    for (const auto &f : filters) {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name);
        gtk_file_filter_add_pattern(filter, f.pattern);
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    }

    // Only an accepted choice changes the entry. The name is converted from the file-system
    // encoding to UTF-8 for GTK, and a failed conversion leaves the entry unchanged.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        gchar *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        gchar *utf8 = name ? g_filename_to_utf8(name, -1, NULL, NULL, NULL) : NULL;
        if (utf8)
            gtk_entry_set_text(GTK_ENTRY(app->ui[UI_ENTRY_INPUT]), utf8);
        g_free(utf8);
        g_free(name);
    }
    gtk_widget_destroy(dialog);
}

void ui_button_click_start(GtkButton *button, gpointer data)
{
    conv_start(static_cast<instance_t *>(data));
}

void ui_button_click_stop(GtkButton *button, gpointer data)
{
    conv_stop(static_cast<instance_t *>(data));
}

/* A left-justified label packed into box. */
void pack_label(GtkWidget *box, const char *text)
{
    GtkWidget *label = ui_create_label_align(NULL, text, NULL, GTK_JUSTIFY_LEFT, NULL);
    gtk_widget_show(label);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
}

/* A row packed into box, holding an expanding path entry. */
GtkWidget *pack_entry_row(instance_t *app, GtkWidget *box, int id)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(row);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);

    GtkWidget *entry = gtk_entry_new();
    // Caps typed text at UI_PATH_MAX characters.
    gtk_entry_set_max_length(GTK_ENTRY(entry), UI_PATH_MAX);
    gtk_widget_show(entry);
    gtk_box_pack_start(GTK_BOX(row), entry, TRUE, TRUE, 0);
    app->ui[id] = entry;
    return row;
}

GtkWidget *pack_button(instance_t *app, GtkWidget *row, int id, GCallback clicked)
{
    GtkWidget *button = ui_create_button(app->ui[UI_WINDOW], ui_button_lookup(buttons, id));
    g_signal_connect(button, "clicked", clicked, app);
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
    app->ui[id] = button;
    return button;
}

} // namespace

void ui_output_names(const char *source, std::string *fill, std::string *matte)
{
    /* Only the file name's own dot counts: "/a.b/take" has none. */
    const char *name = strrchr(source, '/');
    name = name ? name + 1 : source;
    const char *dot = strrchr(name, '.');
    // The stem keeps the dot. "/clips/take.mov" gives name "take.mov" and stem "/clips/take.",
    // hence "/clips/take.fill.mp4". "/a.b/take" has no dot in its name, so the whole text is the
    // stem, giving "/a.b/takefill.mp4".
    std::string stem = dot ? std::string(source, dot + 1 - source) : std::string(source);
    *fill = stem + "fill.mp4";
    *matte = stem + "matte.mp4";
}

GtkWidget *ui_create(instance_t *app)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Stored before any pack_button call, which passes ui[UI_WINDOW] to ui_create_button.
    app->ui[UI_WINDOW] = window;
    g_object_set_data(G_OBJECT(window), "veltroxui_window", window);
    gtk_window_set_title(GTK_WINDOW(window), INSTANCE_APP_NAME);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 220);
    ui_window_set_icons_list(window);

    GtkWidget *frame = gtk_frame_new("");
    gtk_widget_show(frame);
    gtk_container_add(GTK_CONTAINER(window), frame);
    GtkWidget *box = gtk_vbox_new(FALSE, 5);
    gtk_widget_show(box);
    gtk_container_add(GTK_CONTAINER(frame), box);

    pack_label(box, _("Source file:"));
    GtkWidget *row = pack_entry_row(app, box, UI_ENTRY_INPUT);
    pack_button(app, row, UI_BTN_KEY_BROWSE, G_CALLBACK(ui_button_click_browse));
    pack_label(box, "");

    pack_label(box, _("FILL file:"));
    pack_entry_row(app, box, UI_ENTRY_OUTPUT_FILL);
    pack_label(box, _("KEY/MATTE file:"));
    pack_entry_row(app, box, UI_ENTRY_OUTPUT_MATTE);
    pack_label(box, "");

    row = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(row);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
    pack_button(app, row, UI_BTN_KEY_START, G_CALLBACK(ui_button_click_start));
    app->ui[UI_PROGRESS] = gtk_progress_bar_new();
    gtk_widget_show(app->ui[UI_PROGRESS]);
    gtk_box_pack_start(GTK_BOX(row), app->ui[UI_PROGRESS], TRUE, TRUE, 0);
    // Stop starts insensitive while nothing runs.
    gtk_widget_set_sensitive(pack_button(app, row, UI_BTN_KEY_STOP, G_CALLBACK(ui_button_click_stop)),
                             FALSE);
    pack_label(box, "");

    // Connected last, once both output entries exist, because the handler writes into them.
    g_signal_connect(app->ui[UI_ENTRY_INPUT], "changed", G_CALLBACK(ui_entry_modified_input), app);
    return window;
}

void ui_window_set_icons_list(GtkWidget *wnd)
{
    // Built on the first call and shared by every later window. A pixbuf that fails to load is
    // skipped, so the list may hold fewer than three icons.
    static GList *icons = NULL;
    if (!icons) {
        for (const guint8 *data : {matte_icon_16x16, matte_icon_32x32, matte_icon_48x48}) {
            GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL);
            if (pixbuf)
                icons = g_list_append(icons, pixbuf);
        }
    }
    gtk_window_set_icon_list(GTK_WINDOW(wnd), icons);
}
