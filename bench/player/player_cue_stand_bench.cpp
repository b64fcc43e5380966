/* The longest stand of VeltroxPlayerUI's window while it cues a full
 * block (1024 items) on a simulated channel answering each append LATE ms
 * late, run in this process:
 *   cue_stand late_ms=L items=N before_longest_ms=B before_wall_ms=BW
 *             after_longest_ms=A after_wall_ms=AW ratio=B/A
 *     before: the block's calls made one after another on the GTK thread
 *     (stop, clear, cue, pause twice, one append an item, loop), as a cue was
 *     made before its calls went to a worker, measured in this run; after:
 *     the program's own cue (Return on the first row). The longest gap
 *     between two runs of a 1 ms main-loop source, and the whole length.
 * Needs an X display. */

#include "client/veltrox_io.h"
#include "client/strl.h"
#include "player/control.h"
#include "player/instance.h"
#include "playlist/playlist_model.h"

#include "bench/cue_stand.h"
#include "bench/playout_program.h"

#include <stdio.h>

namespace {

struct program : playout_program {
    program() : playout_program("VeltroxPlayerUI") {}

    void fill()
    {
        playlist_lock_guard lock(app, false);
        for (int i = 0; i < PLAYLIST_MAX_ITEMS; i++) {
            playlist_item_t &item = app->playlist.item[app->playlist.count++];
            item = playlist_item_t{};
            snprintf(item.id, sizeof(item.id), "/clips/clip%04d.mxf", i);
            snprintf(item.title, sizeof(item.title), "item %d", i);
            item.dur = 250;
            item.player = 0;
            item.int_idx = -1;
            item.type = i == 0                        ? PLAYLIST_ITEM_BLOCK_BEGIN
                        : i == PLAYLIST_MAX_ITEMS - 1 ? PLAYLIST_ITEM_BLOCK_END
                                                      : PLAYLIST_ITEM_BLOCK_BODY;
        }
    }
};

/* The cue's calls in its order, all on the GTK thread. */
void cue_on_gtk_thread(instance_t *app)
{
    char *url = app->players.item[0].srv.url;
    int r = veltrox_stop(url) | veltrox_playlist_clear(url) | veltrox_cue_play(url) |
            veltrox_pause(url) | veltrox_cue_play(url) | veltrox_pause(url);
    for (int j = 0; j < app->playlist.count; j++) {
        const playlist_item_t *item = &app->playlist.item[j];
        veltrox_io_clip_t clip = {};
        strlcpy(clip.name, item->id, sizeof(clip.name));
        clip.in = item->in;
        clip.dur = item->dur;
        r |= veltrox_playlist_append2(url, &clip);
    }
    r |= veltrox_playlist_loop(url, 0);
    if (r < 0)
        fprintf(stdout, "# a call of the GTK-thread cue failed\n");
}

void bench(int late_ms)
{
    program p;
    if (!p.app)
        return;
    p.fill();
    cue_stand_measure(
        p.app, p.channel, "VeltroxIO.PlaylistAppend2", late_ms, [&] { p.app->view->draw(p.app); }, [&] { cue_on_gtk_thread(p.app); });
}

} // namespace

int main(int argc, char **argv)
{
    return cue_stand_main(argc, argv, bench);
}
