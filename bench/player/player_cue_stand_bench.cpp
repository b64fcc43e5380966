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
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "client/strl.h"
#include "player/control.h"
#include "player/instance.h"
#include "playlist/playlist_model.h"
#include "playlist/ui_playlist.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"

#include "bench/playout_stand.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct program {
    sim::server channel;
    instance_t *app = nullptr;

    program()
    {
        channel.start();
        std::vector<std::string> args = {"VeltroxPlayerUI",
                                         "--window-title=bench " + std::to_string(getpid()),
                                         "--io=" + channel.hostport()};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        argv.push_back(NULL);
        app = instance_create((int)args.size(), argv.data());
        if (!app || !app->window)
            return;
        gtk_widget_show(app->window);
        gui_pump_until([this] { return gtk_widget_get_mapped(app->window); }, 5000);
        instance_init(app);
        gui_pump(500);
    }
    ~program()
    {
        if (!app)
            return;
        gui_close_main_window(app->window, 30000);
        instance_release(app);
        instance_destroy(&app);
    }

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
    p.app->view->draw(p.app);
    GtkWidget *view = p.app->playlist_sep_grid[0];
    gtk_widget_grab_focus(view);
    ui_playlist_select_item(p.app, 0);
    gui_drain();
    p.channel.delay("VeltroxIO.PlaylistAppend2", late_ms);

    playout_stand before = playout_stand_of([&] { cue_on_gtk_thread(p.app); });
    gui_drain();
    playout_stand after = playout_stand_of([&] { gui_send_key(view, GDK_KEY_Return); });
    int held = p.channel.lock()->channel.count();
    printf("cue_stand late_ms=%d items=%d before_longest_ms=%.1f before_wall_ms=%.1f "
           "after_longest_ms=%.1f after_wall_ms=%.1f ratio=%.1f%s\n",
           late_ms, PLAYLIST_MAX_ITEMS, before.longest_ms, before.wall_ms, after.longest_ms,
           after.wall_ms, after.longest_ms > 0 ? before.longest_ms / after.longest_ms : 0,
           held == PLAYLIST_MAX_ITEMS ? "" : " (the channel does not hold the whole block)");
    fflush(stdout);
}

} // namespace

/* With an argument, that delay alone (milliseconds); without, each delay
 * in a process of its own, as the program's close ends its server client
 * for the process. */
int main(int argc, char **argv)
{
    if (argc < 2) {
        for (int late : {0, 10, 15}) {
            std::string cmd = std::string("'") + argv[0] + "' " + std::to_string(late);
            if (system(cmd.c_str()) != 0)
                fprintf(stdout, "# the run with late_ms=%d failed\n", late);
        }
        return 0;
    }
    gui_harness_init();
    ui_gtk_thread_init();
    tc_setmode(TC_PAL);
    /* The program's own lines would drown the figures. */
    if (!freopen("/dev/null", "w", stderr))
        return 1;
    bench(atoi(argv[1]));
    return 0;
}
