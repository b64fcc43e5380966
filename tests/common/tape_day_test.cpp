// Distances between two deck times taken round the 24-hour dial.

#include "common/vtr/tape_day.h"

#include "common/timecode.h"

#include <gtest/gtest.h>

// Each case reads two hh:mm:ss:ff times in the case's mode and expects the signed distance from
// one to the other, taken round a 24-hour day. For example, in PAL, 23:59:58:00 to 00:00:03:00 is
// 2 s + 3 s = 5 s, which is 125 frames.
TEST(TapeDay, FramesAheadRoundMidnight)
{
    // Every case switches the process-wide timecode mode, so the guard restores the mode the test
    // started with when it exits.
    struct mode_guard {
        tc_modes_t saved = tc_getmode();
        ~mode_guard() { tc_setmode(saved); }
    } guard;
    const struct {
        const char *what;
        tc_modes_t mode;
        int from[4], to[4]; /* hh, mm, ss, ff */
        int ahead;
    } cases[] = {
        {"on by a frame", TC_PAL, {10, 0, 0, 0}, {10, 0, 0, 1}, 1},
        {"back by ten seconds", TC_PAL, {10, 0, 10, 0}, {10, 0, 0, 0}, -250},
        {"the day's last frame to its first", TC_PAL, {23, 59, 59, 24}, {0, 0, 0, 0}, 1},
        {"across midnight by five seconds", TC_PAL, {23, 59, 58, 0}, {0, 0, 3, 0}, 125},
        {"back across midnight", TC_PAL, {0, 0, 2, 0}, {23, 59, 58, 0}, -100},
        {"24:00:00:00 is the next day's start", TC_PAL, {23, 59, 59, 24}, {24, 0, 0, 0}, 1},
        {"50 frames a second", TC_50, {23, 59, 59, 49}, {0, 0, 0, 1}, 2},
        {"NTSC", TC_NTSC, {23, 59, 59, 29}, {0, 0, 0, 0}, 1},
        {"NTSC drop frame", TC_NTSC_DF, {23, 59, 59, 29}, {0, 0, 0, 0}, 1},
        {"NTSC drop frame, back", TC_NTSC_DF, {0, 0, 0, 0}, {23, 59, 59, 29}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, tc_setmode(c.mode));
        const int from = tc_hmsf2frames(c.from[0], c.from[1], c.from[2], c.from[3]);
        const int to = tc_hmsf2frames(c.to[0], c.to[1], c.to[2], c.to[3]);
        // A positive result means the second time lies after the first on the dial; a negative
        // result means it lies before.
        EXPECT_EQ(c.ahead, tape_frames_ahead(from, to));
    }
}
