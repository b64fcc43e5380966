/*
 * Measures signed frame distances between timecodes round a 24-hour dial, taking the shorter way.
 */
#include "common/vtr/tape_day.h"

#include "common/timecode.h"

int tape_day_frames(void)
{
    return tc_hmsf2frames(24, 0, 0, 0);
}

int tape_frames_ahead(int from, int to)
{
    const long long day = tape_day_frames();
    if (day <= 0)
        return to - from;
    long long d = ((long long)to - from) % day;
    if (d < 0)
        d += day;
    // A distance of exactly half a day stays forward.
    if (d > day / 2)
        d -= day;
    return (int)d;
}
