#include "client/veltrox.h"
#include "client/veltrox_pool.h"
#include "tests/support/hang_guard.h"
#include "tests/support/net_ports.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using steady = std::chrono::steady_clock;

/* A short call time-out keeps the waits of these tests small; a call
 * refused at once is told from one that waited it by half of it. */
const int call_timeout_ms = TEST_HANG_CALL_TIMEOUT_MS;

long ms_of(const std::function<void()> &f)
{
    steady::time_point begin = steady::now();
    f();
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - begin)
        .count();
}

/* Runs f on a thread of the given kind and waits for it. */
void on_thread(void (*role)(void), const std::function<void()> &f)
{
    std::thread t([&] {
        if (role)
            role();
        f();
    });
    hang_guard guard("a call on its own thread", 20000);
    t.join();
}

class MarkTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        veltrox_call_timeout_set(call_timeout_ms);
    }
    void TearDown() override
    {
        sim().resume();
        veltrox_marks_clear();
        veltrox_call_timeout_set(0);
        veltrox_mark_expiry_set(0);
        SimTest::TearDown();
    }

    /* The first call of a window's thread against the hung server: one
     * time-out, then the server is marked. */
    void hang_and_time_out()
    {
        sim().hang();
        on_thread(veltrox_thread_never_waits, [&] {
            long ms = ms_of([&] { EXPECT_EQ(veltrox_stop(url()), -14); });
            EXPECT_TRUE(veltrox_unanswered());
            EXPECT_GE(ms, call_timeout_ms - 50);
            EXPECT_LT(ms, call_timeout_ms + test_ms(2000));
        });
        ASSERT_FALSE(veltrox_server_answering(url()));
    }

    /* The window's thread calls Pause every 20 ms until one call reaches the
     * server; every call before it is refused without being sent (how soon
     * is a figure of the hang bench), so it waits no time-out. */
    struct tried {
        int result = 0;
        int refused = 0;
        steady::time_point at; /* when the call that reached began */
    };
    tried pause_until_tried()
    {
        tried t;
        size_t before = sim().calls("VeltroxIO.Pause").size();
        on_thread(veltrox_thread_never_waits, [&] {
            for (;;) {
                t.at = steady::now();
                long ms = ms_of([&] { t.result = veltrox_pause(url()); });
                if (sim().calls("VeltroxIO.Pause").size() > before)
                    return;
                EXPECT_EQ(t.result, -14);
                EXPECT_TRUE(veltrox_unanswered());
                EXPECT_LT(ms, call_timeout_ms) << "a refused call waits no time-out";
                t.refused++;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        return t;
    }
};

/* What a failed call was: the transport's failures got no answer, a
 * server's fault or negative result is an answer. */
TEST_F(MarkTest, TransportFailuresAreToldFromTheServersOwnRefusals)
{
    std::string closed = "http://" + closed_hostport() + "/RPC2";
    struct {
        const char *what;
        std::function<int()> call;
        int result;
        bool unanswered;
    } cases[] = {
        {"answered", [&] { return veltrox_stop(url()); }, 0, false},
        {"negative result", [&] {
             sim().reply_with("VeltroxIO.Pause", sim::st({{"result", sim::i4(-5)}}));
             return veltrox_pause(url());
         }, -5, false},
        {"fault", [&] {
             sim().fault("VeltroxIO.CuePlay", 3, "refused");
             return veltrox_cue_play(url());
         }, -14, false},
        {"connection refused", [&] { return veltrox_stop(&closed[0]); }, -14, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        on_thread(veltrox_thread_never_waits, [&] {
            EXPECT_EQ(c.call(), c.result);
            EXPECT_EQ(veltrox_unanswered() != 0, c.unanswered);
        });
    }
    EXPECT_TRUE(veltrox_server_answering(&closed[0])) << "only a time-out marks";
    EXPECT_TRUE(veltrox_server_answering(url()));
}

/* After one time-out the window's thread fails at once, with the same code
 * and line, without the call reaching the server; a worker still waits. */
TEST_F(MarkTest, MarkedServerFailsTheWindowsCallsAtOnce)
{
    stderr_capture err;
    hang_and_time_out();
    size_t reached = sim().calls().size();

    on_thread(veltrox_thread_never_waits, [&] {
        long ms = ms_of([&] {
            EXPECT_EQ(veltrox_playlist_clear(url()), -14);
            EXPECT_EQ(veltrox_cue_play(url()), -14);
        });
        EXPECT_LT(ms, call_timeout_ms / 2) << "no time-out waited";
        EXPECT_TRUE(veltrox_unanswered());
    });
    EXPECT_EQ(sim().calls().size(), reached) << "nothing was sent";

    std::string text = err.take();
    size_t at = text.find("VeltroxIO.Stop) failed: ");
    ASSERT_NE(at, std::string::npos) << text;
    std::string line = text.substr(at + 14, text.find('\n', at) - at - 14);
    EXPECT_NE(line.find("timed out"), std::string::npos) << line;
    EXPECT_EQ(count_of(text, "VeltroxIO.PlaylistClear" + line), 1) << text;
    EXPECT_EQ(count_of(text, "VeltroxIO.CuePlay" + line), 1) << text;

    /* Any other thread still tries the server, and waits its time-out. */
    on_thread(nullptr, [&] {
        long ms = ms_of([&] { EXPECT_EQ(veltrox_pause(url()), -14); });
        EXPECT_GE(ms, call_timeout_ms - 50);
    });
    EXPECT_EQ(sim().calls("VeltroxIO.Pause").size(), 1u);
}

/* Status polls go on reaching a marked server, give up after their own
 * time-out, and the first answered one clears the mark. */
TEST_F(MarkTest, AnsweredPollClearsTheMark)
{
    hang_and_time_out();
    veltrox_call_timeout_set(0); /* the poll's time-out is its own */
    on_thread(veltrox_thread_polls, [&] {
        long ms = ms_of([&] {
            veltrox_status_t st;
            EXPECT_EQ(veltrox_getstatus(url(), &st), -14);
        });
        EXPECT_GE(ms, VELTROX_POLL_TIMEOUT_MS - 100);
        EXPECT_LT(ms, VELTROX_POLL_TIMEOUT_MS + test_ms(2000));
    });
    EXPECT_EQ(sim().calls("VeltroxIO.GetStatus").size(), 1u);
    EXPECT_FALSE(veltrox_server_answering(url()));

    sim().resume();
    on_thread(veltrox_thread_polls, [&] {
        veltrox_status_t st;
        EXPECT_EQ(veltrox_getstatus(url(), &st), 0);
    });
    EXPECT_TRUE(veltrox_server_answering(url()));
    on_thread(veltrox_thread_never_waits, [&] {
        EXPECT_EQ(veltrox_stop(url()), 0);
        EXPECT_FALSE(veltrox_unanswered());
    });
}

/* A mark that nothing clears expires: the window's calls fail at once for
 * its interval, then the next one is tried; a server still hung costs that
 * one call a time-out and is marked anew, and once it answers, the next
 * try after the interval clears the mark. */
TEST_F(MarkTest, MarkExpiresAndTheNextCallIsTriedAgain)
{
    const int expiry_ms = 1500;
    veltrox_mark_expiry_set(expiry_ms);
    hang_and_time_out();
    steady::time_point marked = steady::now();

    tried t = pause_until_tried();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(t.at - marked).count(),
              expiry_ms - 300);
    EXPECT_GT(t.refused, 0);
    EXPECT_EQ(t.result, -14) << "still hung: the try timed out";
    EXPECT_FALSE(veltrox_server_answering(url()));
    EXPECT_EQ(sim().calls("VeltroxIO.Pause").size(), 1u);

    sim().resume();
    marked = steady::now();
    t = pause_until_tried();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(t.at - marked).count(),
              expiry_ms - 300)
        << "the timed-out try started the interval again";
    EXPECT_GT(t.refused, 0);
    EXPECT_EQ(t.result, 0);
    EXPECT_TRUE(veltrox_server_answering(url()));
    on_thread(veltrox_thread_never_waits, [&] {
        EXPECT_EQ(veltrox_stop(url()), 0);
        EXPECT_FALSE(veltrox_unanswered());
    });
}

/* Once the program closes, a call in progress gives up within the grace
 * and about a second, and every thread's call to a marked server fails at
 * once. */
TEST_F(MarkTest, ClosingCutsWaitsShort)
{
    veltrox_call_timeout_set(0);
    sim().hang();
    long ms = 0;
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        veltrox_closing(300);
    });
    on_thread(nullptr, [&] { ms = ms_of([&] { EXPECT_EQ(veltrox_stop(url()), -14); }); });
    closer.join();
    EXPECT_LT(ms, 200 + 300 + test_ms(1000)) << "the full time-out is 9 s";

    veltrox_marks_clear();
    veltrox_call_timeout_set(call_timeout_ms);
    hang_and_time_out();
    veltrox_closing(1000);
    on_thread(nullptr, [&] {
        EXPECT_LT(ms_of([&] { EXPECT_EQ(veltrox_stop(url()), -14); }), call_timeout_ms / 2)
            << "no time-out waited";
    });
}

} // namespace
