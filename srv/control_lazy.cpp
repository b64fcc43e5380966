#include "srv/control_private.h"

#include "common/srv/srv_result.h"

#include <stdio.h>
#include <string.h>

/* How long a refused (or unanswered) arranging call waits before it is
 * tried again: the retries of a channel that keeps refusing stay few. */
#define CONTROL_LAZY_BACKOFF_MS 500

/* More passes than any arrangement of 128 clips needs: a guard against a
 * server that answers success and changes nothing. */
#define CONTROL_AUTO_CUE_PASSES_MAX (2 * PLAYLIST_RELS_MAX + 8)

/* The calls of one lazy step: with the poll lock held and the application
 * lock released, then a refresh. */
static void control_lazy_calls_begin(instance_t *app)
{
    pthread_mutex_unlock(&app->lock);
    srv_status_update_lock(&app->srv);
}

/* Right after a lazy call: 0 when it was done; else 1, with the arranging
 * held back for a while and the window told once until a whole pass of it
 * is done again. */
static int control_lazy_failed(instance_t *app, int r, const char *what)
{
    auto &q = app->cmd_queue;
    if (r >= 0)
        return 0;
    q.lazy_after_ms = control_mono_ms() + CONTROL_LAZY_BACKOFF_MS;
    if (!q.f_lazy_told) {
        q.f_lazy_told = 1;
        control_told(app, r, what);
    } else if (srv_result_kind(r) == SRV_RESULT_UNANSWERED) {
        pthread_mutex_lock(&app->lock);
        app->playlist_srv.f_fresh = 0; /* read again before it is shown */
        pthread_mutex_unlock(&app->lock);
    }
    return 1;
}

void control_rest_told(instance_t *app, int r)
{
    auto &q = app->cmd_queue;
    if (r >= 0)
        return;
    q.rest_after_ms = control_mono_ms() + CONTROL_LAZY_BACKOFF_MS;
    if (!q.f_rest_told) {
        q.f_rest_told = 1;
        control_told(app, r, "the rest clip black.png");
    }
}

/* The slot of the current server clip, or -1. */
static int control_current_slot(instance_t *app)
{
    const veltrox_io_clip_t *cur = control_current_clip(app);
    return cur ? control_rels_find(app, cur->cookie) : -1;
}

/* Removes played clips from the server 2 to 3 seconds after they stopped
 * being current, unless they are kept cued. */
static void control_lazy_auto_uncue(instance_t *app)
{
    for (int restart = 1; restart && !app->f_exit && app->playlist_srv.f_fresh;) {
        restart = 0;
        int slot = control_current_slot(app);
        if (slot < 0)
            return;
        time_t now = control_now(app);
        playlist_item_opts(app->playlist_rels[slot].c)->f_last_play = now;
        for (int j = 0; j < slot && !restart; j++) {
            veltrox_lib_subclip_t *c = app->playlist_rels[j].c;
            playlist_item_opts_t *opts = playlist_item_opts(c);
            if (!opts || opts->f_cue_always || !opts->f_last_play)
                continue;
            int idx = control_playlist_find(app, c);
            if (idx < 0) {
                opts->f_last_play = 0;
            } else if (opts->f_last_play + 2 < now) {
                opts->f_last_play = 0;
                char what[CONTROL_WHAT_SIZE];
                control_what(c, "the removal of the played", what, sizeof(what));
                control_lazy_calls_begin(app);
                int r = veltrox_playlist_remove(app->srv.url, idx);
                fprintf(stderr, "%s:%d veltrox_playlist_remove(%d)=%d\n",
                        "_lazy_process_auto_uncue", __LINE__, idx, r);
                restart = !control_lazy_failed(app, r, what);
                control_seq_end(app, 1);
            }
        }
    }
}

/* Whether any clip of the slots is on the channel's list. */
static int control_holds_any(instance_t *app)
{
    for (const auto &rel : app->playlist_rels)
        if (rel.c && control_playlist_find(app, rel.c) >= 0)
            return 1;
    return 0;
}

/* A channel that lost its rest clip (restarted, or it refused it) gets it
 * back, stopped first as at the start when it holds none of the loaded
 * clips: those are then loaded again by the auto-cue. */
