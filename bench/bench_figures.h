#ifndef VELTROX_BENCH_FIGURES_H
#define VELTROX_BENCH_FIGURES_H

/* Timing and the median the benches print their figures from, their
 * options and the argv a program is made with. */

#include <time.h>

#include <string.h>

#include <algorithm>
#include <string>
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

/* An option "NAME=VALUE": its value when arg is one of name, else false. */
inline bool bench_arg_value(const char *arg, const char *name, std::string &value)
{
    size_t len = strlen(name);
    if (strncmp(arg, name, len) || arg[len] != '=')
        return false;
    value = arg + len + 1;
    return true;
}

/* The argv of args (which outlive it), ended by NULL, as main gets it. */
inline std::vector<char *> bench_argv(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(NULL);
    return argv;
}

#endif
