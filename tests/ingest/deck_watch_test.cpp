#include "ingest/deck_watch.h"

#include <gtest/gtest.h>

#include "common/timecode.h"
#include "common/vtr/tape_day.h"

namespace {

/* A watch whose last look read the deck's time at frame f (-1: none). */
deck_watch_t watch_at(int f)
{
    deck_watch_t w = {};
    w.tc = f < 0 ? -1 : tc_frames2bcd(f);
    return w;
}

} // namespace

/* The frames from the deck's last time to the item's OUT, which the end of
 * a recording beside a playback list is aimed at, and whether OUT went by:
 * the two agree, before IN, within the item, at and past OUT, round
 * midnight. */
TEST(DeckWatch, FramesToOutAndPastAgree)
{
    ASSERT_EQ(TC_PAL, tc_getmode());
    const int in = 15000, dur = 50;
    const int day = tape_day_frames();
    const struct {
        const char *what;
        int in;
        int dur;
        int tc;
        int to_out;
    } cases[] = {
        {"no time read", in, dur, -1, -1},
        {"no duration", in, 0, in, -1},
        {"two frames before IN", in, dur, in - 2, dur + 2},
        {"at IN", in, dur, in, dur},
        {"at the last frame", in, dur, in + dur - 1, 1},
        {"at OUT", in, dur, in + dur, 0},
        {"a second past OUT", in, dur, in + dur + 25, 0},
        {"IN before midnight, the time after it", day - 10, dur, 5, dur - 15},
        {"OUT after midnight, reached", day - 10, dur, dur - 10, 0},
    };
    for (const auto &c : cases) {
        const deck_watch_t w = watch_at(c.tc);
        EXPECT_EQ(c.to_out, deck_watch_to_out(&w, c.in, c.dur)) << c.what;
        EXPECT_EQ(c.to_out == 0, deck_watch_past(&w, c.in, c.dur)) << c.what;
    }
}
