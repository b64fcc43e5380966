/*
 * Drives the srv status thread against a simulated channel. srv_init prepares an srv_t from its
 * host and url. srv_run starts a thread that polls VeltroxIO.GetStatus and passes each status to
 * the callbacks in the slot table, and srv_stop joins that thread before srv_release. The fixture
 * logs each dispatch with its slot, new-flag, status copy, thread and time, and helper callbacks
 * block, clear themselves or wait on the GTK thread. Tests cover slot bookkeeping, which polls
 * count as new, failed and hung polls, connection reuse, prompt stops, the poll lock, and clearing
 * callbacks from another thread, from inside a callback and from the GTK thread.
 */
#include "common/srv/srv.h"

#include "client/strl.h"
#include "client/veltrox_mark.h"
#include "client/veltrox_pool.h"
#include "common/ui_g_idle_wrap.h"
#include "common/ui_gtk_thread.h"
#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"
#include "tests/support/http_server.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using steady = std::chrono::steady_clock;

long ms_between(steady::time_point a, steady::time_point b)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

/* Polls cond every 5 ms until it holds or timeout_ms pass. */
bool wait_until(const std::function<bool()> &cond, int timeout_ms)
{
    auto deadline = steady::now() + std::chrono::milliseconds(timeout_ms);
    // cond is tried before the deadline, so a condition that already holds returns true even with
    // timeout 0.
    while (!cond()) {
        if (steady::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/* Every dispatch, as the callbacks saw it. */
struct dispatch_log {
    struct entry {
        int slot;
        int f_new;
        veltrox_status_t status;
        std::thread::id thread;
        steady::time_point at;
    };

    std::mutex lock;
    std::condition_variable grown;
    std::vector<entry> entries;

    void add(int slot, int f_new, const veltrox_status_t *status)
    {
        std::lock_guard<std::mutex> guard(lock);
        entries.push_back({slot, f_new, *status, std::this_thread::get_id(), steady::now()});
        grown.notify_all();
    }

    bool wait_for(size_t n, int timeout_ms)
    {
        std::unique_lock<std::mutex> guard(lock);
        // Returns at once if n entries already exist; false means the time-out passed first.
        return grown.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                              [&] { return entries.size() >= n; });
    }

    std::vector<entry> snapshot()
    {
        std::lock_guard<std::mutex> guard(lock);
        return entries;
    }
};

struct slot_cookie {
    dispatch_log *log;
    int slot;
};

void record_status(srv_t *, veltrox_status_t *status, void *cookie, int f_new)
{
    auto *c = static_cast<slot_cookie *>(cookie);
    c->log->add(c->slot, f_new, status);
}

// Zeroes a status, copies in s.result and compares every byte: true when every field of s other
// than result is zero.
bool is_zero_but_result(const veltrox_status_t &s)
{
    veltrox_status_t zero;
    memset(&zero, 0, sizeof(zero));
    zero.result = s.result;
    return memcmp(&zero, &s, sizeof(s)) == 0;
}

/* A callback that stays in its call until the test lets it go. */
struct held_call {
    std::atomic<int> entered{0};
    std::atomic<int> returned{0};
    std::atomic<bool> release{false};
};

void hold_status(srv_t *, veltrox_status_t *, void *cookie, int)
{
    auto *h = static_cast<held_call *>(cookie);
    h->entered++;
    // Waits at most 5000 ms, so a test that never releases still lets the status thread go on.
    wait_until([h] { return h->release.load(); }, 5000);
    h->returned++;
}

struct self_clearing {
    srv_t *srv;
    int slot;
    std::atomic<int> calls{0};
    // Starts at 1, so a reading of 0 shows the callback's own clear ran and succeeded.
    std::atomic<int> clear_result{1};
};

void clear_myself(srv_t *srv, veltrox_status_t *, void *cookie, int)
{
    auto *s = static_cast<self_clearing *>(cookie);
    s->calls++;
    s->clear_result = srv_status_cb_clear(srv, s->slot);
}

/* The shape of the programs' panel callbacks: each waits until the GTK
 * thread has run its update. */
void count_gtk_update(std::atomic<int> *updates)
{
    (*updates)++;
}
G_IDLE_WRAP(count_gtk_update)

struct gtk_waiter {
    std::atomic<int> waiting{0};
    std::atomic<int> updates{0};
};

// Counts itself as waiting before handing the update to the GTK thread, so a test can see that the
// callback is inside.
void update_on_gtk_thread(srv_t *, veltrox_status_t *, void *cookie, int)
{
    auto *w = static_cast<gtk_waiter *>(cookie);
    w->waiting++;
    G_IDLE_WRAP_RUN_count_gtk_update(&w->updates);
}

class SrvTest : public SimTest {
protected:
    srv_t srv{};
    // True between a successful run() and stop(), which keeps TearDown from stopping a thread that
    // is not running.
    bool running = false;

    /* What the callbacks touch lives in the fixture, so that it outlives
     * the status thread, which TearDown stops. */
    dispatch_log log;
    // A deque keeps earlier elements in place on push_back, so cookies already handed to srv stay
    // valid as more are added.
    std::deque<slot_cookie> cookies;
    // Held through a pointer so a test can free it and show that a cleared callback is not called
    // again.
    std::unique_ptr<held_call> held = std::make_unique<held_call>();
    self_clearing self{&srv, 0};
    gtk_waiter waiter;

    slot_cookie *recorder(int slot)
    {
        cookies.push_back({&log, slot});
        return &cookies.back();
    }

    void SetUp() override
    {
        SimTest::SetUp();
        strlcpy(srv.host, hostport(), sizeof(srv.host));
        strlcpy(srv.url, url(), sizeof(srv.url));
        strlcpy(srv.title, "channel A", sizeof(srv.title));
        ASSERT_EQ(srv_init(&srv), 0);
    }

    void TearDown() override
    {
        stop();
        srv_release(&srv);
        SimTest::TearDown();
    }

    void run()
    {
        ASSERT_EQ(srv_run(&srv), 0);
        running = true;
    }

    int stop()
    {
        if (!running)
            return 0;
        hang_guard guard("srv_stop", 5000);
        // Cleared before the call, so TearDown does not call srv_stop again after a failing stop.
        running = false;
        return srv_stop(&srv);
    }

    size_t polls() { return sim().calls("VeltroxIO.GetStatus").size(); }
};

TEST_F(SrvTest, CallbackTableSlots)
{
    slot_cookie *c = recorder(0);

    EXPECT_EQ(srv_status_cb_add(&srv, record_status, c), 0);
    EXPECT_EQ(srv_status_cb_add(&srv, record_status, c), 1);
    EXPECT_EQ(srv_status_cb_add(&srv, record_status, c), 2);
    EXPECT_EQ(srv_status_cb_clear(&srv, 1), 0);
    // An empty slot gives -2, an index outside the table gives -14, and an add to a full table
    // gives -16.
    EXPECT_EQ(srv_status_cb_clear(&srv, 1), -2) << "an empty slot";
    EXPECT_EQ(srv_status_cb_add(&srv, record_status, c), 1) << "the first free slot";

    EXPECT_EQ(srv_status_cb_clear(&srv, 16), -14);
    EXPECT_EQ(srv_status_cb_clear(&srv, -1), -14);

    for (int i = 3; i < SRV_STATUS_CB_MAX; i++)
        EXPECT_EQ(srv_status_cb_add(&srv, record_status, c), i);
    EXPECT_EQ(srv_status_cb_add(&srv, record_status, c), -16);
    EXPECT_EQ(srv.cb[15].proc, record_status) << "a full table registers nothing";
}

TEST_F(SrvTest, FirstPollCountsAsChangeAndCallbacksRunInSlotOrder)
{
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(0)), 0);
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(1)), 1);
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(2)), 2);
    // Slot 1 is left empty, so each poll dispatches to slot 0 and then slot 2: even entries are
    // slot 0, odd entries are slot 2.
    ASSERT_EQ(srv_status_cb_clear(&srv, 1), 0);

    run();
    ASSERT_TRUE(log.wait_for(6, 3000));
    {
        auto seen = log.snapshot();
        for (size_t i = 0; i < 6; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].slot, i % 2 ? 2 : 0);
            // Six entries are three polls, and only the first poll's two entries, at indexes 0 and
            // 1, are flagged new.
            EXPECT_EQ(seen[i].f_new, i < 2) << "only the first poll is new";
            EXPECT_EQ(seen[i].status.result, 0);
            EXPECT_TRUE(is_zero_but_result(seen[i].status)) << "the idle channel answers zeros";
            EXPECT_NE(seen[i].thread, std::this_thread::get_id());
        }
        EXPECT_LT(ms_between(seen[0].at, seen[4].at), 4 * 1000)
            << "the short pause of good polls, not the second of failed ones";
    }

    /* A change is flagged on the one poll that brings it. */
    size_t before = log.snapshot().size();
    sim().lock()->channel.status = 1;
    ASSERT_TRUE(log.wait_for(before + 6, 3000));
    auto seen = log.snapshot();
    size_t first = before;
    while (first < seen.size() && seen[first].status.status != 1)
        first++;
    // The changed poll's two entries and the next poll's first entry must all be present.
    ASSERT_LT(first + 3, seen.size());
    EXPECT_EQ(seen[first].slot, 0);
    EXPECT_EQ(seen[first].f_new, 1);
    EXPECT_EQ(seen[first + 1].f_new, 1) << "slot 2 sees the same poll";
    // first + 2 is slot 0 on the following poll: its status is still 1 but it is no longer new.
    EXPECT_EQ(seen[first + 2].f_new, 0);
    EXPECT_EQ(seen[first + 2].status.status, 1);
}

