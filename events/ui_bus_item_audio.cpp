/*
 * Implements the item dialog's two audio sub-dialogs on top of one shared modal OK/Cancel wrapper.
 * The audio-map dialog fills an audio-map editor from the entry's text. The amp dialog sets a
 * scale from the entry through ui_bus_item_amp_read. ui_bus_item_amp_read and ui_bus_item_amp_text
 * convert the entry's "%.1fdB" text to and from a double with a '.' decimal point in any locale,
 * so a value written by OK reads back the same. Each dialog writes the entry only on OK and always
 * destroys itself before returning.
 */
#include "events/ui_bus_item_audio.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>

#include <string>

#include "common/settings/settings_amap.h"
#include "common/typed_number.h"

#define _(text) gettext(text)

/* A modal OK/Cancel dialog over parent holding content. */
static GtkWidget *ui_bus_item_sub_dialog(GtkWidget *parent, const char *title, int w, int h,
                                         GtkWidget *content)
{
    GtkWidget *dlg = gtk_dialog_new_with_buttons(
        title, parent ? GTK_WINDOW(parent) : NULL, GTK_DIALOG_MODAL, "gtk-ok",
        GTK_RESPONSE_ACCEPT, "gtk-cancel", GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
    gtk_window_set_resizable(GTK_WINDOW(dlg), TRUE);
    gtk_widget_set_size_request(dlg, w, h);
    // Direct access to the dialog's vbox field; content grows with the dialog.
    gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dlg)->vbox), content, TRUE, TRUE, 0);
    // Everything is shown here, so callers only need to run the dialog.
    gtk_widget_show_all(dlg);
    return dlg;
}

void ui_bus_item_amap_dialog(GtkWidget *parent, GtkWidget *entry)
{
    g_warning("%s:%d", "ui_bus_item_amap_dialog", __LINE__);
    /* The editor's record must outlive its widgets: the dialog goes first. */
    settings_amap_ui_t amap = {};
    // The editor starts from the entry's current text and keeps a pointer to amap. That is why
    // amap lives in this frame until the dialog is destroyed.
    GtkWidget *editor = settings_amap_ui_create(&amap, gtk_entry_get_text(GTK_ENTRY(entry)));
    GtkWidget *dlg =
        ui_bus_item_sub_dialog(parent, _("Audio Mapping configuration"), 300, 400, editor);
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        char map[260];
        // The editor's map, written into the 260-byte buffer, becomes the entry's text.
        gtk_entry_set_text(GTK_ENTRY(entry), settings_amap_get(&amap, map, sizeof(map)));
    }
    gtk_widget_destroy(dlg);
}

int ui_bus_item_amp_read(const char *text, double *v, char *msg, size_t msg_len)
{
    /* The number, without the unit this dialog writes after it. */
    std::string number = text ? text : "";
    // Strips only trailing spaces and tabs; any leading blanks are left to the number parser.
    auto trim = [&] {
        while (!number.empty() && (number.back() == ' ' || number.back() == '\t'))
            number.pop_back();
    };
    trim();
    // Case-insensitive, so "dB", "db" and "DB" are all dropped. The size check keeps the pointer
    // inside the string. Example: "3.5 dB " trims to "3.5 dB", loses "dB", trims again to "3.5".
    if (number.size() >= 2 && !g_ascii_strcasecmp(number.c_str() + number.size() - 2, "dB")) {
        number.resize(number.size() - 2);
        trim();
    }
    // msg is touched only when it has room, so msg may be NULL with msg_len 0.
    if (msg_len)
        msg[0] = '\0';
    *v = 0;
    if (number.empty())
        return 0; /* no amplification given */
    int r = typed_number_double(_("Audio amp"), number.c_str(), UI_BUS_ITEM_AMP_MIN,
                                UI_BUS_ITEM_AMP_MAX, 1, v, msg, msg_len);
    // Whatever the parser left in *v, a text that is not a number yields 0.
    if (r == -EINVAL)
        *v = 0;
    return r;
}

double ui_bus_item_amp_value(const char *text)
{
    double v = 0;
    // The result code and any message are dropped; v keeps the value the scale would start at.
    ui_bus_item_amp_read(text, &v, NULL, 0);
    return v;
}

char *ui_bus_item_amp_text(double v, char *buf, size_t lim)
{
    char number[G_ASCII_DTOSTR_BUF_SIZE];
    // Always uses '.', e.g. -3.5 gives "-3.5", then "-3.5dB".
    g_ascii_formatd(number, sizeof(number), "%.1f", v);
    snprintf(buf, lim, "%sdB", number);
    return buf;
}

void ui_bus_item_aamp_dialog(GtkWidget *parent, GtkWidget *entry)
{
    g_warning("%s:%d", "ui_bus_item_aamp_dialog", __LINE__);
    GtkWidget *scale =
        gtk_hscale_new_with_range(UI_BUS_ITEM_AMP_MIN, UI_BUS_ITEM_AMP_MAX, UI_BUS_ITEM_AMP_STEP);
    // One digit, matching the single decimal that OK writes back.
    gtk_scale_set_digits(GTK_SCALE(scale), 1);
    double v = 0;
    char msg[512];
    ui_bus_item_amp_read(gtk_entry_get_text(GTK_ENTRY(entry)), &v, msg, sizeof(msg));
    gtk_range_set_value(GTK_RANGE(scale), v);
    /* A stored value the scale cannot show is said, with where it starts:
     * OK would write the scale's value in its place. */
    GtkWidget *content = scale;
    // msg is set only for an out-of-range value or a text that is not a number.
    if (msg[0]) {
        char line[700];
        snprintf(line, sizeof(line), _("%s The scale starts at %.1f."), msg, v);
        content = gtk_vbox_new(FALSE, 4);
        GtkWidget *note = gtk_label_new(line);
        gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
        gtk_box_pack_start(GTK_BOX(content), note, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(content), scale, TRUE, TRUE, 0);
    }
    // The dialog is made taller to leave room for the note.
    GtkWidget *dlg = ui_bus_item_sub_dialog(parent, _("Audio Amp configuration"), 500,
                                            msg[0] ? 160 : 100, content);
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        // A value inside the scale's range, at most "-12.0dB", fits easily.
        char text[32];
        gtk_entry_set_text(GTK_ENTRY(entry),
                           ui_bus_item_amp_text(gtk_range_get_value(GTK_RANGE(scale)), text,
                                                sizeof(text)));
    }
    gtk_widget_destroy(dlg);
}
