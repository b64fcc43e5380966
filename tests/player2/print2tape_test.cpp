// Print to tape against a pty deck and a simulated channel, with the real
// dialog under Xvfb: the worker's commands on the deck, the block's on the
// channel, the refusals and the close.

#include "playlist/print2tape.h"

#include "client/strl.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "common/vtr/tape_day.h"
#include "player2/control.h"
#include "player2/ui_buttons.h"
#include "tests/player2/playlist_view_fixture.h"
#include "tests/support/deck_late_replies.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/vtr_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

/* The waits of the sequences, short; a frame of delay stays 40 ms. */
const print2tape_durations_t quick = {
    20,  /* after_stop_ms */
    100, /* edit_test_ms */
    10,  /* edit_poll_ms */
    500, /* edit_polls */
    50,  /* rewind_start_ms */
    20,  /* poll_ms */
    50,  /* tc_settle_ms */
    40,  /* frame_ms */
    200, /* supervise_edit_ms */
    400, /* supervise_simple_ms: the deck's RECORD bit is read back by then */
    100, /* supervise_every_ms */
    3000, /* deck_answer_ms: room for a busy machine */
};

class Print2Tape : public SimTest {
protected:
    std::unique_ptr<playlist_view> v;
    vtr_deck deck;
    print2tape_t *p2t = nullptr;
    bool destroyed = false;
    std::vector<std::string> said; /* the status label's texts, in order */
    std::atomic<int> offline{0};   /* the service lost the deck, times */

    void SetUp() override
    {
        SimTest::SetUp();
        tc_setmode(TC_PAL);
        v.reset(new playlist_view(1));
        ui_gtk_thread_init();
        strlcpy(app()->players.item[0].srv.url, url(), sizeof(app()->players.item[0].srv.url));
        strlcpy(app()->lib.url, url(), sizeof(app()->lib.url));
        v->fill("[-]");
        for (int i = 0; i < app()->playlist.count; i++)
            strlcpy(app()->playlist.item[i].event->media_id, app()->playlist.item[i].event->title,
                    sizeof(app()->playlist.item[i].event->media_id));
        ASSERT_FALSE(deck.path().empty());
        strlcpy(app()->p2t.port, deck.path().c_str(), sizeof(app()->p2t.port));
        deck.set_rewind_ms(150);
    }

    void TearDown() override
    {
        if (p2t && !destroyed)
            close_dialog();
        v.reset();
        SimTest::TearDown();
    }

    instance_t *app() { return v->get(); }

    void open(int delay = 0, const print2tape_durations_t *durations = &quick)
    {
        app()->p2t.delay = delay;
        p2t = instance_print2tape(app(), durations);
        ASSERT_NE(nullptr, p2t);
        gui_dialog_mark_answered(GTK_DIALOG(p2t->dlg)); /* not an answerable question */
        /* The deck peer shares a loaded machine: a reply in time may come
         * some tens of milliseconds late. */
        ASSERT_EQ(0, vtr_srv_set(p2t->vtr.ctx, VTR_SRV_REPLY_READS, 100));
        g_signal_connect(p2t->dlg, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer flag) {
                             *static_cast<bool *>(flag) = true;
                         }),
                         &destroyed);
        g_signal_connect(p2t->msg, "notify::label", G_CALLBACK(+[](GObject *label, GParamSpec *, gpointer list) {
                             static_cast<std::vector<std::string> *>(list)->push_back(
                                 gtk_label_get_text(GTK_LABEL(label)));
                         }),
                         &said);
        vtr_srv_reg_state_cb(p2t->vtr.ctx, VTR_SRV_ONLINE, -1, +[](vtr_srv_t *, int, int value, void *n) {
            if (!value)
                ++*static_cast<std::atomic<int> *>(n);
        }, &offline);
    }

    bool was_said(const std::string &text)
    {
        return std::find(said.begin(), said.end(), text) != said.end();
    }

    /* GO in simple mode on the first block, up to the supervision's first
     * look at the channel; the call log then starts empty. */
    void record_simple()
    {
        ASSERT_TRUE(online());
        v->select({0});
        go("");
        ASSERT_TRUE(gui_pump_until([&] { return message() == "Recording..."; }, 10000));
        sim().clear_calls(); /* the status read at PLAY is before it */
        ASSERT_TRUE(gui_pump_until([&] { return sim_count("VeltroxIO.GetStatus") > 0; }, 10000));
        ASSERT_TRUE(deck.bit(vtr_deck::BIT_RECORD));
        sim().clear_calls();
    }

    bool online()
    {
        return gui_pump_until([&] { return std::string(gtk_label_get_text(GTK_LABEL(p2t->vtr.ui.status))) != "OFFLINE"; }, 5000);
    }

    void go(const char *start_tc = "")
    {
        gtk_entry_set_text(GTK_ENTRY(p2t->tc_entry), start_tc);
        gtk_button_clicked(GTK_BUTTON(p2t->go_button));
    }

    std::string message() { return gtk_label_get_text(GTK_LABEL(p2t->msg)); }

    /* The worker has ended and its last hand-off (GO sensitive again) has
     * run, so nothing it says can come after; the label then shows how the
     * print ended. */
    bool worker_finished()
    {
        return gui_pump_until([&] { return p2t->fsm.f_running.load() == -1 &&
                                           gtk_widget_get_sensitive(p2t->go_button); },
                              10000);
    }

    /* A close request as the window manager sends it; true once the dialog
     * is gone, with the milliseconds that took. */
    bool close_dialog(long *ms = nullptr)
    {
        auto t0 = std::chrono::steady_clock::now();
        GdkEvent *ev = gdk_event_new(GDK_DELETE);
        ev->any.window = GDK_WINDOW(g_object_ref(p2t->dlg->window));
        ev->any.send_event = TRUE;
        gdk_event_put(ev);
        gdk_event_free(ev);
        bool gone = gui_pump_until([&] { return destroyed; }, 10000);
        if (ms)
            *ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - t0).count();
        return gone;
    }

    size_t sim_count(const char *method) { return sim().calls(method).size(); }

    /* The channel plays in real time, fps frames a second of the wall
     * clock, while pumping until done. */
    bool play_in_step(std::function<bool()> done, int timeout_ms, double fps = 25)
    {
        auto last = std::chrono::steady_clock::now();
        return gui_pump_until([&] {
            auto now = std::chrono::steady_clock::now();
            sim().advance(std::chrono::duration<double, std::milli>(now - last).count() * fps / 1000.0);
            last = now;
            return done();
        }, timeout_ms);
    }

    /* The deck's commands from the first of `from` on. */
    std::vector<std::string> deck_commands_without(std::initializer_list<const char *> drop)
    {
        std::vector<std::string> out;
        for (const std::string &c : deck.commands())
            if (std::find(drop.begin(), drop.end(), c) == drop.end())
                out.push_back(c);
        return out;
    }
};

} // namespace

