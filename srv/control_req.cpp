#include "srv/control_private.h"

#include "client/veltrox_mark.h"

#include <stdio.h>

#define REQ "control_proc_req_process"

/* The first slot (from 0) with a clip whose counter is raised; the counter
 * is cleared on the way. -1 when none. */
static int control_req_take(instance_t *app, int playlist_item_opts_t::*counter)
{
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
        playlist_item_opts_t *opts = playlist_item_opts(app->playlist_rels[j].c);
        if (!opts || !(opts->*counter))
            continue;
        opts->*counter = 0;
        return j;
    }
    return -1;
}

/* Begins a request's sequence. 0, with the sequence over and the operator
 * told, when the channel gave no answer (or its list could not be fetched):
 * an index looked up now would come from a status that describes no list,
 * and the request is refused rather than kept for later. */
static int control_req_begin(instance_t *app)
{
    if (!app->cmd_queue.f_refusing) {
        if (control_seq_begin(app))
            return 1;
        control_seq_end(app, 0);
        app->cmd_queue.f_refusing = 1;
        control_tell_silent(app);
    }
    return 0;
}

/* The pause a request's calls begin with, inside a sequence: 1 when the
 * channel took it; 0 when it refused it or gave no answer (told as `what`):
 * the rest of the request is not sent, for the channel is not known to be
 * paused. */
static int control_req_paused(instance_t *app, const char *what)
{
    int r = veltrox_pause(app->srv.url);
    if (!control_told(app, r, what))
        return 1;
    fprintf(stderr, "%s: veltrox_pause()=%d, request not carried out\n", REQ, r);
    return 0;
}

static void control_req_seek(instance_t *app)
{
    int pos = app->cmd_queue.f_seek.pos;
    app->cmd_queue.f_seek.when = 0;
    if (control_playlist_find(app, NULL) == app->playlist_srv.status.clip_idx)
        return;
    if (!control_req_begin(app))
        return;
    const veltrox_io_clip_t *cur = control_current_clip(app);
    int idx = app->playlist_srv.status.clip_idx, f_called = 0;
    if (cur && pos < cur->dur) {
        control_seq_calls(app);
        if (control_req_paused(app, "the seek")) {
            int r = veltrox_playlist_seek_to(app->srv.url, idx, pos);
            control_told(app, r, "the seek");
            fprintf(stderr, "%s:%d veltrox_playlist_seek_to(%d, %d)=%d\n", REQ, __LINE__, idx, pos,
                    r);
        }
        f_called = 1;
    }
    control_seq_end(app, f_called);
}

static void control_req_in_out(instance_t *app, veltrox_lib_subclip_t *c)
{
    if (!control_req_begin(app))
        return;
    int idx = control_rels_holds(app, c) ? control_playlist_find(app, c) : -1;
    int r = 0;
    if (idx >= 0) {
        int in = c->mark_in, out = playlist_item_clip_out(c);
        char what[CONTROL_WHAT_SIZE];
        control_what(c, "the in and out points of", what, sizeof(what));
        control_seq_calls(app);
        r = veltrox_playlist_resize_clip(app->srv.url, idx, in, out);
        control_told(app, r, what);
        fprintf(stderr, "%s:%d veltrox_playlist_in_out(%d, %d, %d)=%d\n", REQ, __LINE__, idx, in,
                out, r);
    }
    control_seq_end(app, idx >= 0);
    /* Not taken: the row shows the points the channel plays. */
    if (r < 0 && control_rels_holds(app, c))
        control_clip_from_channel(app, c);
}

/* The flag changes once the channel took the repeat (a clip not on the
 * channel takes it when it is put there): a refused toggle leaves the flag
 * as the channel plays the clip. */
static void control_req_loop(instance_t *app, veltrox_lib_subclip_t *c)
{
    if (!control_req_begin(app))
        return;
    int f_held = control_rels_holds(app, c);
    int idx = f_held ? control_playlist_find(app, c) : -1;
    playlist_item_opts_t *opts = playlist_item_opts(c);
    if (idx < 0) {
        if (f_held)
            opts->f_loop = !opts->f_loop;
        control_seq_end(app, 0);
        /* No status change follows to redraw the row. */
        if (app->ui.playlist_updated)
            g_idle_add(app->ui.playlist_updated, &app->playlist_srv.app0);
        return;
    }
    int f_loops = app->playlist_srv.items[idx].repeat >= 2;
    int n = f_loops ? 1 : 99999;
    char what[CONTROL_WHAT_SIZE];
    control_what(c, f_loops ? "the end of the loop of" : "the loop of", what, sizeof(what));
    control_seq_calls(app);
    int r = veltrox_playlist_repeat_clip(app->srv.url, idx, n);
    control_told(app, r, what);
    fprintf(stderr, "%s:%d veltrox_playlist_repeat_clip(%d, %d)=%d\n", REQ, __LINE__, idx, n, r);
    control_seq_end(app, 1);
    if (control_rels_holds(app, c))
        opts->f_loop = r >= 0 ? !f_loops : f_loops;
}

