// Channel panels: for now the channel's title alone.

#include "player/ui.h"

#include "player/instance.h"

void ui_channel_panel(GtkWidget *column, instance_t *app, int idx)
{
    player_t *player = &app->players.item[idx];
    char title[300];
    // Each frame is titled with the channel's letter and title: index 1 titled News reads "[B]
    // News", and a longer title is cut to the 300 bytes.
    snprintf(title, sizeof(title), "[%c] %s", 'A' + idx, player->title);
    GtkWidget *frame = gtk_frame_new(title);
    player->main_frame = frame;
    gtk_box_pack_start(GTK_BOX(column), frame, FALSE, FALSE, 0);
    gtk_widget_show_all(frame);
}

void ui_channel_attach(player_t *player) {}