TEST(Print2TapeStart, TypedTimecodes)
{
    tc_setmode(TC_PAL);
    const struct {
        const char *text;
        int frames;
    } cases[] = {
        {"", -1},           {"   ", -1},          {"abc", -1}, /* no digit: the simple sequence */
        {"00:00:20:00", 500}, {"1020", 270},       {" 1:2:3:4 ", 93079},
        {"10:20:30:40", -22}, /* 40 frames in PAL */
        {"12:7x", -22},     {"25:00:00:00", -22}, {"00:61:00:00", -22},
        {"1:2:3:4:5", -22}, {"123456789", -22},   {"12::30", -22}, {"12:30:", -22}, {"12 30", -22},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.frames, print2tape_start_frames(c.text)) << "[" << c.text << "]";
}

TEST_F(Print2Tape, NoBlockToCueStartsNothing)
{
    open();
    ASSERT_TRUE(online());
    v->select({});
    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    go();
    ASSERT_TRUE(gui_responder_wait(box));
    EXPECT_EQ("NO BLOCK TO CUE", box->title);
    EXPECT_NE(std::string::npos, box->text.find("Prepare playlist block"));
    EXPECT_EQ(0, p2t->fsm.f_running.load());
    EXPECT_TRUE(deck.commands().empty());
}

TEST_F(Print2Tape, UnreadyVtrIsRefusedAfterTheCue)
{
    const struct {
        int bit; /* 0: the deck is silent */
        const char *title;
    } cases[] = {
        {0, "VTR is OFFLINE"},
        {vtr_deck::BIT_LOCAL, "VTR is in LOCAL"},
        {vtr_deck::BIT_TAPE_OUT, "NO TAPE IN VTR"},
        {vtr_deck::BIT_RECORD_INHIBIT, "RECORD INHIBITED"},
    };
    open();
    for (const auto &c : cases) {
        deck.set_fault(c.bit ? vtr_deck::FAULT_NONE : vtr_deck::FAULT_SILENT);
        for (int b : {vtr_deck::BIT_LOCAL, vtr_deck::BIT_TAPE_OUT, vtr_deck::BIT_RECORD_INHIBIT})
            deck.set_bit(b, b == c.bit);
        if (c.bit) {
            /* All three as the deck has them: the bytes are read a pair at
             * a time, the bit of an earlier case may still show. */
            int want = c.bit;
            ASSERT_TRUE(gui_pump_until([&] {
                for (int b : {vtr_deck::BIT_LOCAL, vtr_deck::BIT_TAPE_OUT, vtr_deck::BIT_RECORD_INHIBIT}) {
                    int set = -1;
                    vtr_srv_get(p2t->vtr.ctx, VTR_SRV_BIT_KNOWN, b, &set);
                    if (set != (b == want))
                        return false;
                }
                return true;
            }, 5000)) << c.title;
        } else {
            ASSERT_TRUE(gui_pump_until([&] { return message() == "please proceed" &&
                std::string(gtk_label_get_text(GTK_LABEL(p2t->vtr.ui.status))) == "OFFLINE"; }, 5000));
        }
        deck.clear_log();
        sim().clear_calls();
        v->select({0});
        auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        go();
        ASSERT_TRUE(gui_responder_wait(box)) << c.title;
        EXPECT_EQ(c.title, box->title);
        EXPECT_LT(0u, sim_count("VeltroxIO.PlaylistInsertTemplate")) << "cued first: " << c.title;
        EXPECT_EQ(0, p2t->fsm.f_running.load()) << c.title;
        EXPECT_TRUE(deck.commands().empty()) << c.title;
    }
}

/* A block whose channel does not confirm the stop before the cue is not
 * cued: nothing is printed, and the dialog says so rather than that there
 * is no block. */
TEST_F(Print2Tape, BlockWhoseStopIsRefusedIsNotPrinted)
{
    open();
    ASSERT_TRUE(online());
    v->select({0});
    sim().fault("VeltroxIO.Stop", 3, "busy");
    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    go();
    ASSERT_TRUE(gui_responder_wait(box));
    EXPECT_EQ("BLOCK NOT CUED", box->title);
    EXPECT_EQ(0u, sim_count("VeltroxIO.PlaylistInsertTemplate"));
    EXPECT_EQ(0, p2t->fsm.f_running.load());
    EXPECT_TRUE(deck.commands().empty());
}

TEST_F(Print2Tape, BadStartTimecodeIsRefusedBeforeAnyCommand)
{
    open();
    ASSERT_TRUE(online());
    v->select({0});
    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    go("99:99:99:99");
    ASSERT_TRUE(gui_responder_wait(box));
    EXPECT_EQ("BAD TIMECODE", box->title);
    EXPECT_EQ(0u, sim_count("VeltroxIO.PlaylistInsertTemplate"));
    EXPECT_TRUE(deck.commands().empty());
}