static void control_req_cue(instance_t *app, veltrox_lib_subclip_t *c)
{
    int f_loop = playlist_item_opts(c)->f_loop;
    if (!control_req_begin(app))
        return;
    int f_absent = control_rels_holds(app, c) && control_playlist_find(app, c) < 0;
    if (f_absent) {
        char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
        playlist_item_cookie(c, cookie);
        char what[CONTROL_WHAT_SIZE], loop_what[CONTROL_WHAT_SIZE];
        control_what(c, "the cue of", what, sizeof(what));
        control_what(c, "the loop of", loop_what, sizeof(loop_what));
        control_seq_calls(app);
        int r = veltrox_playlist_insert(app->srv.url, 0, c->parent->full, c->mark_in, c->duration,
                                        (char *)"", (char *)"", cookie);
        fprintf(stderr, "%s:%d veltrox_playlist_insert([%s], %d, %d, [%s])=%d\n", REQ, __LINE__,
                c->parent->full, c->mark_in, c->duration, cookie, r);
        if (!control_told(app, r, what) && f_loop) {
            r = veltrox_playlist_repeat_clip(app->srv.url, 0, 99999);
            control_told(app, r, loop_what);
            fprintf(stderr, "%s:%d veltrox_playlist_repeat_clip(%d, %d)=%d\n", REQ, __LINE__, 0,
                    99999, r);
        }
    }
    control_seq_end(app, f_absent);
    /* A repeat not taken leaves the clip playing once: so the row shows. */
    if (f_absent && control_rels_holds(app, c))
        control_loop_from_channel(app, c);
}

/* Moves the server clip at `from` to the end, parks on its first frame and
 * plays when asked; a step the channel did not take ends it, told as `what`
 * (another clip would play). Inside a sequence, lock held; returns with it
 * released. */
static void control_req_to_end(instance_t *app, int from, int f_play, const char *what)
{
    int n = app->playlist_srv.status.playlist_count;
    control_seq_calls(app);
    if (from < 0 || from >= n || n > app->playlist_srv.items_count)
        return; /* a count that does not describe the list moves nothing */
    int r = veltrox_playlist_move(app->srv.url, from, n);
    fprintf(stderr, "%s:%d veltrox_playlist_move(%d, %d)=%d\n", REQ, __LINE__, from, n, r);
    if (control_told(app, r, what))
        return;
    r = veltrox_playlist_seek_to(app->srv.url, n - 1, 0);
    fprintf(stderr, "%s:%d veltrox_playlist_seek_to(%d, 0)=%d\n", REQ, __LINE__, n - 1, r);
    if (control_told(app, r, what) || !f_play)
        return;
    r = veltrox_play(app->srv.url);
    fprintf(stderr, "%s:%d veltrox_play()=%d\n", REQ, __LINE__, r);
    control_told(app, r, what);
}

static void control_req_seek_to(instance_t *app, veltrox_lib_subclip_t *c, int f_play)
{
    if (!control_req_begin(app))
        return;
    int from = control_rels_holds(app, c) ? control_playlist_find(app, c) : -1;
    char what[CONTROL_WHAT_SIZE];
    if (from >= 0) {
        control_what(c, f_play ? "the play of" : "the first frame of", what, sizeof(what));
        control_req_to_end(app, from, f_play, what);
    }
    control_seq_end(app, from >= 0);
}

static void control_req_delete(instance_t *app, int slot)
{
    veltrox_lib_subclip_t *c = app->playlist_rels[slot].c;
    app->playlist_rels[slot].c = NULL;
    if (!control_req_begin(app)) {
        /* Refused: the clip stays, unless its slot was filled meanwhile. */
        if (!app->playlist_rels[slot].c)
            app->playlist_rels[slot].c = c;
        else
            playlist_item_clip_free(c);
        return;
    }
    int idx = control_playlist_find(app, c), f_kept = 0;
    char what[CONTROL_WHAT_SIZE];
    control_what(c, "the unload of", what, sizeof(what));
    if (idx >= 0) {
        control_seq_calls(app);
        int r = veltrox_playlist_remove(app->srv.url, idx);
        /* Not removed (or not known removed): the row stays, as the channel
         * still holds the clip, before the window is told. */
        if (r < 0) {
            pthread_mutex_lock(&app->lock);
            if (!app->playlist_rels[slot].c)
                app->playlist_rels[slot].c = c;
            f_kept = app->playlist_rels[slot].c == c;
            pthread_mutex_unlock(&app->lock);
        }
        control_told(app, r, what);
        fprintf(stderr, "%s:%d veltrox_playlist_remove(%d)=%d\n", REQ, __LINE__, idx, r);
    }
    control_seq_end(app, idx >= 0);
    if (!f_kept)
        playlist_item_clip_free(c);
}

