// "Audio mapping item": the audio-map editor over one item's map.

#include "player/ui_dialogs.h"

#include <libintl.h>

#include "common/settings/settings_amap.h"

#define _(text) gettext(text)

int ui_playlist_amap_dialog(instance_t *app, char *amap)
{
    GtkWidget *dialog = gtk_dialog_new_with_buttons(
        _("Audio mapping item"), GTK_WINDOW(app->window), GTK_DIALOG_MODAL, GTK_STOCK_OK,
        GTK_RESPONSE_ACCEPT, GTK_STOCK_CANCEL, GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_has_separator(GTK_DIALOG(dialog), TRUE);

    /* The editor's record outlives its widgets: they go with the dialog. */
    settings_amap_ui_t editor = {};
    GtkWidget *frame = settings_amap_ui_create(&editor, amap[0] ? amap : NULL);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), frame, TRUE, TRUE,
                       4);
    gtk_widget_show_all(frame);

    int r = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
    if (r)
        settings_amap_get(&editor, amap, PLAYLIST_PLT_TEXT);
    gtk_widget_hide(dialog);
    gtk_widget_destroy(dialog);
    return r;
}