/* The whole record is compared: a new cookie alone is a change. */
TEST_F(SrvTest, ChangeOfCookieAloneIsNew)
{
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(0)), 0);
    sim().lock()->channel.status = -1; /* the recording clip's cookie is reported */
    run();
    ASSERT_TRUE(log.wait_for(3, 3000));
    // With one slot each entry is one poll, and the third poll repeats the second.
    EXPECT_EQ(log.snapshot()[2].f_new, 0);

    size_t before = log.snapshot().size();
    sim().lock()->channel.rec.cookie = "take 2";
    // Waits for four more entries and for the latest one to carry the new cookie, so the changed
    // poll and at least one after it are logged.
    ASSERT_TRUE(wait_until([&] { return log.snapshot().size() >= before + 4 &&
                                        !strcmp(log.snapshot().back().status.cookie, "take 2"); },
                           3000));
    auto seen = log.snapshot();
    size_t first = before;
    while (first < seen.size() && strcmp(seen[first].status.cookie, "take 2"))
        first++;
    ASSERT_LT(first + 1, seen.size());
    ASSERT_GT(first, 0u);
    EXPECT_EQ(seen[first].f_new, 1);
    EXPECT_EQ(seen[first + 1].f_new, 0);

    // The last status before the change, given the new cookie, must equal the first changed status
    // byte for byte.
    veltrox_status_t old_with_new_cookie = seen[first - 1].status;
    strlcpy(old_with_new_cookie.cookie, "take 2", sizeof(old_with_new_cookie.cookie));
    EXPECT_EQ(memcmp(&old_with_new_cookie, &seen[first].status, sizeof(veltrox_status_t)), 0)
        << "nothing but the cookie changed";
}

