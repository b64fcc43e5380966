/*
 * Runs the playlist control thread against the simulated server and checks both the calls it sends
 * and the server list it leaves behind. The fixture swaps in a fake clock. start() runs the thread
 * and waits for the first server entry, and quit() stops it at most once, whether called from a
 * test or from TearDown. Server state is read under the simulator's lock. Requests are raised
 * under the program's lock and followed by an empty enqueue that wakes the thread. One start-up
 * case runs in a child process so its exit code and error-box text can be read from outside.
 */
#include "tests/srv/srvui_fixture.h"

#include "tests/support/child_process.h"
#include "tests/support/hang_guard.h"
#include "tests/support/test_time.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Atomic because the control thread reads the clock while a test moves it on. Each SetUp resets it
// to 1000, the value a clip's f_last_play then records.
std::atomic<time_t> fake_now{1000};
time_t fake_clock() { return fake_now; }

/* The program's start against a server without "black.png" (argv: its URL,
 * then its HOST:PORT): prints what the error box would show; the control
 * thread must end the process itself. */
instance_t *child_app; /* a root for the leak check at exit */

// Without a URL the child exits with 2. argv[2] is copied only when given; the silent-library case
// passes it so the box can name HOST:PORT.
int no_black_main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    sim_client_init();
    instance_t *app = child_app = new instance_t();
    srvui_lock_init(app);
    strlcpy(app->srv.url, argv[1], sizeof(app->srv.url));
    if (argc > 2)
        strlcpy(app->srv.host, argv[2], sizeof(app->srv.host));
    app->ui.show_error = [](const char *title, const char *message) {
        fprintf(stderr, "box: %s | %s\n", title, message);
    };
    control_run(app);
    pthread_join(app->th_control, NULL);
    return 3; /* the thread returned: it should not have */
}
// Passes no_black_main to child_process_main_if_asked, so that start_self can run it as the child
// program. Initialising this constant is what makes the call.
const int as_program = child_process_main_if_asked(no_black_main);

class ControlTest : public SrvuiTest {
protected:
    void SetUp() override
    {
        SrvuiTest::SetUp();
        fake_now = 1000;
        // From here on, each time the program reads comes from the fake clock, so the uncue delays
        // below are produced by moving fake_now, not by sleeping.
        app->now = fake_clock;
    }
    void TearDown() override
    {
        // The thread is stopped before the base fixture tears down. quit() returns at once if a
        // test has already called it.
        quit();
        SrvuiTest::TearDown();
    }

    void start()
    {
        ASSERT_EQ(control_run(app), 0);
        running_ = true;
        // control_run returning 0 says nothing about the channel. The first entry on the server
        // list is the appended black frame.
        ASSERT_TRUE(wait_for([&] { return server_cookies().size() >= 1; }));
    }
    void quit()
    {
        if (!running_)
            return;
        running_ = false;
        // The guard is named control_stop and given 5000 ms, so a stop that hangs is reported
        // rather than blocking the run silently.
        hang_guard guard("control_stop", 5000);
        app->f_exit = 1;
        control_stop(app);
    }

    std::vector<std::string> server_cookies()
    {
        auto w = sim().lock();
        std::vector<std::string> out;
        for (const auto &c : w->channel.playlist)
            out.push_back(c.cookie);
        return out;
    }
    std::string current_cookie()
    {
        auto w = sim().lock();
        int idx = w->channel.idx;
        // An idx outside the list, such as -1 or one past the end, gives an empty cookie rather
        // than indexing the playlist.
        return idx >= 0 && idx < w->channel.count() ? w->channel.playlist[idx].cookie : "";
    }
    /* The server list is exactly `want` and the current clip `cur`. */
    bool server_is(const std::vector<std::string> &want, const std::string &cur)
    {
        return server_cookies() == want && current_cookie() == cur;
    }
    /* Raises a request under the lock and wakes the control thread. */
    void request(const std::function<void()> &raise)
    {
        srvui_lock_guard guard(app);
        raise();
        // Enqueuing NULL serves to wake the thread, so it sees the flags set during the same hold
        // of the lock.
        control_cmd_enqueue(app, NULL);
    }
    // slot indexes playlist_rels, the program's own list, whose positions differ from the server's
    // list, where black stands first.
    playlist_item_opts_t *opts(int slot) { return playlist_item_opts(app->playlist_rels[slot].c); }

