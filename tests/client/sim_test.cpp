/*
 * Tests the simulated veltrox server together with the client calls made against it. They cover
 * how quickly the server starts and stops, concurrent and delayed replies, the call log's wire
 * types, faults, and queued replies. They also cover the playlist model and its generation
 * counter, restarts, index checks, clock-driven playback, recording and transport datagrams. The
 * Sim fixture adds status() and append() over SimTest's url() and sim(); sim().advance moves the
 * simulated clock in frames, and time limits pass through test_ms.
 */
#include "client/veltrox.h"
#include "client/veltrox_private.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace sim;

namespace {

using steady = std::chrono::steady_clock;

long long ms_since(steady::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - t0).count();
}

class Sim : public SimTest {
protected:
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    veltrox_status_t status()
    {
        veltrox_status_t s;
        EXPECT_EQ(veltrox_getstatus(url(), &s), 0);
        return s;
    }
    void append(const char *name, int in, int dur)
    {
        // A failed ASSERT here returns only from this helper; the calling test carries on.
        ASSERT_EQ(veltrox_playlist_append(url(), (char *)name, in, dur, NULL, NULL, NULL), 0);
    }
};

TEST(SimServer, StartsAndStopsQuicklyManyTimes)
{
    // Twenty full start/stop rounds, each held to test_ms(1000), so a slow shutdown shows up as a
    // failure.
    for (int k = 0; k < 20; k++) {
        auto t0 = steady::now();
        server srv;
        ASSERT_TRUE(srv.start());
        EXPECT_GT(srv.port(), 0);
        srv.stop();
        EXPECT_LT(ms_since(t0), test_ms(1000)) << "round " << k;
    }
}

TEST(SimServer, StopsQuicklyAfterACall)
{
    sim_client_init();
    server srv;
    ASSERT_TRUE(srv.start());
    std::string u = srv.url();
    // One call first, so the stop below happens after a connection has been used.
    EXPECT_EQ(veltrox_play(u.data()), 0);
    auto t0 = steady::now();
    srv.stop();
    EXPECT_LT(ms_since(t0), test_ms(1000));
}

TEST(SimServer, StopCutsADelayedReplyShort)
{
    sim_client_init();
    auto srv = std::make_unique<server>();
    ASSERT_TRUE(srv->start());
    srv->delay("VeltroxIO.Play", max_delay_ms * 10); /* capped */
    std::string u = srv->url();

    int result = 0;
    std::thread caller([&] { result = veltrox_play(u.data()); });
    // Waiting until the server has received the call ensures the stop falls while the reply is
    // being held.
    ASSERT_TRUE(srv->wait_calls("VeltroxIO.Play", 1, 5000));
    auto t0 = steady::now();
    srv->stop();
    // The join finishes only if stopping releases the blocked caller; the time check then shows it
    // did not wait out the delay.
    caller.join();
    EXPECT_LT(ms_since(t0), test_ms(2000)) << "not the whole delay";
    (void)result; /* whatever arrived; the point is that nothing hangs */
}

/* The whole client pool at once: every call is served side by side. */
TEST_F(Sim, ServesThePoolConcurrently)
{
    // Thirty-two calls each held for 300 ms; the limit is 32 * 300 / 2 = 4800 ms.
    sim().delay("VeltroxIO.Stop", 300);
    std::vector<std::thread> callers;
    std::atomic<int> good{0};
    auto t0 = steady::now();
    for (int k = 0; k < 32; k++)
        callers.emplace_back([&] { good += veltrox_stop(url()) == 0; });
    for (auto &t : callers)
        t.join();
    EXPECT_EQ(good, 32);
    /* One after another would take 32 delays; a loaded machine still does
     * far better than half of that when the calls run side by side. */
    EXPECT_LT(ms_since(t0), 32 * 300 / 2);
}

TEST_F(Sim, DelayHoldsTheReply)
{
    sim().delay("VeltroxIO.Stop", 200);
    auto t0 = steady::now();
    EXPECT_EQ(veltrox_stop(url()), 0);
    EXPECT_GE(ms_since(t0), 200);
}

