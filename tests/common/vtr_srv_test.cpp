#include "common/vtr/vtr_srv.h"

#include "common/ui_gtk_thread.h"
#include "common/vtr/vtr_cmd.h"
#include "tests/support/child_process.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/vtr_deck.h"
#include "tests/support/test_time.h"
#include "tests/support/vtr_probe.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const int as_program = child_process_main_if_asked(vtr_probe_main);

struct event {
    int tag; /* which registration was called */
    int state;
    int value;
    bool operator==(const event &o) const
    {
        return tag == o.tag && state == o.state && value == o.value;
    }
};

std::ostream &operator<<(std::ostream &os, const event &e)
{
    return os << "{" << e.tag << ", " << e.state << ", 0x" << std::hex << e.value << std::dec << "}";
}

class recorder {
public:
    struct slot {
        recorder *r;
        int tag;
    };

    static void cb(vtr_srv_t *, int state, int value, void *cookie)
    {
        slot *s = static_cast<slot *>(cookie);
        std::lock_guard<std::mutex> guard(s->r->lock_);
        s->r->events_.push_back({s->tag, state, value});
        s->r->cond_.notify_all();
    }

    void *cookie(int tag)
    {
        slots_.push_back(new slot{this, tag});
        return slots_.back();
    }

    ~recorder()
    {
        for (slot *s : slots_)
            delete s;
    }

    std::vector<event> take()
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<event> e;
        e.swap(events_);
        return e;
    }

    std::vector<event> snapshot()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }

    bool wait_for(const event &e, int timeout_ms)
    {
        std::unique_lock<std::mutex> guard(lock_);
        return cond_.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] {
            for (const event &x : events_)
                if (x == e)
                    return true;
            return false;
        });
    }

private:
    std::mutex lock_;
    std::condition_variable cond_;
    std::vector<event> events_;
    std::vector<slot *> slots_;
};

bool wait_until(const std::function<bool()> &cond, int timeout_ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/* The service is stopped from a worker, as the suite does. */
int on_worker(const std::function<int()> &fn)
{
    int r = 0;
    std::thread th([&] { r = fn(); });
    th.join();
    return r;
}

enum { TAG_ONLINE = 1, TAG_MODEL, TAG_TC, TAG_STOP_BIT, TAG_PLAY_BIT, TAG_LOCAL_BIT };

class VtrSrvTest : public ::testing::Test {
protected:
    vtr_deck deck;
    vtr_srv_t *srv = vtr_srv_create();
    recorder rec;

    void SetUp() override
    {
        ASSERT_FALSE(deck.path().empty()) << "no pseudo-terminal";
        ASSERT_NE(nullptr, srv);
        ASSERT_EQ(0, vtr_srv_set(srv, VTR_SRV_PORT, deck.path().c_str()));
        deck.set_model(0x2031);
        deck.set_tc(0x00001000);
    }

    void TearDown() override
    {
        if (srv) {
            EXPECT_EQ(0, on_worker([&] { return vtr_srv_destroy(srv); }));
        }
    }

    /* Online first, then model, timecode and the STOP, PLAY and LOCAL bits:
     * the newest registration (LOCAL) is called first. */
    void register_all()
    {
        ASSERT_EQ(0, vtr_srv_reg_state_cb(srv, VTR_SRV_ONLINE, -1, recorder::cb, rec.cookie(TAG_ONLINE)));
        ASSERT_EQ(0, vtr_srv_reg_state_cb(srv, VTR_SRV_MODEL, -1, recorder::cb, rec.cookie(TAG_MODEL)));
        ASSERT_EQ(0, vtr_srv_reg_state_cb(srv, VTR_SRV_TC, -1, recorder::cb, rec.cookie(TAG_TC)));
        ASSERT_EQ(0, vtr_srv_reg_state_cb(srv, VTR_SRV_BIT, VTR_BIT_STOP_TEST, recorder::cb,
                                          rec.cookie(TAG_STOP_BIT)));
        ASSERT_EQ(0, vtr_srv_reg_state_cb(srv, VTR_SRV_BIT, VTR_BIT_PLAY, recorder::cb,
                                          rec.cookie(TAG_PLAY_BIT)));
        ASSERT_EQ(0, vtr_srv_reg_state_cb(srv, VTR_SRV_BIT, VTR_BIT_LOCAL, recorder::cb,
                                          rec.cookie(TAG_LOCAL_BIT)));
    }

    static constexpr int VTR_BIT_STOP_TEST = 0x120;

    int get(int param)
    {
        int v = -1;
        EXPECT_EQ(0, vtr_srv_get(srv, param, &v));
        return v;
    }

    int bit(int b)
    {
        int v = -1;
        EXPECT_EQ(0, vtr_srv_get(srv, VTR_SRV_BIT, b, &v));
        return v;
    }

    bool wait_online(int timeout_ms = 3000)
    {
        return wait_until([&] { return get(VTR_SRV_ONLINE) == 1; }, timeout_ms);
    }

    /* A reply the deck gives too late on a busy machine times out (-5);
     * anything else is the answer. */
    int send_sync_patiently(unsigned char *buf, int cmd)
    {
        int r = -5;
        for (int i = 0; i < 5 && r == -5; i++)
            r = vtr_srv_send_cmd_sync(srv, buf, cmd);
        return r;
    }

    int count_events(const std::vector<event> &ev, int state, int value)
    {
        int n = 0;
        for (const event &e : ev)
            n += e.state == state && e.value == value;
        return n;
    }
};

} // namespace