TEST_F(Print2Tape, SimpleSequenceRecordsDelayAfterPlayUntilTheRecordBitDrops)
{
    deck.set_tc(0x00123456);
    open(10);
    ASSERT_TRUE(online());
    v->select({0});
    go("");
    ASSERT_TRUE(gui_pump_until([&] { return sim_count("VeltroxIO.Play") > 0; }, 10000));
    auto played = std::chrono::steady_clock::now();
    ASSERT_TRUE(gui_pump_until([&] { return deck.count("RECORD") > 0; }, 10000));
    auto recorded = std::chrono::steady_clock::now();
    long gap = (long)std::chrono::duration_cast<std::chrono::milliseconds>(recorded - played).count();
    EXPECT_GE(gap, 380) << "10 frames of delay";
    EXPECT_LT(gap, 1500);

    EXPECT_EQ((std::vector<std::string>{"STOP", "REWIND", "TIME_CODE_PRESET", "RECORD"}), deck.commands());
    EXPECT_EQ(0, deck.tc() & 0xFFFF0000) << "preset to zero, then running";
    ASSERT_TRUE(gui_pump_until([&] { return message() == "Recording..."; }, 5000));

    /* The VTR stops recording: supervision stops the deck and the block. */
    sim().clear_calls();
    deck.set_bit(vtr_deck::BIT_RECORD, false);
    ASSERT_TRUE(worker_finished());
    EXPECT_EQ("ERROR: VTR not in record state", message());
    EXPECT_LT(0u, sim_count("VeltroxIO.Stop"));
    std::vector<std::string> after = deck.commands();
    EXPECT_EQ("STOP", after.back());
    EXPECT_TRUE(gtk_widget_get_sensitive(p2t->tc_entry));
}

TEST_F(Print2Tape, SimpleSequenceFirstChecksTheRecordThreeSecondsAfterRecord)
{
    /* Quick up to RECORD, the real pauses of the supervision after it. */
    print2tape_durations_t t = quick;
    t.supervise_simple_ms = print2tape_durations_default.supervise_simple_ms;
    t.supervise_every_ms = print2tape_durations_default.supervise_every_ms;
    open(0, &t);
    ASSERT_TRUE(online());
    v->select({0});
    go("");
    ASSERT_TRUE(gui_pump_until([&] { return deck.count("RECORD") > 0; }, 10000));
    sim().clear_calls();
    deck.set_bit(vtr_deck::BIT_RECORD, false);

    /* The first check finds the deck not recording: block and deck stop. */
    ASSERT_TRUE(gui_pump_until([&] { return deck.count("STOP") > 1; }, 10000));
    EXPECT_LT(0u, sim_count("VeltroxIO.Stop"));
    long recorded = -1, stopped = -1;
    for (const vtr_deck::frame &f : deck.log()) {
        if (f.name == "RECORD")
            recorded = f.ms;
        else if (f.name == "STOP" && recorded >= 0 && stopped < 0)
            stopped = f.ms;
    }
    ASSERT_GE(recorded, 0);
    ASSERT_GE(stopped, 0);
    /* A wait of the sequence's own before the supervision's pause would put
     * the check at 5 s or later. */
    EXPECT_GE(stopped - recorded, 3000) << "2 s of pause, then 1 s to the first check";
    EXPECT_LT(stopped - recorded, 4900);
    EXPECT_EQ(0u, sim_count("VeltroxIO.GetStatus")) << "the deck is checked first";
    ASSERT_TRUE(worker_finished());
    EXPECT_EQ("ERROR: VTR not in record state", message());
}

TEST_F(Print2Tape, EditSequenceStartsTheBlockAtTheInPointAndCloseStopsAll)
{
    deck.set_preroll_frames(25);
    open();
    ASSERT_TRUE(online());
    v->select({0});
    go("00:00:20:00");
    ASSERT_TRUE(gui_pump_until([&] { return sim_count("VeltroxIO.Play") > 0; }, 10000));
    int tc_at_play = deck.tc();
    EXPECT_GE(tc_at_play, 0x00002000) << "the deck reached IN before the block started";
    EXPECT_LT(tc_at_play, 0x00002100);
    EXPECT_FALSE(gtk_widget_get_sensitive(p2t->tc_entry));
    EXPECT_FALSE(gtk_widget_get_sensitive(p2t->go_button)) << "no second worker";

    std::vector<vtr_deck::frame> presets;
    for (const vtr_deck::frame &f : deck.log())
        if (f.name == "EDIT_PRESET" || f.name == "IN_DATA_PRESET")
            presets.push_back(f);
    ASSERT_EQ(4u, presets.size());
    EXPECT_EQ(0x00, presets[0].bytes[2]);
    EXPECT_EQ(0x20, presets[1].bytes[2]);
    EXPECT_EQ(0x20, presets[2].bytes[2]);
    EXPECT_EQ((std::vector<unsigned char>{0x44, 0x14, 0x00, 0x20, 0x00, 0x00, 0x78}), presets[3].bytes);
    EXPECT_EQ(1, deck.count("AUTO_EDIT"));
    ASSERT_TRUE(gui_pump_until([&] { return message() == "Recording..."; }, 5000));
    ASSERT_TRUE(deck.bit(vtr_deck::BIT_RECORD));

    /* Closing mid-record: worker, deck and block stop, the dialog goes. */
    sim().clear_calls();
    long ms = 0;
    ASSERT_TRUE(close_dialog(&ms));
    EXPECT_LT(ms, 3000);
    EXPECT_LT(0u, sim_count("VeltroxIO.Stop"));
    EXPECT_EQ("STOP", deck.commands().back());
    EXPECT_FALSE(deck.bit(vtr_deck::BIT_RECORD));
}

/* An IN just after the deck's midnight: the preroll parks before it, on
 * the day before, and the block still starts only as the deck reaches IN. */
