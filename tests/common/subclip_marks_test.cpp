#include "common/subclip/subclip_calc.h"

#include "common/timecode.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <string>

namespace {

struct mode_guard {
    tc_modes_t old = tc_getmode();
    explicit mode_guard(tc_modes_t m) { tc_setmode(m); }
    ~mode_guard() { tc_setmode(old); }
};

/* The editor's check of a typed mark takes what the editor shows: the
 * first and last frames of a clip at the program's rate, typed back as the
 * editor writes them, are the clip's first and last frames, at every rate
 * the programs take and for a clip whose timecode runs past midnight (shown
 * past 24:00:00:00, as the other lists of the suite show such a time). */
TEST(SubclipMarks, TheClipsShownEndsTypedBackAreItsEnds)
{
    const struct {
        tc_modes_t mode;
        int num, den;
    } rates[] = {
        {TC_PAL, 25, 1}, {TC_50, 50, 1}, {TC_NTSC, 30000, 1001}, {TC_NTSC_DF, 30000, 1001}};
    for (const auto &m : rates)
        for (const char *start : {"00:00:00:00", "10:00:00:00", "23:59:50:00", "23:59:59:00"}) {
            mode_guard guard(m.mode);
            SCOPED_TRACE(std::to_string(m.mode) + " " + start);
            veltrox_lib_item_t clip = {};
            clip.r_frame_rate_num = m.num;
            clip.r_frame_rate_den = m.den;
            clip.duration = 20.0;
            const subclip_rate_t rate = subclip_rate(&clip);
            const int whole = subclip_whole_clip(&clip);
            const int timecode = tc_tc2frames(start);
            ASSERT_GT(whole, 0);
            char first[TC_TEXT_MAX], last[TC_TEXT_MAX];
            subclip_form_b(rate, 0, timecode, first);
            subclip_form_b(rate, whole - 1, timecode, last);

            veltrox_lib_subclip_t s = {};
            s.mark_in = whole / 2;
            s.duration = 1;
            EXPECT_EQ(subclip_type_mark_in(&s, first, timecode, whole), 0) << first;
            EXPECT_EQ(s.mark_in, 0);
            EXPECT_EQ(subclip_type_mark_out(&s, last, timecode, whole), 0) << last;
            EXPECT_EQ(s.mark_in + s.duration - 1, whole - 1) << last;
            /* One frame on is refused. */
            char past[TC_TEXT_MAX];
            subclip_form_b(rate, whole, timecode, past);
            EXPECT_EQ(subclip_type_mark_out(&s, past, timecode, whole), -ERANGE) << past;
        }
}

} // namespace
