#include "tests/player2/main_window_fixture.h"
#include "client/veltrox_pool.h"
#include "tests/support/http_server.h"
#include "tests/support/net_ports.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

/* Watches the window from inside the main loop while it closes, and asks
 * for the close a second time once the first request is being served. */
struct close_probe {
    MainWindowTest *test;
    instance_t *app;
    bool closing_seen = false;
    bool visible_while_closing = false;
    bool sensitive_while_closing = true;
    bool clock_stopped_while_closing = false;
    std::function<void()> request_close;
};

gboolean probe_tick(gpointer data)
{
    close_probe *p = static_cast<close_probe *>(data);
    if (p->app->f_exit == 1 && !p->closing_seen) {
        p->closing_seen = true;
        p->visible_while_closing = gtk_widget_get_visible(p->app->window);
        p->sensitive_while_closing = gtk_widget_get_sensitive(p->app->window);
        p->clock_stopped_while_closing = p->app->clock_update_timer == 0;
        p->request_close();
    }
    return TRUE;
}

class InstanceCloseTest : public MainWindowTest {
protected:
    /* Closes as the operator does, watching from the main loop; returns the
     * milliseconds from the first request to the end of the main loop. */
    long close_watched(close_probe *probe, int guard_ms = 10000)
    {
        probe->app = app_;
        probe->request_close = [this] { request_close(); };
        guint tick = g_timeout_add(2, probe_tick, probe);
        long ms = close_and_wait(guard_ms);
        g_source_remove(tick);
        return ms;
    }

    /* Slows the channel down and returns once a poll has reached it: the
     * close that follows is under way for a while, long enough to watch. */
    void hold_a_poll_in_flight(int i)
    {
        sim(i).delay("VeltroxIO.GetStatus", 400);
        size_t seen = status_polls(i);
        ASSERT_TRUE(pump_until([&] { return status_polls(i) > seen; }));
    }

    /* True when no GetStatus reaches the channel for a few poll periods. */
    static bool polling_stopped(sim::server &s)
    {
        size_t n = s.calls("VeltroxIO.GetStatus").size();
        return !s.wait_calls("VeltroxIO.GetStatus", n + 1, 500);
    }
};

TEST_F(InstanceCloseTest, FirstRequestKeepsTheWindowUntilTheChannelsHaveStopped)
{
    start();
    ASSERT_TRUE(pump_until([&] { return status_polls(0) >= 2; }));
    hold_a_poll_in_flight(0);

    stderr_capture capture;
    close_probe probe;
    long ms = close_watched(&probe);
    std::string err = capture.take();

    EXPECT_TRUE(probe.closing_seen);
    EXPECT_TRUE(probe.visible_while_closing);
    EXPECT_FALSE(probe.sensitive_while_closing);
    EXPECT_TRUE(probe.clock_stopped_while_closing);
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_LT(ms, test_ms(2000));
    /* The second request found the close under way and started nothing. */
    EXPECT_EQ(count_of(err, "on_main_window_delete_event: app->f_exit=0\n"), 1) << err;
    EXPECT_EQ(count_of(err, "on_main_window_delete_event: app->f_exit=1\n"), 1) << err;

    finish();
    EXPECT_TRUE(polling_stopped(sim(0)));
}

TEST_F(InstanceCloseTest, ChannelOnAClosedPortDoesNotHoldTheCloseUp)
{
    std::string dead = closed_hostport();
    start({}, {dead});
    ASSERT_TRUE(pump_until([&] { return status_polls(0) >= 2; }));
    /* Let the dead channel's first poll fail, so it sleeps in its back-off. */
    ASSERT_TRUE(pump_until([&] { return label_text(app_->players.item[1].label_clip).empty(); }));
    hold_a_poll_in_flight(0);

    close_probe probe;
    long ms = close_watched(&probe);
    EXPECT_TRUE(probe.closing_seen);
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_LT(ms, test_ms(2000));

    finish();
    EXPECT_TRUE(polling_stopped(sim(0)));
}

/* A channel whose server takes the connection and never answers does not
 * hold the close up for a call time-out (how soon: the hang bench). */
TEST_F(InstanceCloseTest, HungChannelClosesWithinACallTimeOut)
{
    http_server hung;
    ASSERT_TRUE(hung.start());
    hung.respond(200, "", 120000);
    start({}, {"127.0.0.1:" + std::to_string(hung.port())});
    ASSERT_TRUE(pump_until([&] { return status_polls(0) >= 2; }));
    ASSERT_TRUE(hung.wait_requests(1, 3000));

    close_probe probe;
    long ms = close_watched(&probe, VELTROX_CALL_TIMEOUT_MS + 5000);
    EXPECT_TRUE(probe.closing_seen);
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_LT(ms, VELTROX_CALL_TIMEOUT_MS);

    finish();
    EXPECT_TRUE(polling_stopped(sim(0)));
}

} // namespace
