/*
 * Checks the timecode library in its four frame-rate modes: frame counts to text, to hour, minute,
 * second and frame parts, to BCD words and to seconds or milliseconds, and back again. The current
 * mode is process-wide state that every conversion reads, so each test sets the mode before
 * converting, and the fixture puts PAL back after each test. Many tests loop over all_modes and
 * assert that a conversion followed by its inverse gives back the starting count. The rest pin
 * edge cases such as drop-frame minute boundaries, saturation at INT_MAX and INT_MIN, and text
 * that is refused.
 */
#include "common/timecode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

/* Every test sets the mode it needs; the process starts in PAL. */
class Timecode : public ::testing::Test {
protected:
    // Tests that switch modes leave the mode changed. Resetting it here keeps any later test that
    // relies on the PAL start from inheriting another mode.
    void TearDown() override { tc_setmode(TC_PAL); }
};

// Returns the text as a string, so the caller does not hold a pointer into a buffer that goes out
// of scope. The 32 bytes are well above the 14 characters that LargestCountStaysReadable allows
// for the widest text.
std::string tc_text(int frames)
{
    char buf[32];
    return tc_frames2tc(frames, buf);
}

// True when each of the eight 4-bit nibbles of v is a decimal digit from 0 to 9, so v is a valid
// packed BCD word; 0x1A000000 fails because of its A nibble.
bool is_bcd(int v)
{
    for (int i = 0; i < 8; i++)
        if (((unsigned)v >> (4 * i) & 0xF) > 9)
            return false;
    return true;
}

// These are the four modes the loops below cover. PartsToFramesLeavePartsUnbounded shows that
// casting any other value, such as 5, gives no conversion.
const tc_modes_t all_modes[] = {TC_PAL, TC_50, TC_NTSC, TC_NTSC_DF};

} // namespace

TEST_F(Timecode, FindmodeMatchesExactNamesOnly)
{
    const struct {
        const char *name;
        // Only the exact lower-case names are accepted. A change of case, empty text, a hyphen or
        // a trailing space all give the same -22.
        int mode;
    } cases[] = {{"pal", TC_PAL},  {"50", TC_50},   {"ntsc", TC_NTSC}, {"ntsc_df", TC_NTSC_DF},
                 {"PAL", -22},     {"", -22},       {"ntsc-df", -22},  {"pal ", -22}};
    for (const auto &c : cases)
        EXPECT_EQ(c.mode, tc_findmode(c.name)) << c.name;
}

TEST_F(Timecode, SetmodeFromEnvironment)
{
    const char *saved = getenv("TC_MODE");
    std::string saved_value = saved ? saved : "";

    // With TC_MODE unset, TC_ENV fails with -2 and leaves the previous mode, TC_50, in force.
    unsetenv("TC_MODE");
    tc_setmode(TC_50);
    EXPECT_EQ(-2, tc_setmode(TC_ENV));
    EXPECT_EQ(TC_50, tc_getmode());

    setenv("TC_MODE", "PAL", 1);
    // An unknown name fails with the same code that tc_findmode gives, and the mode still does not
    // change.
    EXPECT_EQ(-22, tc_setmode(TC_ENV));
    EXPECT_EQ(TC_50, tc_getmode());

    setenv("TC_MODE", "ntsc_df", 1);
    EXPECT_EQ(0, tc_setmode(TC_ENV));
    EXPECT_EQ(TC_NTSC_DF, tc_getmode());

    // Puts the environment back as it was, so a TC_MODE set outside the test survives the test.
    if (saved)
        setenv("TC_MODE", saved_value.c_str(), 1);
    else
        unsetenv("TC_MODE");
}

