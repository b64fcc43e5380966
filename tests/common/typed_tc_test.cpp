// A typed time is taken whole up to the field's limit or refused with words;
// a field still showing its stored time gives that count back.

#include "common/typed_tc.h"

#include <errno.h>
#include <limits.h>

#include <gtest/gtest.h>

#include <string>

#include "common/timecode.h"

namespace {

// The frame count depends on the mode last set by tc_setmode, so this is only called after
// tc_setmode(TC_PAL).
int frames(int hh, int mm, int ss, int ff) { return tc_hmsf2frames(hh, mm, ss, ff); }

TEST(TypedTc, TakenWholeOrRefused)
{
    // The mode is set first because deck and every frames() value in the table below depend on it.
    tc_setmode(TC_PAL);
    const int deck = tc_bcd_frames_max();
    // Empty text is accepted and stores -1. Typing exactly 99:59:59:24 gives deck, and anything
    // later is refused against max. Raising max to INT_MAX lets 100 hours through.
    const struct {
        const char *text;
        int max, result, value;
        const char *told; /* a part of the message, "" for none */
    } cases[] = {
        {"10:00:00:00", deck, 0, frames(10, 0, 0, 0), ""},
        {"", deck, 0, -1, ""},
        {"99:59:59:24", deck, 0, deck, ""},
        {"99:99:99:99", deck, -ERANGE, 5, "IN takes a time up to 99:59:59:24; 99:99:99:99 is past it."},
        {"100:00:00:00", deck, -ERANGE, 5, "100:00:00:00 is past it"},
        {"100:00:00:00", INT_MAX, 0, frames(100, 0, 0, 0), ""},
        {"1:2:3:4:5", INT_MAX, -EINVAL, 5, "IN takes a time as HH:MM:SS:FF; \"1:2:3:4:5\" is not one."},
        {"99999:00:00:00", INT_MAX, -ERANGE, 5, "is past it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Unlike typed_number_int, both kinds of refusal here leave v at its starting 5. There is
        // no clamping.
        int v = 5;
        char msg[256] = "stale";
        EXPECT_EQ(typed_tc("IN", c.text, c.max, &v, msg, sizeof(msg)), c.result);
        EXPECT_EQ(v, c.value);
        if (c.told[0])
            EXPECT_NE(std::string(msg).find(c.told), std::string::npos) << msg;
        else
            EXPECT_STREQ(msg, "");
    }
}

// typed_tc_kept compares the text with what the stored count shows. If they match, it hands back
// stored unchanged, even a count beyond max. Edited text is parsed afresh, and malformed text is
// still refused.
TEST(TypedTc, AnUntouchedFieldKeepsItsCount)
{
    tc_setmode(TC_PAL);
    const int big = frames(100, 40, 42, 24);
    const struct {
        int stored;
        const char *text;
        int max, result, value;
    } cases[] = {
        {big, "100:40:42:24", INT_MAX, 0, big},
        {big, "100:40:42:24", tc_bcd_frames_max(), 0, big}, /* stored past the limit stays */
        {-1, "", INT_MAX, 0, -1},
        {big, "00:40:42:24", INT_MAX, 0, frames(0, 40, 42, 24)}, /* typed: read */
        {big, "1:2:3:4:5", INT_MAX, -EINVAL, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        int v = 5;
        // Only the result and the value are checked here, so msg is neither pre-filled nor read.
        char msg[256];
        EXPECT_EQ(typed_tc_kept("DUR", c.stored, c.text, c.max, &v, msg, sizeof(msg)), c.result);
        EXPECT_EQ(v, c.value);
    }
}

} // namespace