    const std::string black = PLAYLIST_ITEM_COOKIE_BLACK;
    bool running_ = false;
};

TEST_F(ControlTest, StartRestsTheChannelOnOneBlackFrame)
{
    start();
    auto log = sim().calls();
    std::vector<std::string> methods;
    for (const auto &c : log)
        if (c.method != "VeltroxIO.GetStatus" && c.method != "VeltroxIO.PlaylistItems")
            methods.push_back(c.method);
    // Polls and list fetches are dropped because their number depends on timing. The six calls
    // left are the fixed start sequence, ending with the black.png lookup and its append.
    ASSERT_GE(methods.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(methods.begin(), methods.begin() + 6),
              (std::vector<std::string>{"VeltroxIO.Stop", "VeltroxIO.CuePlay",
                                        "VeltroxIO.PlaylistLoop", "VeltroxIO.Pause",
                                        "VeltroxLib.LibMetaItem", "VeltroxIO.PlaylistAppend"}));
    auto append = params_of("VeltroxIO.PlaylistAppend");
    ASSERT_EQ(append.size(), 6u);
    // The parameters are the library item, in frame 0, the value 1 for the one black frame, and in
    // slot 5 the cookie that marks the black clip.
    EXPECT_EQ(append[0].s, "black.png");
    EXPECT_EQ(append[1].i, 0);
    EXPECT_EQ(append[2].i, 1);
    EXPECT_EQ(append[5].s, black);
    EXPECT_EQ(params_of("VeltroxIO.PlaylistLoop")[0].i, 0);
}

TEST_F(ControlTest, NoBlackClipShowsTheBoxAndEndsWithStatusZero)
{
    // With black.png gone from the library root, the start's LibMetaItem lookup has no clip to
    // report.
    sim().lock()->library.folders["/"].items.erase("black.png");
    child_process p;
    // Only the URL is passed, so the child runs with argc 2 and no host.
    ASSERT_TRUE(p.start_self({url()}));
    ASSERT_TRUE(p.wait(10000));
    // Exit code 0 can only come from the control thread ending the process after the box, since
    // no_black_main would return 3.
    EXPECT_EQ(p.exit_code(), 0) << p.err();
    EXPECT_NE(p.err().find("box: NO black.png LIB ITEM | Check if black.png is present in the "
                           "library root"),
              std::string::npos)
        << p.err();
    EXPECT_TRUE(sim().calls("VeltroxIO.PlaylistAppend").empty());
}

/* A lookup of black.png left unanswered has not said the clip is missing:
 * the box says the server is not answering. */
TEST_F(ControlTest, SilentLibraryAtStartIsToldAsNotAnswering)
{
    // LibMetaItem gets no answer until resume(), so the lookup can neither find nor miss the clip.
    sim().hang_after("VeltroxLib.LibMetaItem");
    child_process p;
    ASSERT_TRUE(p.start_self({url(), hostport()}));
    ASSERT_TRUE(p.wait(test_ms(30000)));
    // The hang lasts through the child's whole run and is released only once it has exited.
    sim().resume();
    EXPECT_EQ(p.exit_code(), 0) << p.err();
    EXPECT_NE(p.err().find(std::string("box: Not answering | ") + hostport() +
                           " is not answering"),
              std::string::npos)
        << p.err();
    // An unanswered lookup must never be reported as a missing clip.
    EXPECT_EQ(p.err().find("NO black.png"), std::string::npos) << p.err();
}

