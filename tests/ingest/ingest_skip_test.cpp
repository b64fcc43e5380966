// Why a queued item cannot be recorded: the deck's BCD time holds up to
// 99:59:59 and the last frame, and an in or out point or a preroll past it
// would reach the deck wrapped to another time.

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
        int preroll;
        const char *reason; /* "" recordable */
    } cases[] = {
        {TC_PAL, 0, 1, 125, ""},
        {TC_PAL, -2, 1, 125, ""}, /* the last frame the deck holds */
        {TC_PAL, tc_hmsf2frames(100, 0, 0, 0), 25, 125,
         "its in point 100:00:00:00 lies past the deck's last time 99:59:59:24"},
        {TC_PAL, tc_hmsf2frames(99, 59, 59, 0), 26, 125,
         "its out point 100:00:00:00 lies past the deck's last time 99:59:59:24"},
        {TC_PAL, tc_hmsf2frames(99, 59, 59, 0), 25, 125, ""},
        {TC_PAL, 1, INT_MAX, 125, "its out point"}, /* no int overflow on the way */
        {TC_NTSC, -2, 2, 125, "lies past the deck's last time 99:59:59:29"},
        {TC_PAL, 250, 25, tc_hmsf2frames(100, 0, 0, 0),
         "the VTR preroll 100:00:00:00 lies past the deck's last time 99:59:59:24"},
        {TC_PAL, 250, 25, -2, ""},
    };
    for (const auto &c : cases) {
        tc_setmode((tc_modes_t)c.mode);
        reclist_item_t item;
        reclist_item_blank(&item);
        strlcpy(item.id, "x", sizeof(item.id));
        strlcpy(item.tape, "T", sizeof(item.tape));
        item.in = c.in == -2 ? tc_bcd_frames_max() : c.in;
        item.dur = c.dur;
        const std::string why =
            ingest_skip_reason(&item, c.preroll == -2 ? tc_bcd_frames_max() : c.preroll);
        SCOPED_TRACE(std::to_string(item.in) + "+" + std::to_string(c.dur) + ": " + why);
        if (!c.reason[0])
            EXPECT_EQ("", why);
        else
            EXPECT_NE(std::string::npos, why.find(c.reason));
    }
    tc_setmode(TC_PAL);
}
