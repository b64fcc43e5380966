#include "ingest/ingest_process.h"

#include "ingest/ingest_list.h"

#include "client/strl.h"
#include "common/timecode.h"
#include "ingest/ingest_cleanup.h"
#include "ingest/ingest_list.h"
#include "ingest/ingest_stop.h"
#include "ingest/reclist.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_ingest_list.h"
#include "platform/platform_mutex.h"
#include "tests/ingest/ingest_app_fixture.h"
#include "tests/support/call_timeout.h"
#include "tests/support/test_time.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_time.h"
#include "tests/support/vtr_deck.h"

#include <limits.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

/* 00:10:00:00 at 25 frames a second. */
const int IN = 15000;
const int IN_BCD = 0x00100000;

/* The waits of the program, kept to put back. */
const ingest_process_timing_t program_timing = ingest_process_timing;

/* A question the test expects next, its answer, and what to do first. */
struct question {
    std::string text;
    gint response;
    std::function<void()> act;
};

/* An ingest sub-application on the pty deck and the simulator, the whole
 * program around it, with a clock that moves the simulator on in real
 * time (the deck runs its own).
 *
 * Every question is answered: the ones a test expects, in order, as it
 * says; and those a loaded machine brings about, with OK. A deck reply
 * lost on the line takes the deck offline for a few polls, so, for a deck
 * that answers, "Please turn on VTR" and a preroll that "parked" at 0 are
 * let pass with OK, unless the test asks for no question at all. The
 * tape's name outlasts such a moment: a tape question for the tape in the
 * deck is a fault. Anything else is cancelled and fails the test. */
class IngestProcessTest : public IngestAppTest {
protected:
    vtr_deck deck;
    app_base_t *ctx = nullptr;
    app_ctx_t *slot = nullptr;
    std::atomic<bool> ticking{true};
    std::thread ticker;

    std::deque<question> script;       /* expected, in order */
    std::vector<std::string> answered; /* the expected ones, as asked */
    std::vector<std::string> unexpected;
    bool deck_silent = false;
    bool ask_nothing = false;   /* every question not scripted is a fault */
    std::atomic<int> asked{0}; /* every question, scripted or not */
    std::unique_ptr<gui_dialog_answerer> answerer;

    void SetUp() override
    {
        IngestAppTest::SetUp();
        ASSERT_FALSE(deck.path().empty());
        /* Short waits: the polling and its ten agreeing deck readings,
         * the pauses around the record start and at the end; a preroll
         * limit that only a deck that never settles reaches. */
        ingest_process_timing = {5000,   50000, 10000,  20000,    20000,
                                 100,    1000,  800000, 20000000, 1000000};
        ticker = std::thread([this] {
            while (ticking) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                sim().advance(1);
            }
        });
        answerer.reset(new gui_dialog_answerer([this](const std::string &text) {
            return decide(text);
        }));
    }

    void TearDown() override
    {
        /* Closed while the clock runs: a worker still at work ends. */
        if (app_ && initialised_ && app_->f_exit == 0)
            gui_close_main_window(app_->window, 30000);
        ticking = false;
        if (ticker.joinable())
            ticker.join();
        IngestAppTest::TearDown();
        answerer.reset();
        ingest_process_timing = program_timing;
        EXPECT_TRUE(unexpected.empty()) << unexpected.front();
        EXPECT_TRUE(script.empty()) << "never asked: " << script.front().text;
    }

    gint decide(const std::string &text)
    {
        asked++;
        if (!script.empty() && text.find(script.front().text) != std::string::npos) {
            question q = script.front();
            script.pop_front();
            answered.push_back(text);
            if (q.act)
                q.act();
            return q.response;
        }
        if (!deck_silent && !ask_nothing && (text.find("Please turn on VTR") != std::string::npos ||
                             text.find("Failed to preroll, current=00000000") != std::string::npos))
            return GTK_RESPONSE_OK;
        unexpected.push_back(text);
        return GTK_RESPONSE_CANCEL;
    }

    void expect(const std::string &text, gint response, std::function<void()> act = nullptr)
    {
        script.push_back({text, response, std::move(act)});
    }

    void start_deck(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {lib(), "--add-ingest=Tape", io(),
                                         "--vtr=" + deck.path(), "--vtr-title=Deck A",
                                         "--vtr-preroll=25"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_NO_FATAL_FAILURE(start(args));
        ctx = sub_app(0);
        slot = &app_->apps_ctx[0];
        /* The deck peer is a thread of this busy process: a reply it sends
         * late must not read as a deck gone offline. */
        ASSERT_EQ(0, vtr_srv_set(slot->vtr.ctx, VTR_SRV_REPLY_READS, 100));
        int online = 0;
        ASSERT_TRUE(gui_pump_until(
            [&] { return !vtr_srv_get(slot->vtr.ctx, VTR_SRV_ONLINE, &online) && online; }, 5000));
    }

    /* A queued item of the tape "T1" recording id from IN for dur frames;
     * its library object exists (the cleanup deletes it first, its row
     * having shown it), unless in_library is false. */
    void queue(const char *id, int dur, int tc = -1, const char *tape = "T1",
               bool in_library = true)
    {
        if (in_library)
            sim().lock()->library.add_item(std::string("/") + id, 1);
        reclist_item_t item;
        reclist_item_blank(&item);
        strlcpy(item.id, id, sizeof(item.id));
        strlcpy(item.tape, tape, sizeof(item.tape));
        item.in = IN;
        item.dur = dur;
        item.tc = tc;
        item.sel = 1;
        ingest_item_probe(ctx, &item); /* as a row added or loaded shows it */
        {
            platform_lock_guard guard(&ctx->lock);
            ASSERT_EQ(0, reclist_store(&ctx->reclist, &item));
        }
        ui_grid_redraw_all(ctx, 0);
    }

    /* The deck's panel names the tape in it. */
    void tape_shown(const char *tape)
    {
        gtk_label_set_text(GTK_LABEL(slot->vtr.ui.tape), tape);
    }

    /* The worker has ended (questions answered meanwhile). */
    bool idle(int ms = 30000)
    {
        return gui_pump_until([&] { return ctx->runtime.f_running == 0; }, ms);
    }

    bool button_shown(int b) { return gtk_widget_get_visible(ctx->srv.ui.ctl_bnt[b]); }

    int sel(int i)
    {
        platform_lock_guard guard(&ctx->lock);
        return ctx->reclist.items[i].sel;
    }

    int row_flags(int i)
    {
        platform_lock_guard guard(&ctx->lock);
        return ctx->reclist.items[i].flags;
    }

    std::string rem(int idx)
    {
        GtkTreeModel *model = GTK_TREE_MODEL(ctx->model[0]);
        GtkTreeIter iter;
        if (!gtk_tree_model_iter_nth_child(model, &iter, NULL, idx))
            return "?";
        gchar *text = NULL;
        gtk_tree_model_get(model, &iter, INGEST_COLUMN_REM, &text, -1);
        std::string s = text ? text : "";
        g_free(text);
        return s;
    }

    int count(const char *cmd) { return deck.count(cmd); }

    /* The deck sensing its preroll, and one long item of it recording. */
    void recording(const char *id)
    {
        ASSERT_NO_FATAL_FAILURE(start_deck({"--vtr-sense-preroll"}));
        queue(id, 5000);
        tape_shown("T1");
        ASSERT_EQ(0, ingest_run(ctx));
        ASSERT_TRUE(gui_pump_until([&] { return rem(0) == "RECORDING"; }, 30000));
    }
};

} // namespace

TEST(IngestProcessStates, RemTexts)
{
    const char *expect[] = {"TurnOnVTR", "RemoteCtl",   "TapeCheck", "SetupVTR",
                            "PREROLL",   "PREROLLING",  "RUN VTR",   "CleanupItem",
                            "STABILIZE", "CUE_RECORD",  "RECORDING"};
    for (int s = 0; s < IPS_END; s++)
        EXPECT_STREQ(expect[s], ingest_process_state_name(s));
    EXPECT_EQ(nullptr, ingest_process_state_name(IPS_END));
    EXPECT_EQ(nullptr, ingest_process_state_name(IPS_EXIT));
}

TEST_F(IngestProcessTest, NothingQueuedShowsRunningThenIdle)
{
    start_deck();
    ASSERT_EQ(0, ingest_run(ctx));
    EXPECT_EQ(-16, ingest_run(ctx)) << "busy from the start";
    ASSERT_TRUE(idle());
    EXPECT_TRUE(button_shown(CTL_BTN_REC));
    EXPECT_FALSE(button_shown(CTL_BTN_STOP));
    EXPECT_EQ(-1, ctx->runtime.idx);
    EXPECT_EQ(0, count("PREROLL"));
}

TEST_F(IngestProcessTest, TheIngestButtonStartsIt)
{
    start_deck();
    queue("tape_b", 25);
    tape_shown("T1");
    GtkWidget *button = ctx->buttons[BUTTON_INGEST];
    ASSERT_NE(nullptr, button);
    ASSERT_NO_FATAL_FAILURE(click(button));
    ASSERT_TRUE(gui_pump_until([&] { return count("PREROLL") >= 1; }, 20000));
    ingest_stop(ctx); /* the channel panel's stop while it runs */
    ASSERT_TRUE(idle());
    EXPECT_EQ(0, sel(0));
}

