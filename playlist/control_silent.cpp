#include "playlist/control_silent.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "client/veltrox_mark.h"
#include "common/srv/srv_silent.h"
#include "common/ui_g_idle_wrap.h"
#include "playlist/control_route.h"
#include "playlist/playlist_model.h"
#include "playlist/playout_window.h"

namespace {

/* The channel's list as it answered: whether it holds `name` as its pos-th
 * clip. -1 when the list could not be read. */
int list_holds(srv_t *srv, int pos, const char *name)
{
    int gen = 0, at = 0, idx = 0;
    veltrox_io_clip_t *items = NULL;
    int n = veltrox_playlist_items(srv->url, &gen, &at, &idx, &items);
    int held = n < 0 ? -1 : pos < n && strcmp(items[pos].name, name) == 0;
    free(items);
    return held;
}

/* Draws the row as the channel holds it; a row moved or replaced since the
 * cue is another row and left as it is. */
void apply_row(player_t *player, int held)
{
    playout_t *app = player->app;
    playlist_lock_guard lock(app);
    if (player->unknown.f_pending.load())
        return; /* a later cue left a row of its own: the next poll reads that */
    int j = player->unknown.row;
    player->unknown.row = -1;
    if (j < 0 || j >= app->list->count)
        return;
    void *item = playout_item(app, j);
    const char *name = app->rec->clip_name ? app->rec->clip_name(item) : NULL;
    if (!name || strcmp(name, player->unknown.name) != 0)
        return;
    int *error = playout_field(item, app->rec->error);
    if (held) {
        *error &= ~PLAYLIST_ITEM_ERROR_CUE;
        *playout_field(item, app->rec->int_idx) = player->unknown.pos;
    } else {
        *error |= PLAYLIST_ITEM_ERROR_CUE;
    }
    control_draw_row(app, j);
}

} // namespace

G_IDLE_WRAP(apply_row)

namespace {

void on_status(srv_t *srv, veltrox_status_t *status, void *cookie, int)
{
    player_t *player = static_cast<player_t *>(cookie);
    if (status->result != 0 || !veltrox_server_answering(srv->url) ||
        !player->unknown.f_pending.load())
        return;
    int pos;
    char name[sizeof(player->unknown.name)];
    {
        playlist_lock_guard lock(player->app);
        pos = player->unknown.pos;
        strlcpy(name, player->unknown.name, sizeof(name));
    }
    int held = list_holds(srv, pos, name);
    if (held < 0)
        return; /* the next poll tries again */
    if (player->unknown.f_pending.exchange(0))
        G_IDLE_WRAP_RUN_apply_row(player, held);
}

} // namespace

void control_silent_show(playout_t *app, player_t *player)
{
    char name[16], text[128];
    snprintf(name, sizeof(name), "Channel %c", 'A' + player->idx);
    srv_silent_text(name, text, sizeof(text));
    playout_set_status(app, text, 0);
}

void control_silent_unknown_row(playout_t *app, player_t *player, int j, int pos)
{
    void *item = playout_item(app, j);
    const char *name = app->rec->clip_name ? app->rec->clip_name(item) : NULL;
    *playout_field(item, app->rec->error) &= ~PLAYLIST_ITEM_ERROR_CUE;
    *playout_field(item, app->rec->int_idx) = -1;
    if (!name)
        return;
    strlcpy(player->unknown.name, name, sizeof(player->unknown.name));
    player->unknown.pos = pos;
    player->unknown.row = j;
    player->unknown.f_pending.store(1);
}

void control_silent_forget(playout_t *app, player_t *player)
{
    playlist_lock_guard lock(app);
    player->unknown.f_pending.store(0);
    player->unknown.row = -1;
}

int control_silent_attach(player_t *player)
{
    player->unknown.row = -1;
    return srv_status_cb_add(&player->srv, on_status, player);
}
