#include "playlist/control_silent.h"

#include <stdio.h>
#include <string.h>

#include "client/veltrox_mark.h"
#include "common/srv/srv_silent.h"
#include "common/ui_g_idle_wrap.h"
#include "playlist/playout_window.h"

namespace {

void line_text(player_t *player, char *buf, size_t size)
{
    char name[16];
    snprintf(name, sizeof(name), "Channel %c", 'A' + player->idx);
    srv_silent_text(name, buf, size);
}

/* Only the channel's own line goes: a later text on the line stays. */
void clear_line(player_t *player)
{
    char text[128];
    line_text(player, text, sizeof(text));
    GtkLabel *label = GTK_LABEL(player->app->status_label);
    if (strcmp(gtk_label_get_text(label), text) == 0)
        playout_set_status(player->app, "", 0);
}

} // namespace

G_IDLE_WRAP(clear_line)

namespace {

void on_status(srv_t *srv, veltrox_status_t *status, void *cookie, int)
{
    player_t *player = static_cast<player_t *>(cookie);
    if (status->result == 0 && veltrox_server_answering(srv->url) &&
        player->f_silent_line.exchange(0))
        G_IDLE_WRAP_RUN_clear_line(player);
}

} // namespace

void control_silent_show(playout_t *app, player_t *player)
{
    char text[128];
    line_text(player, text, sizeof(text));
    playout_set_status(app, text, 0);
    player->f_silent_line.store(1);
}

int control_silent_attach(player_t *player)
{
    return srv_status_cb_add(&player->srv, on_status, player);
}