static void control_lazy_rest(instance_t *app)
{
    auto &q = app->cmd_queue;
    if (control_playlist_find(app, NULL) >= 0) {
        q.f_rest_told = 0;
        return;
    }
    if (control_mono_ms() < q.rest_after_ms)
        return;
    int f_stop = !control_holds_any(app);
    control_lazy_calls_begin(app);
    int r = control_rest_position(app, f_stop);
    control_rest_told(app, r);
    control_seq_end(app, 1);
}

/* With none of the loaded clips on the channel and none of them on air
 * (the black clip, or a clip the channel held of its own), loads the first
 * one at the end of the list and parks on its first frame. */
static void control_lazy_auto_cue_first(instance_t *app)
{
    static const char *const who = "_lazy_process_auto_cue_first_item";
    if (!app->playlist_srv.f_fresh || control_current_slot(app) >= 0 || control_holds_any(app))
        return;
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
        veltrox_lib_subclip_t *c = app->playlist_rels[j].c;
        if (!c)
            continue;
        char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
        playlist_item_cookie(c, cookie);
        char full[sizeof(c->parent->full)], what[CONTROL_WHAT_SIZE];
        memcpy(full, c->parent->full, sizeof(full));
        control_what(c, "the cue of", what, sizeof(what));
        int in = c->mark_in, dur = c->duration, at = app->playlist_srv.items_count;
        control_lazy_calls_begin(app);
        /* Nothing is parked on a channel not known to be paused, and
         * nothing parked on a clip that did not reach it. */
        int r = veltrox_pause(app->srv.url);
        if (!control_lazy_failed(app, r, what)) {
            r = veltrox_playlist_append(app->srv.url, full, in, dur, (char *)"", (char *)"",
                                        cookie);
            fprintf(stderr, "%s:%d veltrox_playlist_append([%s], %d, %d, [%s])=%d\n", who,
                    __LINE__, full, in, dur, cookie, r);
            if (!control_lazy_failed(app, r, what)) {
                r = veltrox_playlist_seek_to(app->srv.url, at, 0);
                fprintf(stderr, "%s:%d veltrox_playlist_seek_to(%d, 0)=%d\n", who, __LINE__, at,
                        r);
                control_lazy_failed(app, r, what);
            }
        }
        control_seq_end(app, 1);
        return;
    }
}

/* A looping clip put on the channel by the arranging (or cued) without its
 * repeat gets it; one the channel refuses is shown playing once, as the
 * channel plays it. 1 when a repeat was taken. */
static int control_lazy_loops(instance_t *app)
{
    for (const auto &rel : app->playlist_rels) {
        veltrox_lib_subclip_t *c = rel.c;
        int idx = c ? control_playlist_find(app, c) : -1;
        if (idx < 0 || !playlist_item_opts(c)->f_loop || app->playlist_srv.items[idx].repeat >= 2)
            continue;
        char what[CONTROL_WHAT_SIZE];
        control_what(c, "the loop of", what, sizeof(what));
        control_lazy_calls_begin(app);
        int r = veltrox_playlist_repeat_clip(app->srv.url, idx, 99999);
        fprintf(stderr, "%s:%d veltrox_playlist_repeat_clip(%d, %d)=%d\n",
                "_lazy_process_auto_cue_loop", __LINE__, idx, 99999, r);
        int failed = control_lazy_failed(app, r, what);
        control_seq_end(app, 1);
        if (failed && control_rels_holds(app, c))
            control_loop_from_channel(app, c);
        return !failed;
    }
    return 0;
}

/* The slot of the next local clip after `cur` (wrapping in the LOOP route),
 * or -1. */
static int control_next_slot(instance_t *app, int cur)
{
    int f_wrap = app->playlist_route == UI_ITEM_PLAYLIST_ROUTE_LOOP;
    for (int k = 1; k < PLAYLIST_RELS_MAX; k++) {
        int j = cur + k;
        if (j >= PLAYLIST_RELS_MAX) {
            if (!f_wrap)
                return -1;
            j -= PLAYLIST_RELS_MAX;
        }
        if (app->playlist_rels[j].c)
            return j;
    }
    return -1;
}

/* One step of arranging the server so the next local clip follows the
 * current one; 1 when a call succeeded and another step may follow. */