/* Parameters are logged with their wire types, whatever the namespace. */
TEST_F(Sim, CallLogKeepsWireTypes)
{
    sim().handle("VeltroxLib.Echo", [](world &, const std::vector<value> &p) {
        return reply::ok(st({{"result", i4((int)p.size())}}));
    });
    const char bytes[] = {'a', '\0', 'b'};
    xmlrpc_env_guard env;
    // Each format letter picks a wire type: i, I (64-bit), d, b, 6 (base64 from a pointer and a
    // length), s, a struct and an array. The bytes have a NUL in the middle, so the base64 value
    // must keep all 3.
    xmlrpc_value_guard r(xmlrpc_client_callX(&env, url(), "VeltroxLib.Echo", "(iIdb6s{s:i}(s))",
                                             7, (xmlrpc_int64)1 << 40, 0.5, (xmlrpc_bool)1, bytes,
                                             sizeof(bytes), "txt", "m", 3, "in"));
    ASSERT_FALSE(env.failed()) << env.env.fault_string;

    const std::vector<value> want = {
        i4(7), i8((int64_t)1 << 40), dbl(0.5), boolean(true), b64(std::string(bytes, 3)),
        str("txt"), st({{"m", i4(3)}}), arr({str("in")}),
    };
    EXPECT_EQ(params_of("VeltroxLib.Echo"), want);
}

TEST_F(Sim, UnknownMethodFaultsAndIsLogged)
{
    stderr_capture err;
    // An unknown method gives -14, a line on stderr naming it, and one entry in the call log.
    EXPECT_EQ(veltrox_method_no_arg(url(), "VeltroxNone.Nothing"), -14);
    EXPECT_NE(err.take().find("VeltroxNone.Nothing"), std::string::npos);
    EXPECT_EQ(calls("VeltroxNone.Nothing").size(), 1u);
}

TEST_F(Sim, WrongParameterTypesFault)
{
    stderr_capture err;
    // Parameters of types the handlers do not take fault with -14 in the same way.
    EXPECT_EQ(veltrox_method_status("t", url(), "VeltroxIO.PlaylistRemove", "(I)",
                                    (xmlrpc_int64)1),
              -14);
    EXPECT_EQ(veltrox_method_status("t", url(), "VeltroxIO.CueRecord", "(i)", 1), -14);
}

TEST_F(Sim, QueuedRepliesComeOnceEachThenTheModelAnswers)
{
    // Queued replies are used in the order given, once each; the third call falls through to the
    // model, which answers 0.
    sim().queue_reply("VeltroxIO.Play", st({{"result", i4(-5)}}));
    sim().queue_reply("VeltroxIO.Play", st({{"result", i4(-6)}}));
    EXPECT_EQ(veltrox_play(url()), -5);
    EXPECT_EQ(veltrox_play(url()), -6);
    EXPECT_EQ(veltrox_play(url()), 0);
}

