// The channel's playout of a printed block judged from its statuses: played
// out only from its start to its last frame in one playlist generation.

#include "playlist/print2tape_watch.h"

#include "common/timecode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct look {
    long ms;
    int r;
    int gen, pos, dur;
    double speed;
    int status;
    int loop;
};

veltrox_status_t status_of(const look &l)
{
    veltrox_status_t st = {};
    st.status = l.status;
    st.playlist_gen = l.gen;
    st.playlist_pos = l.pos;
    st.playlist_dur = l.dur;
    st.playlist_speed = l.speed;
    st.loop = l.loop;
    return st;
}

} // namespace

TEST(Print2TapeWatch, VerdictOfEachLook)
{
    tc_setmode(TC_PAL);
    const int gen = 7, dur = 900; /* three 12 s clips */
    const struct {
        const char *what;
        std::vector<look> looks; /* the first one is read right after PLAY, at 0 ms */
        std::vector<print2tape_watch_verdict_t> want;
        const char *text; /* a piece of the failure's words */
    } cases[] = {
        {"plays in step to its last frame",
         {{0, 0, gen, 0, dur, 1, 1}, {3000, 0, gen, 75, dur, 1, 1}, {36000, 0, gen, 899, dur, 0, 1}},
         {P2T_WATCH_PLAYING, P2T_WATCH_PLAYED_OUT},
         ""},
        {"a late poll is no jump",
         {{0, 0, gen, 0, dur, 1, 1}, {3000, 0, gen, 95, dur, 1, 1}, {3100, 0, gen, 100, dur, 1, 1}},
         {P2T_WATCH_PLAYING, P2T_WATCH_PLAYING},
         ""},
        {"stopped from outside 3 s in",
         {{0, 0, gen, 0, dur, 1, 1}, {3000, 0, gen, 75, dur, 1, 1}, {4000, 0, gen, 78, dur, 0, 0}},
         {P2T_WATCH_PLAYING, P2T_WATCH_STOPPED},
         "stopped the block at 00:00:03:03 of 00:00:36:00"},
        {"paused partway",
         {{0, 0, gen, 0, dur, 1, 1}, {4000, 0, gen, 100, dur, 0, 1}},
         {P2T_WATCH_STOPPED},
         "stopped the block at 00:00:04:00"},
        {"jumped from the first clip to the third",
         {{0, 0, gen, 0, dur, 1, 1}, {3100, 0, gen, 78, dur, 1, 1}, {4100, 0, gen, 600, dur, 1, 1}},
         {P2T_WATCH_PLAYING, P2T_WATCH_JUMPED},
         "jumped from 00:00:03:03 to 00:00:24:00"},
        {"jumped to the last frame and stands there",
         {{0, 0, gen, 0, dur, 1, 1}, {3000, 0, gen, 899, dur, 0, 1}},
         {P2T_WATCH_STOPPED},
         "stopped the block at 00:00:00:00"},
        {"moved back",
         {{0, 0, gen, 0, dur, 1, 1}, {3000, 0, gen, 75, dur, 1, 1}, {4000, 0, gen, 10, dur, 1, 1}},
         {P2T_WATCH_PLAYING, P2T_WATCH_JUMPED},
         "jumped from 00:00:03:00 to 00:00:00:10"},
        {"restarted with a clip of its own at its end",
         {{0, 0, gen, 0, dur, 1, 1}, {3000, 0, gen, 75, dur, 1, 1}, {13900, 0, gen + 1, 249, 250, 0, 1}},
         {P2T_WATCH_PLAYING, P2T_WATCH_REPLACED},
         "another playlist"},
        {"restarted with a looping clip of its own",
         {{0, 0, gen, 0, dur, 1, 1}, {3000, 0, gen + 1, 40, 250, 1, 1}},
         {P2T_WATCH_REPLACED},
         "up to 00:00:00:00 of 00:00:36:00, then other material"},
        {"status refused", {{0, 0, gen, 0, dur, 1, 1}, {3000, -5, 0, 0, 0, 0, 0}}, {P2T_WATCH_SILENT}, "did not answer"},
        {"status with a positive result", {{0, 0, gen, 0, dur, 1, 1}, {3000, 1, 0, 0, 0, 0, 0}}, {P2T_WATCH_SILENT}, "did not answer"},
        {"no status at PLAY: the first look gives the block",
         {{0, -14, 0, 0, 0, 0, 0}, {3000, 0, gen, 75, dur, 1, 1}, {36000, 0, gen, 899, dur, 0, 1}},
         {P2T_WATCH_PLAYING, P2T_WATCH_PLAYED_OUT},
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        print2tape_watch_t w;
        veltrox_status_t first = status_of(c.looks[0]);
        print2tape_watch_start(&w, c.looks[0].r == 0 ? &first : NULL, 0);
        ASSERT_EQ(c.looks.size() - 1, c.want.size());
        print2tape_watch_verdict_t v = P2T_WATCH_PLAYING;
        for (size_t i = 1; i < c.looks.size(); i++) {
            veltrox_status_t st = status_of(c.looks[i]);
            v = print2tape_watch_check(&w, c.looks[i].r, &st, c.looks[i].ms);
            EXPECT_EQ(c.want[i - 1], v) << "look " << i;
        }
        char text[400];
        print2tape_watch_text(&w, v, text, sizeof(text));
        if (c.text[0]) {
            EXPECT_NE(std::string::npos, std::string(text).find(c.text)) << text;
        } else {
            EXPECT_STREQ("", text);
        }
    }
}

namespace {

/* A channel that plays the block at the mode's own rate, looked at as a
 * print in edit mode does: first 6 s after PLAY, then about every second,
 * some looks a good part of a second late (a loaded machine). */
struct healthy_run {
    const char *what;
    tc_modes_t mode;
    double fps;
    int loop;
};

void PrintTo(const healthy_run &c, std::ostream *os) { *os << c.what; }

class Print2TapeWatchHealthy : public ::testing::TestWithParam<healthy_run> {};

/* The position a channel playing at fps shows ms after PLAY. */
int played(const healthy_run &c, int dur, long ms)
{
    long f = (long)(ms / 1000.0 * c.fps);
    if (c.loop)
        return (int)(f % dur);
    return (int)(f < dur - 1 ? f : dur - 1);
}

} // namespace

TEST_P(Print2TapeWatchHealthy, PlaysOnToItsEndOrAroundItsLoopWithoutAJump)
{
    const healthy_run &c = GetParam();
    tc_setmode(c.mode);
    const int dur = (int)(8 * c.fps); /* two clips of 4 s */
    print2tape_watch_t w;
    veltrox_status_t st = status_of({0, 0, 3, 0, dur, 1, 1, c.loop});
    print2tape_watch_start(&w, &st, 0);
    /* Past two wraps of a loop block; past the end of a plain one. */
    long ms = 6000;
    int wraps = 0, last = 0;
    for (int n = 0; ms < 21000; n++) {
        const bool out = !c.loop && ms / 1000.0 * c.fps >= dur;
        const int pos = played(c, dur, ms);
        wraps += pos < last;
        last = pos;
        st = status_of({ms, 0, 3, pos, dur, out ? 0.0 : 1.0, 1, c.loop});
        print2tape_watch_verdict_t v = print2tape_watch_check(&w, 0, &st, ms);
        if (out) {
            EXPECT_EQ(P2T_WATCH_PLAYED_OUT, v) << "at " << ms << " ms";
            break;
        }
        ASSERT_EQ(P2T_WATCH_PLAYING, v) << "at " << ms << " ms, position " << pos;
        ms += n % 3 == 2 ? 1900 : 1000;
    }
    if (c.loop) {
        EXPECT_LE(2, wraps);
    }
}

/* A channel that goes back within its loop, or leaps ahead, has jumped at
 * any rate. */
TEST_P(Print2TapeWatchHealthy, RealJumpIsStillCaught)
{
    const healthy_run &c = GetParam();
    tc_setmode(c.mode);
    const int dur = (int)(8 * c.fps);
    const struct {
        const char *what;
        double to_s; /* where the channel shows itself at the second look, 4 s after the first */
    } jumps[] = {
        {"back to the block's start", 0.5},
        {"ahead by three seconds more than played", 10.0},
    };
    for (const auto &j : jumps) {
        SCOPED_TRACE(j.what);
        print2tape_watch_t w;
        veltrox_status_t st = status_of({0, 0, 3, 0, dur, 1, 1, c.loop});
        print2tape_watch_start(&w, &st, 0);
        st = status_of({3000, 0, 3, (int)(3 * c.fps), dur, 1, 1, c.loop});
        ASSERT_EQ(P2T_WATCH_PLAYING, print2tape_watch_check(&w, 0, &st, 3000));
        int to = (int)(j.to_s * c.fps);
        if (to >= dur)
            to = c.loop ? to % dur : dur - 2;
        st = status_of({4000, 0, 3, to, dur, 1, 1, c.loop});
        EXPECT_EQ(P2T_WATCH_JUMPED, print2tape_watch_check(&w, 0, &st, 4000)) << "to " << to;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryRate, Print2TapeWatchHealthy,
    ::testing::Values(healthy_run{"pal", TC_PAL, 25, 0}, healthy_run{"pal_loop", TC_PAL, 25, 1},
                      healthy_run{"fps50", TC_50, 50, 0}, healthy_run{"fps50_loop", TC_50, 50, 1},
                      healthy_run{"ntsc", TC_NTSC, 30000.0 / 1001, 0},
                      healthy_run{"ntsc_loop", TC_NTSC, 30000.0 / 1001, 1},
                      healthy_run{"ntsc_df", TC_NTSC_DF, 30000.0 / 1001, 0},
                      healthy_run{"ntsc_df_loop", TC_NTSC_DF, 30000.0 / 1001, 1}),
    [](const ::testing::TestParamInfo<healthy_run> &i) { return std::string(i.param.what); });