static int control_lazy_auto_cue_step(instance_t *app)
{
    static const char *const who = "_lazy_process_auto_cue_next_item";
    int cur = control_current_slot(app);
    if (cur < 0)
        return 0;
    veltrox_lib_subclip_t *current = app->playlist_rels[cur].c;
    int next_slot = control_next_slot(app, cur);
    veltrox_lib_subclip_t *next = next_slot >= 0 ? app->playlist_rels[next_slot].c : NULL;
    char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
    playlist_item_cookie(next, cookie);

    /* The current clip lies in the list (its slot was found through it), so
     * the index behind it is at most the list's count; taken wide all the
     * same, as the status's index is the server's figure. */
    long long behind_wide = (long long)app->playlist_srv.status.clip_idx + 1;
    if (behind_wide < 1 || behind_wide > app->playlist_srv.items_count)
        return 0;
    int behind = (int)behind_wide;
    int r;
    if (behind < app->playlist_srv.items_count &&
        (!next || strcmp(app->playlist_srv.items[behind].cookie, cookie) != 0)) {
        control_lazy_calls_begin(app);
        r = veltrox_playlist_move(app->srv.url, behind, 0);
        fprintf(stderr, "%s:%d veltrox_playlist_move(%d, %d)=%d\n", who, __LINE__, behind, 0, r);
        int failed = control_lazy_failed(app, r, "the move of the clip behind the one on air");
        control_seq_end(app, 1);
        return !failed;
    }
    if (!next)
        return 0;

    int f_ends_run = app->playlist_route == UI_ITEM_PLAYLIST_ROUTE_SINGLE ||
                     playlist_item_opts(current)->stop_mode == PLAYLIST_ITEM_BUTTON_HOW2STOP_AT_END;
    int from = control_playlist_find(app, next);
    char what[CONTROL_WHAT_SIZE];
    control_what(next, "the cue of", what, sizeof(what));
    if (from < 0) {
        char full[sizeof(next->parent->full)];
        memcpy(full, next->parent->full, sizeof(full));
        int in = next->mark_in, dur = next->duration;
        control_lazy_calls_begin(app);
        if (f_ends_run) {
            r = veltrox_playlist_insert(app->srv.url, -1, full, in, dur, (char *)"", (char *)"",
                                        cookie);
            fprintf(stderr, "%s:%d veltrox_playlist_insert([%s], %d, %d, [%s])=%d\n", who,
                    __LINE__, full, in, dur, cookie, r);
        } else {
            r = veltrox_playlist_append(app->srv.url, full, in, dur, (char *)"", (char *)"",
                                        cookie);
            fprintf(stderr, "%s:%d veltrox_playlist_append([%s], %d, %d, [%s])=%d\n", who,
                    __LINE__, full, in, dur, cookie, r);
        }
        int failed = control_lazy_failed(app, r, what);
        control_seq_end(app, 1);
        return !failed;
    }
    int to = f_ends_run ? 0 : behind;
    if (from == to)
        return 0;
    control_lazy_calls_begin(app);
    r = veltrox_playlist_move(app->srv.url, from, to);
    fprintf(stderr, "%s:%d veltrox_playlist_move(%d, %d)=%d\n", who, __LINE__, from, to, r);
    int failed = control_lazy_failed(app, r, what);
    control_seq_end(app, 1);
    return !failed;
}

void control_lazy_process(instance_t *app)
{
    /* Nothing is arranged from a status the channel did not answer. */
    if (!app->playlist_srv.f_fresh)
        return;
    control_lazy_rest(app);
    /* A refused call holds the arranging back for a while. */
    auto ready = [app] {
        return !app->f_exit && app->playlist_srv.f_fresh &&
               control_mono_ms() >= app->cmd_queue.lazy_after_ms;
    };
    if (!ready())
        return;
    const long long after = app->cmd_queue.lazy_after_ms;
    control_lazy_auto_uncue(app);
    if (ready())
        control_lazy_auto_cue_first(app);
    for (int k = 0; k < PLAYLIST_RELS_MAX && ready() && control_lazy_loops(app); k++)
        ;
    /* A failed call ends the run. */
    for (int pass = 0; pass < CONTROL_AUTO_CUE_PASSES_MAX && ready(); pass++)
        if (!control_lazy_auto_cue_step(app))
            break;
    if (app->cmd_queue.lazy_after_ms == after)
        app->cmd_queue.f_lazy_told = 0; /* nothing refused in a whole pass */
}