TEST_F(Print2Tape, EditSequenceAcrossMidnightStartsTheBlockAtTheInPoint)
{
    deck.set_preroll_frames(25);
    open();
    ASSERT_TRUE(online());
    v->select({0});
    /* The deck's time as the channel gets its PLAY, not as the test looks. */
    std::atomic<int> tc_at_play{-1};
    sim().observe([&](const sim::call &c) {
        if (c.method == "VeltroxIO.Play" && tc_at_play < 0)
            tc_at_play = deck.tc();
    });
    go("00:00:00:10");
    ASSERT_TRUE(gui_pump_until([&] { return tc_at_play >= 0; }, 10000));
    sim().observe(nullptr);
    /* At or after IN, on the new day: the day before reads 23:59:59. */
    const int late = tape_frames_ahead(tc_bcd2frames(0x00000010), tc_bcd2frames(tc_at_play));
    EXPECT_LE(0, late) << std::hex << tc_at_play;
    EXPECT_LT(late, 5 * 25) << std::hex << tc_at_play;
    ASSERT_TRUE(close_dialog());
}

TEST_F(Print2Tape, DeckWithoutEditModeEndsWithTheError)
{
    deck.set_edit_capable(false);
    open();
    ASSERT_TRUE(online());
    v->select({0});
    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    go("00:00:20:00");
    ASSERT_TRUE(gui_responder_wait(box, 10000));
    EXPECT_EQ("VTR DO NOT SUPPORT EDIT", box->title);
    ASSERT_TRUE(worker_finished());
    EXPECT_EQ("ERROR: VTR does not support edit mode", message());
    EXPECT_EQ(0, deck.count("AUTO_EDIT"));
    EXPECT_EQ(0u, sim_count("VeltroxIO.Play"));
    EXPECT_EQ("STOP", deck.commands().back());
}

TEST_F(Print2Tape, PortThatIsNoTtyStaysOfflineAndGoRefuses)
{
    for (const char *port : {"/tmp", "/dev/null", "/dev/no-such-vtr"}) {
        destroyed = false;
        strlcpy(app()->p2t.port, port, sizeof(app()->p2t.port));
        open();
        gui_pump(100);
        EXPECT_EQ("OFFLINE", std::string(gtk_label_get_text(GTK_LABEL(p2t->vtr.ui.status)))) << port;
        v->select({0});
        auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        go();
        ASSERT_TRUE(gui_responder_wait(box)) << port;
        EXPECT_EQ("VTR is OFFLINE", box->title) << port;
        ASSERT_TRUE(close_dialog()) << port;
    }
}

TEST_F(Print2Tape, OneLateDeckReplyWhileRecordingDoesNotEndThePrint)
{
    open();
    record_simple();

    /* The deck misses the service's wait once, and the service takes it
     * offline until it answers again. */
    int offline_before = offline.load();
    deck.set_late_status(800);
    ASSERT_TRUE(gui_pump_until([&] { return deck.late_replies() == 1; }, 10000));
    EXPECT_LT(offline_before, offline.load()) << "the late reply took the deck offline";

    /* Its status says RECORD again: the channel is still watched, the deck
     * still records, nothing was stopped. */
    size_t checks = sim_count("VeltroxIO.GetStatus");
    ASSERT_TRUE(gui_pump_until([&] { return sim_count("VeltroxIO.GetStatus") >= checks + 3; }, 10000));
    EXPECT_EQ("Recording...", message());
    EXPECT_TRUE(deck.bit(vtr_deck::BIT_RECORD));
    EXPECT_EQ((std::vector<std::string>{"STOP", "REWIND", "TIME_CODE_PRESET", "RECORD"}), deck.commands());
    EXPECT_EQ(0u, sim_count("VeltroxIO.Stop"));

    /* The block plays out: the print ends as a print ends. */
    sim().advance(1000000);
    ASSERT_TRUE(worker_finished());
    EXPECT_EQ("finished", message());
    EXPECT_TRUE(was_said("ERROR: SRV not in playing state"));
    EXPECT_FALSE(was_said("ERROR: VTR not in record state"));
    EXPECT_FALSE(was_said("ERROR: VTR does not answer"));
    EXPECT_EQ("STOP", deck.commands().back());
}

TEST_F(Print2Tape, DeckSilentForGoodWhileRecordingEndsThePrintAndSaysSo)
{
    open();
    record_simple();

    deck.set_fault(vtr_deck::FAULT_SILENT);
    ASSERT_TRUE(worker_finished());
    EXPECT_TRUE(was_said("ERROR: VTR does not answer"));
    /* Its STOP got no reply either: the deck may still record. */
    EXPECT_EQ("ERROR: VTR did not answer STOP: it may still be running", message())
        << "the error stays on screen";
    EXPECT_FALSE(was_said("finished"));
    EXPECT_FALSE(was_said("ERROR: VTR not in record state"));
    EXPECT_LT(0, offline.load());
    EXPECT_LT(0u, sim_count("VeltroxIO.Stop")) << "the block stopped";
    EXPECT_EQ("STOP", deck.commands().back()) << "asked to stop, answered or not";
    EXPECT_TRUE(gtk_widget_get_sensitive(p2t->tc_entry));
}

/* A channel that fails its status call has not played the block out: the
 * print ends failed and says so until the next one, and a box says what
 * the tape may hold. */
TEST_F(Print2Tape, ChannelFailingItsStatusWhileRecordingEndsThePrintFailed)
{
    open();
    record_simple();

    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 10000, false);
    sim().fault("VeltroxIO.GetStatus", -1, "channel down");
    ASSERT_TRUE(gui_responder_wait(box, 10000));
    EXPECT_EQ("PRINT FAILED", box->title);
    EXPECT_NE(std::string::npos, box->text.find("did not answer its status")) << box->text;
    ASSERT_TRUE(worker_finished());
    EXPECT_EQ("ERROR: SRV not in playing state", message()) << "the error stays on screen";
    EXPECT_FALSE(was_said("finished"));
    EXPECT_EQ("STOP", deck.commands().back());
}

