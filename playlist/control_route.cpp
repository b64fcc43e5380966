#include "playlist/control_route.h"

#include <stdio.h>
#include <stdlib.h>

#include <errno.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "client/veltrox.h"
#include "client/veltrox_io.h"
#include "common/srv/srv_busy.h"
#include "common/srv/srv_result.h"
#include "common/srv/srv_silent.h"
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

namespace {

/* "Channel A: Stop failed (-5)", or that the channel is not answering. */
void failed_text(player_t *player, const char *method, int r, char *text, size_t size)
{
    if (control_halts(r)) {
        char name[16];
        snprintf(name, sizeof(name), "Channel %c", 'A' + player->idx);
        srv_silent_text(name, text, size);
    } else {
        snprintf(text, size, "Channel %c: %s failed (%d)", 'A' + player->idx, method, r);
    }
}

} // namespace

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
    failed_text(player, method, r, text, sizeof(text));
    playout_set_status(app, text, 0);
    return r;
}

void control_draw_row(playout_t *app, int j)
{
    if (app->view->draw_item_same_blocks)
        app->view->draw_item_same_blocks(app, j);
    else
        app->view->draw_item(app, j);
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

/* The cue's calls, each made on the busy worker while the window draws. */
struct url_step {
    int (*call)(char *url);
    char *url;
};

int run_url_step(void *data)
{
    url_step *s = static_cast<url_step *>(data);
    return s->call(s->url);
}

int busy_url_call(playout_t *app, int (*call)(char *url), char *url)
{
    url_step s = {call, url};
    return srv_busy_call(&app->busy, run_url_step, &s);
}

struct loop_step {
    char *url;
    int loop;
};

int run_loop_step(void *data)
{
    loop_step *s = static_cast<loop_step *>(data);
    return veltrox_playlist_loop(s->url, s->loop);
}

/* The program's send of one item reads its record and calls the server,
 * nothing else: the GTK thread holds the playlist lock for it meanwhile and
 * refuses the presses that would change the record. */
struct item_step {
    const control_cue_t *cue;
    playout_t *app;
    player_t *player;
    int j, n;
};

int run_item_step(void *data)
{
    item_step *s = static_cast<item_step *>(data);
    return s->cue->cue_item(s->app, s->player, s->j, s->n);
}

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

/* A cue that ended before its first item: the line says the block was
 * not cued, and stays so until the next press. */
void cue_abandoned(playout_t *app, player_t *player, const char *method, int r)
{
    fprintf(stderr, "control_route: %s on [%s] failed, r=%d\n", method, player->srv.url, r);
    char text[128], line[192];
    failed_text(player, method, r, text, sizeof(text));
    snprintf(line, sizeof(line), "%s: the block was not cued", text);
    playout_set_status(app, line, 0);
}

/* The cue stopped at an insert the channel did not answer: that row may be
 * on the channel or not, the rows after it were never sent. Told on the
 * line until the next press. */
void cue_halted(playout_t *app, player_t *player, int r, int j, const int *unsent, int count)
{
    char what[64];
    snprintf(what, sizeof(what), "the cue of row %d on Channel %c", j + 1, 'A' + player->idx);
    char text[256];
    srv_result_text(r, what, text, sizeof(text));
    std::string line = text;
    if (count > 0) {
        line += count > 1 ? " Rows not sent:" : " Row not sent:";
        for (int k = 0; k < count; k++)
            line += (k ? ", " : " ") + std::to_string(unsent[k] + 1);
        line += ".";
    }
    playout_set_status(app, line.c_str(), 0);
}

/* The loop flag the channel did not take: a loop block would end after
 * its last item, a plain one might loop. */
void loop_not_set(playout_t *app, player_t *player, int r)
{
    if (!control_halts(r)) {
        control_checked(app, player, "PlaylistLoop", r);
        return;
    }
    char what[64], text[256];
    snprintf(what, sizeof(what), "the loop setting of Channel %c", 'A' + player->idx);
    srv_result_text(r, what, text, sizeof(text));
    playout_set_status(app, text, 0);
}

/* Sends the block from idx to its end and, in a loop block, on from its
 * start up to the row before idx. A channel that gives no answer ends it:
 * the row it left unanswered is read back from the channel's list, the rows
 * after it are marked as not cued. Returns the negative result of a cue
 * that sent no item, else 0. */
int cue_block(playout_t *app, player_t *player, const control_cue_t *cue, int idx, int start,
              int stop)
{
    char *url = player->srv.url;
    bool loop = app->rec->type(playout_item(app, start)) & PLAYLIST_ITEM_BIT_LOOP;

    for (int j = start; j <= stop; j++)
        *playout_field(playout_item(app, j), app->rec->int_idx) = -1;
    /* Items go only into a channel that confirmed its pause: one that may
     * play would put them on air as they come. */
    int r = busy_url_call(app, veltrox_cue_play, url);
    if (control_halts(r)) {
        cue_abandoned(app, player, "CuePlay", r);
        return r;
    }
    control_checked(app, player, "CuePlay", r);
    if ((r = busy_url_call(app, veltrox_pause, url)) < 0) {
        cue_abandoned(app, player, "Pause", r);
        return r;
    }

    std::vector<int> order(stop - start + 1);
    int count = playlist_transcode_order(idx, start, stop, loop, order.data());

    int cued = 0;
    for (int n = 0; n < count; n++) {
        int j = order[n];
        /* The program closes: the rest is not sent. */
        if (ui_busy_cancelled(&app->busy)) {
            fprintf(stderr, "control_route: cue on [%s] ended at row %d, closing\n", url, j);
            for (int k = n; k < count; k++)
                *playout_field(playout_item(app, order[k]), app->rec->error) |= PLAYLIST_ITEM_ERROR_CUE;
            return 0;
        }
        fprintf(stderr, "control_route: cue i = %d, j = %d\n", n, j);
        if (n == 0 && cue->before_first && (r = cue->before_first(app, player, j)) < 0) {
            cue_abandoned(app, player, "Pause", r);
            return r;
        }

        item_step step = {cue, app, player, j, n};
        r = srv_busy_call(&app->busy, run_item_step, &step);
        void *item = playout_item(app, j);
        int *error = playout_field(item, app->rec->error);
        if (control_halts(r)) {
            fprintf(stderr, "control_route: cue of row %d on [%s] unanswered\n", j, url);
            control_silent_unknown_row(app, player, j, cued);
            control_draw_row(app, j);
            for (int k = n + 1; k < count; k++) {
                *playout_field(playout_item(app, order[k]), app->rec->error) |= PLAYLIST_ITEM_ERROR_CUE;
                control_draw_row(app, order[k]);
            }
            cue_halted(app, player, r, j, order.data() + n + 1, count - n - 1);
            /* The block is on the channel as far as it went. */
            player->playlist_start = start;
            player->playlist_length = stop - start + 1;
            return 0;
        }
        if (r != 0) {
            cue_failed(app, player, j, r);
            *error |= PLAYLIST_ITEM_ERROR_CUE;
        } else {
            *error &= ~PLAYLIST_ITEM_ERROR_CUE;
            *playout_field(item, app->rec->int_idx) = cued++;
        }
        control_draw_row(app, j);
        ui_busy_progress(&app->busy, n + 1);
    }

    if (cued > 0) {
        loop_step step = {url, loop ? 1 : 0};
        if ((r = srv_busy_call(&app->busy, run_loop_step, &step)) < 0)
            loop_not_set(app, player, r);
        player->playlist_start = start;
        player->playlist_length = stop - start + 1;
    }
    return 0;
}

/* The items a cue from idx sends. */
int cue_count(playout_t *app, int idx, int start, int stop)
{
    bool loop = app->rec->type(playout_item(app, start)) & PLAYLIST_ITEM_BIT_LOOP;
    std::vector<int> order(stop - start + 1);
    return playlist_transcode_order(idx, start, stop, loop, order.data());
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
    /* A cue on its way: no other command goes to a channel meanwhile. */
    if (playout_busy_refuses(app))
        return -EBUSY;
    playlist_lock_guard playlist_lock(app, false);

    int idx, start, stop;
    player_t *player = NULL;
    int r = control_get_block_info(app, &idx, &start, &stop, &player);
    if (r < 0)
        return r;

    if (recording(player) && !ui_dialog_ok_cancel("Player in RECORDING state, abort it?"))
        return -2;
    /* The last press's word has been seen: this press tells its own. */
    playout_set_status(app, "", 0);

    // The playlist lock is recursive: this adds the players lock after it.
    playlist_lock_guard players_lock(app);
    char *url = player->srv.url;
    switch (command) {
    case CONTROL_CUE:
    case CONTROL_STOP: {
        /* A cue's calls run with the window drawing and counting the items
         * sent; the run begins before its stop, the first of its calls. */
        char what[64];
        snprintf(what, sizeof(what), "Cueing Channel %c", 'A' + player->idx);
        std::optional<ui_busy_scope> run;
        if (command == CONTROL_CUE) {
            run.emplace(&app->busy, what, cue_count(app, idx, start, stop));
            if (!run->begun())
                return run->result();
        }
        /* Stopped only on the channel's word: a refused or unanswered stop
         * leaves the channel as it was, neither cleared nor cued over. */
        if ((r = command == CONTROL_CUE ? busy_url_call(app, veltrox_stop, url) : veltrox_stop(url)) < 0) {
            if (command == CONTROL_CUE)
                cue_abandoned(app, player, "Stop", r);
            else
                control_checked(app, player, "Stop", r);
            return r;
        }
        /* A refused clear leaves the old block on the channel, cued as it
         * was: nothing goes in behind it. */
        int cued_length = player->playlist_length;
        player->playlist_length = -1;
        if ((r = command == CONTROL_CUE ? busy_url_call(app, veltrox_playlist_clear, url)
                                        : veltrox_playlist_clear(url)) < 0) {
            if (command == CONTROL_STOP) {
                control_checked(app, player, "PlaylistClear", r);
                break; /* stopped all the same */
            }
            if (!control_halts(r))
                player->playlist_length = cued_length;
            cue_abandoned(app, player, "PlaylistClear", r);
            return r;
        }
        control_silent_forget(app, player);
        if (command == CONTROL_CUE)
            return cue_block(app, player, cue, idx, start, stop);
        break;
    }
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