TEST_F(SrvTest, FailedPollGivesZeroedStatusAndTheSlowerRetry)
{
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(0)), 0);
    std::string warning = std::string("srv_thread_proc: failed to connect to server ") +
                          hostport() + ", r=-14";

    stderr_capture err;
    run();
    ASSERT_TRUE(log.wait_for(1, 3000));
    sim().stop(); /* the channel goes offline */

    auto failed = [this] {
        std::vector<dispatch_log::entry> out;
        for (auto &e : log.snapshot())
            if (e.status.result)
                out.push_back(e);
        return out;
    };
    ASSERT_TRUE(wait_until([&] { return failed().size() >= 3; }, 5000));
    // Stopped before the final read of the log and of stderr, so no further failure can make the
    // two counts disagree.
    stop();

    auto seen = failed();
    for (size_t i = 0; i < seen.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].status.result, -14);
        EXPECT_TRUE(is_zero_but_result(seen[i].status)) << "an offline channel is all zeros";
        // Only the first failed status is new; the later ones equal it.
        EXPECT_EQ(seen[i].f_new, i == 0) << "repeated failures are no change";
    }
    // Failed polls are retried at least 900 ms apart.
    EXPECT_GE(ms_between(seen[0].at, seen[1].at), 900);
    EXPECT_GE(ms_between(seen[1].at, seen[2].at), 900);

    std::string text = err.take();
    EXPECT_GE(count_of(text, warning), 2) << text;
    EXPECT_EQ(count_of(text, warning), (int)seen.size()) << "one warning per failed poll";
}

