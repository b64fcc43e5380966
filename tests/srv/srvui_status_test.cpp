#include "srv/ui_status.h"

#include "tests/srv/srvui_server_state.h"

#include <limits.h>

namespace {

class StatusTest : public SrvuiServerTest {
protected:
    ui_status_view_t view()
    {
        srvui_lock_guard guard(app);
        ui_status_view_t v;
        ui_status_compute(app, &v);
        return v;
    }
};

TEST_F(StatusTest, PlaylistTimesAndLoop)
{
    load(3); /* 10, 11 and 12 seconds */
    server_is({{-1, 1}, {0}, {1}}, 1);
    ui_status_view_t v = view();
    EXPECT_STREQ(v.playlist_dur, "00:00:33:00");
    EXPECT_STREQ(v.playlist_remain, "00:00:23:00"); /* the clips after the current one */

    server_is({{-1, 1}, {0}}, 0); /* black current: nothing remains */
    EXPECT_STREQ(view().playlist_remain, "00:00:00:00");

    playlist_item_opts(app->playlist_rels[2].c)->f_loop = 1;
    v = view();
    EXPECT_STREQ(v.playlist_dur, "LOOP");
    EXPECT_STREQ(v.playlist_remain, "LOOP");

    /* A clip on the channel loops as the channel repeats it, whatever its
     * flag says. */
    playlist_item_opts(app->playlist_rels[2].c)->f_loop = 0;
    const struct {
        int flag, repeat;
        const char *shown;
    } loops[] = {{1, 1, "00:00:33:00"}, {0, 99999, "LOOP"}};
    for (const auto &l : loops) {
        SCOPED_TRACE(l.repeat);
        playlist_item_opts(app->playlist_rels[0].c)->f_loop = l.flag;
        server_is({{-1, 1}, {0, 250, l.repeat}}, 1);
        EXPECT_STREQ(view().playlist_dur, l.shown);
    }
}

TEST_F(StatusTest, HeaderAndFooterNames)
{
    load(3);
    server_is({{-1, 1}, {0}, {1}}, 1);
    ui_status_view_t v = view();
    EXPECT_STREQ(v.current, "c0.mxf");
    EXPECT_STREQ(v.next, "c1.mxf");

    /* Two clips follow: no next name. */
    server_is({{-1, 1}, {0}, {1}, {2}}, 1);
    v = view();
    EXPECT_STREQ(v.current, "c0.mxf");
    EXPECT_STREQ(v.next, "");

    /* Nothing follows, or a clip of no slot is current. */
    server_is({{-1, 1}, {0}}, 1);
    EXPECT_STREQ(view().next, "");
    server_is({{-1, 1}, {0}}, 0);
    EXPECT_STREQ(view().current, "");

    /* A channel that holds none of the clips, at index -1: none is named. */
    sim().set_member("VeltroxIO.PlaylistItems", "idx", sim::i4(-1));
    server_is({{-1, 1}}, 0);
    EXPECT_STREQ(view().current, "");
    sim().clear_overrides("VeltroxIO.PlaylistItems");
}

TEST_F(StatusTest, ClipDisplays)
{
    load(2);
    server_is({{-1, 1}, {0}}, 0);
    ui_status_view_t v = view();
    for (const char *t : {v.clip_pos, v.clip_dur, v.clip_remain, v.timecode})
        EXPECT_STREQ(t, "--:--:--:--");
    EXPECT_EQ(v.start_style, 0);
    EXPECT_EQ(v.slider_max, 1);

    server_is({{-1, 1}, {0, 250}}, 1, 1.0, 100);
    v = view();
    EXPECT_STREQ(v.clip_pos, "00:00:04:00");
    EXPECT_STREQ(v.clip_dur, "00:00:10:00");
    EXPECT_STREQ(v.clip_remain, "00:00:06:00");
    EXPECT_EQ(v.start_style, 1);
    EXPECT_EQ(v.slider_max, 249);
    EXPECT_EQ(v.slider_value, 100);

    server_is({{-1, 1}, {0, 250}}, 1, 0.0, 100);
    EXPECT_EQ(view().start_style, 0); /* paused: Start raises a start */
    server_is({{-1, 1}, {0, 250}}, 1, 2.0, 100);
    EXPECT_EQ(view().start_style, 0);
}

TEST_F(StatusTest, RepeatingClipShowsOnePass)
{
    load(1);
    /* The third pass of a clip repeated 99999 times, 10 frames in. */
    server_is({{-1, 1}, {0, 250, 99999}}, 1, 1.0, 2 * 250 + 10);
    ui_status_view_t v = view();
    EXPECT_STREQ(v.clip_pos, "00:00:00:10");
    EXPECT_STREQ(v.clip_dur, "00:00:10:00");
    EXPECT_EQ(v.slider_max, 249);
    EXPECT_EQ(v.slider_value, 10);

    /* Fewer frames than passes: a pass of no frames shows no position
     * (and divides nothing by 0). */
    {
        auto w = sim().lock();
        w->channel.playlist[1].dur = 0;
        w->channel.playlist[1].repeat = 3;
        w->channel.gen++;
    }
    veltrox_status_t status = {};
    ASSERT_EQ(veltrox_getstatus(url(), &status), 0);
    control_get_playlist(&app->srv, &status, app, 1);
    v = view();
    EXPECT_STREQ(v.clip_pos, "--:--:--:--");
    EXPECT_STREQ(v.clip_dur, "00:00:00:00");
}

/* The channel's figures at the ends of int, alone and mixed, for every
 * number the panel shows: each shown text is a time of 0 to INT_MAX frames
 * (PAL), and the sanitizer build stops on no overflow. */
TEST_F(StatusTest, FiguresAtTheEndsOfIntAreShownHeldWithinIt)
{
    const std::string most = "23860:55:45:22"; /* INT_MAX frames */
    const std::string none = "00:00:00:00", no_time = "--:--:--:--";
    struct figure_case {
        const char *what;
        int clip_dur, clip_pos, tc_frames;
        int repeat; /* of the current server clip, 250 frames a pass */
        std::string dur, pos, remain, tc;
        int slider_max, slider_value;
    } cases[] = {
        {"all INT_MIN", INT_MIN, INT_MIN, INT_MIN, 1, none, none, none, none, 1, 0},
        {"all INT_MAX", INT_MAX, INT_MAX, INT_MAX, 1, most, most, none, most, INT_MAX - 1,
         INT_MAX - 1},
        {"duration INT_MIN, position INT_MAX", INT_MIN, INT_MAX, 7, 1, none, most, none,
         "00:00:00:07", 1, 1},
        {"duration INT_MAX, position INT_MIN", INT_MAX, INT_MIN, INT_MAX, 1, most, none, most, most,
         INT_MAX - 1, 0},
        {"duration INT_MIN, position -1", INT_MIN, -1, INT_MIN, 1, none, none, none, none, 1, 0},
        {"duration INT_MAX, position 1", INT_MAX, 1, 7, 1, most, "00:00:00:01",
         "23860:55:45:21", "00:00:00:07", INT_MAX - 1, 1},
        /* A repeating clip shows one pass: its position within it. */
        {"repeating, position INT_MAX", INT_MAX, INT_MAX, INT_MIN, 99999, "00:00:10:00",
         "00:00:05:22", "00:00:04:03", none, 249, 147},
        {"repeating, position INT_MIN", INT_MIN, INT_MIN, INT_MAX, 99999, "00:00:10:00", none,
         "00:00:10:00", most, 249, 0},
    };
    load(2);
    for (const figure_case &c : cases) {
        SCOPED_TRACE(c.what);
        sim().set_member("VeltroxIO.GetStatus", "clip_dur", sim::i4(c.clip_dur));
        sim().set_member("VeltroxIO.GetStatus", "clip_pos", sim::i4(c.clip_pos));
        sim().set_member("VeltroxIO.GetStatus", "tc_frames", sim::i4(c.tc_frames));
        server_is({{-1, 1}, {0, 250, c.repeat}, {1}}, 1, 1.0, 0);
        ui_status_view_t v = view();
        EXPECT_EQ(v.clip_dur, c.dur);
        EXPECT_EQ(v.clip_pos, c.pos);
        EXPECT_EQ(v.clip_remain, c.remain);
        EXPECT_EQ(v.timecode, c.tc);
        EXPECT_EQ(v.slider_max, c.slider_max);
        EXPECT_EQ(v.slider_value, c.slider_value);
        EXPECT_STREQ(v.current, "c0.mxf");
        EXPECT_STREQ(v.next, "c1.mxf");
        sim().clear_overrides("VeltroxIO.GetStatus");
    }

    /* The list's current index at either end: no clip of the list is
     * current, so nothing is named and the black clip's displays show. */
    for (int idx : {INT_MIN, INT_MAX}) {
        SCOPED_TRACE(idx);
        sim().set_member("VeltroxIO.PlaylistItems", "idx", sim::i4(idx));
        server_is({{-1, 1}, {0}, {1}}, 1);
        ui_status_view_t v = view();
        for (const char *t : {v.clip_pos, v.clip_dur, v.clip_remain, v.timecode})
            EXPECT_EQ(t, no_time);
        EXPECT_STREQ(v.current, "");
        EXPECT_STREQ(v.next, "");
        EXPECT_EQ(v.slider_max, 1);
        sim().clear_overrides("VeltroxIO.PlaylistItems");
    }

    /* Local durations at either end: the playlist's sums are held too. */
    {
        srvui_lock_guard guard(app);
        app->playlist_rels[0].c->duration = INT_MAX;
        app->playlist_rels[1].c->duration = INT_MAX;
    }
    server_is({{-1, 1}, {0}, {1}}, 1);
    ui_status_view_t v = view();
    EXPECT_EQ(v.playlist_dur, most);
    EXPECT_EQ(v.playlist_remain, most);
    {
        srvui_lock_guard guard(app);
        app->playlist_rels[0].c->duration = INT_MIN;
        app->playlist_rels[1].c->duration = INT_MIN;
    }
    v = view();
    EXPECT_EQ(v.playlist_dur, none);
    EXPECT_EQ(v.playlist_remain, none);
}

TEST_F(StatusTest, NoListShowsTheBlackClipDisplays)
{
    load(1);
    ui_status_view_t v = view(); /* nothing fetched yet */
    EXPECT_STREQ(v.clip_pos, "--:--:--:--");
    EXPECT_STREQ(v.current, "");
}

} // namespace