TEST_F(ControlTest, FirstClipIsParkedBehindBlackAndTheNextFollowsIt)
{
    load(3);
    start();
    ASSERT_TRUE(wait_for([&] {
        return server_is({black, cookie_of(0), cookie_of(1)}, cookie_of(0));
    })) << ::testing::PrintToString(server_cookies());
    auto w = sim().lock();
    // Index 1 is c0. Position 0 with speed 0 means it waits paused on its first frame.
    EXPECT_EQ(w->channel.idx, 1);
    EXPECT_EQ(w->channel.pos, 0);
    EXPECT_EQ(w->channel.speed, 0);
}

TEST_F(ControlTest, StartWhileBlackIsCurrentMovesTheFirstClipToTheEndAndPlays)
{
    load(2);
    start();
    ASSERT_TRUE(wait_for([&] { return server_cookies().size() == 3; }));
    request([&] { app->cmd_queue.f_stop = 1; });
    ASSERT_TRUE(wait_for([&] { return current_cookie() == black; }));
    // The server turning to black is not enough. The control thread must have seen it as well, or
    // the start below could act on its older view of the list.
    ASSERT_TRUE(wait_for([&] {
        srvui_lock_guard guard(app);
        const veltrox_io_clip_t *cur = control_current_clip(app);
        return cur && black == cur->cookie;
    }));
    // Cleared so the first PlaylistMove and PlaylistSeekTo read below are the ones the start
    // caused.
    sim().clear_calls();

    request([&] { app->cmd_queue.f_start = 1; });
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.Play", 1, 5000));
    auto move = sim().calls("VeltroxIO.PlaylistMove");
    auto seek = sim().calls("VeltroxIO.PlaylistSeekTo");
    ASSERT_GE(move.size(), 1u);
    ASSERT_GE(seek.size(), 1u);
    // Moving index 1 to 3, the end of a three-entry list, gives {black, c1, c0}. The seek to index
    // 2, frame 0, then lands on c0.
    EXPECT_EQ(move[0].params[0].i, 1); /* c0 stood behind black */
    EXPECT_EQ(move[0].params[1].i, 3);
    EXPECT_EQ(seek[0].params[0].i, 2);
    EXPECT_EQ(seek[0].params[1].i, 0);
    /* Playing c0, with c1 right behind it again. */
    EXPECT_TRUE(wait_for([&] {
        auto list = server_cookies();
        return current_cookie() == cookie_of(0) && list.back() == cookie_of(1);
    })) << ::testing::PrintToString(server_cookies());
}

struct route_case {
    const char *name;
    int route;
    int stop_mode;
    bool next_behind; /* else parked at 0 with nothing behind the current clip */
};

class ControlRoute : public ControlTest, public ::testing::WithParamInterface<route_case> {};

TEST_P(ControlRoute, NextClipStandsWhereTheRouteWantsIt)
{
    const route_case &rc = GetParam();
    app->playlist_route = rc.route;
    load(3);
    // Only c0's stop mode is set, so the StopAtEnd and LastFrame cases differ from Cont in that
    // mode alone.
    opts(0)->stop_mode = rc.stop_mode;
    start();
    std::string c0 = cookie_of(0), c1 = cookie_of(1);
    if (rc.next_behind)
        EXPECT_TRUE(wait_for([&] { return server_is({black, c0, c1}, c0); }))
            << ::testing::PrintToString(server_cookies());
    else
        EXPECT_TRUE(wait_for([&] { return server_is({c1, black, c0}, c0); }))
            << ::testing::PrintToString(server_cookies());
}

// Unset (route 0), Cont, Loop and a LastFrame stop mode leave c1 right behind c0. Single and a
// StopAtEnd stop mode expect {c1, black, c0}, with nothing after c0.
INSTANTIATE_TEST_SUITE_P(
    Routes, ControlRoute,
    ::testing::Values(route_case{"Unset", 0, 0, true},
                      route_case{"Cont", UI_ITEM_PLAYLIST_ROUTE_CONT, 0, true},
                      route_case{"Loop", UI_ITEM_PLAYLIST_ROUTE_LOOP, 0, true},
                      route_case{"Single", UI_ITEM_PLAYLIST_ROUTE_SINGLE, 0, false},
                      route_case{"StopAtEnd", UI_ITEM_PLAYLIST_ROUTE_CONT,
                                 PLAYLIST_ITEM_BUTTON_HOW2STOP_AT_END, false},
                      route_case{"LastFrameActsAsNoStop", UI_ITEM_PLAYLIST_ROUTE_CONT,
                                 PLAYLIST_ITEM_BUTTON_HOW2STOP_LAST_FRAME, true}),
    [](const ::testing::TestParamInfo<route_case> &i) { return std::string(i.param.name); });