TEST_F(IngestProcessTest, SensingRecordsFromTheFrameBeforeIn)
{
    start_deck({"--vtr-sense-preroll", "--vtr-delay=2"});
    queue("tape_a", 50, 0x123);
    tape_shown("T1");
    /* The deck's time when the record datagram reaches the channel. */
    std::atomic<int> tc_at_record{-1};
    sim().observe([&](const sim::call &c) {
        if (c.method == "VeltroxIO.Record" && c.udp)
            tc_at_record = deck.tc();
    });
    ASSERT_EQ(0, ingest_run(ctx));
    EXPECT_TRUE(gui_pump_until([&] { return button_shown(CTL_BTN_STOP); }, 5000));
    ASSERT_TRUE(idle());
    sim().observe(nullptr);

    EXPECT_EQ(IN_BCD, deck.in_point());
    std::vector<sim::call> cues = calls("VeltroxIO.CueRecordWithData");
    ASSERT_GE(cues.size(), 1u);
    std::vector<sim::value> cue = cues.back().params;
    ASSERT_GE(cue.size(), 3u);
    EXPECT_EQ("/tape_a", cue[0].s);
    EXPECT_EQ(0x123, cue[1].i) << "the custom timecode";
    EXPECT_EQ(50, cue[2].i);
    ASSERT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_TRUE(calls("VeltroxIO.Record")[0].udp);
    /* The record point is in - 1 - delay; the datagram may meet the next
     * frame on the line. */
    int f = tc_bcd2frames(tc_at_record);
    EXPECT_GE(f, IN - 3);
    EXPECT_LE(f, IN - 2);
    std::vector<std::string> cmds = deck.commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ("STOP", cmds.back());
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ("", rem(0));
    EXPECT_TRUE(button_shown(CTL_BTN_REC));
    EXPECT_EQ(0, sim().lock()->channel.status) << "the channel stopped";
}

/* The one run at the program's own waits. */
TEST_F(IngestProcessTest, TimedModeAtTheProgramsOwnPace)
{
    ingest_process_timing = program_timing;
    start_deck();
    queue("tape_t", 25);
    tape_shown("T1");
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(90000));
    ASSERT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_FALSE(calls("VeltroxIO.Record")[0].udp) << "an XML-RPC call";
    std::vector<sim::value> cue = calls("VeltroxIO.CueRecordWithData").back().params;
    EXPECT_EQ(IN, cue.at(1).i) << "no custom timecode: the in point";
    EXPECT_EQ(0, sel(0));
    /* The channel recorded for the duration: the monitor ended it. */
    EXPECT_GE(calls("VeltroxIO.Stop").size(), 1u);
}

/* The deck's frames (its own 25 a second) of a BCD time. */
int deck_frames(int bcd)
{
    auto two = [bcd](int shift) { return (bcd >> (shift + 4) & 0xF) * 10 + (bcd >> shift & 0xF); };
    return ((two(24) * 60 + two(16)) * 60 + two(8)) * 25 + two(0);
}

/* In a 50 frames a second mode a preroll of 50 frames lasts one second:
 * the timed record start comes a second after the deck plays, not the two
 * that 40 ms a frame would make. */
TEST_F(IngestProcessTest, TimedStartCountsThePrerollInTheModesFrames)
{
    struct mode_guard {
        tc_modes_t saved = tc_getmode();
        ~mode_guard() { tc_setmode(saved); }
    } guard;
    ASSERT_EQ(0, tc_setmode(TC_50));
    start_deck({"--vtr-preroll=50"});
    queue("tape_50", 50);
    {
        platform_lock_guard lock(&ctx->lock);
        ctx->reclist.items[0].in = 30000; /* 00:10:00:00 at 50 a second */
    }
    tape_shown("T1");
    std::atomic<int> tc_at_record{-1};
    sim().observe([&](const sim::call &c) {
        if (c.method == "VeltroxIO.Record")
            tc_at_record = deck.tc();
    });
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    sim().observe(nullptr);
    ASSERT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0x00100000, deck.in_point());
    /* The deck parked a second before in and has played since. */
    const int played = deck_frames(tc_at_record) - deck_frames(0x00095900);
    EXPECT_GE(played, 24) << std::hex << tc_at_record;
    EXPECT_LT(played, 38) << std::hex << tc_at_record;
}

/* Each item's deck commands from its PLAY on, until the next item's setup
 * (whose STOP opens it) or the end. */
std::vector<std::vector<std::string>> after_each_play(const std::vector<std::string> &cmds)
{
    std::vector<std::vector<std::string>> runs;
    bool in_run = false;
    for (const std::string &c : cmds) {
        if (c == "PLAY") {
            runs.emplace_back();
            in_run = true;
        } else if (in_run && c == "PREROLL_TIME_PRESET") {
            if (!runs.back().empty() && runs.back().back() == "STOP")
                runs.back().pop_back(); /* the setup's own STOP */
            in_run = false;
        } else if (in_run) {
            runs.back().push_back(c);
        }
    }
    return runs;
}

/* Two queued items on a channel that ends its recordings itself at the
 * cued duration, and on one that records until stopped: each ends once,
 * normally, without a question, and its recording stays. */
class IngestProcessEndings : public IngestProcessTest, public ::testing::WithParamInterface<bool> {
};

TEST_P(IngestProcessEndings, QueuedItemsEndNormally)
{
    sim().lock()->channel.rec_ends_at_dur = GetParam();
    start_deck();
    queue("tape_1", 50);
    queue("tape_2", 50);
    tape_shown("T1");
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(60000));

    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(2u, calls("VeltroxIO.CueRecordWithData").size());
    EXPECT_EQ(2u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(2u, calls("VeltroxIO.Stop").size()) << "one channel stop an item";
    /* Only the cleanups before each recording delete. */
    std::vector<sim::call> deletes = calls("VeltroxLib.LibDeleteItem");
    ASSERT_EQ(2u, deletes.size());
    EXPECT_EQ("/tape_1", deletes[0].params.at(0).s);
    EXPECT_EQ("/tape_2", deletes[1].params.at(0).s);
    const std::vector<std::string> one_stop = {"STOP"};
    std::vector<std::vector<std::string>> runs = after_each_play(deck.commands());
    ASSERT_EQ(2u, runs.size());
    for (const auto &run : runs)
        EXPECT_EQ(one_stop, run) << "one deck STOP an item";
    for (const char *name : {"/tape_1", "/tape_2"}) {
        auto w = sim().lock();
        const sim::lib_item *item = w->library.find_item(name);
        ASSERT_NE(nullptr, item) << name << ": the recording stays";
        EXPECT_GE(atoi(item->meta.at("nb_frames").s.c_str()), 49) << name;
    }
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ(0, sel(1));
    EXPECT_EQ("", rem(1));
    EXPECT_TRUE(button_shown(CTL_BTN_REC));
}

INSTANTIATE_TEST_SUITE_P(Channels, IngestProcessEndings, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "EndingAtTheDuration"
                                                        : "RecordingUntilStopped");
                         });

/* The frames of a library object, -1 when it is not there. */
int library_frames(sim::server &sim, const char *name)
{
    auto w = sim.lock();
    const sim::lib_item *item = w->library.find_item(name);
    return item ? atoi(item->meta.at("nb_frames").s.c_str()) : -1;
}

/* A tape item of 2 s, not recorded yet, on a channel that records until
 * stopped and on one that ends the recording at its cued duration itself,
 * timed and sensing, with the program's own polls and waits at the end:
 * the clip holds the item's IN to OUT (the channel's count is read between
 * its frames: a frame or two over at most), the row then shows that clip
 * as the library holds it, and the same item queued again is recorded
 * again over it without a question. */
struct clip_case {
    const char *name;
    bool ends_at_dur;
    bool sensing;
};

