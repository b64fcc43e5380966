// Why a queued item cannot be recorded: the deck's BCD time holds up to
// 99:59:59 and the last frame, and an in or out point past it would reach
// the deck wrapped to another place on the tape.

#include "ingest/ingest_skip.h"

#include "client/strl.h"
#include "common/timecode.h"

#include <gtest/gtest.h>

#include <limits.h>

#include <string>

TEST(IngestSkip, InOrOutPastTheDecksLastTimeIsNamed)
{
    const struct {
        int mode;
        int in;  /* -2: the deck's last time */
        int dur;
        const char *reason; /* "" recordable */
    } cases[] = {
        {TC_PAL, 0, 1, ""},
        {TC_PAL, -2, 1, ""}, /* the last frame the deck holds */
        {TC_PAL, tc_hmsf2frames(100, 0, 0, 0), 25,
         "its in point 100:00:00:00 lies past the deck's last time 99:59:59:24"},
        {TC_PAL, tc_hmsf2frames(99, 59, 59, 0), 26,
         "its out point 100:00:00:00 lies past the deck's last time 99:59:59:24"},
        {TC_PAL, tc_hmsf2frames(99, 59, 59, 0), 25, ""},
        {TC_PAL, 1, INT_MAX, "its out point"}, /* no int overflow on the way */
        {TC_NTSC, -2, 2, "lies past the deck's last time 99:59:59:29"},
    };
    for (const auto &c : cases) {
        tc_setmode((tc_modes_t)c.mode);
        reclist_item_t item;
        reclist_item_blank(&item);
        strlcpy(item.id, "x", sizeof(item.id));
        strlcpy(item.tape, "T", sizeof(item.tape));
        item.in = c.in == -2 ? tc_bcd_frames_max() : c.in;
        item.dur = c.dur;
        const std::string why = ingest_skip_reason(&item);
        SCOPED_TRACE(std::to_string(item.in) + "+" + std::to_string(c.dur) + ": " + why);
        if (!c.reason[0])
            EXPECT_EQ("", why);
        else
            EXPECT_NE(std::string::npos, why.find(c.reason));
    }
    tc_setmode(TC_PAL);
}