/* A print is done only when the channel played the block it was given from
 * its start to its last frame: a channel stopped partway, one that jumps
 * ahead, or one whose server restarted with clips of its own ends the print
 * failed, with a box saying what the tape holds. */
TEST_F(Print2Tape, PrintEndsFinishedOnlyWhenTheBlockPlayedToItsEnd)
{
    const struct {
        const char *what;
        std::function<void()> disturb; /* NULL: the block plays on undisturbed */
        const char *box_text;
    } cases[] = {
        {"undisturbed", nullptr, nullptr},
        {"stopped from outside",
         [&] {
             auto w = sim().lock();
             w->channel.status = 0;
             w->channel.speed = 0;
         },
         "stopped the block"},
        {"jumped to the third clip", [&] { sim().lock()->channel.seek_playlist(110); },
         "jumped from"},
        {"server restarted with its own looping clip",
         [&] { ASSERT_TRUE(sim().restart({sim::clip{"filler.mxf", 0, 250}})); }, "the tape"},
        {"server restarted with its own clip at its end",
         [&] {
             ASSERT_TRUE(sim().restart({sim::clip{"own.mxf", 0, 250}}));
             auto w = sim().lock();
             w->channel.loop = 0;
             w->channel.seek_playlist(249);
             w->channel.speed = 0;
         },
         "the tape"},
    };
    /* Three clips of two seconds. */
    for (int i = 0; i < app()->playlist.count; i++)
        strlcpy(app()->playlist.item[i].event->duration, "00:00:02:00",
                sizeof(app()->playlist.item[i].event->duration));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        destroyed = false;
        said.clear();
        sim().clear_overrides();
        sim().clear_calls();
        open();
        record_simple();
        ASSERT_EQ(150, sim().lock()->channel.playlist_dur());
        if (!c.disturb) {
            ASSERT_TRUE(play_in_step([&] { return p2t->fsm.f_running.load() == -1; }, 20000));
            ASSERT_TRUE(worker_finished());
            EXPECT_EQ("finished", message());
            EXPECT_FALSE(was_said("ERROR: SRV did not play the block out"));
        } else {
            ASSERT_TRUE(play_in_step([&] { return sim().lock()->channel.playlist_pos() >= 20; }, 10000));
            auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 15000, false);
            c.disturb();
            ASSERT_TRUE(gui_responder_wait(box, 15000));
            EXPECT_EQ("PRINT FAILED", box->title);
            EXPECT_NE(std::string::npos, box->text.find(c.box_text)) << box->text;
            ASSERT_TRUE(worker_finished());
            EXPECT_NE("finished", message());
            EXPECT_FALSE(was_said("finished"));
            EXPECT_EQ(0, message().rfind("ERROR: SRV", 0)) << message();
        }
        EXPECT_EQ("STOP", deck.commands().back());
        ASSERT_TRUE(close_dialog());
    }
}

TEST_F(Print2Tape, DeckStatusSayingItStoppedRecordingEndsThePrint)
{
    const struct {
        const char *what;
        int late_ms; /* 0: answers in time */
    } cases[] = {
        {"in time", 0},
        {"after one late reply", 1500},
    };
    for (const auto &c : cases) {
        destroyed = false;
        said.clear();
        offline = 0;
        deck.set_bit(vtr_deck::BIT_RECORD, false);
        open();
        record_simple();
        if (c.late_ms) {
            /* The deck stops while it keeps the service waiting: the status
             * it answers with afterwards is the word. */
            deck.set_late_status(c.late_ms);
            ASSERT_TRUE(gui_pump_until([&] { return deck.holding_late_reply(); }, 10000)) << c.what;
        }
        deck.set_bit(vtr_deck::BIT_RECORD, false);
        ASSERT_TRUE(worker_finished()) << c.what;
        EXPECT_EQ(c.late_ms ? 1 : 0, deck.late_replies()) << "ended after the deck answered: " << c.what;
        EXPECT_EQ("ERROR: VTR not in record state", message()) << c.what;
        EXPECT_FALSE(was_said("ERROR: VTR does not answer")) << c.what;
        EXPECT_LT(0u, sim_count("VeltroxIO.Stop")) << c.what;
        EXPECT_EQ("STOP", deck.commands().back()) << c.what;
        ASSERT_TRUE(close_dialog()) << c.what;
    }
}

/* The print's last word is the deck's and the channel's: a STOP the deck
 * gave no reply to is sent again until it answers, and what neither
 * confirmed is told and stays on screen. */