TEST_F(VtrSrvTest, ComesOnlineWithDeviceTypeThenPollsStatusPairsBetweenTimes)
{
    register_all();
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(rec.wait_for({TAG_STOP_BIT, 5, 0x120}, 3000));
    ASSERT_TRUE(rec.wait_for({TAG_TC, VTR_SRV_TC, 0x1000}, 3000));

    /* The first reply brings the machine online with its model, newest
     * registration first; the timecode and bits follow as they are read. */
    std::vector<event> ev = rec.snapshot();
    ASSERT_GE(ev.size(), 4u);
    EXPECT_EQ((event{TAG_MODEL, VTR_SRV_MODEL, 0x2031}), ev[0]);
    EXPECT_EQ((event{TAG_ONLINE, VTR_SRV_ONLINE, 1}), ev[1]);
    EXPECT_LE(1, count_events(ev, VTR_SRV_TC, 0x00001000));
    EXPECT_EQ(0, count_events(ev, VTR_SRV_BIT, VTR_BIT_PLAY)) << "a clear bit that stays clear";

    /* From a device type request on, status pairs 0 to 8 between time
     * senses. A busy machine may drop a reply and start it over, so any
     * run from a device type request counts. */
    const struct {
        const char *name;
        int data;
    } want[] = {{"DEVICE_TYPE_REQUEST", -1}, {"STATUS_SENSE", 0x02}, {"CURRENT_TIME_SENSE", 0x03},
                {"STATUS_SENSE", 0x22},      {"CURRENT_TIME_SENSE", 0x03}, {"STATUS_SENSE", 0x42},
                {"CURRENT_TIME_SENSE", 0x03}, {"STATUS_SENSE", 0x62}, {"CURRENT_TIME_SENSE", 0x03},
                {"STATUS_SENSE", 0x82},      {"CURRENT_TIME_SENSE", 0x03}, {"STATUS_SENSE", 0x02}};
    const size_t n = sizeof(want) / sizeof(want[0]);
    auto run_found = [&] {
        std::vector<vtr_deck::frame> log = deck.log();
        for (size_t start = 0; start + n <= log.size(); start++) {
            size_t i = 0;
            while (i < n && log[start + i].name == want[i].name &&
                   (want[i].data < 0 || log[start + i].bytes[2] == want[i].data))
                i++;
            if (i == n)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(wait_until(run_found, 5000));
    EXPECT_EQ("DEVICE_TYPE_REQUEST", deck.log().at(0).name);
    /* Read while online: a drop-out clears them until they are read again. */
    EXPECT_TRUE(wait_until([&] { return get(VTR_SRV_MODEL) == 0x2031 && get(VTR_SRV_TC) == 0x00001000; },
                           5000));
}

TEST_F(VtrSrvTest, SilencedDeckGoesOfflineOnceAndIsAskedItsTypeAgain)
{
    register_all();
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(rec.wait_for({TAG_STOP_BIT, 5, 0x120}, 3000));
    ASSERT_TRUE(rec.wait_for({TAG_TC, 4, 0x1000}, 3000));
    rec.take();

    deck.set_fault(vtr_deck::FAULT_SILENT);
    ASSERT_TRUE(rec.wait_for({TAG_ONLINE, VTR_SRV_ONLINE, 0}, 3000));
    deck.clear_log();
    ASSERT_TRUE(deck.wait_for("DEVICE_TYPE_REQUEST", 3, 3000));

    /* Newest registration first; clear bits and values that were zero stay
     * quiet; nothing more while the deck is silent. (A busy machine may
     * have dropped a reply before: only the end is certain.) */
    const std::vector<event> want = {{TAG_STOP_BIT, 5, 0x120},
                                     {TAG_TC, VTR_SRV_TC, 0},
                                     {TAG_MODEL, VTR_SRV_MODEL, 0},
                                     {TAG_ONLINE, VTR_SRV_ONLINE, 0}};
    std::vector<event> got = rec.snapshot();
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(want, std::vector<event>(got.end() - (long)want.size(), got.end()));
    for (const vtr_deck::frame &f : deck.log())
        EXPECT_EQ("DEVICE_TYPE_REQUEST", f.name) << "offline, the poll asks the device type";

    deck.set_fault(vtr_deck::FAULT_NONE);
    EXPECT_TRUE(rec.wait_for({TAG_ONLINE, VTR_SRV_ONLINE, 1}, 3000)) << "back when it answers";
}

TEST_F(VtrSrvTest, RepliesThatAreNoFrameTakeTheDeckOffline)
{
    const struct {
        const char *what;
        vtr_deck::fault fault;
        int delay_ms;
        int result;
    } cases[] = {
        {"bad checksum", vtr_deck::FAULT_BAD_CHECKSUM, 0, -3},
        {"garbage", vtr_deck::FAULT_GARBAGE, 0, -3},
        {"silence", vtr_deck::FAULT_SILENT, 0, -5},
        {"too late", vtr_deck::FAULT_NONE, 150, -5},
    };
    register_all();
    ASSERT_EQ(0, vtr_srv_start(srv));
    for (const auto &c : cases) {
        ASSERT_TRUE(wait_online()) << c.what;
        rec.take();
        deck.set_fault(c.fault);
        deck.set_delay_ms(c.delay_ms);
        unsigned char buf[VTR_CMD_BUF_LEN];
        int r = c.result == -5 ? vtr_srv_send_cmd_sync(srv, buf, VTR_CMD_STOP)
                               : send_sync_patiently(buf, VTR_CMD_STOP);
        EXPECT_EQ(c.result, r) << c.what;
        EXPECT_TRUE(rec.wait_for({TAG_ONLINE, VTR_SRV_ONLINE, 0}, 3000)) << c.what;
        deck.set_fault(vtr_deck::FAULT_NONE);
        deck.set_delay_ms(0);
    }
}

TEST_F(VtrSrvTest, RepliesInPiecesOrSlightlyLateStillCount)
{
    /* The deck shares a loaded machine: the gap between its pieces can
     * outlast the reads a quiet machine needs. */
    ASSERT_EQ(0, vtr_srv_set(srv, VTR_SRV_REPLY_READS, 1000));
    register_all();
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());

    deck.set_split_ms(2);
    unsigned char buf[VTR_CMD_BUF_LEN];
    EXPECT_EQ(VTR_CMD_ACK, send_sync_patiently(buf, VTR_CMD_FAST_FWD)); /* the time stands */
    deck.set_tc(0x01020304);
    EXPECT_TRUE(rec.wait_for({TAG_TC, VTR_SRV_TC, 0x01020304}, 3000)) << "a split time reply";
    deck.set_split_ms(0);

    deck.set_delay_ms(2);
    EXPECT_EQ(VTR_CMD_ACK, send_sync_patiently(buf, VTR_CMD_STOP));

    deck.set_delay_ms(0);
}

/* A deck's late answer to an earlier poll (a time reply) that comes in
 * ahead of a command's own reply is not taken as its answer: the command
 * waits for its own, and the poll after it gets its own too. */
TEST_F(VtrSrvTest, ALateReplyOfAnEarlierPollDoesNotAnswerTheNextCommand)
{
    const struct {
        const char *what;
        const char *name; /* the deck's name for the command */
        int gap_ms;       /* between the late reply and the command's own */
        int want;
    } cases[] = {
        {"FAST FWD, both in one write", "FAST_FWD", 0, VTR_CMD_ACK},
        {"FAST FWD, its ACK a moment later", "FAST_FWD", 3, VTR_CMD_ACK},
        {"a status sense", "STATUS_SENSE", 3, VTR_CMD_STATUS_DATA},
    };
    /* The deck shares a loaded machine: its replies are not given up on. */
    ASSERT_EQ(0, vtr_srv_set(srv, VTR_SRV_REPLY_READS, 1000));
    register_all();
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    rec.take();
    int stale = 0;
    for (const auto &c : cases) {
        deck.set_stale_before(c.name, c.gap_ms);
        unsigned char buf[VTR_CMD_BUF_LEN];
        int r = !strcmp(c.name, "STATUS_SENSE") ? vtr_srv_send_cmd_sync(srv, buf, VTR_CMD_STATUS_SENSE, 0, 2)
                                                : vtr_srv_send_cmd_sync(srv, buf, vtr_cmd_by_name(c.name));
        EXPECT_EQ(++stale, deck.stale_replies()) << c.what << ": the late reply was written";
        EXPECT_EQ(c.want, r) << c.what << ": answered by " << vtr_cmd_name(r);
        int len = VTR_CMD_BUF_LEN;
        EXPECT_EQ(c.want, vtr_cmd_probe(buf, &len)) << c.what << ": the reply left in the buffer";
        ASSERT_TRUE(deck.wait_for("CURRENT_TIME_SENSE", deck.count("CURRENT_TIME_SENSE") + 2, 3000))
            << c.what;
    }
    EXPECT_EQ(0, count_events(rec.snapshot(), VTR_SRV_ONLINE, 0))
        << "no poll after the command took its reply as the poll's own";
}

TEST_F(VtrSrvTest, NackKeepsTheDeckOnline)
{
    register_all();
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    rec.take();

    unsigned char buf[VTR_CMD_BUF_LEN];
    EXPECT_EQ(VTR_CMD_NACK, send_sync_patiently(buf, VTR_CMD_PREVIEW)) << "unknown to the deck";
    EXPECT_EQ(0x01, buf[2]) << "the reply stays in the caller's buffer";

    /* Each queued NACK would take the deck offline if NACK counted as a
     * failure; a busy machine may cost one or two polls at most. */
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(0, vtr_srv_send_cmd_async(srv, VTR_CMD_PREVIEW));
    ASSERT_TRUE(deck.wait_for("UNKNOWN", 9, 3000));
    ASSERT_TRUE(deck.wait_for("STATUS_SENSE", deck.count("STATUS_SENSE") + 1, 3000));
    EXPECT_GT(3, count_events(rec.snapshot(), VTR_SRV_ONLINE, 0));
    EXPECT_TRUE(wait_online());
}

TEST_F(VtrSrvTest, SyncCommandsFromOtherThreadsNeverInterleaveWithPolls)
{
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());

    /* An exchange cut by another would hand one caller the other's reply
     * (a status or time reply instead of an ACK) or merge two frames. */
    std::atomic<int> acks{0}, foreign{0};
    auto hammer = [&](int cmd) {
        for (int i = 0; i < 30; i++) {
            unsigned char buf[VTR_CMD_BUF_LEN];
            int r = vtr_srv_send_cmd_sync(srv, buf, cmd);
            if (r == VTR_CMD_ACK)
                acks++;
            else if (r > 0)
                foreign++;
        }
    };
    std::thread a(hammer, VTR_CMD_PLAY), b(hammer, VTR_CMD_STOP);
    a.join();
    b.join();

    /* Without the port lock most replies go astray; with it only a reply
     * that came too late on a busy machine may land in the next exchange. */
    EXPECT_GT(5, foreign.load()) << "replies went to the wrong exchange";
    EXPECT_LT(30, acks.load());
    EXPECT_EQ(0, deck.count("UNKNOWN")) << "no frame was cut into another";
}

