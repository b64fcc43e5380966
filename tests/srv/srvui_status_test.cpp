#include "srv/ui_status.h"

#include "tests/srv/srvui_server_state.h"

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

TEST_F(StatusTest, NoListShowsTheBlackClipDisplays)
{
    load(1);
    ui_status_view_t v = view(); /* nothing fetched yet */
    EXPECT_STREQ(v.clip_pos, "--:--:--:--");
    EXPECT_STREQ(v.current, "");
}

} // namespace
