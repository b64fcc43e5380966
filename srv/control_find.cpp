/*
 * Lookups over the last fetched server list and the slot table, and the bracket around each
 * sequence of channel calls. A clip reaches its server entry through the cookie index built at
 * fetch time, keyed by its option id; control_rels_find goes back from a cookie to a slot.
 * control_seq_begin, then control_seq_calls, then control_seq_end run in that order: begin takes
 * the poll lock and polls, the calls run with the application lock released, and end polls again
 * before releasing the poll lock. Callers hold the application lock on entry and on return.
 */
#include "srv/control_private.h"

#include <stdio.h>
#include <string.h>

#include "client/veltrox_mark.h"

const veltrox_io_clip_t *control_current_clip(instance_t *app)
{
    int idx = app->playlist_srv.status.clip_idx;
    if (!app->playlist_srv.items || idx < 0 || idx >= app->playlist_srv.items_count)
        return NULL;
    return &app->playlist_srv.items[idx];
}

int control_playlist_find(instance_t *app, const veltrox_lib_subclip_t *c)
{
    if (!app->playlist_srv.index)
        return -1;
    const playlist_item_opts_t *opts = playlist_item_opts(c);
    // A clip without options looks up id 0, the id the rest clip's cookie is formatted with.
    auto hit = app->playlist_srv.index->find(opts ? opts->id : 0);
    // An index entry past items_count gives -1.
    if (hit == app->playlist_srv.index->end() || hit->second >= app->playlist_srv.items_count)
        return -1;
    return hit->second;
}

int control_rels_find(instance_t *app, const char *cookie)
{
    uint64_t id;
    // Id 0 is refused, so the rest clip never maps to a slot.
    if (!cookie || playlist_item_cookie_parse(cookie, &id) != 0 || id == 0)
        return -1;
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
        const playlist_item_opts_t *opts = playlist_item_opts(app->playlist_rels[j].c);
        if (opts && opts->id == id)
            return j;
    }
    return -1;
}

time_t control_now(instance_t *app)
{
    return app->now ? app->now() : time(NULL);
}

int control_channel_silent(instance_t *app)
{
    return app->playlist_srv.poll_result != 0 || !veltrox_server_answering(app->srv.url);
}

void control_tell_silent(instance_t *app)
{
    fprintf(stderr, "%s: channel %s is not answering, request refused\n", "control_proc",
            app->srv.host);
    if (app->ui.channel_silent)
        g_idle_add(app->ui.channel_silent, &app->playlist_srv.app1);
}

int control_seq_begin(instance_t *app)
{
    pthread_mutex_unlock(&app->lock);
    srv_status_update_lock(&app->srv);
    int r = srv_status_update(&app->srv);
    pthread_mutex_lock(&app->lock);
    // 1 only when the poll succeeded and the kept list is fresh; the application lock is held
    // again either way.
    return r == 0 && app->playlist_srv.f_fresh;
}

void control_seq_calls(instance_t *app)
{
    pthread_mutex_unlock(&app->lock);
}

void control_seq_end(instance_t *app, int f_called)
{
    // With f_called the application lock was already released for the calls; otherwise it is still
    // held from control_seq_begin and is released here.
    if (f_called) // the callback shows the status; a failed poll writes its line
        (void)srv_status_update(&app->srv);
    else
        pthread_mutex_unlock(&app->lock);
    srv_status_update_unlock(&app->srv);
    pthread_mutex_lock(&app->lock);
}

void control_refresh(instance_t *app)
{
    control_seq_begin(app);
    control_seq_end(app, 0);
}

/* The channel's record of clip c, or NULL. */
static const veltrox_io_clip_t *control_channel_clip(instance_t *app, const veltrox_lib_subclip_t *c)
{
    int idx = c ? control_playlist_find(app, c) : -1;
    return idx >= 0 ? &app->playlist_srv.items[idx] : NULL;
}

int control_clip_loops(instance_t *app, const veltrox_lib_subclip_t *c)
{
    const veltrox_io_clip_t *it = control_channel_clip(app, c);
    const playlist_item_opts_t *opts = playlist_item_opts(c);
    // A channel repeat of 2 or more counts as looping; without a channel record the clip's own
    // flag decides, and a clip without options gives 0.
    return it ? it->repeat >= 2 : opts && opts->f_loop;
}

void control_loop_from_channel(instance_t *app, const veltrox_lib_subclip_t *c)
{
    const veltrox_io_clip_t *it = app->playlist_srv.f_fresh ? control_channel_clip(app, c) : NULL;
    if (it)
        playlist_item_opts(c)->f_loop = it->repeat >= 2;
}

void control_clip_from_channel(instance_t *app, veltrox_lib_subclip_t *c)
{
    const veltrox_io_clip_t *it = app->playlist_srv.f_fresh ? control_channel_clip(app, c) : NULL;
    if (!it)
        return;
    c->mark_in = it->in;
    /* The channel's length counts every pass of a repeating clip. */
    c->duration = it->repeat >= 2 ? it->dur / it->repeat : it->dur;
}

int control_rels_holds(instance_t *app, const veltrox_lib_subclip_t *c)
{
    for (const auto &rel : app->playlist_rels)
        if (rel.c == c)
            return 1;
    return 0;
}