TEST_F(ControlTest, LoopRouteWrapsToTheFirstClip)
{
    app->playlist_route = UI_ITEM_PLAYLIST_ROUTE_LOOP;
    load(2);
    {
        srvui_lock_guard guard(app);
        opts(0)->f_cue_always = 1; /* stays on the server after playing */
    }
    start();
    std::string c0 = cookie_of(0), c1 = cookie_of(1);
    ASSERT_TRUE(wait_for([&] { return server_is({black, c0, c1}, c0); }));
    request([&] { app->cmd_queue.f_next = 1; });
    // With two clips, Next leaves {black, c1, c0}. c0 comes back behind c1 instead of leaving the
    // server, because cue-always keeps it.
    EXPECT_TRUE(wait_for([&] {
        auto list = server_cookies();
        return current_cookie() == c1 && list.size() == 3 && list[2] == c0 && list[1] == c1;
    })) << ::testing::PrintToString(server_cookies());
}

struct uncue_case {
    const char *name;
    int cue_always;
    int seconds_later;
    bool removed;
};

class ControlUncue : public ControlTest, public ::testing::WithParamInterface<uncue_case> {};

TEST_P(ControlUncue, PlayedClipLeavesTheServerTwoToThreeSecondsLater)
{
    const uncue_case &uc = GetParam();
    load(3);
    opts(0)->f_cue_always = uc.cue_always;
    start();
    std::string c0 = cookie_of(0), c1 = cookie_of(1);
    ASSERT_TRUE(wait_for([&] { return server_is({black, c0, c1}, c0); }));
    ASSERT_TRUE(wait_for([&] { /* the control thread has seen c0 play */
        srvui_lock_guard guard(app);
        // The fake clock read 1000 when c0 started, so this shows the thread recorded the play
        // time from the injected clock.
        return opts(0)->f_last_play == 1000;
    }));
    request([&] { app->cmd_queue.f_next = 1; });
    ASSERT_TRUE(wait_for([&] { return current_cookie() == c1; }));
    ASSERT_TRUE(wait_for([&] { return server_cookies().size() == 4; })); /* c2 behind c1 */
    // With f_last_play at 1000, the fake clock now reads 1002 or 1003, or 1030 in the cue-always
    // case. This clock is what the 2-to-3-second rule is measured on.
    fake_now += uc.seconds_later;
    auto present = [&] {
        auto list = server_cookies();
        return std::find(list.begin(), list.end(), c0) != list.end();
    };
    if (uc.removed) {
        EXPECT_TRUE(wait_for([&] { return !present(); }));
    } else {
        // There is nothing to wait for when the clip must stay, so the thread gets time for
        // several passes and the list is checked once.
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); /* several lazy passes */
        EXPECT_TRUE(present());
    }
}