TEST_F(Sim, PlaylistOperationsChangeItAndRaiseTheGeneration)
{
    append("/a", 0, 100);
    append("/b", 10, 50);
    append("/c", 0, 25);
    int gen = sim().lock()->channel.gen;
    // Three appends leave the generation at 3, one per change.
    EXPECT_EQ(gen, 3);

    // Traced: [a, b, c] becomes [b, c, a]; insert gives [b, d, c, a]; repeat 3 gives b a total of
    // 150; resize 5 and 14 gives c in 5 and dur 10, frames 5 through 14; remove 3 drops a. That is
    // five changes, so gen + 5.
    EXPECT_EQ(veltrox_playlist_move(url(), 0, 3), 0); /* to the end */
    EXPECT_EQ(veltrox_playlist_insert(url(), 1, (char *)"/d", 0, 10, NULL, NULL, NULL), 0);
    EXPECT_EQ(veltrox_playlist_repeat_clip(url(), 0, 3), 0);
    EXPECT_EQ(veltrox_playlist_resize_clip(url(), 2, 5, 14), 0);
    EXPECT_EQ(veltrox_playlist_remove(url(), 3), 0);
    {
        auto w = sim().lock();
        const channel &ch = w->channel;
        ASSERT_EQ(ch.count(), 3);
        EXPECT_EQ(ch.playlist[0].name, "/b");
        EXPECT_EQ(ch.playlist[0].total_dur(), 150);
        EXPECT_EQ(ch.playlist[1].name, "/d");
        EXPECT_EQ(ch.playlist[2].name, "/c");
        EXPECT_EQ(ch.playlist[2].in, 5);
        EXPECT_EQ(ch.playlist[2].dur, 10);
        EXPECT_EQ(ch.gen, gen + 5);
    }
    EXPECT_EQ(veltrox_playlist_clear(url()), 0);
    EXPECT_EQ(sim().lock()->channel.count(), 0);
}

/* A restart drops what was cued and the connections: the same port then
 * answers with the server's own playlist playing from its first clip. */
TEST_F(Sim, RestartPlaysItsOwnPlaylistOnTheSamePort)
{
    append("/cued/a", 0, 100);
    append("/cued/b", 0, 100);
    EXPECT_EQ(veltrox_playlist_seek_to(url(), 1, 10), 0);
    int port = sim().port();
    clip own;
    own.name = "/own/filler";
    own.dur = own.length = 250;
    // The restart keeps the port; the status checks expect the server's own clip at index 0,
    // playing at speed 1 with loop on.
    ASSERT_TRUE(sim().restart({own}));
    EXPECT_EQ(sim().port(), port);

    veltrox_status_t s = status();
    EXPECT_STREQ(s.name, "/own/filler");
    EXPECT_EQ(s.clip_idx, 0);
    EXPECT_EQ(s.playlist_count, 1);
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.playlist_speed, 1);
    EXPECT_EQ(s.loop, 1);
    sim().advance(300);
    // 300 frames on a 250-frame looping clip: 300 - 250 = 50.
    EXPECT_EQ(status().clip_pos, 50); /* looped round */
}

TEST_F(Sim, OutOfRangeIndexesAreRefused)
{
    append("/a", 0, 100);
    struct {
        const char *what;
        int result;
    } cases[] = {
        {"remove", veltrox_playlist_remove(url(), 1)},
        {"remove negative", veltrox_playlist_remove(url(), -1)},
        {"insert", veltrox_playlist_insert(url(), 2, (char *)"/x", 0, 1, NULL, NULL, NULL)},
        {"move from", veltrox_playlist_move(url(), 1, 0)},
        {"move to", veltrox_playlist_move(url(), 0, 2)},
        {"seek_to", veltrox_playlist_seek_to(url(), 1, 0)},
        {"repeat", veltrox_playlist_repeat_clip(url(), 5, 2)},
        {"resize", veltrox_playlist_resize_clip(url(), 1, 0, 5)},
    };
    for (const auto &c : cases)
        EXPECT_LT(c.result, 0) << c.what;
    // Refused calls leave the generation where the single append put it.
    EXPECT_EQ(sim().lock()->channel.gen, 1);
}