static void control_req_stop(instance_t *app)
{
    app->cmd_queue.f_stop = 0;
    if (!control_req_begin(app))
        return;
    int idx = control_playlist_find(app, NULL);
    /* Parked on the black clip only once the channel took the pause: the
     * stop is not done on a channel that may still play. */
    if (idx >= 0) {
        control_seq_calls(app);
        int r = control_req_paused(app, "the stop") ? veltrox_playlist_seek_to(app->srv.url, idx, 0)
                                                    : 0;
        if (control_told(app, r, "the stop"))
            fprintf(stderr, "%s: stop: veltrox_playlist_seek_to(%d, 0)=%d\n", REQ, idx, r);
    }
    control_seq_end(app, idx >= 0);
}

/* Previous (dir -1) or next (dir 1) clip of the slot table. */
static void control_req_step(instance_t *app, int dir)
{
    app->cmd_queue.f_prev = 0;
    app->cmd_queue.f_next = 0;
    if (!control_req_begin(app))
        return;
    const veltrox_io_clip_t *cur = control_current_clip(app);
    int slot = cur ? control_rels_find(app, cur->cookie) : -1;
    int target = -1;
    if (slot >= 0) {
        int other = slot + dir;
        int other_idx = other >= 0 && other < PLAYLIST_RELS_MAX && app->playlist_rels[other].c
                            ? control_playlist_find(app, app->playlist_rels[other].c)
                            : -1;
        /* Previous on the first clip restarts it; next on the last does nothing. */
        target = other_idx >= 0 ? other_idx : dir < 0 ? app->playlist_srv.status.clip_idx : -1;
    }
    if (target >= 0) {
        control_seq_calls(app);
        int r = veltrox_playlist_seek_to(app->srv.url, target, 0);
        control_told(app, r, dir < 0 ? "the previous clip" : "the next clip");
        fprintf(stderr, "%s:%d veltrox_playlist_seek_to(%d, 0)=%d\n", REQ, __LINE__, target, r);
    }
    control_seq_end(app, target >= 0);
}

static void control_req_start(instance_t *app)
{
    app->cmd_queue.f_start = 0;
    if (!control_req_begin(app))
        return;
    /* A clip of the slots on air plays on; on the black clip, or on one the
     * channel holds of its own (left over, or after a restart), the first
     * loaded clip is put on air: the window names no other. */
    const veltrox_io_clip_t *cur = control_current_clip(app);
    if (cur && control_rels_find(app, cur->cookie) >= 0) {
        control_seq_calls(app);
        int r = veltrox_play(app->srv.url);
        control_told(app, r, "the start");
        fprintf(stderr, "%s:%d veltrox_play()=%d\n", REQ, __LINE__, r);
        control_seq_end(app, 1);
        return;
    }
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
        int from = control_playlist_find(app, app->playlist_rels[j].c);
        if (!app->playlist_rels[j].c || from < 0)
            continue;
        fprintf(stderr, "%s:%d j=%d, app->playlist_rels[%d].c=%p\n", REQ, __LINE__, j, j,
                (void *)app->playlist_rels[j].c);
        char what[CONTROL_WHAT_SIZE];
        control_what(app->playlist_rels[j].c, "the start of", what, sizeof(what));
        control_req_to_end(app, from, 1, what);
        control_seq_end(app, 1);
        return;
    }
    control_seq_end(app, 0);
    for (const auto &rel : app->playlist_rels)
        if (rel.c) {
            control_told_unsent(app, "the start", "the channel holds none of the loaded clips");
            return;
        }
}

void control_proc_req_process(instance_t *app)
{
    auto &q = app->cmd_queue;
    int j;
    q.f_refusing = 0;
    if (q.f_seek.when)
        control_req_seek(app);
    while ((j = control_req_take(app, &playlist_item_opts_t::f_req_in_out)) >= 0)
        control_req_in_out(app, app->playlist_rels[j].c);
    while ((j = control_req_take(app, &playlist_item_opts_t::f_req_loop)) >= 0)
        control_req_loop(app, app->playlist_rels[j].c);
    while ((j = control_req_take(app, &playlist_item_opts_t::f_req_cue)) >= 0)
        control_req_cue(app, app->playlist_rels[j].c);
    for (;;) {
        /* Either counter takes the slot; play when the playing one was raised. */
        int f_play = 0;
        j = -1;
        for (int k = 0; k < PLAYLIST_RELS_MAX && j < 0; k++) {
            playlist_item_opts_t *opts = playlist_item_opts(app->playlist_rels[k].c);
            if (opts && (opts->f_req_seek_to || opts->f_req_seek_to_play)) {
                f_play = opts->f_req_seek_to_play != 0;
                opts->f_req_seek_to = opts->f_req_seek_to_play = 0;
                j = k;
            }
        }
        if (j < 0)
            break;
        control_req_seek_to(app, app->playlist_rels[j].c, f_play);
    }
    while ((j = control_req_take(app, &playlist_item_opts_t::f_delete)) >= 0)
        control_req_delete(app, j);
    if (q.f_stop)
        control_req_stop(app);
    if (q.f_prev)
        control_req_step(app, -1);
    if (q.f_next)
        control_req_step(app, 1);
    if (q.f_start)
        control_req_start(app);
}