// Two seconds after play keep c0 and three remove it. A clip marked cue-always stays even 30
// seconds on.
INSTANTIATE_TEST_SUITE_P(Uncue, ControlUncue,
                         ::testing::Values(uncue_case{"TwoSecondsKeeps", 0, 2, false},
                                           uncue_case{"ThreeSecondsRemoves", 0, 3, true},
                                           uncue_case{"CueAlwaysKeeps", 1, 30, false}),
                         [](const ::testing::TestParamInfo<uncue_case> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(ControlTest, LoopTogglesRepeatAndASecondCueMakesNoCall)
{
    load(3);
    start();
    std::string c0 = cookie_of(0), c2 = cookie_of(2);
    ASSERT_TRUE(wait_for([&] { return server_cookies().size() == 3; }));

    // The first toggle asks for 99999 repeats and the second returns to 1. Both address index 1,
    // where c0 stands behind black.
    for (int want : {99999, 1}) {
        size_t before = sim().calls("VeltroxIO.PlaylistRepeatClip").size();
        request([&] { opts(0)->f_req_loop++; });
        ASSERT_TRUE(sim().wait_calls("VeltroxIO.PlaylistRepeatClip", before + 1, 5000));
        auto call = sim().calls("VeltroxIO.PlaylistRepeatClip").back();
        EXPECT_EQ(call.params[0].i, 1);
        EXPECT_EQ(call.params[1].i, want);
    }

    request([&] { opts(2)->f_req_cue++; });
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.PlaylistInsert", 1, 5000));
    auto insert = sim().calls("VeltroxIO.PlaylistInsert")[0];
    // c2 is inserted at index 0, in front of black, and the cookie travels as parameter 6.
    EXPECT_EQ(insert.params[0].i, 0);
    EXPECT_EQ(insert.params[6].s, c2);
    ASSERT_TRUE(wait_for([&] { return server_cookies().size() == 4; }));
    // c2 is already on the server, so this cue request must be taken and cleared without a second
    // insert. The 50 ms sleep below gives a stray call time to appear.
    request([&] { opts(2)->f_req_cue++; });
    ASSERT_TRUE(wait_for([&] {
        srvui_lock_guard guard(app);
        return opts(2)->f_req_cue == 0;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sim().calls("VeltroxIO.PlaylistInsert").size(), 1u);
}

TEST_F(ControlTest, MixedRequestsRunInTheFixedOrderThenOneQueuedCommand)
{
    load(4);
    start();
    ASSERT_TRUE(wait_for([&] { return server_cookies().size() == 3; }));
    sim().clear_calls();
    {
        // The queued insert carries index 0, the file, in 0, out 5, two empty strings and the
        // cookie QUEUED. Everything is raised in one hold of the lock, so the thread sees all of
        // it at once.
        srvui_lock_guard guard(app);
        /* Raised in the reverse of the order they must run in. */
        control_cmd_enqueue(app, (void *)veltrox_playlist_insert, 0, (char *)"/clips/c9.mxf", 0, 5,
                            (char *)"", (char *)"", (char *)"QUEUED");
        app->cmd_queue.f_start = 1;
        app->cmd_queue.f_next = 1;
        app->cmd_queue.f_prev = 1;
        app->cmd_queue.f_stop = 1;
        opts(2)->f_delete = 1; /* just cued: removed again */
        opts(1)->f_req_seek_to = 1;
        opts(2)->f_req_cue = 1;
        opts(0)->f_req_loop = 1;
        opts(0)->f_req_in_out = 1;
        app->cmd_queue.f_seek.pos = 5;
        app->cmd_queue.f_seek.when = 1;
        control_cmd_enqueue(app, NULL);
    }
    // The queued command comes last, so its arrival marks the end of the pass.
    ASSERT_TRUE(wait_for([&] {
        for (const auto &c : sim().calls("VeltroxIO.PlaylistInsert"))
            if (c.params[6].s == "QUEUED")
                return true;
        return false;
    }));
    std::vector<std::string> order;
    for (const auto &c : sim().calls()) {
        const std::string &m = c.method;
        // Counting stops at the queued insert so that no later call enters the order.
        if (m == "VeltroxIO.PlaylistInsert" && c.params[6].s == "QUEUED") {
            order.push_back("queued");
            break;
        }
        if (m == "VeltroxIO.PlaylistResizeClip" || m == "VeltroxIO.PlaylistRepeatClip" ||
            m == "VeltroxIO.PlaylistInsert" || m == "VeltroxIO.PlaylistMove" ||
            m == "VeltroxIO.PlaylistRemove" || m == "VeltroxIO.Play")
            order.push_back(m.substr(m.find('.') + 1));
    }
    // Every flag's calls come before the queued command, even though the queue entry was made
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"PlaylistResizeClip", "PlaylistRepeatClip",
                                               "PlaylistInsert", "PlaylistMove",
                                               "PlaylistRemove", "PlaylistMove", "Play",
                                               "queued"}));
    srvui_lock_guard guard(app);
    EXPECT_EQ(app->playlist_rels[2].c, nullptr); /* freed by the delete step */
}

TEST_F(ControlTest, FailingInsertIsRetriedAtAModestRateAndQuitStaysPrompt)
{
    app->playlist_route = UI_ITEM_PLAYLIST_ROUTE_SINGLE;
    // Every PlaylistInsert is refused with the fault, so the thread keeps trying it.
    sim().fault("VeltroxIO.PlaylistInsert", 1, "no room");
    load(2);
    start();
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.PlaylistInsert", 1, 5000));
    size_t before = sim().calls("VeltroxIO.PlaylistInsert").size();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    size_t per_second = sim().calls("VeltroxIO.PlaylistInsert").size() - before;
    EXPECT_GE(per_second, 1u);   /* still tried */
    EXPECT_LE(per_second, 4u);   /* a refused call waits before it is tried again */
    auto t0 = std::chrono::steady_clock::now();
    quit();
    // Quit must not wait out a retry delay; it has to finish within 1.5 s, scaled by test_ms.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(test_ms(1500)));
}

} // namespace