TEST_F(VtrSrvTest, AsyncCommandsGoOutInOrderAndFeedTheState)
{
    register_all();
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    deck.clear_log();

    EXPECT_EQ(-3, vtr_srv_send_cmd_async(srv, VTR_CMD_REMAINING_TIME_DATA)) << "nothing queued";
    ASSERT_EQ(0, vtr_srv_send_cmd_async(srv, VTR_CMD_TIME_CODE_PRESET, 0x00102000));
    ASSERT_EQ(0, vtr_srv_send_cmd_async(srv, VTR_CMD_PLAY));
    ASSERT_EQ(0, vtr_srv_send_cmd_async(srv, VTR_CMD_JOG_FWD, 1));
    ASSERT_TRUE(deck.wait_for("JOG_FWD", 1, 10000));

    const std::vector<std::string> want = {"TIME_CODE_PRESET", "PLAY", "JOG_FWD"};
    EXPECT_EQ(want, deck.commands());
    EXPECT_TRUE(wait_until([&] { return bit(0x210) == 1; }, 10000)) << "JOG";
    EXPECT_EQ(0, bit(VTR_BIT_PLAY));
}

TEST_F(VtrSrvTest, UnusablePortLeavesTheServiceOffline)
{
    char file[] = "/tmp/vtr-srv-test-XXXXXX";
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    const char *ports[] = {"/dev/no-such-vtr", file, "/tmp"};
    for (const char *port : ports) {
        /* Stopped once its line tells the port was tried, or at once: a
         * service stopped before its thread has run tries the port all the
         * same, and the join waits for that. */
        for (bool at_once : {false, true}) {
            SCOPED_TRACE(std::string(port) + (at_once ? ", stopped at once" : ""));
            stderr_capture err;
            std::string text;
            ASSERT_EQ(0, vtr_srv_set(srv, VTR_SRV_PORT, port));
            ASSERT_EQ(0, vtr_srv_start(srv));
            if (!at_once) {
                EXPECT_TRUE(wait_until(
                    [&] { return (text += err.take()).find("\n") != std::string::npos; },
                    test_ms(3000)));
                unsigned char buf[VTR_CMD_BUF_LEN];
                EXPECT_EQ(-4, vtr_srv_send_cmd_sync(srv, buf, VTR_CMD_PLAY));
                EXPECT_EQ(0, get(VTR_SRV_ONLINE));
            }
            EXPECT_EQ(0, on_worker([&] { return vtr_srv_stop(srv); }));
            text += err.take();
            EXPECT_EQ(1, count_of(text, "\n")) << "one line: " << text;
            EXPECT_NE(std::string::npos, text.find(port)) << text;
        }
    }
    unlink(file);
}

