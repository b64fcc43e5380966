/*
 * Supplies the shared block transcode with callbacks over this program's flat items.
 * playlist_transcode fills a host record with them. block_info finds the block, and hold copies
 * each item so rendering can run without the playlist. unrenderable refuses items without
 * duration, and render asks the library server to build a template covering the item's range.
 * destination strips the typed name's extension.
 */
#include "player/playlist_transcode.h"

#include <stdio.h>
#include <string.h>

#include <new>
#include <string>

#include "client/strl.h"
#include "client/veltrox_tmpl.h"
#include "player/instance.h"
#include "playlist/control_route.h"
#include "playlist/playlist_transcode.h"

int playlist_transcode_render_item(instance_t *app, const playlist_plt_item_t *item, char *dst,
                                   const char *mode_name)
{
    const char who[] = "template_build";
    // A zero or negative duration would make out = in + dur - 1 fall before in.
    if (item->dur <= 0) {
        fprintf(stderr, "%s: media_id=[%s] has no duration (%d), not rendered\n", who, item->id,
                item->dur);
        return -22;
    }
    char key[] = "VeltroxIO.mode_name";
    char value[260];
    strlcpy(value, mode_name, sizeof(value));
    char *keys[1] = {key}, *values[1] = {value};
    // An empty mode name passes zero keys.
    int key_count = mode_name[0] ? 1 : 0;
    for (int i = 0; i < key_count; i++)
        fprintf(stderr, "%s: i=[%d] [%s]=>[%s]\n", who, i, keys[i], values[i]);

    char id[sizeof(item->id)];
    strlcpy(id, item->id, sizeof(id));
    // The range is inclusive: in 100 with dur 50 gives out 149.
    int in = item->in, out = item->in + item->dur - 1;
    int r = veltrox_lib_build_template(app->lib.url, dst, id, in, out, 0, NULL, key_count, keys,
                                       values, NULL);
    if (r < 0)
        fprintf(stderr, "%s: veltrox_lib_build_template(%s)(%s) failed, r=%d\n", who,
                app->lib.url, id, r);
    else
        fprintf(stderr, "%s: veltrox_lib_build_template (%s) (%s) built [%s], r=%d (e=%p)\n", who,
                app->lib.url, id, dst, r, (const void *)item);
    return r;
}

void playlist_transcode_dst_name(const char *name, char *dst, size_t size)
{
    std::string s = name;
    // A dot only counts when it lies after the last slash: "a.b/clip" stays whole, "dir/clip.mov"
    // becomes "dir/clip", and "clip.tar.gz" becomes "clip.tar".
    size_t dot = s.rfind('.'), slash = s.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        s.erase(dot);
    strlcpy(dst, s.c_str(), size);
}

namespace {

int block_info(playout_t *app, int *idx, int *start, int *stop)
{
    player_t *player = NULL;
    // The block's player is looked up but not passed on.
    return control_get_block_info(app, idx, start, stop, &player);
}

/* A copy: the run renders after the playlist lock is gone. */
void *hold(playout_t *app, int j)
{
    // With nothrow, an allocation failure gives NULL instead of an exception.
    return new (std::nothrow) playlist_item_t(instance_of(app)->playlist.item[j]);
}

void release(void *held) { delete static_cast<playlist_item_t *>(held); }

int render(playout_t *app, void *held, int n, char *dst, const char *mode_name)
{
    return playlist_transcode_render_item(instance_of(app), static_cast<playlist_item_t *>(held),
                                          dst, mode_name);
}

void name(playout_t *app, void *held, char *buf, size_t size)
{
    strlcpy(buf, static_cast<playlist_item_t *>(held)->id, size);
}

/* Its range would end before it starts: no render is asked for. */
int unrenderable(playout_t *app, void *held, char *why, size_t size)
{
    if (static_cast<playlist_item_t *>(held)->dur > 0)
        return 0;
    strlcpy(why, "it has no duration", size);
    return 1;
}

/* No folder choice and no transfer-target rule: the typed name alone. */
int destination(playout_t *app, const library_transcoder_dlg_result_t *res, const char *name,
                char *dst, size_t size)
{
    playlist_transcode_dst_name(name, dst, size);
    return 0;
}

} // namespace

int playlist_transcode(instance_t *app)
{
    // Zero-initialised, so any hook not set below stays NULL.
    playlist_transcode_host_t host = {};
    host.app = app;
    host.block_info = block_info;
    host.hold = hold;
    host.release = release;
    host.render = render;
    host.name = name;
    host.unrenderable = unrenderable;
    host.destination = destination;
    return playlist_transcode_run(&host);
}
