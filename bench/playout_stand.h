#ifndef VELTROX_BENCH_PLAYOUT_STAND_H
#define VELTROX_BENCH_PLAYOUT_STAND_H

/* How long a playout window stands still during an action: a 1 ms source
 * on the GTK main loop notes the longest gap between two of its runs while
 * the action runs on the GTK thread. */

#include <glib.h>

#include <functional>

#include "bench/bench_figures.h"

struct playout_stand {
    double longest_ms = 0; /* the longest gap between two dispatches */
    double wall_ms = 0;    /* the action's whole length */
};

inline gboolean playout_stand_tick(gpointer data)
{
    double *last = static_cast<double *>(data);
    double now = bench_ms();
    double gap = now - last[0];
    if (gap > last[1])
        last[1] = gap;
    last[0] = now;
    return TRUE;
}

inline playout_stand playout_stand_of(const std::function<void()> &action)
{
    double state[2] = {bench_ms(), 0}; /* the last run, the longest gap */
    guint source = g_timeout_add(1, playout_stand_tick, state);
    double begin = bench_ms();
    state[0] = begin;
    action();
    double end = bench_ms();
    /* The gap up to the action's end counts too. */
    playout_stand_tick(state);
    g_source_remove(source);
    playout_stand s;
    s.longest_ms = state[1];
    s.wall_ms = end - begin;
    return s;
}

#endif