TEST_F(Print2Tape, StopsAtThePrintsEndAreDoneOnlyWhenConfirmed)
{
    const struct {
        const char *what;
        std::function<void()> arrange;
        const char *ends_with;
        bool deck_stops;
    } cases[] = {
        {"deck silent for 700 ms from its STOP", [&] { deck.go_silent(700, "STOP"); }, "finished",
         true},
        {"channel refusing its stop", [&] { sim().fault("VeltroxIO.Stop", 3, "busy"); },
         "ERROR: SRV did not confirm STOP: the block may still be playing", true},
        {"deck silent for good from its STOP", [&] { deck.go_silent(600000, "STOP"); },
         "ERROR: VTR did not answer STOP: it may still be running", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        destroyed = false;
        said.clear();
        sim().clear_overrides();
        sim().clear_calls(); /* record_simple waits for this print's first check */
        open();
        record_simple();
        int stops = deck.count("STOP");
        c.arrange();
        sim().advance(1000000); /* the block plays out: the print ends */
        ASSERT_TRUE(worker_finished());
        EXPECT_EQ(c.ends_with, message()) << "stays on screen";
        if (c.deck_stops) {
            EXPECT_LT(stops, deck.count("STOP"));
            EXPECT_FALSE(deck.bit(vtr_deck::BIT_RECORD)) << "the deck ends stopped";
            EXPECT_FALSE(deck.bit(vtr_deck::BIT_PLAY)) << "the deck ends stopped";
        } else {
            EXPECT_TRUE(deck.silence_begun());
            EXPECT_FALSE(was_said("finished"));
        }
        EXPECT_LT(0u, sim_count("VeltroxIO.Stop"));
        ASSERT_TRUE(close_dialog());
    }
}

/* A command whose outcome decides where the tape records is done only on
 * the deck's ACK: refused or left unanswered while the deck answers its
 * status, it ends the print with the deck's word before RECORD (simple
 * mode) or AUTO_EDIT (edit mode), and nothing is recorded or played. */
struct set_up_case {
    const char *command;
    bool answers; /* false: no reply at all */
    const char *ends_with;
};

class Print2TapeSetUp : public Print2Tape {
protected:
    void refused_or_unanswered_ends_the_print(const char *start_tc,
                                              std::initializer_list<set_up_case> cases)
    {
        deck.set_tc(0x00123456);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.command) + (c.answers ? " refused" : " unanswered"));
            destroyed = false;
            said.clear();
            open();
            ASSERT_TRUE(online());
            if (c.answers)
                deck.refuse(c.command, true);
            else
                deck.ignore(c.command, true);
            deck.clear_log();
            sim().clear_calls();
            v->select({0});
            go(start_tc);
            ASSERT_TRUE(worker_finished());
            EXPECT_EQ(c.ends_with, message()) << "the word stays on screen";
            EXPECT_FALSE(was_said("finished"));
            EXPECT_FALSE(was_said("Recording..."));
            EXPECT_LT(0, deck.count(c.command));
            if (!c.answers) {
                EXPECT_LT(1, deck.count(c.command)) << "sent again while the deck had time to answer";
            }
            EXPECT_EQ(0, deck.count("RECORD"));
            EXPECT_EQ(0, deck.count("AUTO_EDIT"));
            EXPECT_EQ(0u, sim_count("VeltroxIO.Play"));
            EXPECT_FALSE(deck.bit(vtr_deck::BIT_RECORD));
            if (std::string(c.command) == "REWIND") {
                EXPECT_EQ(0, deck.count("TIME_CODE_PRESET")) << "no preset where the tape stands";
            }
            EXPECT_EQ("STOP", deck.commands().back()) << "the deck is stopped at the end";
            EXPECT_LT(0u, sim_count("VeltroxIO.Stop")) << "the block is stopped";
            deck.refuse(c.command, false);
            deck.ignore(c.command, false);
            ASSERT_TRUE(close_dialog());
        }
    }
};

TEST_F(Print2TapeSetUp, SimpleModeRewindOrPresetRefusedOrUnansweredEndsThePrint)
{
    refused_or_unanswered_ends_the_print(
        "", {{"REWIND", true, "ERROR: VTR refused REWIND"},
             {"REWIND", false, "ERROR: VTR did not answer REWIND"},
             {"TIME_CODE_PRESET", true, "ERROR: VTR refused TIME_CODE_PRESET"},
             {"TIME_CODE_PRESET", false, "ERROR: VTR did not answer TIME_CODE_PRESET"}});
}

TEST_F(Print2TapeSetUp, EditModePresetRefusedOrUnansweredEndsThePrint)
{
    refused_or_unanswered_ends_the_print(
        "00:00:20:00", {{"IN_DATA_PRESET", true, "ERROR: VTR refused IN_DATA_PRESET"},
                        {"IN_DATA_PRESET", false, "ERROR: VTR did not answer IN_DATA_PRESET"},
                        {"EDIT_PRESET", false, "ERROR: VTR did not answer EDIT_PRESET"}});
}

/* RECORD and AUTO_EDIT are sent once, at their moment: a refusal ends the
 * print with the deck's word; unanswered, the deck's own status decides. */