/* The replies the loop reads are counted: the count grows while the deck
 * answers, not while it is silent (nor for another thread's lost command),
 * and grows again once it answers. */
TEST_F(VtrSrvTest, AnswersCountTheLoopsReplies)
{
    auto answers = [&] {
        unsigned n = 0;
        EXPECT_EQ(0, vtr_srv_get(srv, VTR_SRV_ANSWERS, &n));
        return n;
    };
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    const unsigned first = answers();
    EXPECT_TRUE(wait_until([&] { return answers() - first >= 3; }, test_ms(5000)));

    deck.set_fault(vtr_deck::FAULT_SILENT);
    ASSERT_TRUE(wait_until([&] { return get(VTR_SRV_ONLINE) == 0; }, test_ms(5000)));
    const unsigned silent = answers();
    unsigned char buf[VTR_CMD_BUF_LEN];
    EXPECT_GT(0, vtr_srv_send_cmd_sync(srv, buf, VTR_CMD_STOP));
    EXPECT_EQ(silent, answers());

    deck.set_fault(vtr_deck::FAULT_NONE);
    EXPECT_TRUE(wait_until([&] { return answers() - silent >= 2; }, test_ms(5000)));
    EXPECT_EQ(0, on_worker([&] { return vtr_srv_stop(srv); }));
}

