/*
 * Adapts this program's events to the shared block transcode. playlist_transcode fills a host
 * table of callbacks and passes it to playlist_transcode_run, which calls them to get the block's
 * bounds, hold each row's event by reference, render it and name it by media id. template_build
 * builds the key/value pairs a cue would send for the event. It then asks the library server to
 * render the event's media between its in and out points with those pairs, logs the outcome and
 * releases the pairs.
 */
#include "player2/playlist_transcode.h"

#include <stdio.h>

#include "client/strl.h"
#include "client/veltrox_tmpl.h"
#include "player2/control.h"
#include "player2/instance.h"
#include "playlist/playlist_transcode.h"

int template_build(instance_t *app, veltroxbox_event_t *async_e, int async_idx, int ply_count,
                   veltroxbox_event_t **ply_list, char *dst, const char *mode_name)
{
    veltroxbox_event_t *e = async_e;
    cue_pairs_t vars;
    // vars is released once at the end; nothing between here and there returns early, so success
    // and failure both free it.
    cue_pairs_build(app, "template_build", e, async_idx, ply_count, ply_list, mode_name, &vars);
    int in = 0, out = 0;
    cue_event_in_out(e, &in, &out);

    int r = veltrox_lib_build_template(app->lib.url, dst, e->media_id, in, out, vars.asset_count,
                                       vars.assets, cue_pairs_count(&vars), vars.keys,
                                       vars.values, NULL);
    if (r < 0)
        fprintf(stderr, "%s: veltrox_lib_build_template(%s)(%s) failed, r=%d\n",
                "template_build", app->lib.url, e->media_id, r);
    else
        fprintf(stderr, "%s: veltrox_lib_build_template (%s) (%s) built [%s], r=%d (e=%p)\n",
                "template_build", app->lib.url, e->media_id, dst, r, (void *)e);
    cue_pairs_release(&vars);
    return r;
}

namespace {

int block_info(playout_t *app, int *idx, int *start, int *stop)
{
    // Only the block's index and bounds are passed on; the player the call also finds is dropped.
    player_t *player = NULL;
    return control_get_block_info(instance_of(app), idx, start, stop, &player);
}

/* The run renders after the playlist lock is gone: a reference keeps each
 * event alive should its row be deleted meanwhile. */
void *hold(playout_t *app, int j)
{
    veltroxbox_event_t *e = instance_of(app)->playlist.item[j].event;
    // The reference taken here is dropped later by release through veltroxbox_event_destroy.
    veltroxbox_event_addref(e);
    return e;
}

void release(void *held)
{
    veltroxbox_event_t *e = static_cast<veltroxbox_event_t *>(held);
    veltroxbox_event_destroy(&e);
}

int render(playout_t *app, void *held, int n, char *dst, const char *mode_name)
{
    veltroxbox_event_t *e = static_cast<veltroxbox_event_t *>(held);
    // Each render sends the held event alone as a one-entry list, with n as its index.
    veltroxbox_event_t *events[1] = {e};
    return template_build(instance_of(app), e, n, 1, events, dst, mode_name);
}

void name(playout_t *app, void *held, char *buf, size_t size)
{
    // The held event's media id names the output, cut to size by strlcpy.
    strlcpy(buf, static_cast<veltroxbox_event_t *>(held)->media_id, size);
}

} // namespace

int playlist_transcode(instance_t *app)
{
    playlist_transcode_host_t host = {};
    host.app = app;
    host.block_info = block_info;
    host.hold = hold;
    host.release = release;
    host.render = render;
    host.name = name;
    host.destination = playlist_transcode_dst_folder;
    return playlist_transcode_run(&host);
}
