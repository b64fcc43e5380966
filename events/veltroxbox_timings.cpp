/*
 * Converts between milliseconds, timeval, local time of day and timecode text, and offers a clock
 * shifted by a settable advance.
 */
#include "events/veltroxbox_timings.h"
#include "common/timecode.h"

#include <stdio.h>
#include <time.h>

int64_t veltroxbox_gettimeofday_advance = 0;

int64_t veltroxbox_tv2milisec(const struct timeval *tv)
{
    // Anything below a millisecond is dropped: 999999 µs gives 999 ms.
    return (int64_t)tv->tv_sec * 1000 + tv->tv_usec / 1000;
}

struct timeval *veltroxbox_milisec2tv(int64_t ms, struct timeval *tv)
{
    tv->tv_sec = (time_t)(ms / 1000);
    tv->tv_usec = (suseconds_t)((ms % 1000) * 1000);
    return tv;
}

char *veltroxbox_tv2tc(const struct timeval *tv, char *tc)
{
    struct tm local;
    time_t sec = tv->tv_sec;

    localtime_r(&sec, &local);
    // tc_sec2frames turns the fraction of the second into frames, and "%.2d" pads each field to
    // two digits.
    snprintf(tc, 16, "%.2d:%.2d:%.2d:%.2d", local.tm_hour, local.tm_min, local.tm_sec,
             tc_sec2frames(tv->tv_usec / 1000000.0));
    return tc;
}

int veltroxbox_gettimeofday(struct timeval *tv)
{
    int r = gettimeofday(tv, NULL);
    // The sum is taken in microseconds so that carries reach the seconds: with no advance, 10 s
    // 999500 µs plus 1000 gives 11 s 500 µs.
    int64_t usec = (int64_t)tv->tv_sec * 1000000 + tv->tv_usec + veltroxbox_gettimeofday_advance +
                   1000;

    tv->tv_sec = (time_t)(usec / 1000000);
    tv->tv_usec = (suseconds_t)(usec % 1000000);
    return r;
}

struct timeval *veltroxbox_tc2tvnow(const char *tc, struct timeval *tv)
{
    int hh = 0, mm = 0, ss = 0, ff = 0;
    struct timeval now;
    struct tm local;

    tc_tc2hmsf(tc, &hh, &mm, &ss, &ff);
    veltroxbox_gettimeofday(&now);
    time_t sec = now.tv_sec;
    localtime_r(&sec, &local);
    local.tm_hour = hh;
    local.tm_min = mm;
    local.tm_sec = ss;
    // Setting -1 lets mktime choose daylight saving for that time of day, instead of keeping the
    // flag for the current moment.
    local.tm_isdst = -1;

    tv->tv_sec = mktime(&local);
    tv->tv_usec = (suseconds_t)(tc_frames2sec(ff) * 1000000);
    return tv;
}