TEST_F(VtrSrvTest, SecondStartAndStopAnswerMinusFourAndARestartWorks)
{
    ASSERT_EQ(0, vtr_srv_start(srv));
    EXPECT_EQ(-4, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    EXPECT_EQ(0, on_worker([&] { return vtr_srv_stop(srv); }));
    EXPECT_EQ(-4, on_worker([&] { return vtr_srv_stop(srv); }));
    unsigned char buf[VTR_CMD_BUF_LEN];
    EXPECT_EQ(-4, vtr_srv_send_cmd_sync(srv, buf, VTR_CMD_PLAY)) << "the port is closed";

    deck.clear_log();
    ASSERT_EQ(0, vtr_srv_start(srv));
    EXPECT_TRUE(deck.wait_for("CURRENT_TIME_SENSE", 1, 3000));
    EXPECT_EQ("DEVICE_TYPE_REQUEST", deck.log().at(0).name) << "a new loop starts with the type";
}

TEST_F(VtrSrvTest, TimecodeOnlyKeepsTheFirstStatusBytes)
{
    register_all();
    deck.set_bit(VTR_BIT_LOCAL, true);
    ASSERT_EQ(0, vtr_srv_set(srv, VTR_SRV_TC_ONLY, 1));
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(rec.wait_for({TAG_LOCAL_BIT, 5, VTR_BIT_LOCAL}, 3000));
    deck.set_tc(0x00002000);
    ASSERT_TRUE(rec.wait_for({TAG_TC, VTR_SRV_TC, 0x2000}, 3000));
    ASSERT_TRUE(deck.wait_for("CURRENT_TIME_SENSE", deck.count("CURRENT_TIME_SENSE") + 20, 3000));

    /* One status request each time the deck comes online, then times only
     * (a busy machine may drop it offline and back once in a while). */
    std::vector<vtr_deck::frame> log = deck.log();
    for (size_t i = 0; i < log.size(); i++)
        if (log[i].name == "STATUS_SENSE") {
            ASSERT_GT(i, 0u);
            EXPECT_EQ("DEVICE_TYPE_REQUEST", log[i - 1].name) << i;
        }
    EXPECT_TRUE(wait_until([&] { return bit(VTR_BIT_LOCAL) == 1; }, 3000));
}

TEST_F(VtrSrvTest, OverLongStatusReplyKeepsTenBytes)
{
    deck.set_status_extra(9);
    deck.set_bit(0x901, true); /* byte 9 */
    deck.set_bit(0xA01, true); /* byte 10: beyond what is kept */
    EXPECT_EQ(-22, vtr_srv_reg_state_cb(srv, VTR_SRV_BIT, 0xA01, recorder::cb, rec.cookie(0)));
    EXPECT_EQ(-22, vtr_srv_reg_state_cb(srv, VTR_SRV_BIT, 0xF80, recorder::cb, rec.cookie(0)));
    ASSERT_EQ(0, vtr_srv_start(srv));
    EXPECT_TRUE(wait_until([&] { return bit(0x901) == 1 && bit(0x120) == 1; }, 3000))
        << "byte 9 from the reply at 8, byte 1 from its own";
    EXPECT_EQ(0, bit(0xA01));
}

TEST_F(VtrSrvTest, LateStatusReplyLeavesTheBitsUnknownUntilReadAgainAndIsNotStored)
{
    const int TAG_TAPE_OUT_BIT = 10;
    ASSERT_EQ(0, vtr_srv_reg_state_cb(srv, VTR_SRV_BIT, VTR_BIT_TAPE_OUT, recorder::cb,
                                      rec.cookie(TAG_TAPE_OUT_BIT)));
    /* Byte 2 is 0x20: stored as byte 0, as the late reply to a request
     * for byte 2 would be by a service that took it as the answer to its
     * next request, it would read as "no tape". */
    deck.set_bit(vtr_deck::BIT_RECORD, true);
    deck.set_bit(vtr_deck::BIT_SHUTTLE, true);
    int v = 0;
    ASSERT_EQ(0, vtr_srv_get(srv, VTR_SRV_BIT_KNOWN, VTR_BIT_RECORD, &v));
    EXPECT_EQ(-1, v) << "never read";
    ASSERT_EQ(0, vtr_srv_get(srv, VTR_SRV_BIT_KNOWN, 0xA01, &v));
    EXPECT_EQ(0, v) << "outside the status bytes";

    auto known = [&](int b) {
        int k = -2;
        EXPECT_EQ(0, vtr_srv_get(srv, VTR_SRV_BIT_KNOWN, b, &k));
        return k;
    };
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_until([&] { return known(VTR_BIT_RECORD) == 1 && known(vtr_deck::BIT_SHUTTLE) == 1; },
                           5000));
    EXPECT_EQ(0, known(VTR_BIT_TAPE_OUT));

    /* Several times: the late reply lands in whichever exchange runs when
     * the deck writes it, or before a purge. */
    for (int i = 1; i <= 5; i++) {
        deck.set_late_status(300, 2);
        ASSERT_TRUE(wait_until([&] { return deck.holding_late_reply(); }, 5000)) << i;
        ASSERT_TRUE(wait_until([&] { return get(VTR_SRV_ONLINE) == 0 && known(VTR_BIT_RECORD) == -1; }, 5000))
            << "offline, the record bit is no word: " << i;
        ASSERT_TRUE(wait_until([&] { return deck.late_replies() == i; }, 5000)) << i;
        ASSERT_TRUE(wait_until([&] { return known(VTR_BIT_RECORD) == 1; }, 5000)) << "read again: " << i;
    }
    for (const event &e : rec.snapshot())
        EXPECT_NE(TAG_TAPE_OUT_BIT, e.tag) << "a late reply's bytes were stored as others";
    EXPECT_EQ(0, known(VTR_BIT_TAPE_OUT));
}