TEST_F(Timecode, FramesToText)
{
    // Drop frame skips frame numbers 00 and 01 at each minute not divisible by ten, so count 1800
    // shows as 00:01:00:02. Ten minutes hold 10*1800 - 9*2 = 17982 frames, which is why 17982
    // reads 00:10:00:00 with no skip.
    const struct {
        tc_modes_t mode;
        int frames;
        const char *text;
    } cases[] = {
        {TC_PAL, -1, ""},
        {TC_PAL, 0, "00:00:00:00"},
        {TC_PAL, 24, "00:00:00:24"},
        {TC_PAL, 25, "00:00:01:00"},
        {TC_PAL, 90000, "01:00:00:00"},
        {TC_PAL, 24 * 90000, "24:00:00:00"},
        {TC_PAL, 100 * 90000 + 1, "100:00:00:01"},
        {TC_50, 49, "00:00:00:49"},
        {TC_50, 50, "00:00:01:00"},
        {TC_50, 180000, "01:00:00:00"},
        {TC_NTSC, 29, "00:00:00:29"},
        {TC_NTSC, 1800, "00:01:00:00"},
        {TC_NTSC, 108000, "01:00:00:00"},
        {TC_NTSC_DF, -5, ""},
        {TC_NTSC_DF, 1799, "00:00:59:29"},
        {TC_NTSC_DF, 1800, "00:01:00:02"},
        {TC_NTSC_DF, 3597, "00:01:59:29"},
        {TC_NTSC_DF, 3598, "00:02:00:02"},
        {TC_NTSC_DF, 17981, "00:09:59:29"},
        {TC_NTSC_DF, 17982, "00:10:00:00"},
        {TC_NTSC_DF, 17983, "00:10:00:01"},
        {TC_NTSC_DF, 19782, "00:11:00:02"},
        {TC_NTSC_DF, 6 * 17982, "01:00:00:00"},
    };
    for (const auto &c : cases) {
        tc_setmode(c.mode);
        EXPECT_EQ(c.text, tc_text(c.frames)) << "mode " << c.mode << " frames " << c.frames;
        // A negative count writes empty text, and empty text has no count to read back, so only
        // non-negative counts are checked in reverse.
        if (c.frames >= 0) {
            EXPECT_EQ(c.frames, tc_tc2frames(c.text)) << "mode " << c.mode << " " << c.text;
        }
    }
}

/* Every count of the first hour and a half (three DF ten-minute periods and
 * more) goes to parts and text and back unchanged, and drop frame never shows
 * the frame numbers it drops. */
TEST_F(Timecode, RoundTripsEveryCountInEveryMode)
{
    for (tc_modes_t mode : all_modes) {
        tc_setmode(mode);
        // 170000 frames is more than 90 minutes in every mode, so the loop crosses several
        // ten-minute drop-frame periods.
        for (int f = 0; f < 170000; f++) {
            int hh, mm, ss, ff;
            tc_frames2hmsf(f, &hh, &mm, &ss, &ff);
            ASSERT_EQ(f, tc_hmsf2frames(hh, mm, ss, ff)) << "mode " << mode << " frames " << f;
            // At second 0, frame numbers 0 and 1 may appear only on minutes divisible by ten. Any
            // other minute showing them means a dropped number was written.
            if (mode == TC_NTSC_DF && ss == 0 && ff < 2) {
                ASSERT_EQ(0, mm % 10) << "dropped number shown at frames " << f;
            }
            // Text is checked only every 97th frame, which keeps the run short while still landing
            // on varied frame numbers.
            if (f % 97 == 0) {
                ASSERT_EQ(f, tc_tc2frames(tc_text(f).c_str())) << "mode " << mode;
            }
        }
    }
}

/* A full day of every mode goes to text and back; drop frame is checked at
 * every dropped-minute boundary on the way. */