TEST_F(Sim, ClockMovesPlaybackAndHonoursLoop)
{
    append("/a", 0, 100);
    append("/b", 0, 50);
    ASSERT_EQ(veltrox_play(url()), 0);
    // 120 frames over clips of 100 and 50 give clip 1 at 20, starting at 100.
    sim().advance(120);

    veltrox_status_t s = status();
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.playlist_speed, 1.0);
    EXPECT_EQ(s.clip_idx, 1);
    EXPECT_EQ(s.clip_pos, 20);
    EXPECT_EQ(s.clip_start, 100);
    EXPECT_EQ(s.playlist_pos, 120);
    EXPECT_STREQ(s.name, "/b");

    ASSERT_EQ(veltrox_playlist_loop(url(), 1), 0);
    // With loop on, 120 + 40 = 160 wraps past 150 to 10, back in clip 0.
    sim().advance(40); /* 160: round to 10 */
    s = status();
    EXPECT_EQ(s.loop, 1);
    EXPECT_EQ(s.clip_idx, 0);
    EXPECT_EQ(s.playlist_pos, 10);

    ASSERT_EQ(veltrox_playlist_loop(url(), 0), 0);
    ASSERT_EQ(veltrox_play_vari(url(), 2.0), 0);
    // At speed 2, 10 + 200 runs past the 150-frame end, so playback holds at frame 149 and the
    // speed drops to 0.
    sim().advance(100); /* past the end: holds on the last frame */
    s = status();
    EXPECT_EQ(s.playlist_pos, 149);
    EXPECT_EQ(s.playlist_speed, 0.0);

    ASSERT_EQ(veltrox_pause(url()), 0);
    ASSERT_EQ(veltrox_playlist_seek_to(url(), 0, 5), 0);
    // While paused, the seek's frame 5 does not move as the clock advances.
    sim().advance(10);
    EXPECT_EQ(status().playlist_pos, 5);
    ASSERT_EQ(veltrox_stop(url()), 0);
    EXPECT_EQ(status().status, 0);
}

/* What the subclip editor relies on: a seek puts clip_pos where asked and
 * Play at any speed, reverse too, moves it at that speed. */
TEST_F(Sim, SeekSetsClipPosAndSpeedMovesIt)
{
    append("/a", 0, 250);
    ASSERT_EQ(veltrox_cue_play_with_data(url(), 900000), 0);
    ASSERT_EQ(veltrox_playlist_seek(url(), 120), 0);
    EXPECT_EQ(status().clip_pos, 120);
    const struct {
        double speed, frames;
        int clip_pos;
    } moves[] = {{0.25, 40, 130}, {4, 10, 170}, {-2, 20, 130}, {-8, 100, 0}, {0, 50, 0}};
    for (const auto &m : moves) {
        ASSERT_EQ(veltrox_play_vari(url(), m.speed), 0);
        sim().advance(m.frames);
        EXPECT_EQ(status().clip_pos, m.clip_pos) << m.speed;
    }
}

TEST_F(Sim, CueRecordRecordAndPause)
{
    // Recording with nothing cued is refused with -16.
    ASSERT_EQ(veltrox_record(url()), -16); /* nothing cued */
    ASSERT_EQ(veltrox_cue_record(url(), (char *)"/rec/one", (char *)"ck"), 0);
    veltrox_status_t s = status();
    // A cued recording reports a negative status and speed 0 until it starts.
    EXPECT_LT(s.status, 0);
    EXPECT_EQ(s.playlist_speed, 0.0);
    EXPECT_STREQ(s.name, "/rec/one");

    ASSERT_EQ(veltrox_record(url()), 0);
    sim().advance(25);
    s = status();
    EXPECT_EQ(s.playlist_speed, 1.0);
    EXPECT_EQ(s.clip_pos, 25);

    ASSERT_EQ(veltrox_record_pause(url(), 1), 0);
    sim().advance(25);
    s = status();
    EXPECT_EQ(s.rec_paused, 1);
    // While paused, clip_pos stays where the pause found it.
    EXPECT_EQ(s.clip_pos, 25);

    ASSERT_EQ(veltrox_record_next(url(), (char *)"/rec/two", NULL), 0);
    EXPECT_STREQ(status().name, "/rec/two");
    ASSERT_EQ(veltrox_stop(url()), 0);
    EXPECT_EQ(status().status, 0);
}

/* A recording lands in the library as an item whose duration is the time
 * recorded: next ends one item and starts the next, a pause records
 * nothing, and a rename onto an existing item is refused. */