TEST_F(Print2Tape, RefusedRecordOrAutoEditEndsThePrintWithTheDecksWord)
{
    const struct {
        const char *command;
        const char *start_tc;
        const char *ends_with;
    } cases[] = {
        {"RECORD", "", "ERROR: VTR refused RECORD"},
        {"AUTO_EDIT", "00:00:20:00", "ERROR: VTR refused AUTO_EDIT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        destroyed = false;
        said.clear();
        open();
        ASSERT_TRUE(online());
        deck.refuse(c.command, true);
        v->select({0});
        go(c.start_tc);
        ASSERT_TRUE(worker_finished());
        EXPECT_EQ(c.ends_with, message());
        EXPECT_FALSE(was_said("finished"));
        EXPECT_EQ(1, deck.count(c.command)) << "sent once";
        EXPECT_FALSE(deck.bit(vtr_deck::BIT_RECORD));
        EXPECT_EQ("STOP", deck.commands().back());
        deck.refuse(c.command, false);
        deck.clear_log();
        ASSERT_TRUE(close_dialog());
    }
}

/* A deck that does not answer its RECORD but records: the print goes on
 * on the deck's own RECORD bit. */
TEST_F(Print2Tape, UnansweredRecordIsJudgedByTheDecksOwnStatus)
{
    open();
    ASSERT_TRUE(online());
    deck.ignore("RECORD", true);
    v->select({0});
    go("");
    ASSERT_TRUE(gui_pump_until([&] { return deck.count("RECORD") > 0; }, 10000));
    /* The deck drops it: it does not record, and its status says so. */
    ASSERT_TRUE(worker_finished());
    EXPECT_EQ("ERROR: VTR not in record state", message());
    EXPECT_EQ(1, deck.count("RECORD"));
    EXPECT_FALSE(was_said("finished"));
}

/* A deck that misses its replies for a moment while it rewinds reads every
 * bit clear meanwhile: no word that the rewind ended. The preset and the
 * recording wait for its own status saying so. */
TEST_F(Print2Tape, DeckSilentForAMomentWhileRewindingIsWaitedForBeforeThePreset)
{
    deck.set_tc(0x00123456);
    deck.set_rewind_ms(1500);
    open();
    ASSERT_TRUE(online());
    v->select({0});
    go("");
    ASSERT_TRUE(gui_pump_until([&] { return deck.count("REWIND") > 0; }, 10000));
    deck.go_silent(700);
    ASSERT_TRUE(gui_pump_until([&] { return deck.count("RECORD") > 0; }, 15000));
    EXPECT_LT(0, offline.load()) << "the silence took the deck offline";
    long rewound = -1, preset = -1;
    for (const vtr_deck::frame &f : deck.log()) {
        if (f.name == "REWIND" && rewound < 0)
            rewound = f.ms;
        else if (f.name == "TIME_CODE_PRESET" && preset < 0)
            preset = f.ms;
    }
    ASSERT_GE(rewound, 0);
    ASSERT_GE(preset, 0);
    EXPECT_GE(preset - rewound, 1500) << "preset once the rewind ended";
    EXPECT_EQ((std::vector<std::string>{"STOP", "REWIND", "TIME_CODE_PRESET", "RECORD"}), deck.commands());
}

/* Prints that went right end as they went: a loop block played round its
 * loop twice and more records on until the operator closes the dialog, and
 * a block played at 50 frames a second or at NTSC rates is followed at that
 * rate; none is told as failed. */
namespace {

struct healthy_print {
    const char *what;
    tc_modes_t mode;
    double fps;
    const char *types; /* the block's rows: a loop block or a plain one */
};

void PrintTo(const healthy_print &c, std::ostream *os) { *os << c.what; }

class Print2TapeHealthy : public Print2Tape, public ::testing::WithParamInterface<healthy_print> {};

} // namespace

TEST_P(Print2TapeHealthy, PrintIsNotFailed)
{
    const healthy_print &c = GetParam();
    tc_setmode(c.mode);
    const bool loop = c.types[0] == '(';
    for (int i = 0; i < app()->playlist.count; i++) {
        app()->playlist.item[i].event->start_type = c.types[i];
        strlcpy(app()->playlist.item[i].event->duration, "00:00:02:00",
                sizeof(app()->playlist.item[i].event->duration));
    }
    const int clip = tc_sec2frames(2.0);
    /* The supervision's own pace: its first look 2 s after RECORD,
     * then one a second, so the channel moves on by many frames
     * between two looks. */
    print2tape_durations_t paced = quick;
    paced.supervise_simple_ms = 2000;
    paced.supervise_every_ms = 1000;
    std::vector<std::string> boxes;
    gui_dialog_answerer answer([&](const std::string &text) {
        boxes.push_back(text);
        return (gint)GTK_RESPONSE_OK;
    });
    open(0, &paced);
    ASSERT_TRUE(online());
    v->select({0});
    go(""); /* cued here; the channel plays from PLAY on */
    ASSERT_EQ((loop ? 2 : 3) * clip, sim().lock()->channel.playlist_dur());
    ASSERT_EQ(loop ? 1 : 0, sim().lock()->channel.loop);
    if (loop) {
        /* Round the loop twice and into a third pass, the deck
         * recording all the while. */
        int wraps = 0, last = 0;
        ASSERT_TRUE(play_in_step([&] {
            int pos = sim().lock()->channel.playlist_pos();
            wraps += pos < last;
            last = pos;
            return (wraps >= 2 && pos >= clip / 2) || p2t->fsm.f_running.load() == -1;
        }, 20000, c.fps));
        EXPECT_LE(2, wraps);
        EXPECT_EQ(1, p2t->fsm.f_running.load()) << "the print goes on";
        EXPECT_EQ(0, p2t->fsm.f_failed.load());
        EXPECT_EQ("Recording...", message());
        EXPECT_TRUE(deck.bit(vtr_deck::BIT_RECORD));
        ASSERT_TRUE(close_dialog());
    } else {
        ASSERT_TRUE(play_in_step([&] { return p2t->fsm.f_running.load() == -1; }, 20000, c.fps));
        ASSERT_TRUE(worker_finished());
        EXPECT_EQ("finished", message());
        EXPECT_EQ(0, p2t->fsm.f_failed.load());
        EXPECT_STREQ("", p2t->fsm.tape_note) << "no PRINT FAILED box";
        ASSERT_TRUE(close_dialog());
    }
    EXPECT_TRUE(was_said("finished"));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    /* A plain block's last frame reads as the channel no longer
     * playing, the way a print ends; nothing else is an error. */
    for (const std::string &s : said) {
        if (loop || s != "ERROR: SRV not in playing state") {
            EXPECT_NE(0u, s.rfind("ERROR", 0)) << s;
        }
    }
    EXPECT_EQ("STOP", deck.commands().back());
}

INSTANTIATE_TEST_SUITE_P(
    LoopsAndRates, Print2TapeHealthy,
    ::testing::Values(healthy_print{"loop_pal", TC_PAL, 25, "()I"},
                      healthy_print{"loop_ntsc_df", TC_NTSC_DF, 30000.0 / 1001, "()I"},
                      healthy_print{"fps50", TC_50, 50, "[-]"},
                      healthy_print{"ntsc", TC_NTSC, 30000.0 / 1001, "[-]"},
                      healthy_print{"ntsc_df", TC_NTSC_DF, 30000.0 / 1001, "[-]"}),
    [](const ::testing::TestParamInfo<healthy_print> &i) { return std::string(i.param.what); });

/* A deck that misses the service's reply wait now and then while it prerolls
 * to IN (each miss reads 00:00:00:00 and every bit clear until the deck
 * answers again): the block starts only as the deck reaches IN, in the
 * afternoon, just before the deck's midnight and just after it, and the
 * print ends finished. */
TEST_F(Print2Tape, EditPrintThroughLateRepliesWhilePrerollingStartsAtIn)
{
    const struct {
        const char *in;
        int in_bcd;
    } cases[] = {
        {"15:00:10:00", 0x15001000},
        {"23:59:59:10", 0x23595910},
        {"00:10:30:00", 0x00103000},
    };
    for (int i = 0; i < app()->playlist.count; i++)
        strlcpy(app()->playlist.item[i].event->duration, "00:00:01:00",
                sizeof(app()->playlist.item[i].event->duration));
    deck.set_tc(0x15000000);
    deck.set_preroll_frames(50);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        destroyed = false;
        said.clear();
        deck.clear_log();
        sim().clear_calls();
        open();
        ASSERT_TRUE(online());
        v->select({0});
        /* The deck's time as the channel gets its PLAY. */
        std::atomic<int> tc_at_play{-1};
        sim().observe([&](const sim::call &call) {
            if (call.method == "VeltroxIO.Play" && tc_at_play < 0)
                tc_at_play = deck.tc();
        });
        go(c.in);
        ASSERT_TRUE(gui_pump_until([&] { return deck.count("AUTO_EDIT") > 0; }, 10000));
        /* One late reply after another while the tape runs to IN. */
        deck_late_replies late(deck, p2t->vtr.ctx, 250);
        ASSERT_TRUE(gui_pump_until([&] {
            late.step();
            return tc_at_play >= 0;
        }, 15000));
        sim().observe(nullptr);
        EXPECT_LE(2, late.written()) << "late replies while prerolling";
        const int from_in = tape_frames_ahead(tc_bcd2frames(c.in_bcd), tc_bcd2frames(tc_at_play));
        EXPECT_LE(0, from_in) << "started before IN, deck at " << std::hex << tc_at_play;
        EXPECT_LT(from_in, 13) << "started half a second after IN, deck at " << std::hex << tc_at_play;
        ASSERT_TRUE(play_in_step([&] { return p2t->fsm.f_running.load() == -1; }, 20000));
        ASSERT_TRUE(worker_finished());
        EXPECT_EQ("finished", message());
        EXPECT_EQ(0, p2t->fsm.f_failed.load());
        EXPECT_STREQ("", p2t->fsm.tape_note);
        EXPECT_EQ(1, deck.count("AUTO_EDIT"));
        ASSERT_TRUE(close_dialog());
    }
}

