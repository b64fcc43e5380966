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
 * channel took it; 0 when it refused it or gave no answer (logged), and
 * then *silent tells which: the rest of the request is not sent, for the
 * channel is not known to be paused. */
static int control_req_paused(instance_t *app, int *silent)
{
    int r = veltrox_pause(app->srv.url);
    *silent = r < 0 && veltrox_unanswered();
    if (r >= 0)
        return 1;
    fprintf(stderr, "%s: veltrox_pause()=%d%s, request not carried out\n", REQ, r,
            *silent ? " (no answer)" : "");
    return 0;
}

/* After a sequence, lock held: a channel that gave one of its calls no
 * answer refuses the rest of the pass, and the window is told. */
static void control_req_silent(instance_t *app, int silent)
{
    if (!silent)
        return;
    app->cmd_queue.f_refusing = 1;
    control_tell_silent(app);
}

/* Whether c still stands in a slot: the lock was released in between. */
static int control_rels_holds(instance_t *app, const veltrox_lib_subclip_t *c)
{
    for (const auto &rel : app->playlist_rels)
        if (rel.c == c)
            return 1;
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
    int idx = app->playlist_srv.status.clip_idx, f_called = 0, silent = 0;
    if (cur && pos < cur->dur) {
        control_seq_calls(app);
        if (control_req_paused(app, &silent)) {
            int r = veltrox_playlist_seek_to(app->srv.url, idx, pos);
            fprintf(stderr, "%s:%d veltrox_playlist_seek_to(%d, %d)=%d\n", REQ, __LINE__, idx, pos,
                    r);
        }
        f_called = 1;
    }
    control_seq_end(app, f_called);
    control_req_silent(app, silent);
}

static void control_req_in_out(instance_t *app, veltrox_lib_subclip_t *c)
{
    if (!control_req_begin(app))
        return;
    int idx = control_rels_holds(app, c) ? control_playlist_find(app, c) : -1;
    int in = c->mark_in, out = playlist_item_clip_out(c);
    if (idx >= 0) {
        control_seq_calls(app);
        int r = veltrox_playlist_resize_clip(app->srv.url, idx, in, out);
        fprintf(stderr, "%s:%d veltrox_playlist_in_out(%d, %d, %d)=%d\n", REQ, __LINE__, idx, in,
                out, r);
    }
    control_seq_end(app, idx >= 0);
}

static void control_req_loop(instance_t *app, veltrox_lib_subclip_t *c)
{
    playlist_item_opts_t *opts = playlist_item_opts(c);
    int f_was = opts->f_loop;
    opts->f_loop = !f_was;
    if (!control_req_begin(app)) {
        if (control_rels_holds(app, c))
            opts->f_loop = f_was; /* refused: nothing changed */
        return;
    }
    int idx = control_rels_holds(app, c) ? control_playlist_find(app, c) : -1;
    if (idx >= 0) {
        int n = f_was ? 1 : 99999;
        control_seq_calls(app);
        int r = veltrox_playlist_repeat_clip(app->srv.url, idx, n);
        fprintf(stderr, "%s:%d veltrox_playlist_repeat_clip(%d, %d)=%d\n", REQ, __LINE__, idx, n,
                r);
    }
    control_seq_end(app, idx >= 0);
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
        control_seq_calls(app);
        int r = veltrox_playlist_insert(app->srv.url, 0, c->parent->full, c->mark_in, c->duration,
                                        (char *)"", (char *)"", cookie);
        fprintf(stderr, "%s:%d veltrox_playlist_insert([%s], %d, %d, [%s])=%d\n", REQ, __LINE__,
                c->parent->full, c->mark_in, c->duration, cookie, r);
        if (f_loop) {
            r = veltrox_playlist_repeat_clip(app->srv.url, 0, 99999);
            fprintf(stderr, "%s:%d veltrox_playlist_repeat_clip(%d, %d)=%d\n", REQ, __LINE__, 0,
                    99999, r);
        }
    }
    control_seq_end(app, f_absent);
}

/* Moves the server clip at `from` to the end, parks on its first frame and
 * plays when asked. Inside a sequence, lock held; returns with it released. */
static void control_req_to_end(instance_t *app, int from, int f_play)
{
    int n = app->playlist_srv.status.playlist_count;
    control_seq_calls(app);
    if (from < 0 || from >= n || n > app->playlist_srv.items_count)
        return; /* a count that does not describe the list moves nothing */
    int r = veltrox_playlist_move(app->srv.url, from, n);
    fprintf(stderr, "%s:%d veltrox_playlist_move(%d, %d)=%d\n", REQ, __LINE__, from, n, r);
    r = veltrox_playlist_seek_to(app->srv.url, n - 1, 0);
    fprintf(stderr, "%s:%d veltrox_playlist_seek_to(%d, 0)=%d\n", REQ, __LINE__, n - 1, r);
    if (f_play) {
        r = veltrox_play(app->srv.url);
        fprintf(stderr, "%s:%d veltrox_play()=%d\n", REQ, __LINE__, r);
    }
}

static void control_req_seek_to(instance_t *app, veltrox_lib_subclip_t *c, int f_play)
{
    if (!control_req_begin(app))
        return;
    int from = control_rels_holds(app, c) ? control_playlist_find(app, c) : -1;
    if (from >= 0)
        control_req_to_end(app, from, f_play);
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
    int idx = control_playlist_find(app, c);
    if (idx >= 0) {
        control_seq_calls(app);
        int r = veltrox_playlist_remove(app->srv.url, idx);
        fprintf(stderr, "%s:%d veltrox_playlist_remove(%d)=%d\n", REQ, __LINE__, idx, r);
    }
    control_seq_end(app, idx >= 0);
    playlist_item_clip_free(c);
}

static void control_req_stop(instance_t *app)
{
    app->cmd_queue.f_stop = 0;
    if (!control_req_begin(app))
        return;
    int idx = control_playlist_find(app, NULL), silent = 0;
    /* Parked on the black clip only once the channel took the pause: the
     * stop is not done on a channel that may still play. */
    if (idx >= 0) {
        control_seq_calls(app);
        int r = control_req_paused(app, &silent) ? veltrox_playlist_seek_to(app->srv.url, idx, 0) : 0;
        if (r < 0)
            fprintf(stderr, "%s: stop: veltrox_playlist_seek_to(%d, 0)=%d\n", REQ, idx, r);
    }
    control_seq_end(app, idx >= 0);
    control_req_silent(app, silent);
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
        fprintf(stderr, "%s:%d veltrox_playlist_seek_to(%d, 0)=%d\n", REQ, __LINE__, target, r);
    }
    control_seq_end(app, target >= 0);
}

static void control_req_start(instance_t *app)
{
    app->cmd_queue.f_start = 0;
    if (!control_req_begin(app))
        return;
    int black = control_playlist_find(app, NULL);
    if (black < 0 || black != app->playlist_srv.status.clip_idx) {
        control_seq_calls(app);
        int r = veltrox_play(app->srv.url);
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
        control_req_to_end(app, from, 1);
        control_seq_end(app, 1);
        return;
    }
    control_seq_end(app, 0);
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