TEST_F(Sim, RecordingsBecomeLibraryItems)
{
    sim().lock()->library.add_folder("/rec");
    char one[] = "/rec/one", two[] = "/rec/two";
    ASSERT_EQ(veltrox_cue_record(url(), one, NULL), 0);
    // A cued name is not yet a library item; the item appears once recording starts.
    EXPECT_EQ(sim().lock()->library.find_item(one), nullptr); /* cued: nothing yet */
    ASSERT_EQ(veltrox_record(url()), 0);
    EXPECT_NE(sim().lock()->library.find_item(one), nullptr);
    sim().advance(50);
    ASSERT_EQ(veltrox_record_next(url(), two, NULL), 0);
    sim().advance(25);
    ASSERT_EQ(veltrox_record_pause(url(), 1), 0);
    EXPECT_EQ(status().playlist_speed, 1.0); /* paused: still a running recording */
    sim().advance(100);
    ASSERT_EQ(veltrox_stop(url()), 0);
    {
        auto w = sim().lock();
        ASSERT_NE(w->library.find_item(one), nullptr);
        ASSERT_NE(w->library.find_item(two), nullptr);
        // Item one recorded 50 frames and two recorded 25 before its pause, so these strings put
        // 25 frames in each second; the 100 paused frames add nothing.
        EXPECT_EQ(w->library.find_item(one)->meta["duration"].s, "2.000000");
        EXPECT_EQ(w->library.find_item(two)->meta["duration"].s, "1.000000");
        EXPECT_EQ(w->library.amend.front(), "+/rec/two");
    }
    // A rename onto an existing item gives -17.
    EXPECT_EQ(veltrox_lib_rename_item(url(), one, two), -17);

    char abs[260], local[260];
    // A name that is not in the library gives -2 but still fills local; a path containing ".."
    // gives -22.
    EXPECT_EQ(veltrox_io_basename_item(url(), (char *)"/rec/three", abs, local, NULL), -2);
    EXPECT_STREQ(local, "/rec/three");
    EXPECT_EQ(veltrox_io_basename_item(url(), (char *)"/rec/../three", abs, local, NULL), -22);
}

TEST_F(Sim, RecordDatagramStartsRecording)
{
    ASSERT_EQ(veltrox_cue_record_with_data(url(), (char *)"/rec/tape", 0, 1500, NULL), 0);
    // The datagram's size is 17: the 16 characters of the method name plus its terminating NUL, as
    // the check on the datagram below shows.
    EXPECT_EQ(veltrox_record_msg(hostport()), 17);

    // The datagram is handled apart from the send, so the test waits for the call to be logged
    // before looking at it.
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.Record", 1, 5000));
    std::vector<call> seen = calls("VeltroxIO.Record");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].udp);
    EXPECT_EQ(seen[0].datagram, std::string("VeltroxIO.Record", 17));

    veltrox_status_t s = status();
    EXPECT_LT(s.status, 0);
    EXPECT_EQ(s.playlist_speed, 1.0);

    /* The recording's progress shows as the playlist's. */
    sim().advance(40);
    s = status();
    // The recording's progress shows in playlist_pos, and the 1500 given at cue time comes back as
    // playlist_dur.
    EXPECT_EQ(s.playlist_pos, 40);
    EXPECT_EQ(s.playlist_dur, 1500);
}

TEST_F(Sim, TransportDatagramsDriveTheChannel)
{
    append("/a", 0, 100);
    // Each return is the name's length plus its NUL: 14 + 1 for Play and Stop, 15 + 1 for Pause.
    EXPECT_EQ(veltrox_play_msg(hostport()), 15);
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.Play", 1, 5000));
    EXPECT_EQ(status().playlist_speed, 1.0);
    EXPECT_EQ(veltrox_pause_msg(hostport()), 16);
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.Pause", 1, 5000));
    EXPECT_EQ(status().playlist_speed, 0.0);
    EXPECT_EQ(veltrox_stop_msg(hostport()), 15);
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.Stop", 1, 5000));
    EXPECT_EQ(status().status, 0);
}

} // namespace