namespace {

TEST_F(ControlTest, AfterAFailedFetchIndexesStayInsideTheKeptList)
{
    // The same two clips are loaded and placed on the server directly, with no black and with idx
    // 1 on c1, so both lists agree before the first fetch.
    load(2);
    {
        auto w = sim().lock();
        for (int i = 0; i < 2; i++) {
            sim::clip c;
            c.name = media(i);
            c.dur = 250;
            c.cookie = cookie_of(i);
            w->channel.playlist.push_back(c);
        }
        w->channel.idx = 1;
    }
    veltrox_status_t status;
    ASSERT_EQ(veltrox_getstatus(url(), &status), 0);
    // Called directly rather than through the thread. The fetch reads the two items and binds the
    // current clip to slot 1.
    control_get_playlist(&app->srv, &status, app, 1);
    {
        srvui_lock_guard guard(app);
        ASSERT_NE(control_current_clip(app), nullptr);
        EXPECT_EQ(control_current_clip(app)->cookie, cookie_of(1));
        EXPECT_EQ(control_playlist_find(app, app->playlist_rels[0].c), 0);
        EXPECT_EQ(control_rels_find(app, control_current_clip(app)->cookie), 1);
    }

    /* The server now reports a longer list that cannot be fetched. */
    sim().fault("VeltroxIO.PlaylistItems", 1, "busy");
    // A new generation forces a refetch, which the fault makes fail. Meanwhile count 9 and clip 7
    // point past the two items still kept.
    status.playlist_gen++;
    status.playlist_count = 9;
    status.clip_idx = 7;
    control_get_playlist(&app->srv, &status, app, 1);
    srvui_lock_guard guard(app);
    // The kept list stays at two entries. Index 7 lies outside it, so there is no current clip,
    // while slot lookups still resolve.
    EXPECT_EQ(app->playlist_srv.items_count, 2);
    EXPECT_EQ(control_current_clip(app), nullptr);
    EXPECT_EQ(control_playlist_find(app, app->playlist_rels[1].c), 1);
}

} // namespace

#include "client/veltrox_mark.h"
#include "tests/srv/srvui_call_indexes.h"

