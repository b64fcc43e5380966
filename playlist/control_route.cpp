#include "playlist/control_route.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "client/veltrox.h"
#include "client/veltrox_io.h"
#include "common/ui_dlg.h"
#include "playlist/control_silent.h"
#include "playlist/control_status.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_transcode.h"
#include "playlist/playout_window.h"

int control_get_block_info(playout_t *app, int *idx, int *start, int *stop, player_t **player)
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

/* The sequence goes on after a call the server refused: it may still take
 * the rest, and the operator sees which step failed. */
int control_checked(playout_t *app, player_t *player, const char *method, int r)
{
    if (r >= 0)
        return r;
    fprintf(stderr, "control_route: %s on [%s] failed, r=%d\n", method, player->srv.url, r);
    if (control_halts(r)) {
        control_silent_show(app, player);
        return r;
    }
    char text[128];
    snprintf(text, sizeof(text), "Channel %c: %s failed (%d)", 'A' + player->idx, method, r);
    playout_set_status(app, text, 0);
    return r;
}

int control_halts(int r)
{
    return r < 0 && veltrox_unanswered();
}

void control_release(playout_t *app)
{
    (void)app;
    veltrox_release();
}

namespace {

bool recording(player_t *player)
{
    veltrox_status_t status;
    return control_status_last(player, &status) == 0 && status.status < 0;
}

/* A refused item stays red and its row tells why; the others go on. */
void cue_failed(playout_t *app, player_t *player, int j, int r)
{
    fprintf(stderr, "cue: failed with %d, %s\n", r, "unknown");
    char text[128];
    snprintf(text, sizeof(text), "Channel %c: row %d was not cued (%d)", 'A' + player->idx, j + 1,
             r);
    playout_set_status(app, text, 0);
}

/* Sends the block from idx to its end and, in a loop block, on from its
 * start up to the row before idx. A channel that gives no answer ends it. */
void cue_block(playout_t *app, player_t *player, const control_cue_t *cue, int idx, int start,
               int stop)
{
    char *url = player->srv.url;
    bool loop = app->rec->type(playout_item(app, start)) & PLAYLIST_ITEM_BIT_LOOP;

    for (int j = start; j <= stop; j++)
        *playout_field(playout_item(app, j), app->rec->int_idx) = -1;
    /* Items go only into a channel that confirmed its pause: one that may
     * play would put them on air as they come. */
    if (control_halts(control_checked(app, player, "CuePlay", veltrox_cue_play(url))) ||
        control_checked(app, player, "Pause", veltrox_pause(url)) < 0)
        return;

    std::vector<int> order(stop - start + 1);
    int count = playlist_transcode_order(idx, start, stop, loop, order.data());

    int cued = 0;
    for (int n = 0; n < count; n++) {
        int j = order[n];
        fprintf(stderr, "control_route: cue i = %d, j = %d\n", n, j);
        if (n == 0 && cue->before_first && cue->before_first(app, player, j) < 0)
            return;

        int r = cue->cue_item(app, player, j, n);
        void *item = playout_item(app, j);
        int *error = playout_field(item, app->rec->error);
        bool halted = control_halts(r);
        if (halted) {
            control_silent_show(app, player);
            *error |= PLAYLIST_ITEM_ERROR_CUE;
        } else if (r != 0) {
            cue_failed(app, player, j, r);
            *error |= PLAYLIST_ITEM_ERROR_CUE;
        } else {
            *error &= ~PLAYLIST_ITEM_ERROR_CUE;
            *playout_field(item, app->rec->int_idx) = cued++;
        }
        if (app->view->draw_item_same_blocks)
            app->view->draw_item_same_blocks(app, j);
        else
            app->view->draw_item(app, j);
        if (halted)
            return;
    }

    if (cued > 0) {
        control_checked(app, player, "PlaylistLoop", veltrox_playlist_loop(url, loop ? 1 : 0));
        player->playlist_start = start;
        player->playlist_length = stop - start + 1;
    }
}

/* Starts the channels the selected rows name, each once, in the order the
 * rows name them; a row that names no configured channel starts none. */
void play_selected(playout_t *app)
{
    int count = 0;
    int *idxs = playlist_get_selected_items_idx(app, &count);

    std::vector<player_t *> players;
    for (int i = 0; i < count; i++) {
        player_t *p = playlist_get_player_at_pos(app, idxs[i]);
        if (p && std::find(players.begin(), players.end(), p) == players.end())
            players.push_back(p);
    }
    free(idxs);

    fprintf(stderr, "%s:%d players_count=%d\n", "control_route", __LINE__, (int)players.size());
    for (player_t *p : players)
        control_checked(app, p, "Play", veltrox_play(p->srv.url));
}

} // namespace

int control_route_command(playout_t *app, control_command_t command, const control_cue_t *cue)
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
    switch (command) {
    case CONTROL_CUE:
    case CONTROL_STOP:
        /* Stopped only on the channel's word: a refused or unanswered stop
         * leaves the channel as it was, neither cleared nor cued over. */
        if ((r = control_checked(app, player, "Stop", veltrox_stop(url))) < 0)
            return r;
        player->playlist_length = -1;
        if (control_halts(
                control_checked(app, player, "PlaylistClear", veltrox_playlist_clear(url))))
            break;
        if (command == CONTROL_CUE)
            cue_block(app, player, cue, idx, start, stop);
        break;
    case CONTROL_PLAY:
        play_selected(app);
        break;
    case CONTROL_PAUSE:
        if ((r = control_checked(app, player, "Pause", veltrox_pause(url))) < 0)
            return r;
        break;
    }
    return 0;
}

int control_route_button(playout_t *app, int button, int cue_button, const control_cue_t *cue)
{
    int command = button - cue_button;
    if (command < CONTROL_CUE || command > CONTROL_STOP)
        return 0;
    return control_route_command(app, (control_command_t)command, cue);
}