/* A server that takes the connection and never answers: a stop asked
 * during the poll returns within one poll time-out, and the poll fails like
 * any failed call, the channel offline and its server marked. */
TEST_F(SrvTest, HungServerGoesOfflineAndStopsWithinOnePollTimeOut)
{
    http_server hung;
    ASSERT_TRUE(hung.start());
    hung.respond(200, "", 120000);
    std::string url = hung.base_url() + "/RPC2";
    strlcpy(srv.url, url.c_str(), sizeof(srv.url));
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(0)), 0);

    stderr_capture err;
    run();
    // Stops only once the poll has reached the hung server, so srv_stop meets a poll in progress.
    ASSERT_TRUE(hung.wait_requests(1, 3000));
    steady::time_point begin = steady::now();
    {
        hang_guard guard("srv_stop on a hung server", VELTROX_CALL_TIMEOUT_MS + 5000);
        // Cleared here because srv_stop is called directly below, which keeps TearDown from
        // calling it again.
        running = false;
        EXPECT_EQ(0, srv_stop(&srv));
    }
    long stop_ms = ms_between(begin, steady::now());
    // The stop ends between 1500 ms before and test_ms(500) after VELTROX_POLL_TIMEOUT_MS: it
    // waits out the held poll and no longer.
    EXPECT_LE(stop_ms, VELTROX_POLL_TIMEOUT_MS + test_ms(500));
    EXPECT_GE(stop_ms, VELTROX_POLL_TIMEOUT_MS - 1500) << "the poll was really held";
    EXPECT_FALSE(veltrox_server_answering(url.c_str()));

    // The held poll is the only dispatch: it is offline, with result -14 and every other field
    // zero.
    ASSERT_EQ(1u, log.snapshot().size());
    auto offline = log.snapshot()[0];
    EXPECT_EQ(-14, offline.status.result);
    EXPECT_TRUE(is_zero_but_result(offline.status));
    std::string text = err.take();
    EXPECT_EQ(1, count_of(text, "veltrox_getstatus: xmlrpc_client_callX(" + url)) << text;
}

/* Five channels polled at once (four players and a preview): each keeps
 * its one connection for all its polls, and stopping the channels and the
 * servers stays prompt with the connections open. */
void expect_every_channel_reuses_its_connection()
{
    const int channels = 5, polls = 10;
    std::vector<std::unique_ptr<sim::server>> sims;
    std::vector<std::unique_ptr<srv_t>> srvs;
    for (int i = 0; i < channels; i++) {
        sims.emplace_back(new sim::server());
        ASSERT_TRUE(sims.back()->start());
        // Held through unique_ptr so each srv_t keeps its address while the vector grows.
        srvs.emplace_back(new srv_t{});
        srv_t *s = srvs.back().get();
        strlcpy(s->host, sims.back()->hostport().c_str(), sizeof(s->host));
        strlcpy(s->url, sims.back()->url().c_str(), sizeof(s->url));
        ASSERT_EQ(0, srv_init(s));
        ASSERT_EQ(0, srv_run(s));
    }
    for (auto &sim : sims)
        EXPECT_TRUE(sim->wait_calls("VeltroxIO.GetStatus", polls, 10000));

    steady::time_point begin = steady::now();
    for (auto &s : srvs) {
        hang_guard guard("srv_stop", 5000);
        srv_stop(s.get());
        srv_release(s.get());
    }
    for (int i = 0; i < channels; i++) {
        EXPECT_GE(sims[i]->calls("VeltroxIO.GetStatus").size(), (size_t)polls);
        // Ten or more polls came over one connection, so the status thread keeps its client
        // between polls.
        EXPECT_EQ(1u, sims[i]->connections()) << "channel " << i;
        hang_guard guard("stopping a server with an open connection", 5000);
        sims[i]->stop();
    }
    EXPECT_LT(ms_between(begin, steady::now()), test_ms(1500));
}