TEST_F(VtrSrvTest, HungUpLineGoesOffline)
{
    register_all();
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    deck.hang_up();
    EXPECT_TRUE(rec.wait_for({TAG_ONLINE, VTR_SRV_ONLINE, 0}, 3000));
    unsigned char buf[VTR_CMD_BUF_LEN];
    EXPECT_GT(0, vtr_srv_send_cmd_sync(srv, buf, VTR_CMD_PLAY));
}

TEST_F(VtrSrvTest, SettingsAndArgumentsAreChecked)
{
    ASSERT_EQ(0, vtr_srv_set(srv, VTR_SRV_PORT, "/dev/ttyS0"));
    std::string longest(127, 'x');
    longest.insert(0, "/");
    EXPECT_EQ(-22, vtr_srv_set(srv, VTR_SRV_PORT, longest.c_str())) << "128 characters";
    char name[128];
    ASSERT_EQ(0, vtr_srv_get(srv, VTR_SRV_PORT, name));
    EXPECT_STREQ("/dev/ttyS0", name) << "never cut into another path";
    longest.pop_back();
    EXPECT_EQ(0, vtr_srv_set(srv, VTR_SRV_PORT, longest.c_str())) << "127 characters";

    EXPECT_EQ(-3, vtr_srv_set(srv, 2, 1));
    EXPECT_EQ(-22, vtr_srv_set(srv, VTR_SRV_REPLY_READS, 0));
    int v;
    EXPECT_EQ(-3, vtr_srv_get(srv, 6, &v));
    EXPECT_EQ(-22, vtr_srv_reg_state_cb(srv, 1, -1, recorder::cb, nullptr));
    EXPECT_EQ(0, bit(0x101)) << "offline: all clear";

    EXPECT_EQ(-2, vtr_srv_set(nullptr, VTR_SRV_PORT, "x"));
    EXPECT_EQ(-2, vtr_srv_get(nullptr, VTR_SRV_ONLINE, &v));
    EXPECT_EQ(-2, vtr_srv_reg_state_cb(nullptr, 2, -1, recorder::cb, nullptr));
    EXPECT_EQ(-2, vtr_srv_start(nullptr));
    EXPECT_EQ(-2, vtr_srv_stop(nullptr));
    EXPECT_EQ(-2, vtr_srv_send_cmd_sync(nullptr, nullptr, VTR_CMD_PLAY));
    EXPECT_EQ(-2, vtr_srv_send_cmd_async(nullptr, VTR_CMD_PLAY));
    EXPECT_EQ(-2, vtr_srv_destroy(nullptr));
    EXPECT_EQ(-3, vtr_srv_send_cmd_sync(srv, nullptr, VTR_CMD_UNDEFINED));

    /* Queued and never sent: freed with the service (the leak check sees). */
    EXPECT_EQ(0, vtr_srv_send_cmd_async(srv, VTR_CMD_PLAY));
    EXPECT_EQ(0, vtr_srv_send_cmd_async(srv, VTR_CMD_STOP));
}