namespace {

/* A server restarted with a playlist of its own may count its generations
 * from where the kept list's stood and stand at the same index: the status
 * whose count or current clip the kept list does not show has the list read
 * again, so no loaded clip is taken as still on the channel. */
TEST_F(StatusTest, ARestartAtTheSameGenerationAndIndexIsReadAgain)
{
    load(2);
    server_is({{-1, 1}, {0}, {1}}, 1);
    {
        srvui_lock_guard guard(app);
        ASSERT_EQ(control_playlist_find(app, app->playlist_rels[0].c), 1);
    }
    const struct {
        const char *what;
        std::vector<std::string> cookies; /* the restarted channel's, at index 1 */
    } cases[] = {
        {"same count, another clip", {"", "filler", "more"}},
        {"another count", {"", "filler"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        server_is({{-1, 1}, {0}, {1}}, 1);
        int gen;
        {
            auto w = sim().lock();
            gen = w->channel.gen;
            w->channel.playlist.clear();
            for (const std::string &cookie : c.cookies) {
                sim::clip clip;
                clip.name = "/restart/" + cookie + ".mxf";
                clip.cookie = cookie;
                clip.dur = clip.length = 250;
                w->channel.playlist.push_back(clip);
            }
            w->channel.idx = 1;
            w->channel.gen = gen; /* counted again from where it stood */
        }
        veltrox_status_t status = {};
        ASSERT_EQ(veltrox_getstatus(url(), &status), 0);
        control_get_playlist(&app->srv, &status, app, 1);
        srvui_lock_guard guard(app);
        EXPECT_EQ(control_playlist_find(app, app->playlist_rels[0].c), -1);
        EXPECT_EQ(control_playlist_find(app, app->playlist_rels[1].c), -1);
        const veltrox_io_clip_t *cur = control_current_clip(app);
        ASSERT_NE(cur, nullptr);
        EXPECT_STREQ(cur->cookie, "filler");
        EXPECT_STREQ(view().current, "");
    }
}

} // namespace