namespace {

std::atomic<int> silent_told{0};

/* Requests raised just as the channel hangs, before anything has noticed:
 * the control thread's refresh gets no answer, so each one is refused and
 * the window told; a refused loop toggle or unload changes nothing here
 * either. None is carried out from the failed poll's zeroed status,
 * neither while the channel hangs nor once it answers again; a request
 * made after that is carried out with the list as it stands. */
TEST_F(ControlTest, RequestsMetByAHungChannelAreRefusedNotReplayed)
{
    // Scoped so the 1000 ms call timeout holds for this test only. The destructor sets 0 back even
    // when an assertion returns early.
    struct short_calls {
        short_calls() { veltrox_call_timeout_set(1000); }
        ~short_calls() { veltrox_call_timeout_set(0); }
    } shorter;
    silent_told = 0;
    // Has the shape of a GLib source callback; returning FALSE asks not to be called again for
    // this tell.
    app->ui.channel_silent = [](gpointer) -> gboolean {
        silent_told++;
        return FALSE;
    };
    // Pending events of the default GLib main context are dispatched first, so a queued tell has
    // run before the count is read.
    auto told = [] {
        while (g_main_context_iteration(NULL, FALSE))
            ;
        return silent_told.load() > 0;
    };
    load(4);
    start();
    const std::string c0 = cookie_of(0), c1 = cookie_of(1), c3 = cookie_of(3);
    ASSERT_TRUE(wait_for([&] { return server_is({black, c0, c1}, c0); }))
        << ::testing::PrintToString(server_cookies());
    ASSERT_TRUE(wait_for([&] {
        srvui_lock_guard guard(app);
        const veltrox_io_clip_t *cur = control_current_clip(app);
        return app->playlist_srv.f_fresh && app->playlist_srv.items_count == 3 && cur &&
               c0 == cur->cookie;
    }));

    sim().hang();
    // Calls logged from here on are the only ones the refused requests could have caused.
    const size_t hung_at = sim().calls().size();
    request([&] {
        app->cmd_queue.f_start = 1;
        app->cmd_queue.f_stop = 1;
        app->cmd_queue.f_next = 1;
        app->cmd_queue.f_prev = 1;
        opts(2)->f_req_cue++;
        opts(0)->f_req_loop++;
        opts(3)->f_delete++;
    });
    // Allowed 20 s because the thread's refresh must first run into the 1 s call timeout before it
    // can refuse anything.
    ASSERT_TRUE(wait_for(told, 20000)) << "the window is told";
    ASSERT_TRUE(wait_for([&] {
        srvui_lock_guard guard(app);
        const auto &q = app->cmd_queue;
        return !q.f_start && !q.f_stop && !q.f_next && !q.f_prev && !opts(2)->f_req_cue &&
               !opts(0)->f_req_loop && opts(3) && !opts(3)->f_delete;
    })) << "every request is taken, and none is kept for later";
    {
        srvui_lock_guard guard(app);
        EXPECT_EQ(opts(0)->f_loop, 0) << "the refused toggle is undone";
        EXPECT_EQ(cookie_of(3), c3) << "the unloaded clip stands in its slot";
    }

    sim().resume();
    // A fresh list, result 0 and an answering server together show that the polls succeed again
    // after the hang.
    ASSERT_TRUE(wait_for(
        [&] {
            srvui_lock_guard guard(app);
            return app->playlist_srv.f_fresh && app->playlist_srv.status.result == 0 &&
                   veltrox_server_answering(url());
        },
        20000));
    /* Several answered polls later, the control thread has had its passes. */
    const size_t polls = calls("VeltroxIO.GetStatus").size();
    // Five more answered polls give the thread passes in which any kept request would have shown
    // up.
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.GetStatus", polls + 5, 10000));
    EXPECT_EQ(srvui_commands_since(sim().calls(), hung_at), std::vector<std::string>{})
        << "nothing of the refused requests reaches the channel";
    EXPECT_TRUE(server_is({black, c0, c1}, c0)) << ::testing::PrintToString(server_cookies());

    /* Answering again: Next goes to the clip behind, looked up afresh. */
    request([&] { app->cmd_queue.f_next = 1; });
    ASSERT_TRUE(wait_for([&] { return current_cookie() == c1; }));
    auto seek = sim().calls("VeltroxIO.PlaylistSeekTo");
    ASSERT_FALSE(seek.empty());
    // Index 2 is c1 in {black, c0, c1}, so the target was found in the list as it stands now.
    EXPECT_EQ(seek.back().params[0].i, 2);
    // Every index sent so far, before, during and after the hang, fits the three-entry server
    // list.
    EXPECT_EQ(srvui_calls_outside_list(sim().calls(), 3), std::vector<std::string>{});
}

} // namespace

