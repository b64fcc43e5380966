#include "events/ui_bus_item_audio.h"

#include <libintl.h>
#include <math.h>
#include <stdio.h>

#include "common/settings/settings_amap.h"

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
    gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dlg)->vbox), content, TRUE, TRUE, 0);
    gtk_widget_show_all(dlg);
    return dlg;
}

void ui_bus_item_amap_dialog(GtkWidget *parent, GtkWidget *entry)
{
    g_warning("%s:%d", "ui_bus_item_amap_dialog", __LINE__);
    /* The editor's record must outlive its widgets: the dialog goes first. */
    settings_amap_ui_t amap = {};
    GtkWidget *editor = settings_amap_ui_create(&amap, gtk_entry_get_text(GTK_ENTRY(entry)));
    GtkWidget *dlg =
        ui_bus_item_sub_dialog(parent, _("Audio Mapping configuration"), 300, 400, editor);
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        char map[260];
        gtk_entry_set_text(GTK_ENTRY(entry), settings_amap_get(&amap, map, sizeof(map)));
    }
    gtk_widget_destroy(dlg);
}

double ui_bus_item_amp_value(const char *text)
{
    char *end = NULL;
    double v = g_ascii_strtod(text ? text : "", &end);
    if (!text || end == text || !isfinite(v))
        return 0;
    return v < UI_BUS_ITEM_AMP_MIN ? UI_BUS_ITEM_AMP_MIN
                                   : v > UI_BUS_ITEM_AMP_MAX ? UI_BUS_ITEM_AMP_MAX : v;
}

char *ui_bus_item_amp_text(double v, char *buf, size_t lim)
{
    char number[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_formatd(number, sizeof(number), "%.1f", v);
    snprintf(buf, lim, "%sdB", number);
    return buf;
}

void ui_bus_item_aamp_dialog(GtkWidget *parent, GtkWidget *entry)
{
    g_warning("%s:%d", "ui_bus_item_aamp_dialog", __LINE__);
    GtkWidget *scale =
        gtk_hscale_new_with_range(UI_BUS_ITEM_AMP_MIN, UI_BUS_ITEM_AMP_MAX, UI_BUS_ITEM_AMP_STEP);
    gtk_scale_set_digits(GTK_SCALE(scale), 1);
    gtk_range_set_value(GTK_RANGE(scale),
                        ui_bus_item_amp_value(gtk_entry_get_text(GTK_ENTRY(entry))));
    GtkWidget *dlg = ui_bus_item_sub_dialog(parent, _("Audio Amp configuration"), 500, 100, scale);
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        char text[32];
        gtk_entry_set_text(GTK_ENTRY(entry),
                           ui_bus_item_amp_text(gtk_range_get_value(GTK_RANGE(scale)), text,
                                                sizeof(text)));
    }
    gtk_widget_destroy(dlg);
}
