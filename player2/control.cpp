#include "player2/control.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "client/veltrox.h"
#include "client/veltrox_io.h"
#include "common/ui_dlg.h"
#include "playlist/control_status.h"
#include "player2/instance.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_model.h"
#include "player2/ui.h"
#include "playlist/ui_playlist.h"

void control_init(instance_t *app)
{
    char name[] = INSTANCE_APP_NAME;
    char version[] = INSTANCE_APP_VERSION;
    veltrox_init(name, version);
}

int control_get_block_info(instance_t *app, int *idx, int *start, int *stop, player_t **player)
{
    *idx = playlist_get_first_selected_item_idx(app);
    if (*idx < 0)
        return -1;
    fprintf(stderr, "control_get_block_info: selected item is %d\n", *idx);

    if (playlist_get_block(app, *idx, start, stop) < 0)
        return -2;
    fprintf(stderr, "control_get_block_info: range %d -> %d\n", *start, *stop);

    *player = playlist_get_player_at_pos(app, *start);
    return *player ? 0 : -3;
}

/* Shows a failed transport command (named by its server method) in the log
 * and on the status line; the sequence goes on, as the server may still
 * take the rest. */
static int checked(instance_t *app, player_t *player, const char *method, int r)
{
    if (r >= 0)
        return r;
    fprintf(stderr, "control_route: %s on [%s] failed, r=%d\n", method, player->srv.url, r);
    char text[128];
    snprintf(text, sizeof(text), "Channel %c: %s failed (%d)", 'A' + player->idx, method, r);
    ui_set_status(app, text, 0);
    return r;
}

static bool recording(player_t *player)
{
    veltrox_status_t status;
    return control_status_last(player, &status) == 0 && status.status < 0;
}

/* Sends the block from idx to its end and, in a loop block, on from its
 * start up to the row before idx. */
static void cue_block(instance_t *app, player_t *player, int idx, int start, int stop)
{
    char *url = player->srv.url;
    bool loop = playlist_start_type_to_start(app->playlist.item[start].event->start_type) &
                PLAYLIST_ITEM_BIT_LOOP;

    for (int j = start; j <= stop; j++)
        app->playlist.item[j].int_idx = -1;
    checked(app, player, "CuePlay", veltrox_cue_play(url));
    checked(app, player, "Pause", veltrox_pause(url));

    int cued = 0;
    for (int n = 0; n <= stop - start; n++) {
        int j = idx + n;
        if (j > stop) {
            if (!loop)
                continue;
            j = start + (j - stop - 1);
        }
        fprintf(stderr, "control_route: cue i = %d, j = %d\n", n, j);

        playlist_item_t *item = &app->playlist.item[j];
        veltroxbox_event_t *events[1] = {item->event};
        int r = cue_func(app, player, item->event, 0, 1, events);
        if (r != 0) {
            fprintf(stderr, "cue: failed with %d, %s\n", r, "unknown");
            item->error |= PLAYLIST_ITEM_ERROR_CUE;
        } else {
            item->error &= ~PLAYLIST_ITEM_ERROR_CUE;
            item->int_idx = cued++;
        }
        ui_playlist_draw_item_same_blocks(app, j);
    }

    if (cued > 0) {
        checked(app, player, "PlaylistLoop", veltrox_playlist_loop(url, loop ? 1 : 0));
        player->playlist_start = start;
        player->playlist_length = stop - start + 1;
    }
}

/* Starts the channel of every selected row's block, each once. */
static void play_selected(instance_t *app)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);

    std::vector<player_t *> players;
    for (int i = 0; i < count; i++) {
        int start, stop;
        if (playlist_get_block(app, idxs[i], &start, &stop) < 0)
            continue;
        player_t *p = playlist_get_player_at_pos(app, start);
        if (p && std::find(players.begin(), players.end(), p) == players.end())
            players.push_back(p);
    }
    free(idxs);

    fprintf(stderr, "%s:%d players_count=%d\n", "control_route", __LINE__, (int)players.size());
    for (player_t *p : players)
        checked(app, p, "Play", veltrox_play(p->srv.url));
}

int control_route(instance_t *app, int button)
{
    playlist_lock_guard playlist_lock(app, false);

    int idx, start, stop;
    player_t *player = NULL;
    int r = control_get_block_info(app, &idx, &start, &stop, &player);
    if (r < 0)
        return r;

    if (recording(player) && !ui_dialog_ok_cancel("Player in RECORDING state, abort it?"))
        return -2;

    // The playlist lock is recursive: this adds the players lock after it.
    playlist_lock_guard players_lock(app);
    char *url = player->srv.url;
    switch (button) {
    case BUTTON_PLAYER_CUE:
    case BUTTON_PLAYER_STOP:
        checked(app, player, "Stop", veltrox_stop(url));
        player->playlist_length = -1;
        checked(app, player, "PlaylistClear", veltrox_playlist_clear(url));
        if (button == BUTTON_PLAYER_CUE)
            cue_block(app, player, idx, start, stop);
        break;
    case BUTTON_PLAYER_PLAY:
        play_selected(app);
        break;
    case BUTTON_PLAYER_PAUSE:
        checked(app, player, "Pause", veltrox_pause(url));
        break;
    }
    return 0;
}
