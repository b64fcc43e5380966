#ifndef VELTROX_BENCH_FIGURES_H
#define VELTROX_BENCH_FIGURES_H

/* Timing and the median the benches print their figures from. */

#include <time.h>

#include <algorithm>
#include <vector>

/* Milliseconds on clock, e.g. CLOCK_THREAD_CPUTIME_ID for CPU time. */
inline double bench_ms(clockid_t clock = CLOCK_MONOTONIC)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* The median of a few runs: one slow run does not move it. */
inline double bench_median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

#endif
