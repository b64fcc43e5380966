/* The longest stand of VeltroxPlayer2UI's window while it cues a full
 * block (1024 items) on a simulated channel answering each insert LATE ms
 * late, run in this process:
 *   cue_stand late_ms=L items=N before_longest_ms=B before_wall_ms=BW
 *             after_longest_ms=A after_wall_ms=AW ratio=B/A
 *     before: the block's calls made one after another on the GTK thread
 *     (stop, clear, cue, pause, one insert an item, loop), as a cue was
 *     made before its calls went to a worker, measured in this run; after:
 *     the program's own cue (Return on the first row). The longest gap
 *     between two runs of a 1 ms main-loop source, and the whole length.
 * Needs an X display. */

#include "client/veltrox_io.h"
#include "player2/control.h"
#include "player2/instance.h"
#include "playlist/playlist_model.h"

#include "bench/cue_stand.h"
#include "bench/playout_program.h"

#include <stdio.h>

namespace {

struct program : playout_program {
    program() : playout_program("VeltroxPlayer2UI") {}

    void fill()
    {
        playlist_lock_guard lock(app, false);
        for (int i = 0; i < PLAYLIST_MAX_ITEMS; i++) {
            veltroxbox_event_t *e = veltroxbox_event_create();
            e->start_type = i == 0 ? '[' : i == PLAYLIST_MAX_ITEMS - 1 ? ']' : '-';
            snprintf(e->title, sizeof(e->title), "item %d", i);
            snprintf(e->media_id, sizeof(e->media_id), "/clips/clip%04d.mxf", i);
            snprintf(e->duration, sizeof(e->duration), "00:00:10:00");
            snprintf(e->dst, sizeof(e->dst), "A");
            app->playlist.item[app->playlist.count++] = playlist_item_t{e, 0, 0, 0};
        }
    }
};

/* The cue's calls in its order, all on the GTK thread. */
void cue_on_gtk_thread(instance_t *app)
{
    player_t *player = &app->players.item[0];
    char *url = player->srv.url;
    int r = veltrox_stop(url) | veltrox_playlist_clear(url) | veltrox_cue_play(url) |
            veltrox_pause(url);
    for (int j = 0; j < app->playlist.count; j++) {
        veltroxbox_event_t *events[1] = {app->playlist.item[j].event};
        r |= cue_func(app, player, events[0], 0, 1, events);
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
        p.app, p.channel, "VeltroxIO.PlaylistInsertTemplate", late_ms, [&] { ui_playlist_draw(p.app); }, [&] { cue_on_gtk_thread(p.app); });
}

} // namespace

int main(int argc, char **argv)
{
    return cue_stand_main(argc, argv, bench);
}
