#include "srv/control_private.h"

#include <stdio.h>
#include <string.h>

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
                control_lazy_calls_begin(app);
                int r = veltrox_playlist_remove(app->srv.url, idx);
                fprintf(stderr, "%s:%d veltrox_playlist_remove(%d)=%d\n",
                        "_lazy_process_auto_uncue", __LINE__, idx, r);
                control_seq_end(app, 1);
                restart = r == 0;
            }
        }
    }
}

/* With only the black clip on the server, loads the first local clip behind
 * it and parks on its first frame. */
static void control_lazy_auto_cue_first(instance_t *app)
{
    if (!app->playlist_srv.f_fresh || app->playlist_srv.status.playlist_count != 1)
        return;
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
        veltrox_lib_subclip_t *c = app->playlist_rels[j].c;
        if (!c)
            continue;
        app->playlist_srv.status.playlist_count = 2; /* once until the next fetch */
        char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
        playlist_item_cookie(c, cookie);
        char full[sizeof(c->parent->full)];
        memcpy(full, c->parent->full, sizeof(full));
        int in = c->mark_in, dur = c->duration;
        control_lazy_calls_begin(app);
        /* Nothing is parked on a channel not known to be paused; as after
         * a failed append, it is tried again after the next fetch. */
        if (veltrox_pause(app->srv.url) >= 0) {
            /* Only logged: a failed auto-cue is tried again from the next fetch. */
            int r = veltrox_playlist_append(app->srv.url, full, in, dur, (char *)"", (char *)"",
                                            cookie);
            fprintf(stderr, "%s:%d veltrox_playlist_append([%s], %d, %d, [%s])=%d\n",
                    "_lazy_process_auto_cue_first_item", __LINE__, full, in, dur, cookie, r);
            r = veltrox_playlist_seek_to(app->srv.url, 1, 0);
            fprintf(stderr, "%s:%d veltrox_playlist_seek_to(%d, 0)=%d\n",
                    "_lazy_process_auto_cue_first_item", __LINE__, 1, r);
        }
        control_seq_end(app, 1);
        return;
    }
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
        control_seq_end(app, 1);
        return r == 0;
    }
    if (!next)
        return 0;

    int f_ends_run = app->playlist_route == UI_ITEM_PLAYLIST_ROUTE_SINGLE ||
                     playlist_item_opts(current)->stop_mode == PLAYLIST_ITEM_BUTTON_HOW2STOP_AT_END;
    int from = control_playlist_find(app, next);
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
        control_seq_end(app, 1);
        return r == 0;
    }
    int to = f_ends_run ? 0 : behind;
    if (from == to)
        return 0;
    control_lazy_calls_begin(app);
    r = veltrox_playlist_move(app->srv.url, from, to);
    fprintf(stderr, "%s:%d veltrox_playlist_move(%d, %d)=%d\n", who, __LINE__, from, to, r);
    control_seq_end(app, 1);
    return r == 0;
}

void control_lazy_process(instance_t *app)
{
    /* Nothing is arranged from a status the channel did not answer. */
    if (!app->playlist_srv.f_fresh)
        return;
    control_lazy_auto_uncue(app);
    control_lazy_auto_cue_first(app);
    /* A failed call ends the run: it is tried again after the next wait. */
    for (int pass = 0;
         pass < CONTROL_AUTO_CUE_PASSES_MAX && !app->f_exit && app->playlist_srv.f_fresh; pass++)
        if (!control_lazy_auto_cue_step(app))
            break;
}