TEST_F(Timecode, TextRoundTripsOverAFullDay)
{
    for (tc_modes_t mode : all_modes) {
        tc_setmode(mode);
        // The length of a day depends on the mode: 24*90000 = 2160000 frames in PAL and 2589408 in
        // drop frame.
        const int day = tc_hmsf2frames(24, 0, 0, 0);
        ASSERT_EQ("24:00:00:00", tc_text(day)) << mode;
        char buf[32];
        for (int f = 0; f <= day; f++) {
            tc_frames2tc(f, buf);
            // An if with FAIL() keeps the millions of passing frames free of assertion output, and
            // FAIL() returns from the test at the first mismatch.
            if (tc_tc2frames(buf) != f)
                FAIL() << "mode " << mode << " frames " << f << " text " << buf;
        }
    }
}

// Each pair is checked in both directions, at the last frame before and the first frame after a
// drop-frame minute, ten-minute, hour and day boundary. One drop-frame hour is 6*17982 = 107892
// frames.
TEST_F(Timecode, DropFrameBoundaries)
{
    tc_setmode(TC_NTSC_DF);
    const struct {
        int frames;
        const char *text;
    } cases[] = {
        {1799, "00:00:59:29"},  {1800, "00:01:00:02"},  {1801, "00:01:00:03"},
        {17981, "00:09:59:29"}, {17982, "00:10:00:00"}, {19781, "00:10:59:29"},
        {19782, "00:11:00:02"}, {107891, "00:59:59:29"}, {107892, "01:00:00:00"},
        {2589407, "23:59:59:29"}, {2589408, "24:00:00:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.text, tc_text(c.frames)) << c.frames;
        EXPECT_EQ(c.frames, tc_tc2frames(c.text)) << c.text;
    }
}

/* Milliseconds are the exact product truncated, with no float residue (30
 * NTSC frames are 1001 ms, not 1000); seconds back to frames round to the
 * count they came from. */
TEST_F(Timecode, FloatConversionsTruncateExactly)
{
    const struct {
        tc_modes_t mode;
        // The milliseconds per frame are kept as an exact fraction. NTSC's 1001/30 is 33.366...,
        // so frame 30 is exactly 1001 ms.
        long long ms_num, ms_den; /* milliseconds per frame */
    } cases[] = {
        {TC_PAL, 40, 1}, {TC_50, 20, 1}, {TC_NTSC, 1001, 30}, {TC_NTSC_DF, 1001, 30},
    };
    for (const auto &c : cases) {
        tc_setmode(c.mode);
        for (int f = 0; f < 400000; f++) {
            // The product is worked out in long long integers, so it is exactly truncated; this is
            // the reference the library must match.
            int ms = (int)((long long)f * c.ms_num / c.ms_den);
            if (tc_frames2mili(f) != ms)
                FAIL() << "mode " << c.mode << " frames " << f << ": " << tc_frames2mili(f)
                       << " ms, not " << ms;
            // Seconds from a frame count must round back to that same count in every mode.
            if (tc_sec2frames(tc_frames2sec(f)) != f)
                FAIL() << "mode " << c.mode << " frames " << f << " back from seconds";
        }
        for (int ms = 0; ms < 100000; ms++) {
            /* ms / 1000 seconds times the rate, plus a half, truncated; an
             * exact half depends on how ms / 1000 rounds, so it is skipped */
            long long twice = 2LL * ms * c.ms_den + c.ms_num;
            // A worked PAL case: ms = 60 gives twice = 120 + 40 = 160, which divides by 80 because
            // 60 ms is exactly 1.5 frames, so that case is skipped. ms = 70 gives 180 / 80, which
            // is 2 frames.
            if (twice % (2 * c.ms_num) == 0)
                continue;
            int frames = (int)(twice / (2 * c.ms_num));
            if (tc_sec2frames(ms / 1000.0) != frames)
                FAIL() << "mode " << c.mode << " " << ms << " ms: " << tc_sec2frames(ms / 1000.0)
                       << " frames, not " << frames;
        }
    }
}

TEST_F(Timecode, LargestCountStaysReadable)
{
    for (tc_modes_t mode : all_modes) {
        tc_setmode(mode);
        std::string text = tc_text(INT_MAX);
        // INT_MAX frames is about 23860 hours in PAL, so the hours take five digits. The text then
        // fills exactly 14 characters and still reads back to INT_MAX.
        EXPECT_LE(text.size(), 14u) << text;
        EXPECT_EQ(INT_MAX, tc_tc2frames(text.c_str())) << "mode " << mode << " " << text;
    }
}

/* What the writer writes is whole, in every mode and to the largest count;
 * any text cut short of it, or of another form, is not. */
TEST_F(Timecode, TextWholeIsWhatTheWriterWrites)
{
    for (tc_modes_t mode : all_modes) {
        tc_setmode(mode);
        for (int frames : {0, 1, 262, 90000 * 99 + 24, INT_MAX})
            EXPECT_TRUE(tc_text_whole(tc_text(frames).c_str())) << tc_text(frames);
        // The empty text written for a negative count also counts as whole.
        EXPECT_TRUE(tc_text_whole(tc_text(-1).c_str())) << "no time: empty";
    }
    // Each string differs from the writer's form by a missing or extra digit, a one-digit hour,
    // another separator, a trailing space, or having no digits at all.
    for (const char *cut : {"0", "00:00:1", "00:00:10:1", "00:00:10:", "00:00:10", "01:0",
                            "0:00:10:12", "00:00:10:123", "00;00;10;12", "00:00:10:12 ", "x"})
        EXPECT_FALSE(tc_text_whole(cut)) << cut;
}

TEST_F(Timecode, PartsToFramesLeavePartsUnbounded)
{
    tc_setmode(TC_PAL);
    // The parts are not range-checked. 30 frames in PAL simply add 30, and 1:01:01:01 is 90000 +
    // 1500 + 25 + 1.
    EXPECT_EQ(30, tc_hmsf2frames(0, 0, 0, 30));
    EXPECT_EQ(90000 + 1500 + 25 + 1, tc_hmsf2frames(1, 1, 1, 1));
    tc_setmode(TC_NTSC_DF);
    // In drop frame, frame 02, the first shown in minute 1, maps to 1800. Minute 10 has no skip,
    // so it begins at 17982.
    EXPECT_EQ(1800, tc_hmsf2frames(0, 1, 0, 2));
    EXPECT_EQ(17982, tc_hmsf2frames(0, 10, 0, 0));
    tc_setmode((tc_modes_t)5); /* not a mode: gives nothing */
    EXPECT_EQ(0, tc_hmsf2frames(1, 2, 3, 4));
    // The parts are preset to 1, so a zero sum shows that an unknown mode writes 0 to every part
    // instead of leaving them alone.
    int hh = 1, mm = 1, ss = 1, ff = 1;
    tc_frames2hmsf(5000, &hh, &mm, &ss, &ff);
    EXPECT_EQ(0, hh + mm + ss + ff);
}

TEST_F(Timecode, PartsToFramesSaturateInsteadOfOverflowing)
{
    for (tc_modes_t mode : all_modes) {
        tc_setmode(mode);
        EXPECT_EQ(INT_MAX, tc_hmsf2frames(INT_MAX, INT_MAX, INT_MAX, INT_MAX)) << mode;
        // 30000 hours is more than INT_MAX frames in every mode (PAL alone gives 2.7e9), so the
        // result is clamped instead of wrapping round.
        EXPECT_EQ(INT_MAX, tc_hmsf2frames(30000, 0, 0, 0)) << mode;
        EXPECT_EQ(INT_MIN, tc_hmsf2frames(INT_MIN, 0, 0, 0)) << mode;
    }
}

TEST_F(Timecode, TypedTextToParts)
{
    // This is a value no case expects, so a part that was never written can be told apart from one
    // set to 0.
    const int unwritten = 77;
    const struct {
        const char *text;
        // The result is -1 both for full four-field text and for text with no usable digits. A
        // bare digit run means different parts depending on its length: "12" is 12 s, "1230" is 12
        // min 30 s, and "123456" is 12 min 34 s 56 frames.
        int result, hh, mm, ss, ff;
    } cases[] = {
        {"10:00:00:00", -1, 10, 0, 0, 0},
        {"1:2:3:4", -1, 1, 2, 3, 4},
        {"abc", -1, unwritten, unwritten, unwritten, unwritten},
        {"", -1, unwritten, unwritten, unwritten, unwritten},
        {"::", -1, unwritten, unwritten, unwritten, unwritten},
        {"12", 0, 0, 0, 12, 0},
        {"5", 0, 0, 0, 5, 0},
        {"1230", 0, 0, 12, 30, 0},
        {"123456", 0, 0, 12, 34, 56},
        {"12345678", 0, 12, 34, 56, 78},
        {"123456789", 0, 12, 34, 56, 78},
        {"1:2:3", 0, 0, 1, 2, 3},
        {"12:3", 0, 0, 12, 3, 0},
        {"1?:00:00:00", 0, 1, 0, 0, 0},
        {"99999999999:0:0:0", -1, INT_MAX, 0, 0, 0},
        {"-99999999999:0:0:0", -1, INT_MIN, 0, 0, 0},
    };
    for (const auto &c : cases) {
        int hh = unwritten, mm = unwritten, ss = unwritten, ff = unwritten;
        EXPECT_EQ(c.result, tc_tc2hmsf(c.text, &hh, &mm, &ss, &ff)) << c.text;
        EXPECT_EQ(c.hh, hh) << c.text;
        EXPECT_EQ(c.mm, mm) << c.text;
        EXPECT_EQ(c.ss, ss) << c.text;
        EXPECT_EQ(c.ff, ff) << c.text;
    }
}

TEST_F(Timecode, TextToFrames)
{
    tc_setmode(TC_PAL);
    EXPECT_EQ(-1, tc_tc2frames(""));
    EXPECT_EQ(-1, tc_tc2frames("::"));
    EXPECT_EQ(-1, tc_tc2frames("abc"));
    // A bare digit run is read the same way as in tc_tc2hmsf: "1230" is 12 min 30 s, which is
    // 12*1500 + 30*25 = 18750 PAL frames.
    EXPECT_EQ(12 * 1500 + 30 * 25, tc_tc2frames("1230"));
    // Hours outside the int range saturate at either end instead of wrapping.
    EXPECT_EQ(INT_MAX, tc_tc2frames("99999999999:00:00:00"));
    EXPECT_EQ(INT_MAX, tc_tc2frames("2147483647:59:59:99"));
    EXPECT_EQ(INT_MIN, tc_tc2frames("-99999999999:00:00:00"));
}

TEST_F(Timecode, LenientTextToFrames)
{
    tc_setmode(TC_PAL);
    const struct {
        const char *text;
        int hh, mm, ss, ff; /* -1 in hh: no time */
    } cases[] = {
        {"", -1, 0, 0, 0},
        {":::", -1, 0, 0, 0},
        {"x", -1, 0, 0, 0},
        {"1:2:3:4", 1, 2, 3, 4},
        {"10000", 0, 1, 0, 0},
        {"123", 0, 0, 1, 23},
        {"1:30", 0, 0, 1, 30},
        {"5:0", 0, 0, 5, 0},
        {"9:1:2:3:4", 1, 2, 3, 4},
        /* twelve groups at most, the twelfth cut after its first digit */
        {"1 2 3 4 5 6 7 8 9 10 11 12 13", 9, 10, 11, 1},
        /* groups longer than an int: their low pairs, all four parts filled */
        {"99999999999999999999", 99, 99, 99, 99},
        {"5:100000000000000000000", 0, 0, 0, 0},
        {"123456789012", 56, 78, 90, 12},
    };
    for (const auto &c : cases) {
        // The expected counts are built with tc_hmsf2frames, so the table gives parts rather than
        // frame counts that depend on the mode.
        int expected = c.hh < 0 ? -1 : tc_hmsf2frames(c.hh, c.mm, c.ss, c.ff);
        EXPECT_EQ(expected, tc_txt2frames2(c.text)) << c.text;
    }
}

/* The strict reader keeps every typed digit: hours past 99 stay whole, and
 * what it cannot hold is refused, never read as another time. */
TEST_F(Timecode, WholeTextToFrames)
{
    tc_setmode(TC_PAL);
    // 23861 hours is just past the limit, since INT_MAX / 90000 is about 23860.9 PAL hours, so
    // that text is refused with -ERANGE.
    const struct {
        const char *text;
        // A result of 0 with hh set to -1 means the text was accepted but holds no time, and -1 is
        // stored.
        int result, hh, mm, ss, ff; /* -1 in hh: no time */
    } cases[] = {
        {"", 0, -1, 0, 0, 0},
        {"::", 0, -1, 0, 0, 0},
        {"1:2:3:4", 0, 1, 2, 3, 4},
        {"100:00:00:00", 0, 100, 0, 0, 0},
        {"150:00:00:00", 0, 150, 0, 0, 0},
        {"1000:00:00:24", 0, 1000, 0, 0, 24},
        {" 10000 ", 0, 0, 1, 0, 0},
        {"123456789", 0, 123, 45, 67, 89},
        {"99:99:99:99", 0, 99, 99, 99, 99},
        {"9:1:2:3:4", -EINVAL, 0, 0, 0, 0},
        {"1:2:345678", -EINVAL, 0, 0, 0, 0},
        {"12a", -EINVAL, 0, 0, 0, 0},
        {"-1:00:00:00", -EINVAL, 0, 0, 0, 0},
        {"23861:00:00:00", -ERANGE, 0, 0, 0, 0},
        {"99999999999999999999", -ERANGE, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // frames is preset to -7, and any refused text must leave it unchanged.
        int frames = -7;
        ASSERT_EQ(c.result, tc_txt2frames_whole(c.text, &frames));
        int expected = c.result ? -7 : c.hh < 0 ? -1 : tc_hmsf2frames(c.hh, c.mm, c.ss, c.ff);
        EXPECT_EQ(expected, frames);
    }
}

TEST_F(Timecode, SecondsAndMilliseconds)
{
    const struct {
        tc_modes_t mode;
        int frames_per_second;
        double seconds_of_30;
        // An NTSC frame lasts 1001/30 = 33.37 ms, which truncates to 33.
        int ms_of_1;
    } cases[] = {
        {TC_PAL, 25, 1.2, 40},
        {TC_50, 50, 0.6, 20},
        {TC_NTSC, 30, 1.001, 33},
        {TC_NTSC_DF, 30, 1.001, 33},
    };
    for (const auto &c : cases) {
        tc_setmode(c.mode);
        EXPECT_DOUBLE_EQ(c.seconds_of_30, tc_frames2sec(30)) << c.mode;
        EXPECT_EQ(c.frames_per_second, tc_sec2frames(1.0)) << c.mode;
        EXPECT_EQ(c.ms_of_1, tc_frames2mili(1)) << c.mode;
        // One second of text must equal the milliseconds of that mode's frames per second, which
        // is 1001 ms in both NTSC modes.
        EXPECT_EQ(tc_frames2mili(c.frames_per_second), tc_tc2mili("00:00:01:00")) << c.mode;
        /* beyond the int: the ends, never a wrapped sign */
        EXPECT_GT(tc_frames2sec(INT_MAX), 0.0) << c.mode;
        EXPECT_EQ(INT_MAX, tc_frames2mili(INT_MAX)) << c.mode;
        EXPECT_EQ(INT_MAX, tc_sec2frames(1e12)) << c.mode;
        EXPECT_EQ(INT_MIN, tc_sec2frames(-1e12)) << c.mode;
        // NaN seconds give 0 frames.
        EXPECT_EQ(0, tc_sec2frames(NAN)) << c.mode;
    }
    tc_setmode(TC_NTSC);
    // The product is checked against an absolute tolerance of 1e-6 at a count in the tens of
    // millions.
    EXPECT_NEAR(71582788 * 1001.0 / 30000, tc_frames2sec(71582788), 1e-6);
}

TEST_F(Timecode, TimeBase)
{
    EXPECT_EQ(30, tc_sec2frames_tb(1.0, 1001, 30000));
    EXPECT_EQ(25, tc_sec2frames_tb(1.0, 1, 25));
    EXPECT_DOUBLE_EQ(1.001, tc_frames2sec_tb(30, 1001, 30000));
    // When the second argument is 0 the quotient has no bound, and the result is INT_MAX.
    EXPECT_EQ(INT_MAX, tc_sec2frames_tb(1.0, 0, 25));
}

TEST_F(Timecode, BcdText)
{
    const struct {
        unsigned bcd;
        const char *text;
    } cases[] = {
        {0x00000000, "00:00:00:00"}, {0x01234567, "01:23:45:67"},
        {0x1A000000, "1?:00:00:00"}, {0xFFFFFFFF, "??:??:??:??"},
        {0x99595924, "99:59:59:24"},
    };
    for (const auto &c : cases) {
        char txt[12];
        memset(txt, 'x', sizeof txt);
        // txt is filled with x first, so a missing terminator or an unwritten position would show.
        // A nibble above 9 prints as ?.
        EXPECT_STREQ(c.text, tc_bcd2txt((int)c.bcd, txt));
    }
}

TEST_F(Timecode, FramesToBcdAndBack)
{
    const struct {
        tc_modes_t mode;
        int frames;
        unsigned bcd;
    } cases[] = {
        {TC_PAL, 0, 0x00000000},
        {TC_PAL, 90000, 0x01000000},
        {TC_PAL, 99 * 90000 + 59 * 1500 + 59 * 25 + 24, 0x99595924},
        {TC_50, 49, 0x00000049},
        {TC_NTSC, 108000 + 29, 0x01000029},
        {TC_NTSC_DF, 1800, 0x00010002},
        {TC_NTSC_DF, 17982, 0x00100000},
    };
    for (const auto &c : cases) {
        tc_setmode(c.mode);
        // Each BCD byte is one decimal field, hh mm ss ff from the high byte down, so PAL 90000 is
        // 0x01000000 and drop-frame 1800 is 0x00010002.
        EXPECT_EQ((int)c.bcd, tc_frames2bcd(c.frames)) << c.frames;
        EXPECT_EQ(c.frames, tc_bcd2frames((int)c.bcd)) << c.frames;
    }
}

/* A deck must never get a non-digit nibble: no time is zero, hours wrap. */
TEST_F(Timecode, FramesToBcdOutsideTheDeckRange)
{
    for (tc_modes_t mode : all_modes) {
        tc_setmode(mode);
        EXPECT_EQ(0, tc_frames2bcd(-1)) << mode;
        EXPECT_EQ(0, tc_frames2bcd(INT_MIN)) << mode;
        EXPECT_TRUE(is_bcd(tc_frames2bcd(INT_MAX))) << mode;
        int hour = tc_hmsf2frames(1, 0, 0, 0);
        // Hours are kept modulo 100, so 100 hours packs to zero and 123 hours to 0x23. The largest
        // count a BCD word holds is one frame short of 100 hours.
        EXPECT_EQ(0x00000000, tc_frames2bcd(100 * hour)) << mode;
        EXPECT_EQ(0x23000000, tc_frames2bcd(123 * hour)) << mode;
        EXPECT_EQ(100 * hour - 1, tc_bcd_frames_max()) << mode;
        // Masking off the frame byte, whose last value differs by mode, leaves 99:59:59 in every
        // mode.
        EXPECT_EQ((int)0x99595900, tc_frames2bcd(tc_bcd_frames_max()) & ~0xFF) << mode;
    }
}
