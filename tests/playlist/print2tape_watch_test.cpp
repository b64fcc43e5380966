// The channel's playout of a printed block judged from its statuses: played
// out only from its start to its last frame in one playlist generation.

#include "playlist/print2tape_watch.h"

#include "common/timecode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct look {
    long ms;
    int r;
    int gen, pos, dur;
    double speed;
    int status;
};

veltrox_status_t status_of(const look &l)
{
    veltrox_status_t st = {};
    st.status = l.status;
    st.playlist_gen = l.gen;
    st.playlist_pos = l.pos;
    st.playlist_dur = l.dur;
    st.playlist_speed = l.speed;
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
            v = print2tape_watch_check(&w, c.looks[i].r, &st, c.looks[i].ms, 40);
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