/* The deck's status reply comes late just after the edit-mode check's
 * presets, so the check finds every bit clear unless it waits for the
 * deck's word: the deck edits, and the print ends finished. */
TEST_F(Print2Tape, LateReplyAtTheEditModeCheckIsNoRefusal)
{
    for (int i = 0; i < app()->playlist.count; i++)
        strlcpy(app()->playlist.item[i].event->duration, "00:00:01:00",
                sizeof(app()->playlist.item[i].event->duration));
    deck.set_preroll_frames(25);
    open();
    ASSERT_TRUE(online());
    v->select({0});
    std::vector<std::string> boxes;
    gui_dialog_answerer answer([&](const std::string &text) {
        boxes.push_back(text);
        return (gint)GTK_RESPONSE_OK;
    });
    /* Past the check's wait (100 ms here), as 500 ms is for a deck that
     * misses its reply late in the real wait. */
    deck.set_late_status_after(250, "EDIT_PRESET", 2);
    go("00:00:20:00");
    ASSERT_TRUE(gui_pump_until([&] { return deck.late_replies() == 1 || p2t->fsm.f_running.load() == -1; },
                               10000));
    EXPECT_EQ(1, deck.late_replies());
    ASSERT_TRUE(play_in_step([&] { return p2t->fsm.f_running.load() == -1; }, 20000));
    ASSERT_TRUE(worker_finished());
    EXPECT_FALSE(was_said("ERROR: VTR does not support edit mode"));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(1, deck.count("AUTO_EDIT"));
    EXPECT_EQ("finished", message());
    EXPECT_EQ(0, p2t->fsm.f_failed.load());
    ASSERT_TRUE(close_dialog());
}

/* GO just after the deck missed a reply (it reads offline, every bit clear):
 * no refusal for that, and none of its bits taken as given. A deck that
 * answers again as ready is printed to; one that then says it is in LOCAL
 * is refused as GO refuses it, with no command to the deck. */
TEST_F(Print2Tape, GoJustAfterALateReplyJudgesTheDeckOnceItAnswers)
{
    const struct {
        const char *what;
        bool local;
        const char *box; /* nullptr: the print starts */
    } cases[] = {
        {"ready", false, nullptr},
        {"in local", true, "Please enable remote control on VTR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        destroyed = false;
        deck.set_local(c.local);
        open();
        ASSERT_TRUE(online());
        v->select({0});
        deck.clear_log();
        deck.set_late_status_after(400, "STATUS_SENSE");
        int on = 1;
        ASSERT_TRUE(gui_pump_until([&] {
            return vtr_srv_get(p2t->vtr.ctx, VTR_SRV_ONLINE, &on) == 0 && !on;
        }, 5000));
        std::vector<std::string> boxes;
        gui_dialog_answerer answer([&](const std::string &text) {
            boxes.push_back(text);
            return (gint)GTK_RESPONSE_OK;
        });
        go("");
        if (c.box) {
            ASSERT_TRUE(worker_finished());
            ASSERT_EQ(1u, boxes.size());
            EXPECT_NE(std::string::npos, boxes[0].find(c.box)) << boxes[0];
            EXPECT_TRUE(deck.commands().empty()) << deck.commands().front();
            EXPECT_EQ("please proceed", message());
        } else {
            ASSERT_TRUE(gui_pump_until([&] { return deck.count("REWIND") > 0; }, 10000));
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
        EXPECT_EQ(1, deck.late_replies() - (c.local ? 1 : 0));
        ASSERT_TRUE(close_dialog());
    }
}
