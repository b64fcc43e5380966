#ifndef VELTROX_BENCH_CUE_STAND_H
#define VELTROX_BENCH_CUE_STAND_H

/* What the two playout programs' cue benches share: the figure line and a
 * main that runs each delay in a process of its own, as a program's close
 * ends its server client for the process. */

#include "bench/playout_stand.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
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