TEST_F(VtrSrvTest, StopIsRefusedOnTheGtkThread)
{
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    ui_gtk_thread_init(); /* this thread */
    {
        stderr_capture err;
        EXPECT_EQ(-35, vtr_srv_stop(srv));
        EXPECT_EQ(-35, vtr_srv_destroy(srv)) << "nothing freed";
        EXPECT_EQ(2, count_of(err.take(), "refused on the GTK thread"));
    }
    EXPECT_EQ(1, get(VTR_SRV_ONLINE)) << "still running";
    EXPECT_EQ(0, on_worker([&] { return vtr_srv_stop(srv); }));
}

TEST(VtrProbe, DrivesAPtyDeck)
{
    vtr_deck deck;
    ASSERT_FALSE(deck.path().empty());
    deck.set_model(0x2031);
    deck.set_tc(0x10203004);

    /* A busy machine may time a reply out: a few runs get one clean one. */
    std::string out;
    auto clean = [&] {
        return out.find("reply PLAY ACK\n") != std::string::npos &&
               out.find("reply PREVIEW NACK\n") != std::string::npos;
    };
    for (int run = 0; run < 3 && !clean(); run++) {
        child_process p;
        ASSERT_TRUE(p.start_self({deck.path(), "--seconds", "1", "--send", "PLAY", "--send", "PREVIEW"},
                                 {}, "vtr-probe"));
        ASSERT_TRUE(p.wait(10000));
        EXPECT_EQ(0, p.exit_code()) << p.err();
        out = p.out();
    }
    for (const char *line : {"online 1\n", "model 0x2031\n", "bit PLAY 1\n", "reply PLAY ACK\n",
                             "reply PREVIEW NACK\n"})
        EXPECT_NE(std::string::npos, out.find(line)) << line << " in:\n" << out;
    EXPECT_NE(std::string::npos, out.find("tc 10:20:3")) << out;
    EXPECT_TRUE(deck.bit(vtr_deck::BIT_PLAY)) << "the deck played";
}

TEST_F(VtrSrvTest, TimeIsUnknownUntilTheDeckGivesOneAfterComingOnline)
{
    EXPECT_EQ(0, get(VTR_SRV_TC_KNOWN)) << "never read";
    deck.set_tc(0x01002000);
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_until([&] { return get(VTR_SRV_TC_KNOWN) == 1; }, 3000));
    EXPECT_EQ(0x01002000, get(VTR_SRV_TC));

    /* Across a silence and the deck's return, a time counted as known is
     * always the deck's own, never the 0 a silent deck reads as. */
    deck.go_silent(1500);
    bool unknown_while_silent = false, zero_known = false;
    ASSERT_TRUE(wait_until(
        [&] {
            if (get(VTR_SRV_ONLINE) == 0 && get(VTR_SRV_TC_KNOWN) == 0)
                unknown_while_silent = true;
            /* Known before and after the read: the time read is of one
             * stretch online. */
            if (get(VTR_SRV_TC_KNOWN) == 1) {
                const int tc = get(VTR_SRV_TC);
                if (get(VTR_SRV_TC_KNOWN) == 1 && tc == 0)
                    zero_known = true;
            }
            return unknown_while_silent && deck.silence_over() && get(VTR_SRV_TC_KNOWN) == 1;
        },
        8000));
    EXPECT_FALSE(zero_known);
    EXPECT_EQ(0x01002000, get(VTR_SRV_TC));
}