TEST_F(SrvTest, EveryChannelReusesItsConnection)
{
    expect_every_channel_reuses_its_connection();
}

/* A busy spell first: as many threads as the pool has clients each held
 * one at once, then ended. The channels' status threads started after it
 * still keep a client, and so a connection, of their own. */
TEST_F(SrvTest, ChannelsStartedAfterEndedThreadsReuseTheirConnections)
{
    std::atomic<int> holding{0};
    std::vector<std::thread> spell;
    // Each thread takes a pool client and waits until all of them hold one, so every client is in
    // use at once before any is given back.
    for (int i = 0; i < VELTROX_POOL_SIZE; i++)
        spell.emplace_back([&holding] {
            xmlrpc_env env;
            veltrox_http_t *client = nullptr;
            xmlrpc_env_init(&env);
            int slot = veltrox_pool_take(&env, &client);
            xmlrpc_env_clean(&env);
            holding++;
            wait_until([&holding] { return holding == VELTROX_POOL_SIZE; }, 5000);
            veltrox_pool_give(slot);
        });
    {
        hang_guard guard("joining the busy spell", 10000);
        for (auto &t : spell)
            t.join();
    }
    ASSERT_EQ(VELTROX_POOL_SIZE, holding.load());
    expect_every_channel_reuses_its_connection();
}

TEST_F(SrvTest, StopJoinsPromptlyAndRunStartsAfresh)
{
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(0)), 0);

    stderr_capture err;
    run();
    ASSERT_TRUE(log.wait_for(2, 3000));
    auto t0 = steady::now();
    EXPECT_EQ(stop(), 0);
    // The stop lands in the short pause after a good poll and must end within test_ms(500).
    EXPECT_LT(ms_between(t0, steady::now()), test_ms(500));

    char srv_addr[32];
    // The log lines name the srv by its %p address, formatted the same way here.
    snprintf(srv_addr, sizeof(srv_addr), "%p", (void *)&srv);
    std::string text = err.take();
    EXPECT_EQ(count_of(text, std::string("srv_thread_proc: started (host=") + hostport() +
                                 "), srv=" + srv_addr + "\n"), 1) << text;
    EXPECT_EQ(count_of(text, std::string("srv_thread_proc: exiting (host=") + hostport() +
                                 "), srv=" + srv_addr + "\n"), 1) << text;

    /* Run again: polling resumes and its first poll is new once more. */
    size_t before = log.snapshot().size();
    run();
    ASSERT_TRUE(log.wait_for(before + 2, 3000));
    auto seen = log.snapshot();
    // The restarted thread's first poll is new again even though the status did not change.
    EXPECT_EQ(seen[before].f_new, 1);
    EXPECT_EQ(seen[before + 1].f_new, 0);

    /* Also promptly while it waits out the pause after a failure. */
    sim().stop();
    // Waits for a failed dispatch, so the stop below falls in the pause after a failure.
    ASSERT_TRUE(wait_until([&] { return log.snapshot().back().status.result != 0; }, 3000));
    t0 = steady::now();
    EXPECT_EQ(stop(), 0);
    EXPECT_LT(ms_between(t0, steady::now()), 1000) << "not the rest of the pause";
}

TEST_F(SrvTest, PollLockHoldsOffTheStatusThread)
{
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(0)), 0);
    run();
    ASSERT_TRUE(log.wait_for(1, 3000));

    // While the lock is held the status thread makes no GetStatus call, which is checked over 300
    // ms.
    srv_status_update_lock(&srv);
    size_t held = polls();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(polls(), held) << "no poll while the lock is held";

    /* The holder's own poll is dispatched on its thread. */
    size_t before = log.snapshot().size();
    // srv_status_update polls once and dispatches before it returns, so the new entry is already
    // in the log.
    EXPECT_EQ(srv_status_update(&srv), 0);
    auto seen = log.snapshot();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().thread, std::this_thread::get_id());
    srv_status_update_unlock(&srv);

    EXPECT_TRUE(sim().wait_calls("VeltroxIO.GetStatus", held + 3, 3000));
}