namespace {

std::atomic<int> stop_silent_told{0};
std::atomic<int> stop_result_told{0};

/* Stop parks the channel on the black clip only once it took the pause: a
 * pause it refuses or does not answer leaves the clip where it plays, and
 * either is told in the words of the request's result. */
TEST_F(ControlTest, StopIsParkedOnBlackOnlyAfterThePauseIsTaken)
{
    struct short_calls {
        short_calls() { veltrox_call_timeout_set(1000); }
        ~short_calls()
        {
            veltrox_call_timeout_set(0);
            veltrox_marks_clear();
        }
    } shorter;
    stop_silent_told = 0;
    app->ui.channel_silent = [](gpointer) -> gboolean {
        stop_silent_told++;
        return FALSE;
    };
    // Counts the tells of a request's result; reset at the start of each case below.
    app->ui.request_told = [](gpointer) -> gboolean {
        stop_result_told++;
        return FALSE;
    };
    load(2);
    start();
    const std::string c0 = cookie_of(0), c1 = cookie_of(1);
    ASSERT_TRUE(wait_for([&] { return server_is({black, c0, c1}, c0); }))
        << ::testing::PrintToString(server_cookies());
    ASSERT_TRUE(wait_for([&] {
        srvui_lock_guard guard(app);
        const veltrox_io_clip_t *cur = control_current_clip(app);
        return app->playlist_srv.f_fresh && cur && c0 == cur->cookie;
    }));

    const struct {
        const char *what;
        bool answered;
    } cases[] = {{"refused", true}, {"unanswered", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().clear_calls();
        stop_result_told = 0;
        {
            srvui_lock_guard guard(app);
            // told gathers the text shown to the window, so clearing it makes each case search
            // only its own words.
            app->told.clear();
        }
        if (c.answered)
            sim().reply_with("VeltroxIO.Pause", sim::st({{"result", sim::i4(-5)}}));
        else
            sim().hang_after("VeltroxIO.Pause");
        request([&] { app->cmd_queue.f_stop = 1; });
        ASSERT_TRUE(sim().wait_calls("VeltroxIO.Pause", 1, 10000));
        ASSERT_TRUE(wait_for([] {
            while (g_main_context_iteration(NULL, FALSE))
                ;
            return stop_result_told.load() > 0;
        }, 20000)) << "the window is told";
        {
            srvui_lock_guard guard(app);
            EXPECT_NE(app->told.find(c.answered ? "The stop was refused by the server (-5: "
                                                : "The server did not answer the stop"),
                      std::string::npos)
                << app->told;
        }
        // The hang must end before the checks below, which need answered polls.
        if (!c.answered)
            sim().resume();
        ASSERT_TRUE(wait_for([&] {
            srvui_lock_guard guard(app);
            return !app->cmd_queue.f_stop && app->playlist_srv.status.result == 0 &&
                   veltrox_server_answering(url());
        }, 20000));
        const size_t polls = calls("VeltroxIO.GetStatus").size();
        // Three more polls give the thread time it would have used to seek onto black, had it been
        // going to.
        ASSERT_TRUE(sim().wait_calls("VeltroxIO.GetStatus", polls + 3, 10000));
        EXPECT_TRUE(calls("VeltroxIO.PlaylistSeekTo").empty()) << "not parked on black";
        EXPECT_EQ(current_cookie(), c0);
        if (c.answered) {
            EXPECT_EQ(stop_silent_told.load(), 0) << "a refusal is an answer";
        }
        // Drops the -5 reply and the hang, so the next case and the remaining polls get the
        // default answers.
        sim().clear_overrides();
    }
}

} // namespace