/* A reader takes the time with its word in one read: across late status
 * replies, a time counted as given is always the deck's own, never the
 * 00:00:00:00 a deck that missed a reply reads as, and none is given while
 * the deck is offline. */
TEST_F(VtrSrvTest, TimeGivenSinceTheLastMissIsReadWithItsWordAtOnce)
{
    int tc = -1;
    EXPECT_EQ(-EAGAIN, vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, (unsigned *)nullptr)) << "never read";
    EXPECT_EQ(0, tc);
    deck.set_tc(0x15000000);
    deck.set_bit(vtr_deck::BIT_PLAY, true);
    unsigned char buf[VTR_CMD_BUF_LEN];
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    ASSERT_EQ(VTR_CMD_ACK, send_sync_patiently(buf, VTR_CMD_PLAY)); /* the tape runs */

    std::atomic<bool> done{false};
    std::atomic<int> zero_given{0}, not_given{0}, given_offline{0};
    std::thread reader([&] {
        while (!done) {
            int t = -1;
            const int r = vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &t, (unsigned *)nullptr);
            if (r == 0 && (t & 0x7FFFFFFF) == 0)
                zero_given++;
            if (r == -EAGAIN) {
                not_given++;
                EXPECT_EQ(0, t);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 1; i <= 3; i++) {
        deck.set_late_status_playing(80);
        ASSERT_TRUE(wait_until([&] { return deck.late_replies() == i; }, 5000)) << i;
        ASSERT_TRUE(wait_until([&] { return vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, (unsigned *)nullptr) == 0; }, 5000)) << i;
    }
    /* Offline: no time is given. */
    deck.go_silent(400);
    ASSERT_TRUE(wait_until([&] { return get(VTR_SRV_ONLINE) == 0; }, 3000));
    EXPECT_EQ(-EAGAIN, vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, (unsigned *)nullptr));
    ASSERT_TRUE(wait_until([&] { return deck.silence_over() && vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, (unsigned *)nullptr) == 0; },
                           5000));
    done = true;
    reader.join();
    EXPECT_EQ(0, zero_given.load()) << "a time of 00:00:00:00 was counted as the deck's";
    EXPECT_LT(0, not_given.load()) << "the late replies left the time unknown for a while";
    EXPECT_LE(0x15000000, tc & 0x7FFFFFFF) << std::hex << tc;

    /* Each time reply counts once: a reading of the same reply again says
     * nothing new, the next one does. */
    unsigned first = 0, next = 0;
    ASSERT_EQ(0, vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, &first));
    EXPECT_TRUE(wait_until([&] { return vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, &next) == 0 && next != first; },
                           3000));
    deck.go_silent(test_ms(1500));
    ASSERT_TRUE(wait_until([&] { return get(VTR_SRV_ONLINE) == 0; }, 3000));
    ASSERT_EQ(-EAGAIN, vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, &first));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(-EAGAIN, vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, &next));
    EXPECT_EQ(first, next) << "no time reply read while the deck is silent";
}

/* How long the deck has been quiet: unknown before it ever answered, small
 * while it answers, and growing through a silence until it answers again. */
TEST_F(VtrSrvTest, QuietTimeTellsAMissedReplyFromADeckLongGone)
{
    EXPECT_EQ(-1, get(VTR_SRV_QUIET_MS)) << "never heard";
    ASSERT_EQ(0, vtr_srv_start(srv));
    ASSERT_TRUE(wait_online());
    EXPECT_NE(-1, get(VTR_SRV_QUIET_MS)) << "known once heard";
    deck.go_silent(test_ms(600));
    ASSERT_TRUE(wait_until([&] { return get(VTR_SRV_ONLINE) == 0; }, 3000));
    int grown = 0;
    EXPECT_TRUE(wait_until([&] { return (grown = get(VTR_SRV_QUIET_MS)) >= 300; }, 5000))
        << "the quiet time grows through the silence";
    EXPECT_TRUE(wait_until([&] {
        return deck.silence_over() && get(VTR_SRV_ONLINE) == 1 && get(VTR_SRV_QUIET_MS) < grown;
    }, 5000)) << "heard again: the quiet time starts over";
}