void PrintTo(const clip_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessClipLength : public IngestProcessTest,
                                public ::testing::WithParamInterface<clip_case> {
protected:
    std::string row_background(int idx)
    {
        GtkTreeModel *model = GTK_TREE_MODEL(ctx->model[0]);
        GtkTreeIter iter;
        if (!gtk_tree_model_iter_nth_child(model, &iter, NULL, idx))
            return "?";
        gchar *text = NULL;
        gtk_tree_model_get(model, &iter, INGEST_COLUMN_BG_COLOR_V, &text, -1);
        std::string bg = text ? text : "";
        g_free(text);
        return bg;
    }
};

TEST_P(IngestProcessClipLength, ClipHoldsTheItemAndTheListRunsAgain)
{
    const clip_case c = GetParam();
    ingest_process_timing.monitor_poll = program_timing.monitor_poll;
    ingest_process_timing.end_deck_stop = program_timing.end_deck_stop;
    ingest_process_timing.end_srv_stop = program_timing.end_srv_stop;
    sim().lock()->channel.rec_ends_at_dur = c.ends_at_dur;
    std::vector<std::string> opts;
    if (c.sensing)
        opts.push_back("--vtr-sense-preroll");
    ASSERT_NO_FATAL_FAILURE(start_deck(opts));
    const int dur = 50;
    queue("tape_len", dur, -1, "T1", false);
    ASSERT_EQ(0, row_flags(0)) << "not recorded yet";
    tape_shown("T1");
    const std::string exact = app_->row_colors[ROW_COLOR_BG_EXACT];
    const std::string other = app_->row_colors[ROW_COLOR_BG_EXIST];
    for (size_t run = 1; run <= 2; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (run == 2) {
            platform_lock_guard guard(&ctx->lock);
            ctx->reclist.items[0].sel = 1; /* the same list queued again */
        }
        ASSERT_EQ(0, ingest_run(ctx));
        ASSERT_TRUE(idle(60000));
        ASSERT_EQ(run, calls("VeltroxIO.Record").size()) << "recorded again";
        EXPECT_EQ("", rem(0)) << "ended, not failed";
        const int frames = library_frames(sim(), "/tape_len");
        EXPECT_NEAR(dur, frames, 2) << "the item's IN to OUT";
        if (c.ends_at_dur) {
            EXPECT_EQ(dur, frames) << "the clip the channel made";
        }
        /* The row: a look-up made after the recording. */
        const bool whole = frames == dur;
        EXPECT_EQ(RECLIST_FLAG_EXIST | (whole ? RECLIST_FLAG_EXACT : 0), row_flags(0));
        EXPECT_EQ(whole ? exact : other, row_background(0));
    }
    std::vector<sim::call> deletes = calls("VeltroxLib.LibDeleteItem");
    ASSERT_EQ(1u, deletes.size()) << "the second run's cleanup, of the clip its row showed";
    EXPECT_EQ("/tape_len", deletes[0].params.at(0).s);
    EXPECT_TRUE(answered.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Channels, IngestProcessClipLength,
    ::testing::Values(clip_case{"TimedRecordingUntilStopped", false, false},
                      clip_case{"SensingRecordingUntilStopped", false, true},
                      clip_case{"TimedEndingAtTheDuration", true, false},
                      clip_case{"SensingEndingAtTheDuration", true, true}),
    [](const ::testing::TestParamInfo<clip_case> &i) { return std::string(i.param.name); });

TEST_F(IngestProcessTest, LocalDeckAskedThenRecheckedFromTheStart)
{
    start_deck();
    queue("tape_l", 25);
    tape_shown("T1");
    deck.set_local(true);
    int online = 0, local = 0;
    ASSERT_TRUE(gui_pump_until([&] {
        return !vtr_srv_get(slot->vtr.ctx, VTR_SRV_BIT, VTR_BIT_LOCAL, &local) && local &&
               !vtr_srv_get(slot->vtr.ctx, VTR_SRV_ONLINE, &online) && online;
    }, 5000));
    /* OK while the deck stays in LOCAL: checked again, asked again. */
    expect("Please enable remote control on VTR [Deck A]", GTK_RESPONSE_OK);
    /* OK once the deck is in remote again and its service has read so
     * (waited for inside the question's own loop). */
    expect("Please enable remote control on VTR [Deck A]", GTK_RESPONSE_OK, [&] {
        deck.set_local(false);
        gint64 deadline = g_get_monotonic_time() + 5000000;
        int l = 1;
        while (g_get_monotonic_time() < deadline &&
               (vtr_srv_get(slot->vtr.ctx, VTR_SRV_BIT, VTR_BIT_LOCAL, &l) || l))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(2u, answered.size());
    EXPECT_EQ(1u, calls("VeltroxIO.Record").size());
}

TEST_F(IngestProcessTest, WrongTapeNamedIsEjectedThenAskedFor)
{
    start_deck();
    queue("tape_w", 25, -1, "T2");
    tape_shown("T1");
    expect("Please insert tape [T2] into VTR [Deck A]", GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(1, count("EJECT"));
    EXPECT_EQ(0, count("PREROLL")) << "Cancel gives the item up";
    EXPECT_EQ(0, sel(0));
}

TEST_F(IngestProcessTest, NoTapeNameOnlyAsksAndOkNamesIt)
{
    start_deck();
    queue("tape_n", 25);
    expect("Please insert tape [T1] into VTR [Deck A]", GTK_RESPONSE_OK);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(0, count("EJECT"));
    EXPECT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0, sel(0));
}

TEST_F(IngestProcessTest, TapeOkNamesTheTapeInThePanel)
{
    start_deck();
    queue("tape_o", 5000);
    expect("Please insert tape [T1]", GTK_RESPONSE_OK);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(gui_pump_until([&] { return count("PREROLL") >= 1; }, 20000));
    EXPECT_STREQ("T1", ui_vtr_get_tape(&slot->vtr.ui));
    ingest_stop(ctx);
    ASSERT_TRUE(idle());
}

/* The deck misses its first status reply after the first item's stop and
 * is offline for a moment before the second item looks at the tape: the
 * tape never left, so nothing is asked and both items record. */
TEST_F(IngestProcessTest, OneLateDeckReplyBetweenItemsOfOneTapeAsksNothing)
{
    /* The first item's end waits long enough for the moment offline to
     * come and go before the second item starts. */
    ingest_process_timing.end_srv_stop = 1500000;
    start_deck();
    queue("tape_1", 25);
    queue("tape_2", 25);
    tape_shown("T1");
    static std::atomic<int> offline{0};
    offline = 0;
    ASSERT_EQ(0, vtr_srv_reg_state_cb(slot->vtr.ctx, VTR_SRV_ONLINE, -1, [](vtr_srv_t *, int, int value, void *) {
        if (!value)
            offline++;
    }, nullptr));
    deck.set_late_status_after_stop(400);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(60000));

    EXPECT_EQ(1, deck.late_replies());
    EXPECT_LT(0, offline.load()) << "the late reply took the deck offline";
    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(2u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0, count("EJECT"));
    EXPECT_EQ(0, sel(1));
    EXPECT_EQ("", rem(1)) << "recorded, not failed";
    EXPECT_STREQ("T1", ui_vtr_get_tape(&slot->vtr.ui));
}

TEST_F(IngestProcessTest, PrerollThatMissesIsRetriedSilentlyThenAsked)
{
    start_deck({"--vtr-preroll-fails=2"});
    deck.set_park_offset(3);
    queue("tape_p", 25);
    tape_shown("T1");
    expect("Failed to preroll, current=00095903, preroll=00000100, in=00100000. Retry?",
           GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(3, count("PREROLL")) << "two silent retries";
    EXPECT_EQ(0u, calls("VeltroxIO.CueRecordWithData").size());
}

/* A deck stopped after a miss must be seen moving to its new preroll, not
 * read ten times at the stop point before it starts: the readings that
 * must agree span half a second. */
void agree_longer()
{
    ingest_process_timing.preroll_poll = 50000;
}

/* An item given up stays in the list, out of the queue, marked failed. */
void expect_failed_in_list(app_base_t *ctx, int idx, const char *id)
{
    platform_lock_guard guard(&ctx->lock);
    ASSERT_LT(idx, ctx->reclist.count);
    EXPECT_STREQ(id, ctx->reclist.items[idx].id);
    EXPECT_EQ(0, ctx->reclist.items[idx].sel);
    EXPECT_NE(0, ctx->reclist.items[idx].error);
}

/* Sensing with a record point the deck is always past: the miss prerolls
 * again once; the second miss gives the item up and says so. */
TEST_F(IngestProcessTest, MissedRecordPointPrerollsAgainOnceThenFailsTheItem)
{
    /* A delay past the preroll puts the record point before the park. */
    start_deck({"--vtr-sense-preroll", "--vtr-delay=30"});
    agree_longer();
    queue("tape_m", 25);
    tape_shown("T1");
    stderr_capture capture;
    expect("Item [tape_m] failed: its record point was missed twice. Continue?", GTK_RESPONSE_OK);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    const std::string log = capture.take();
    EXPECT_EQ(2, count_of(log, "ingest_proc: ingest point missed!")) << log;
    EXPECT_EQ(2, count("PREROLL"));
    EXPECT_EQ(0u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(2u, calls("VeltroxIO.Stop").size()) << "the channel stopped at each miss";
    EXPECT_EQ("STOP", deck.commands().back());
    EXPECT_EQ("FAILED", rem(0));
    expect_failed_in_list(ctx, 0, "tape_m");
}

/* Timed mode on a channel that answers every record cue 2.5 s after it was
 * sent, against a preroll of 2 s: no record start from wherever the tape
 * has got to, one more preroll, and at the second miss the item is given
 * up and the operator told. Cancel ends the run: the next item stays
 * queued. */
TEST_F(IngestProcessTest, TimedCueAnsweredLateEveryTimeFailsTheItemAfterTwoMisses)
{
    const char *cue = "VeltroxIO.CueRecordWithData";
    start_deck({"--vtr-preroll=50"});
    agree_longer();
    queue("tape_slow", 25);
    queue("tape_after", 25);
    tape_shown("T1");
    sim().delay(cue, 2500);
    stderr_capture capture;
    std::string rem_when_asked;
    expect("Item [tape_slow] failed: its record point was missed twice. Continue?",
           GTK_RESPONSE_CANCEL, [&] { rem_when_asked = rem(0); });
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(60000));
    const std::string log = capture.take();

    EXPECT_EQ(1u, answered.size());
    EXPECT_EQ(2, count_of(log, "ingest_proc: ingest point missed!")) << log;
    std::vector<sim::call> cues = calls(cue);
    ASSERT_EQ(2u, cues.size());
    for (const sim::call &c : cues)
        EXPECT_EQ("/tape_slow", c.params.at(0).s);
    EXPECT_EQ(2, count("PREROLL"));
    EXPECT_TRUE(calls("VeltroxIO.Record").empty()) << "no late record start";
    EXPECT_EQ(0, sim().lock()->channel.status) << "the channel stopped";
    EXPECT_EQ("STOP", deck.commands().back());
    EXPECT_EQ("FAILED", rem_when_asked) << "the row no longer shows CUE_RECORD";
    EXPECT_EQ("FAILED", rem(0));
    expect_failed_in_list(ctx, 0, "tape_slow");
    EXPECT_EQ(1, sel(1)) << "still queued after the Cancel";
    EXPECT_EQ("", rem(1));
    EXPECT_TRUE(button_shown(CTL_BTN_REC));
}

/* Timed mode with the cue answered only after the record point: no record
 * start from wherever the tape has got to. The point counts as missed,
 * deck and channel stop, the deck is set up again, and the next cue, on
 * time, records from the point. */
TEST_F(IngestProcessTest, TimedCueAnsweredAfterTheRecordPointIsMissed)
{
    const char *cue = "VeltroxIO.CueRecordWithData";
    start_deck();
    queue("tape_late", 25);
    tape_shown("T1");
    std::atomic<int> tc_at_record{-1};
    std::atomic<int> prerolls_at_record{-1};
    sim().observe([&](const sim::call &c) {
        if (c.method == "VeltroxIO.Record") {
            tc_at_record = deck.tc();
            prerolls_at_record = deck.count("PREROLL");
        }
    });
    sim().hold(cue);
    stderr_capture capture;
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(gui_pump_until([&] { return sim().held(cue) == 1; }, 30000));
    /* Answered once the deck has played well past the in point: a start
     * then would lose the item's first 20 frames. */
    ASSERT_TRUE(gui_pump_until([&] { return deck_frames(deck.tc()) > IN + 20; }, 30000));
    sim().release(cue);
    sim().clear_overrides(cue);
    ASSERT_TRUE(idle(60000));
    sim().observe(nullptr);
    const std::string log = capture.take();

    EXPECT_EQ(1, count_of(log, "ingest_proc: ingest point missed!")) << log;
    EXPECT_EQ(2u, calls(cue).size());
    ASSERT_EQ(1u, calls("VeltroxIO.Record").size()) << "only the cue on time records";
    /* A deck slow to answer on a loaded machine may be prerolled once more
     * before its readings agree on the point: at least the second set-up. */
    EXPECT_LE(2, prerolls_at_record.load()) << "recorded after the deck was set up again";
    const int late = deck_frames(tc_at_record) - deck_frames(IN_BCD);
    EXPECT_LT(late, 13) << std::hex << tc_at_record;
    /* The missed run: the deck stopped after its PLAY and the channel was
     * stopped, once for the miss and once at the recording's end. */
    std::vector<std::vector<std::string>> runs = after_each_play(deck.commands());
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(std::vector<std::string>{"STOP"}, runs[0]);
    EXPECT_EQ(2u, calls("VeltroxIO.Stop").size());
    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(0, sel(0));
}

TEST_F(IngestProcessTest, DeckFallingSilentBeforeTheRecordPointIsNotWaitedForever)
{
    start_deck({"--vtr-sense-preroll", "--vtr-preroll=100"});
    queue("tape_f", 50);
    tape_shown("T1");
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(gui_pump_until([&] { return rem(0) == "STABILIZE"; }, 30000));
    stderr_capture capture;
    deck_silent = true;
    deck.set_fault(vtr_deck::FAULT_SILENT);
    /* The silent deck gave no time: no missed point, the deck is waited
     * for and, silent past the moment, asked for. */
    expect("Please turn on VTR [Deck A]", GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(idle());
    const std::string log = capture.take();
    EXPECT_EQ(0, count_of(log, "ingest point missed!")) << log;
    EXPECT_EQ(0u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0, sim().lock()->channel.status) << "the cue went";
    EXPECT_EQ(0, sel(0));
}

/* The deck's line dead for a moment (shorter than the one for which its
 * panel keeps the tape's name) as the first item ends: from the deck STOP
 * that ends it (lost: sent again once the deck answers) or from the
 * channel's stop after it (the deck is then offline when the second item
 * begins and answers again before the moment is over): nothing is asked
 * and both items record. */
struct silence_case {
    const char *name;
    bool from_deck_stop; /* else from the channel's stop */
    int ms;
};

void PrintTo(const silence_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessSilenceAtItemEnd : public IngestProcessTest,
                                      public ::testing::WithParamInterface<silence_case> {
};

TEST_P(IngestProcessSilenceAtItemEnd, SecondItemRecordsWithoutAQuestion)
{
    const silence_case how = GetParam();
    /* Half the moment at most: the deck's service needs the rest to find
     * the deck again on a loaded machine. */
    ASSERT_LE(2 * how.ms, ui_vtr_tape_kept_ms);
    ask_nothing = true;
    start_deck();
    queue("tape_1", 25);
    queue("tape_2", 25);
    tape_shown("T1");
    static std::atomic<int> offline{0};
    offline = 0;
    ASSERT_EQ(0, vtr_srv_reg_state_cb(slot->vtr.ctx, VTR_SRV_ONLINE, -1,
                                      [](vtr_srv_t *, int, int value, void *) {
                                          if (!value)
                                              offline++;
                                      },
                                      nullptr));
    /* Armed at the first record start: the next deck STOP is item 1's end,
     * and so is the first channel stop. Silent from that stop, the stop is
     * answered once the deck's service has found the deck silent, so item 2
     * begins with the deck offline (the program's own pause there is
     * longer). */
    bool held = false;
    sim().observe([this, how, &held](const sim::call &c) {
        if (how.from_deck_stop && c.method == "VeltroxIO.Record" && !deck.silence_begun())
            deck.go_silent(how.ms, "STOP");
        if (c.method != "VeltroxIO.Stop" || held)
            return;
        held = true;
        if (how.from_deck_stop)
            return;
        deck.go_silent(how.ms);
        const gint64 until = g_get_monotonic_time() + 1000000;
        int on = 1;
        while (g_get_monotonic_time() < until && !vtr_srv_get(slot->vtr.ctx, VTR_SRV_ONLINE, &on) &&
               on)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(60000));
    sim().observe(nullptr);

    EXPECT_TRUE(deck.silence_over());
    EXPECT_LT(0, offline.load()) << "the silence took the deck offline";
    EXPECT_EQ(0, asked.load());
    EXPECT_EQ(2u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0, count("EJECT"));
    EXPECT_EQ(0, sel(1));
    EXPECT_EQ("", rem(1)) << "recorded, not failed";
    EXPECT_STREQ("T1", ui_vtr_get_tape(&slot->vtr.ui));
}

INSTANTIATE_TEST_SUITE_P(Moments, IngestProcessSilenceAtItemEnd,
                         ::testing::Values(silence_case{"FromItsStopFor1500ms", true, 1500},
                                           silence_case{"AfterTheChannelStopFor1500ms", false, 1500}),
                         [](const ::testing::TestParamInfo<silence_case> &i) {
                             return std::string(i.param.name);
                         });

/* The deck's line dead for a few seconds just after the second item's
 * record cue, while the record point is sensed: the deck plays on
 * unheard. Its silence gives no time to count as a missed point, and once
 * it answers again the run goes on (item 2 records) or asks, within a
 * bound; it never sits silent in PREROLLING. */
TEST_F(IngestProcessTest, DeckSilentAfterTheRecordCueIsWaitedForThenRecords)
{
    start_deck({"--vtr-sense-preroll"});
    queue("tape_1", 25);
    queue("tape_2", 25);
    tape_shown("T1");
    std::atomic<int> cues{0};
    sim().observe([&](const sim::call &c) {
        if (c.method == "VeltroxIO.CueRecordWithData" && ++cues == 2)
            deck.go_silent(4500);
    });
    /* Silent longer than the moment, the deck's panel no longer names its
     * tape: the tape is asked for, after the deck answers again. */
    ASSERT_GT(4500, ui_vtr_tape_kept_ms);
    expect("Please insert tape [T1] into VTR [Deck A]", GTK_RESPONSE_OK);
    stderr_capture capture;
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(gui_pump_until([&] { return deck.silence_over(); }, 60000));
    const int asked_before = asked.load();
    EXPECT_TRUE(gui_pump_until([&] {
        return calls("VeltroxIO.Record").size() >= 2 || asked.load() > asked_before;
    }, 20000)) << "sits in " << rem(1);
    ASSERT_TRUE(idle(60000)) << "sits in " << rem(1);
    sim().observe(nullptr);
    const std::string log = capture.take();

    EXPECT_EQ(0, count_of(log, "current=00000000")) << log;
    EXPECT_EQ(2u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0, sel(1));
    EXPECT_EQ("", rem(1)) << "recorded, not failed";
}

/* A deck whose tape runs on after its PREROLL never parks: the wait for it
 * is bounded, the retries stay silent, then the operator is asked. */
TEST_F(IngestProcessTest, PrerollThatNeverSettlesEndsInTheQuestion)
{
    ingest_process_timing.preroll_limit = 1000000;
    agree_longer(); /* a running tape never reads the same ten times */
    start_deck({"--vtr-preroll-fails=1"});
    deck.set_preroll_runs(true);
    queue("tape_r", 25);
    tape_shown("T1");
    expect("Failed to preroll, current=", GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    ASSERT_EQ(1u, answered.size());
    EXPECT_EQ(std::string::npos, answered[0].find("current=00000000")) << answered[0];
    EXPECT_NE(std::string::npos, answered[0].find(", preroll=00000100, in=00100000. Retry?"))
        << answered[0];
    EXPECT_EQ(2, count("PREROLL")) << "one silent retry";
    EXPECT_EQ(0u, calls("VeltroxIO.CueRecordWithData").size());
    EXPECT_EQ(0, sel(0));
}

TEST_F(IngestProcessTest, StopWhileRecordingDeletesThePartialRecording)
{
    start_deck({"--vtr-sense-preroll"});
    queue("tape_s", 5000);
    tape_shown("T1");
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(gui_pump_until([&] { return rem(0) == "RECORDING"; }, 30000));
    const size_t deletes = calls("VeltroxLib.LibDeleteItem").size();
    ingest_stop(ctx);
    ASSERT_TRUE(idle());
    std::vector<sim::call> del = calls("VeltroxLib.LibDeleteItem");
    ASSERT_EQ(deletes + 1, del.size());
    EXPECT_EQ("/tape_s", del.back().params.at(0).s);
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ(0, row_flags(0)) << "the row shows the partial recording gone";
    EXPECT_EQ(0, sim().lock()->channel.status);
    std::vector<std::string> cmds = deck.commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ("STOP", cmds.back());
}

/* A channel whose position reads INT_MAX while it records: the end test
 * counts past it without overflow and ends the item. */
TEST_F(IngestProcessTest, APositionAtIntMaxEndsTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(recording("tape_m"));
    const size_t stops = calls("VeltroxIO.Stop").size();
    sim().set_member("VeltroxIO.GetStatus", "playlist_pos", sim::i4(INT_MAX));
    ASSERT_TRUE(idle());
    sim().clear_overrides("VeltroxIO.GetStatus");
    EXPECT_EQ(stops + 1, calls("VeltroxIO.Stop").size()) << "ended as at its last frame";
    EXPECT_EQ(0, sel(0));
    std::vector<std::string> cmds = deck.commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ("STOP", cmds.back());
}

TEST_F(IngestProcessTest, ClosingTheProgramEndsTheRecordingFirst)
{
    start_deck({"--vtr-sense-preroll"});
    queue("tape_c", 5000);
    tape_shown("T1");
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(gui_pump_until([&] { return rem(0) == "RECORDING"; }, 30000));
    const size_t deletes = calls("VeltroxLib.LibDeleteItem").size();
    gui_close_main_window(app_->window, 30000);
    EXPECT_EQ(0, ctx->runtime.f_running) << "joined by the close";
    EXPECT_EQ(deletes + 1, calls("VeltroxLib.LibDeleteItem").size());
    EXPECT_EQ(0, sim().lock()->channel.status);
    std::vector<std::string> cmds = deck.commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ("STOP", cmds.back());
}

TEST_F(IngestProcessTest, DroppedDatagramReachesTheSenseQuestion)
{
    start_deck({"--vtr-sense-preroll"});
    sim().fault("VeltroxIO.Record", 1, "lost");
    queue("tape_d", 50);
    tape_shown("T1");
    expect("Failed to sense server. Retry?", GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(0, sel(0));
}

TEST_F(IngestProcessTest, SilentDeckAndUnknownProfileAsk)
{
    start_deck();
    queue("tape_u", 25);
    {
        platform_lock_guard guard(&ctx->lock);
        strlcpy(ctx->reclist.items[0].profile, "NoSuch", 260);
    }
    deck_silent = true;
    deck.set_fault(vtr_deck::FAULT_SILENT);
    int online = 1;
    ASSERT_TRUE(gui_pump_until(
        [&] { return !vtr_srv_get(slot->vtr.ctx, VTR_SRV_ONLINE, &online) && !online; }, 5000));
    expect("Cant find profile [NoSuch] compatibility details, continue?", GTK_RESPONSE_OK);
    expect("Please turn on VTR [Deck A]", GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ(0, count("PREROLL"));
}

/* A profile switch whose answer is lost may have been carried out: the
 * operator is asked in those words, not told that it failed. */
TEST_F(IngestProcessTest, UnansweredProfileSwitchIsToldAsOfUnknownOutcome)
{
    start_deck();
    queue("tape_p", 25);
    app_->profiles_cnt = 1;
    strlcpy(app_->profiles_data[0].name, "HD", 260);
    strlcpy(app_->profiles_data[0].mode, "1080i50", 260);
    strlcpy(app_->profiles_data[0].enc, "xdcam", 260);
    {
        platform_lock_guard guard(&ctx->lock);
        strlcpy(ctx->reclist.items[0].profile, "HD", 260);
    }
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    sim().hang_after("VeltroxIO.SettingsSetMode");
    expect("The server did not answer the switch to profile [HD]: it may have been carried out "
           "all the same. Continue?",
           GTK_RESPONSE_CANCEL, [&] { sim().resume(); });
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(1u, calls("VeltroxIO.SettingsSetMode").size());
    EXPECT_EQ(0, count("PREROLL"));
}

/* A queued item that cannot be recorded is named to the operator with its
 * reason before it leaves the queue; OK goes on with the next. */
TEST_F(IngestProcessTest, ItemsWithoutInOrDurationAreSkippedAndNamed)
{
    start_deck();
    queue("tape_x", 25);
    queue("tape_y", 25);
    queue("tape_z", 25, -1, "");
    {
        platform_lock_guard guard(&ctx->lock);
        ctx->reclist.items[0].dur = -1;
        ctx->reclist.items[1].in = -1;
    }
    expect("Item [tape_x] of tape [T1] not recorded: it has no duration. Continue?",
           GTK_RESPONSE_OK);
    expect("Item [tape_y] of tape [T1] not recorded: it has no in point. Continue?",
           GTK_RESPONSE_OK);
    expect("Item [tape_z] not recorded: it has no tape. Continue?", GTK_RESPONSE_OK);
    ASSERT_NO_FATAL_FAILURE(click(ctx->buttons[BUTTON_INGEST])); /* Start Ingest */
    ASSERT_TRUE(idle());
    EXPECT_EQ(3u, answered.size());
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ(0, sel(1));
    EXPECT_EQ(0, sel(2));
    EXPECT_EQ(0, count("PREROLL"));
}

/* Cancel on a skipped item ends the run: the next queued item stays
 * queued and the deck is never set up for it. */
TEST_F(IngestProcessTest, CancelOnASkippedItemEndsTheRun)
{
    start_deck();
    queue("tape_a", 25);
    queue("tape_b", 25);
    {
        platform_lock_guard guard(&ctx->lock);
        ctx->reclist.items[0].dur = -1;
    }
    tape_shown("T1");
    expect("Item [tape_a] of tape [T1] not recorded: it has no duration. Continue?",
           GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ(1, sel(1)) << "still queued";
    EXPECT_EQ(0, count("PREROLL"));
    EXPECT_TRUE(calls("VeltroxIO.CueRecordWithData").empty());
}

/* An item whose object name on the channel does not fit is named to the
 * operator and neither deleted nor cued; a cut name would have been the
 * clip at the limit. OK goes on with the next item. */
TEST_F(IngestProcessTest, ItemWhoseObjectNameDoesNotFitIsNamedNeverCut)
{
    const std::string folder = "/" + std::string(240, 'f');
    const std::string cut = folder + "/keep_this_clip_ok";
    {
        auto w = sim().lock();
        w->library.add_item(cut, 1);
        w->library.id_objects["tape_deep"] = folder + "/keep_this_clip_ok_tape_deep.mxf";
    }
    start_deck();
    queue("tape_deep", 25);
    queue("tape_2", 25);
    tape_shown("T1");
    expect("Item [tape_deep] not handled: its object name on the server is too long Continue?",
           GTK_RESPONSE_OK);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(60000));

    std::vector<sim::call> cues = calls("VeltroxIO.CueRecordWithData");
    ASSERT_EQ(1u, cues.size());
    EXPECT_EQ("/tape_2", cues[0].params.at(0).s);
    std::vector<sim::call> deletes = calls("VeltroxLib.LibDeleteItem");
    ASSERT_EQ(1u, deletes.size());
    EXPECT_EQ("/tape_2", deletes[0].params.at(0).s);
    for (const sim::call &c : sim().calls())
        for (const sim::value &v : c.params)
            EXPECT_NE(v.s, cut) << c.method;
    EXPECT_NE(nullptr, sim().lock()->library.find_item(cut));
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ(0, sel(1));
}

namespace {

/* The channel's server hangs for 25 s while item 1 records, and the
 * channel panel's Stop is pressed in the hang: the press is told at once,
 * nothing is asked while the server is silent, and the stop lost in the
 * hang is sent again once the server answers: the channel is out of record
 * mode soon after, its partial recording deleted, the item marked failed. */
TEST_F(IngestProcessTest, StopInA25sHangStopsTheChannelOnceTheServerAnswers)
{
    ASSERT_NO_FATAL_FAILURE(recording("tape_h"));
    ASSERT_TRUE(shows(0, "RECORDING"));
    const size_t deletes = calls("VeltroxLib.LibDeleteItem").size();
    const gint64 hang_ends = g_get_monotonic_time() + 25000000;
    sim().hang();
    ASSERT_NO_FATAL_FAILURE(click(ctx->srv.ui.ctl_bnt[CTL_BTN_STOP]));
    EXPECT_EQ("STOP ASKED: NOT CONFIRMED", status_text(0)) << "told at the press";

    /* The stop goes out into the hang and is lost there. */
    ASSERT_TRUE(gui_pump_until([&] { return !calls("VeltroxIO.Stop").empty(); }, 25000));
    gui_pump_until([&] { return g_get_monotonic_time() >= hang_ends; }, 30000);
    EXPECT_GT(0, sim().lock()->channel.status) << "still recording in the hang";
    EXPECT_EQ(1, ctx->runtime.f_running);
    EXPECT_EQ(0, asked.load()) << "asked while the server is silent";
    EXPECT_NE("IDLE", status_text(0));

    sim().resume();
    EXPECT_TRUE(gui_pump_until([&] { return sim().lock()->channel.status >= 0; }, test_ms(5000)))
        << "out of record mode soon after the server answers";
    ASSERT_TRUE(idle());
    EXPECT_LE(2u, calls("VeltroxIO.Stop").size()) << "the lost stop was sent again";
    std::vector<sim::call> del = calls("VeltroxLib.LibDeleteItem");
    ASSERT_EQ(deletes + 1, del.size());
    EXPECT_EQ("/tape_h", del.back().params.at(0).s);
    EXPECT_EQ("FAILED", rem(0));
    expect_failed_in_list(ctx, 0, "tape_h");
    EXPECT_EQ(0, asked.load());
    EXPECT_EQ("STOP", deck.commands().back());
    EXPECT_TRUE(shows(0, "IDLE")) << status_text(0);
    EXPECT_TRUE(button_shown(CTL_BTN_REC));
}

/* The deck's line dead as the last item ends, its STOP lost: a deck back
 * within the moment is sent the STOP again and ends stopped, nothing asked;
 * one silent past it is told to the operator (whose Cancel lets it be). */
struct last_stop_case {
    const char *name;
    int silent_ms;
    bool told;
};

void PrintTo(const last_stop_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessLastDeckStop : public IngestProcessTest,
                                  public ::testing::WithParamInterface<last_stop_case> {
};

TEST_P(IngestProcessLastDeckStop, DeckEndsStoppedOrTheOperatorIsTold)
{
    const last_stop_case how = GetParam();
    start_deck();
    queue("tape_1", 25);
    tape_shown("T1");
    sim().observe([this, how](const sim::call &c) {
        if (c.method == "VeltroxIO.Record" && !deck.silence_begun())
            deck.go_silent(how.silent_ms, "STOP");
    });
    if (how.told)
        expect("VTR [Deck A] does not answer its STOP: it may still be playing. Retry?",
               GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(60000));
    sim().observe(nullptr);

    EXPECT_TRUE(deck.silence_begun()) << "the STOP at the end was lost";
    EXPECT_EQ(how.told ? 1u : 0u, answered.size());
    if (how.told) {
        EXPECT_TRUE(deck.bit(vtr_deck::BIT_PLAY)) << "let be as the operator chose";
    } else {
        EXPECT_TRUE(deck.silence_over());
        EXPECT_FALSE(deck.bit(vtr_deck::BIT_PLAY));
        EXPECT_TRUE(deck.bit(vtr_deck::BIT_STOP));
        EXPECT_EQ("STOP", deck.commands().back());
    }
    EXPECT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_EQ("", rem(0)) << "the item itself recorded";
    EXPECT_EQ(0, sel(0));
}

INSTANTIATE_TEST_SUITE_P(
    Silences, IngestProcessLastDeckStop,
    ::testing::Values(last_stop_case{"BackWithinTheMoment", 500, false},
                      last_stop_case{"SilentPastTheMoment", 4 * ui_vtr_tape_kept_ms, true}),
    [](const ::testing::TestParamInfo<last_stop_case> &i) { return std::string(i.param.name); });

} // namespace

namespace {

/* The deck changes under a recording: its tape out, its transport stopped
 * with the tape in, its timecode frozen while it reports PLAY, or jumping
 * back 10 s. The item fails within a few seconds, not at its end: the
 * channel stopped before the operator is told what the deck said, the
 * partial recording deleted, the deck not left running. */
struct tape_fault_case {
    const char *name;
    std::function<void(vtr_deck &)> act;
    const char *told;
    bool deck_played_on; /* our STOP ends it */
};

void PrintTo(const tape_fault_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessTapeFault : public IngestProcessTest,
                               public ::testing::WithParamInterface<tape_fault_case> {
};

TEST_P(IngestProcessTapeFault, ItemFailsAndTheDecksWordIsTold)
{
    const tape_fault_case how = GetParam();
    ASSERT_NO_FATAL_FAILURE(recording("tape_f"));
    const size_t deletes = calls("VeltroxLib.LibDeleteItem").size();
    int status_when_told = 1;
    std::string rem_when_told;
    expect(std::string("Item [tape_f] failed: VTR [Deck A] ") + how.told, GTK_RESPONSE_OK, [&] {
        status_when_told = sim().lock()->channel.status;
        rem_when_told = rem(0);
    });
    how.act(deck);
    EXPECT_TRUE(gui_pump_until([&] { return !answered.empty(); }, test_ms(5000)))
        << "told within a few seconds; " << rem(0);
    ASSERT_TRUE(idle());

    EXPECT_EQ(0, status_when_told) << "the channel stopped before the word";
    EXPECT_EQ("FAILED", rem_when_told);
    EXPECT_EQ("FAILED", rem(0));
    expect_failed_in_list(ctx, 0, "tape_f");
    std::vector<sim::call> del = calls("VeltroxLib.LibDeleteItem");
    ASSERT_EQ(deletes + 1, del.size()) << "the partial recording deleted";
    EXPECT_EQ("/tape_f", del.back().params.at(0).s);
    EXPECT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_FALSE(deck.bit(vtr_deck::BIT_PLAY));
    if (how.deck_played_on) {
        EXPECT_EQ("STOP", deck.commands().back());
    }
}

INSTANTIATE_TEST_SUITE_P(
    DeckChanges, IngestProcessTapeFault,
    ::testing::Values(
        tape_fault_case{"TapeOut", [](vtr_deck &d) { d.stop_on_its_own(true); },
                        "reports its tape out", false},
        tape_fault_case{"StoppedWithTheTapeIn", [](vtr_deck &d) { d.stop_on_its_own(false); },
                        "stopped on its own", false},
        tape_fault_case{"TimecodeFrozenInPlay", [](vtr_deck &d) { d.set_tc_frozen(true); },
                        "reports its timecode standing still at 00:", true},
        tape_fault_case{"TimecodeJumpingBack10s", [](vtr_deck &d) { d.jump_tc(-250); },
                        "reports its timecode jumping back from 00:", true}),
    [](const ::testing::TestParamInfo<tape_fault_case> &i) { return std::string(i.param.name); });

/* Timed mode with a deck that will not play its tape once parked: its PLAY
 * refused (its own panel in control, or its tape out), or its tape out
 * after it played. No record start on the clock: the item fails with the
 * deck's word. */
struct timed_refusal_case {
    const char *name;
    const char *at; /* the channel call that comes once the deck parked */
    std::function<void(vtr_deck &)> act;
    const char *told;
    bool cued;
};

void PrintTo(const timed_refusal_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessTimedRefusal : public IngestProcessTest,
                                  public ::testing::WithParamInterface<timed_refusal_case> {
};

TEST_P(IngestProcessTimedRefusal, NoRecordStartAndTheItemFails)
{
    const timed_refusal_case how = GetParam();
    start_deck();
    queue("tape_t", 500);
    tape_shown("T1");
    std::atomic<bool> acted{false};
    sim().observe([&](const sim::call &c) {
        if (c.method == how.at && !acted.exchange(true))
            how.act(deck);
    });
    expect(std::string("Item [tape_t] failed: VTR [Deck A] ") + how.told, GTK_RESPONSE_OK);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    sim().observe(nullptr);

    EXPECT_TRUE(acted.load());
    EXPECT_EQ(1u, answered.size());
    EXPECT_TRUE(calls("VeltroxIO.Record").empty()) << "no record start on the clock";
    EXPECT_EQ(how.cued ? 1u : 0u, calls("VeltroxIO.CueRecordWithData").size());
    EXPECT_EQ(how.cued ? 2u : 1u, calls("VeltroxLib.LibDeleteItem").size())
        << "a cued recording deleted";
    EXPECT_EQ(0, sim().lock()->channel.status);
    EXPECT_EQ("FAILED", rem(0));
    expect_failed_in_list(ctx, 0, "tape_t");
}

INSTANTIATE_TEST_SUITE_P(
    Decks, IngestProcessTimedRefusal,
    ::testing::Values(
        timed_refusal_case{"LocalOnceParked", "VeltroxLib.LibDeleteItem",
                           [](vtr_deck &d) { d.set_local(true); }, "refused PLAY", false},
        timed_refusal_case{"TapeOutOnceParked", "VeltroxLib.LibDeleteItem",
                           [](vtr_deck &d) {
                               d.stop_on_its_own(true);
                               d.refuse("PLAY", true);
                           },
                           "refused PLAY", false},
        timed_refusal_case{"TapeOutAfterItsPlay", "VeltroxIO.CueRecordWithData",
                           [](vtr_deck &d) { d.stop_on_its_own(true); }, "reports its tape out",
                           true}),
    [](const ::testing::TestParamInfo<timed_refusal_case> &i) {
        return std::string(i.param.name);
    });

/* Two items on two tapes and a deck that refuses its EJECT: the operator is
 * told before being asked for the next tape. An OK with the first cassette
 * still in (the deck never said it was out) does not count as the change:
 * the deck is looked at again, and told again. One taken out by hand and
 * the next put in is the change: the second item records. */
struct eject_case {
    const char *name;
    bool by_hand;
};

void PrintTo(const eject_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessEjectRefused : public IngestProcessTest,
                                  public ::testing::WithParamInterface<eject_case> {
protected:
    /* The deck's service has read the cassette in or out. */
    void wait_cassette(bool out)
    {
        const gint64 until = g_get_monotonic_time() + 5000000;
        int v = -1;
        while (g_get_monotonic_time() < until &&
               (vtr_srv_get(slot->vtr.ctx, VTR_SRV_BIT_KNOWN, VTR_BIT_TAPE_OUT, &v) ||
                v != (out ? 1 : 0)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

TEST_P(IngestProcessEjectRefused, TheOperatorIsToldBeforeTheNextTape)
{
    const eject_case how = GetParam();
    start_deck();
    queue("tape_1", 25, -1, "T1");
    queue("tape_2", 25, -1, "T2");
    tape_shown("T1");
    deck.refuse("EJECT", true);
    const char *told = "VTR [Deck A] refused to eject tape [T1]. Please insert tape [T2]";
    if (how.by_hand) {
        expect(told, GTK_RESPONSE_OK, [&] {
            deck.set_cassette_out(true);
            wait_cassette(true);
        });
        expect("Please insert tape [T2] into VTR [Deck A]", GTK_RESPONSE_OK, [&] {
            deck.set_cassette_out(false);
            wait_cassette(false);
        });
    } else {
        expect(told, GTK_RESPONSE_OK);
        expect(told, GTK_RESPONSE_CANCEL);
    }
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(60000));

    EXPECT_EQ(2u, answered.size());
    EXPECT_LE(1, count("EJECT"));
    EXPECT_EQ(how.by_hand ? 2u : 1u, calls("VeltroxIO.Record").size());
    EXPECT_STREQ(how.by_hand ? "T2" : "T1", ui_vtr_get_tape(&slot->vtr.ui));
    if (!how.by_hand) {
        EXPECT_EQ(1, count("PREROLL")) << "nothing recorded from the tape that never left";
        std::vector<sim::call> cues = calls("VeltroxIO.CueRecordWithData");
        ASSERT_EQ(1u, cues.size());
        EXPECT_EQ("/tape_1", cues[0].params.at(0).s);
    }
    EXPECT_EQ(0, sel(1));
}

INSTANTIATE_TEST_SUITE_P(Cassettes, IngestProcessEjectRefused,
                         ::testing::Values(eject_case{"LeftIn", false},
                                           eject_case{"TakenOutByHand", true}),
                         [](const ::testing::TestParamInfo<eject_case> &i) {
                             return std::string(i.param.name);
                         });

/* The tape taken out while the deck prerolls: no preroll counts as parked
 * without a tape, so nothing is cued, and the operator is asked for it. */
TEST_F(IngestProcessTest, TapeOutWhilePrerollingAsksForTheTape)
{
    start_deck();
    ingest_process_timing.preroll_poll = 200000; /* ten readings: two seconds */
    queue("tape_p", 25);
    tape_shown("T1");
    expect("Please insert tape [T1] into VTR [Deck A]", GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(gui_pump_until([&] { return count("PREROLL") >= 1; }, 20000));
    deck.stop_on_its_own(true);
    ASSERT_TRUE(idle());
    EXPECT_EQ(1u, answered.size());
    EXPECT_EQ(0, count("PLAY"));
    EXPECT_TRUE(calls("VeltroxIO.CueRecordWithData").empty());
    EXPECT_TRUE(calls("VeltroxIO.Record").empty());
}

/* A deck that refuses a set-up command with no reason its status shows:
 * the refusal is told, not left to a preroll that never parks. */
TEST_F(IngestProcessTest, RefusedPrerollIsTold)
{
    start_deck();
    deck.refuse("PREROLL", true);
    queue("tape_r", 25);
    tape_shown("T1");
    expect("VTR [Deck A] refused PREROLL. Retry?", GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(1, count("PREROLL"));
    EXPECT_EQ(0, count("PLAY"));
    EXPECT_TRUE(calls("VeltroxIO.CueRecordWithData").empty());
    EXPECT_EQ(0, sel(0));
}

/* A deck that goes on answering its status but not one command of the
 * item's: a few tries without a word, then the operator is asked, as for
 * a refusal; Cancel ends the run with nothing cued. */
struct unanswered_case {
    const char *command;
    const char *shown; /* the tape the deck's panel names: another one is ejected */
};

void PrintTo(const unanswered_case &c, std::ostream *os)
{
    *os << c.command;
}

class IngestProcessUnanswered : public IngestProcessTest,
                                public ::testing::WithParamInterface<unanswered_case> {
};

TEST_P(IngestProcessUnanswered, OperatorIsAskedAfterAFewTries)
{
    const unanswered_case how = GetParam();
    start_deck();
    deck.ignore(how.command, true);
    queue("tape_u", 25);
    tape_shown(how.shown);
    expect(std::string("VTR [Deck A] does not answer ") + how.command + ". Retry?",
           GTK_RESPONSE_CANCEL);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(1u, answered.size());
    EXPECT_EQ(3, count(how.command)) << "asked within a few tries";
    EXPECT_TRUE(calls("VeltroxIO.CueRecordWithData").empty());
    EXPECT_TRUE(calls("VeltroxIO.Record").empty());
    EXPECT_EQ(0, sel(0));
    EXPECT_FALSE(deck.bit(vtr_deck::BIT_PLAY)) << "the deck ends stopped";
}

INSTANTIATE_TEST_SUITE_P(Commands, IngestProcessUnanswered,
                         ::testing::Values(unanswered_case{"PREROLL", "T1"},
                                           unanswered_case{"IN_DATA_PRESET", "T1"},
                                           unanswered_case{"PREROLL_TIME_PRESET", "T1"},
                                           unanswered_case{"PLAY", "T1"},
                                           unanswered_case{"EJECT", "T0"}),
                         [](const ::testing::TestParamInfo<unanswered_case> &i) {
                             return std::string(i.param.command);
                         });

/* Retry once the deck answers again: the item is recorded. */
TEST_F(IngestProcessTest, UnansweredPrerollRetriedRecordsOnceTheDeckAnswers)
{
    start_deck();
    deck.ignore("PREROLL", true);
    queue("tape_v", 25);
    tape_shown("T1");
    expect("VTR [Deck A] does not answer PREROLL. Retry?", GTK_RESPONSE_OK,
           [&] { deck.ignore("PREROLL", false); });
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(1u, answered.size());
    EXPECT_EQ(4, count("PREROLL"));
    EXPECT_EQ(1u, calls("VeltroxIO.Record").size());
}

/* A tape list item whose in point lies past the last time the deck holds
 * would reach the deck wrapped (100:00:00:00 as 00:00:00:00): it is named
 * and passed over before anything of it is sent, and the list's other item
 * is recorded. */
TEST_F(IngestProcessTest, ItemPastTheDecksLastTimeIsRefusedAndTheOthersRecorded)
{
    start_deck();
    temp_dir dir;
    const std::string tfr = dir.write("far.tfr", "far\n\tA\n\t100:00:00:00\n\t00:00:01:00\n\t\n\t\n"
                                                 "near\n\tT1\n\t10:00:10:00\n\t00:00:01:00\n\t\n\t\n");
    ASSERT_FALSE(tfr.empty());
    sim().lock()->library.add_item("/near", 1);
    char err[512] = "";
    ASSERT_EQ(0, ingest_load_tfr(ctx, tfr.c_str(), err, sizeof(err))) << err;
    {
        platform_lock_guard guard(&ctx->lock);
        ASSERT_EQ(2, ctx->reclist.count);
        ASSERT_STREQ("far", ctx->reclist.items[0].id) << "tape A first";
        for (int i = 0; i < ctx->reclist.count; i++)
            ctx->reclist.items[i].sel = 1;
    }
    ui_grid_redraw_all(ctx, 0);
    tape_shown("T1");
    /* Asked before any deck command of its own. */
    expect("Item [far] of tape [A] not recorded: its in point 100:00:00:00 lies past the deck's "
           "last time 99:59:59:24. Continue?",
           GTK_RESPONSE_OK, [&] { EXPECT_TRUE(deck.commands().empty()); });
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_EQ(1u, answered.size());

    /* Every IN the deck was given is the near item's, 10:00:10:00. */
    int presets = 0;
    for (const vtr_deck::frame &f : deck.log()) {
        if (f.name != "IN_DATA_PRESET")
            continue;
        presets++;
        EXPECT_EQ((std::vector<unsigned char>{0x44, 0x14, 0x00, 0x10, 0x00, 0x10}),
                  std::vector<unsigned char>(f.bytes.begin(), f.bytes.begin() + 6));
    }
    EXPECT_LE(1, presets);
    std::vector<sim::call> cues = calls("VeltroxIO.CueRecordWithData");
    ASSERT_EQ(1u, cues.size());
    EXPECT_EQ("/near", cues[0].params.at(0).s);
    EXPECT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ(0, sel(1));
}

} // namespace

/* The deck's time (BCD) when the channel was first told to stop after its
 * recording started, -1 before. */
class stop_time {
public:
    stop_time(sim::server &s, vtr_deck &d) : sim_(s)
    {
        sim_.observe([this, &d](const sim::call &c) {
            if (c.method == "VeltroxIO.Record")
                recording_ = true;
            else if (c.method == "VeltroxIO.Stop" && recording_ && tc_ < 0)
                tc_ = d.tc();
        });
    }
    ~stop_time() { sim_.observe(nullptr); }
    int tc() const { return tc_; }

private:
    sim::server &sim_;
    std::atomic<bool> recording_{false};
    std::atomic<int> tc_{-1};
};

/* A tape item whose stretch runs across the deck's midnight, or whose
 * preroll does: the deck's time goes from 23:59:59:24 to 00:00:00:00 as
 * the tape plays on. Timed and sensing alike, the item is recorded to its
 * end and ends past its OUT, asking nothing; a real jump back across
 * midnight is still the deck's fault. */
struct midnight_case {
    const char *name;
    bool sensing;
    int in;   /* frames, 25 a second */
    int dur;
    bool jump_back_after_midnight;
};

void PrintTo(const midnight_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessMidnight : public IngestProcessTest,
                              public ::testing::WithParamInterface<midnight_case> {
};

TEST_P(IngestProcessMidnight, ItemRecordsAcrossTheDaysEnd)
{
    const midnight_case c = GetParam();
    std::vector<std::string> opts;
    if (c.sensing)
        opts.push_back("--vtr-sense-preroll");
    ASSERT_NO_FATAL_FAILURE(start_deck(opts));
    deck.set_tc(0x23594000);
    queue("tape_n", c.dur);
    {
        platform_lock_guard lock(&ctx->lock);
        ctx->reclist.items[0].in = c.in;
    }
    tape_shown("T1");
    stop_time stopped(sim(), deck);
    if (c.jump_back_after_midnight)
        expect("Item [tape_n] failed: VTR [Deck A] reports its timecode jumping back from 00:00:0",
               GTK_RESPONSE_OK);
    ASSERT_EQ(0, ingest_run(ctx));
    if (c.jump_back_after_midnight) {
        /* Past midnight by some frames, then four seconds back. */
        ASSERT_TRUE(gui_pump_until([&] {
            const int tc = deck.tc();
            return rem(0) == "RECORDING" && tc >= 0x00000005 && tc < 0x00000300;
        }, 30000));
        deck.jump_tc(-100);
        EXPECT_TRUE(gui_pump_until([&] { return !answered.empty(); }, test_ms(5000)));
        ASSERT_TRUE(idle());
        ASSERT_EQ(1u, answered.size());
        EXPECT_NE(std::string::npos, answered[0].find("to 23:59:5")) << answered[0];
        EXPECT_EQ("FAILED", rem(0));
        return;
    }
    ASSERT_TRUE(idle());
    EXPECT_TRUE(answered.empty());
    ASSERT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ("", rem(0)) << "ended, not failed";
    /* Stopped at OUT, round midnight: by the deck's time past it or by the
     * channel's own count of the recording reaching the cued length. The
     * simulated channel and the pty deck run on clocks of their own, so
     * that count may lead the deck's time by a frame or two. */
    ASSERT_GE(stopped.tc(), 0);
    const int out = (c.in + c.dur) % deck_frames(0x24000000);
    EXPECT_LE(out - 3, deck_frames(stopped.tc())) << std::hex << stopped.tc();
    EXPECT_LT(deck_frames(stopped.tc()), out + 5 * 25) << std::hex << stopped.tc();
    auto w = sim().lock();
    const sim::lib_item *item = w->library.find_item("/tape_n");
    ASSERT_NE(nullptr, item) << "the recording stays";
    EXPECT_LT(0, atoi(item->meta.at("nb_frames").s.c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    DeckTimes, IngestProcessMidnight,
    ::testing::Values(
        /* 23:59:58:00 for 4 s: OUT 00:00:01:24. */
        midnight_case{"TimedAcrossMidnight", false, 2159950, 100, false},
        midnight_case{"SensingAcrossMidnight", true, 2159950, 100, false},
        /* In at 00:00:00:10: the preroll parks at 23:59:59:10. */
        midnight_case{"TimedPrerollAcrossMidnight", false, 10, 50, false},
        midnight_case{"SensingPrerollAcrossMidnight", true, 10, 50, false},
        midnight_case{"SensingJumpBackAcrossMidnight", true, 2159950, 500, true},
        midnight_case{"TimedJumpBackAcrossMidnight", false, 2159950, 500, true}),
    [](const ::testing::TestParamInfo<midnight_case> &i) { return std::string(i.param.name); });

/* A channel that holds a playback list reports that list's figures while
 * it records beside it: playing round its loop, or standing at its last
 * frame. The item ends at its OUT all the same, by the deck's time, in
 * both modes: never at once, never not at all. */
struct list_case {
    const char *name;
    bool sensing;
    bool at_last_frame;
};

void PrintTo(const list_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessBesideAList : public IngestProcessTest,
                                 public ::testing::WithParamInterface<list_case> {
};

TEST_P(IngestProcessBesideAList, ItemEndsAtItsOut)
{
    const list_case c = GetParam();
    {
        auto w = sim().lock();
        w->channel.playlist = {sim::clip{"/clips/a.mxf", 0, 250}, sim::clip{"/clips/b.mxf", 0, 250}};
        w->channel.status = 1;
        if (c.at_last_frame) {
            w->channel.loop = 0;
            w->channel.seek_playlist(499);
            w->channel.speed = 0;
        } else {
            w->channel.loop = 1;
            w->channel.seek_playlist(100);
            w->channel.speed = 1;
        }
    }
    /* The program's own polls and waits at the end. */
    ingest_process_timing.monitor_poll = program_timing.monitor_poll;
    ingest_process_timing.end_deck_stop = program_timing.end_deck_stop;
    ingest_process_timing.end_srv_stop = program_timing.end_srv_stop;
    std::vector<std::string> opts;
    if (c.sensing)
        opts.push_back("--vtr-sense-preroll");
    ASSERT_NO_FATAL_FAILURE(start_deck(opts));
    const int dur = 50;
    queue("tape_p", dur);
    tape_shown("T1");
    stop_time stopped(sim(), deck);
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(answered.empty());
    ASSERT_EQ(1u, calls("VeltroxIO.Record").size());
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ("", rem(0)) << "ended, not failed";
    ASSERT_GE(stopped.tc(), 0) << "the channel was stopped";
    EXPECT_LE(IN + dur, deck_frames(stopped.tc())) << "not before OUT: " << std::hex << stopped.tc();
    EXPECT_LT(deck_frames(stopped.tc()), IN + dur + 5 * 25) << std::hex << stopped.tc();
    EXPECT_EQ("STOP", deck.commands().back());
    /* Started at the record point and stopped as the deck's time reaches
     * OUT, on two clocks that may be a frame or two apart. */
    const int frames = library_frames(sim(), "/tape_p");
    EXPECT_GE(frames, dur - 2) << "the item's IN to OUT";
    EXPECT_LE(frames, dur + 3) << "the item's IN to OUT";
}

INSTANTIATE_TEST_SUITE_P(
    ListStates, IngestProcessBesideAList,
    ::testing::Values(list_case{"TimedListPlayingRoundItsLoop", false, false},
                      list_case{"SensingListPlayingRoundItsLoop", true, false},
                      list_case{"TimedListAtItsLastFrame", false, true},
                      list_case{"SensingListAtItsLastFrame", true, true}),
    [](const ::testing::TestParamInfo<list_case> &i) { return std::string(i.param.name); });

namespace {

/* The cleanup deletes a clip only as its row showed it. */
TEST(IngestCleanup, DeletesOnlyTheClipTheRowShowed)
{
    const int E = RECLIST_FLAG_EXIST, X = RECLIST_FLAG_EXACT, U = RECLIST_FLAG_UNKNOWN;
    const struct {
        const char *what;
        int shown_flags;
        const char *shown_origin;
        int now_flags;
        ingest_cleanup_t want;
    } cases[] = {
        {"shown green, held so", E | X, "/A", E | X, INGEST_CLEANUP_DELETE},
        {"shown yellow, held so", E, "/A", E, INGEST_CLEANUP_DELETE},
        {"shown plain, held now", 0, "/A", E | X, INGEST_CLEANUP_UNSHOWN},
        {"lookup had failed, held now", U, "", E, INGEST_CLEANUP_UNSHOWN},
        {"shown green, other length now", E | X, "/A", E, INGEST_CLEANUP_UNSHOWN},
        {"shown as another object", E | X, "/B", E | X, INGEST_CLEANUP_UNSHOWN},
        {"not held", E | X, "/A", 0, INGEST_CLEANUP_RECORD},
        {"lookup failing now", E | X, "/A", U, INGEST_CLEANUP_UNKNOWN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reclist_item_t shown, now;
        reclist_item_blank(&shown);
        strlcpy(shown.id, "A", sizeof(shown.id));
        now = shown;
        shown.flags = c.shown_flags;
        strlcpy(shown.origin, c.shown_origin, sizeof(shown.origin));
        now.flags = c.now_flags;
        strlcpy(now.origin, "/A", sizeof(now.origin));
        EXPECT_EQ(c.want, ingest_cleanup_decide(&shown, &now));
    }
}

/* Start Ingest never deletes a clip the operator was not shown: a clip the
 * library came to hold while its row read "not recorded yet" (no change
 * entry reached the list), or an item whose lookup fails at the cleanup, is
 * left whole and the item not recorded, told; a retry once lookups answer
 * again goes on as usual. */
struct cleanup_case {
    const char *name;
    bool in_library_when_queued; /* else it comes meanwhile, unannounced */
    bool lookup_fails;
    const char *asked;
    gint answer;
    size_t deletes, cues;
    bool failed;
};

void PrintTo(const cleanup_case &c, std::ostream *os)
{
    *os << c.name;
}

class IngestProcessCleanup : public IngestProcessTest,
                             public ::testing::WithParamInterface<cleanup_case> {
};

TEST_P(IngestProcessCleanup, OnlyAClipTheRowShowedIsDeleted)
{
    const cleanup_case how = GetParam();
    start_deck();
    queue("HELD", 25, -1, "T1", how.in_library_when_queued);
    if (!how.in_library_when_queued) {
        EXPECT_EQ(0, ctx->reclist.items[0].flags & RECLIST_FLAG_EXIST) << "shown not recorded";
        sim().lock()->library.add_item("/HELD", 1); /* no change entry */
    }
    if (how.lookup_fails)
        sim().reply_with("VeltroxIO.LibBasenameItem",
                         sim::st({{"result", sim::i4(-5)}, {"value", sim::str("")},
                                  {"object", sim::str("")}, {"cache_shm_id", sim::i8(-1)}}));
    tape_shown("T1");
    expect(how.asked, how.answer, [&] { sim().clear_overrides("VeltroxIO.LibBasenameItem"); });
    ASSERT_EQ(0, ingest_run(ctx));
    ASSERT_TRUE(idle(60000));

    EXPECT_EQ(how.deletes, calls("VeltroxLib.LibDeleteItem").size());
    EXPECT_EQ(how.cues, calls("VeltroxIO.CueRecordWithData").size());
    if (how.failed) {
        EXPECT_EQ("FAILED", rem(0));
        expect_failed_in_list(ctx, 0, "HELD");
        EXPECT_NE(nullptr, sim().lock()->library.find_item("/HELD")) << "the clip is left";
    } else {
        EXPECT_EQ("", rem(0));
    }
    if (!how.lookup_fails) {
        platform_lock_guard guard(&ctx->lock);
        EXPECT_NE(0, ctx->reclist.items[0].flags & RECLIST_FLAG_EXIST) << "the row shows it now";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IngestProcessCleanup,
    ::testing::Values(
        cleanup_case{"ClipTheRowDidNotShow", false, false,
                     "Item [HELD] not recorded: the library holds /HELD, which its row did not "
                     "show as it is now; the clip is left as it is and the row shows it now. "
                     "Continue?",
                     GTK_RESPONSE_OK, 0, 0, true},
        cleanup_case{"LookupFailingCancelled", true, true,
                     "Item [HELD] not recorded yet: the library could not be asked whether it "
                     "holds the item's clip; nothing was deleted. Retry?",
                     GTK_RESPONSE_CANCEL, 0, 0, true},
        cleanup_case{"LookupFailingRetriedOnceItAnswers", true, true,
                     "Item [HELD] not recorded yet: the library could not be asked", GTK_RESPONSE_OK,
                     1, 1, false}),
    [](const ::testing::TestParamInfo<cleanup_case> &i) { return std::string(i.param.name); });

} // namespace

/* A deck that answers one status request late (each miss reads offline, at
 * 00:00:00:00 and with every bit clear, until the deck answers again): while
 * its tape parks at the preroll point, as it runs to the record point, or
 * at the record point itself; sensing the deck's time or timing the start.
 * The item records from IN all the same, and no one is asked anything. */
namespace {

enum late_moment { LATE_PARKING, LATE_RUNNING, LATE_AT_RECORD_POINT };

struct late_case {
    const char *what;
    bool sensing;
    late_moment when;
};

void PrintTo(const late_case &c, std::ostream *os) { *os << c.what; }

class IngestProcessLateReply : public IngestProcessTest,
                               public ::testing::WithParamInterface<late_case> {};

} // namespace

TEST_P(IngestProcessLateReply, ItemRecordsFromIn)
{
    const late_case c = GetParam();
    std::vector<std::string> opts = {"--vtr-delay=2"};
    if (c.sensing)
        opts.push_back("--vtr-sense-preroll");
    ASSERT_NO_FATAL_FAILURE(start_deck(opts));
    queue("tape_late", 50);
    tape_shown("T1");
    ask_nothing = true;
    std::atomic<int> tc_at_record{-1};
    sim().observe([&](const sim::call &call) {
        if (call.method == "VeltroxIO.Record" && tc_at_record < 0)
            tc_at_record = deck.tc();
    });
    /* Past the service's reply wait (lengthened for this busy machine). */
    const int late_ms = 300;
    if (c.when == LATE_PARKING)
        deck.set_late_status_after(late_ms, "PREROLL");
    else if (c.when == LATE_RUNNING)
        deck.set_late_status_playing(late_ms);
    ASSERT_EQ(0, ingest_run(ctx));
    if (c.when == LATE_AT_RECORD_POINT) {
        /* Armed some frames before the point, so the deck is offline as the
         * record start is due. */
        ASSERT_TRUE(gui_pump_until([&] {
            const int f = deck_frames(deck.tc());
            return deck.bit(vtr_deck::BIT_PLAY) && f >= IN - 10 && f < IN;
        }, 30000));
        deck.set_late_status_playing(late_ms);
    }
    ASSERT_TRUE(idle(60000));
    sim().observe(nullptr);

    EXPECT_EQ(1, deck.late_replies()) << "the deck answered late once";
    EXPECT_TRUE(answered.empty());
    ASSERT_EQ(1u, calls("VeltroxIO.Record").size());
    /* The record point is in - 1 - delay (frames when sensing; the
     * milliseconds of the timed start are a frame or so on a busy
     * machine). */
    const int f = deck_frames(tc_at_record);
    EXPECT_GE(f, IN - 3) << std::hex << tc_at_record;
    EXPECT_LE(f, c.sensing ? IN - 2 : IN + 6) << std::hex << tc_at_record;
    EXPECT_EQ(0, sel(0));
    EXPECT_EQ("", rem(0)) << "recorded, not failed";
    EXPECT_EQ(1, count("PREROLL")) << "parked at the first preroll";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, IngestProcessLateReply,
    ::testing::Values(late_case{"sensing_parking", true, LATE_PARKING},
                      late_case{"sensing_running", true, LATE_RUNNING},
                      late_case{"timed_parking", false, LATE_PARKING},
                      late_case{"timed_running", false, LATE_RUNNING},
                      late_case{"timed_at_record_point", false, LATE_AT_RECORD_POINT}),
    [](const ::testing::TestParamInfo<late_case> &i) { return std::string(i.param.what); });
