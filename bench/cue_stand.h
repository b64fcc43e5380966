#ifndef VELTROX_BENCH_CUE_STAND_H
#define VELTROX_BENCH_CUE_STAND_H

/* What the two playout programs' cue benches share: the figure line and a
 * main that runs each delay in a process of its own, as a program's close
 * ends its server client for the process. */

#include "bench/playout_stand.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "playlist/playout.h"
#include "playlist/playlist_model.h"
#include "playlist/ui_playlist.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

inline void cue_stand_print(int late_ms, int items, const playout_stand &before,
                            const playout_stand &after, int held)
{
    printf("cue_stand late_ms=%d items=%d before_longest_ms=%.1f before_wall_ms=%.1f "
           "after_longest_ms=%.1f after_wall_ms=%.1f ratio=%.1f%s\n",
           late_ms, items, before.longest_ms, before.wall_ms, after.longest_ms, after.wall_ms,
           after.longest_ms > 0 ? before.longest_ms / after.longest_ms : 0,
           held == items ? "" : " (the channel does not hold the whole block)");
    fflush(stdout);
}

/* The figures for one delay: app's full block, drawn by draw, cued by
 * cue_before as it was cued before (every call on the GTK thread), then by
 * Return on its first row, channel answering each insert_method late_ms
 * late. */
inline void cue_stand_measure(playout_t *app, sim::server &channel, const char *insert_method,
                              int late_ms, const std::function<void()> &draw,
                              const std::function<void()> &cue_before)
{
    draw();
    GtkWidget *view = app->playlist_sep_grid[0];
    gtk_widget_grab_focus(view);
    ui_playlist_select_item(app, 0);
    gui_drain();
    channel.delay(insert_method, late_ms);

    playout_stand before = playout_stand_of(cue_before);
    gui_drain();
    playout_stand after = playout_stand_of([&] { gui_send_key(view, GDK_KEY_Return); });
    cue_stand_print(late_ms, PLAYLIST_MAX_ITEMS, before, after, channel.lock()->channel.count());
}

/* With an argument, bench(that delay in milliseconds) alone; without, this
 * program again for each delay. */
inline int cue_stand_main(int argc, char **argv, void (*bench)(int late_ms))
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

#endif