TEST_F(SrvTest, AfterClearTheCallbackIsNeverCalledAgain)
{
    ASSERT_EQ(srv_status_cb_add(&srv, hold_status, held.get()), 0);
    run();
    ASSERT_TRUE(wait_until([&] { return held->entered > 0; }, 3000));

    /* The clear waits for the call in progress, whose cookie goes next. */
    std::atomic<bool> cleared{false};
    // The clear runs on another thread while slot 0's callback is held inside its call.
    std::thread clearer([&] {
        EXPECT_EQ(srv_status_cb_clear(&srv, 0), 0);
        cleared = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(cleared) << "clear returned while its callback was still running";
    held->release = true;
    {
        hang_guard guard("srv_status_cb_clear", 5000);
        clearer.join();
    }
    // Every call that entered has returned, so none is in flight when the cookie is freed.
    EXPECT_EQ(held->returned.load(), held->entered.load());
    held.reset(); /* a later call would touch freed memory */

    size_t now = polls();
    EXPECT_TRUE(sim().wait_calls("VeltroxIO.GetStatus", now + 3, 3000));
}


TEST_F(SrvTest, CallbackMayClearItsOwnSlot)
{
    self.slot = srv_status_cb_add(&srv, clear_myself, &self);
    ASSERT_EQ(self.slot, 0);
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, recorder(1)), 1);

    run();
    // Three dispatches to slot 1 show that the status thread went on after slot 0 cleared itself.
    ASSERT_TRUE(log.wait_for(3, 3000)) << "the status thread must not wait for itself";
    // Slot 0 ran only once: its own clear took effect before the next poll.
    EXPECT_EQ(self.calls.load(), 1);
    EXPECT_EQ(self.clear_result.load(), 0);
}


TEST_F(SrvTest, GtkThreadAddsAndClearsWhileACallbackWaitsForIt)
{
    gui_harness_init();
    ui_gtk_thread_init();
    slot_cookie *c = recorder(1);
    // Slot 0 makes the status thread wait on this thread, and slot 1 would run after it on each
    // poll.
    ASSERT_EQ(srv_status_cb_add(&srv, update_on_gtk_thread, &waiter), 0);
    ASSERT_EQ(srv_status_cb_add(&srv, record_status, c), 1);

    run();
    /* Not pumping: the callback in slot 0 now waits for this thread. */
    ASSERT_TRUE(wait_until([&] { return waiter.waiting > 0; }, 3000));
    {
        hang_guard guard("callback add and clear on the GTK thread", 3000);
        // Add and clear run on the very thread a callback is waiting for, and they must finish
        // within 3000 ms.
        EXPECT_EQ(srv_status_cb_clear(&srv, 1), 0);
        EXPECT_EQ(srv_status_cb_add(&srv, record_status, c), 1);
        EXPECT_EQ(srv_status_cb_clear(&srv, 1), 0);
    }
    EXPECT_EQ(waiter.updates.load(), 0);

    // Pumping lets the updates run, and three updates mean three polls went through slot 0.
    ASSERT_TRUE(gui_pump_until([&] { return waiter.updates >= 3; }, 5000));
    EXPECT_TRUE(log.snapshot().empty()) << "slot 1 was cleared before its first call";

    /* The GTK thread never joins a thread that may wait for it: stop from a
     * worker and keep the main loop running meanwhile. */
    std::atomic<bool> stopped{false};
    // srv_stop runs on a worker while this thread pumps, because slot 0's callback needs the main
    // loop before the status thread can return.
    std::thread stopper([&] {
        stop();
        stopped = true;
    });
    EXPECT_TRUE(gui_pump_until([&] { return stopped.load(); }, 5000));
    stopper.join();
}

} // namespace

TEST_F(SrvTest, StopWithoutRunAndStopTwiceAreHarmless)
{
    hang_guard guard("srv_stop without run", 5000);
    EXPECT_EQ(srv_stop(&srv), 0) << "a channel that never ran has nothing to join";

    run();
    EXPECT_EQ(stop(), 0);
    // A second srv_stop after stop() also returns 0.
    EXPECT_EQ(srv_stop(&srv), 0) << "already joined";
}
