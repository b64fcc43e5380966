#include "common/ui_vtr/ui_vtr.h"

#include "common/lcd_timer.h"
#include "tests/support/gui_harness.h"
#include "tests/support/vtr_panel_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

class UiVtrTest : public VtrPanelFixture {
protected:
    ui_vtr_t panel;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(VtrPanelFixture::SetUp());
        GtkWidget *frame = ui_vtr_create(NULL, srv, deck.path().c_str(), &panel);
        window = new gui_window(frame);
        ASSERT_EQ(0, ui_vtr_status_cb_setup(srv, &panel));
    }

    bool until(const std::function<bool()> &cond) { return gui_pump_until(cond, 5000); }

    /* The name set as the ingest worker sets it, through the hand-off. */
    bool name_tape_from_a_worker(const char *name)
    {
        std::atomic<bool> set{false};
        std::thread worker([&] {
            ui_vtr_set_tape(&panel, name);
            set = true;
        });
        bool done = until([&] { return set.load(); });
        worker.join();
        return done;
    }

    std::string status() { return gtk_label_get_text(GTK_LABEL(panel.status)); }
    std::string led() { return LCD_TIMER(panel.led)->txt; }
    static bool lit(GtkWidget *lamp[2])
    {
        return gtk_widget_get_visible(lamp[1]) && !gtk_widget_get_visible(lamp[0]);
    }
    static bool dark(GtkWidget *lamp[2])
    {
        return gtk_widget_get_visible(lamp[0]) && !gtk_widget_get_visible(lamp[1]);
    }

    void start_online()
    {
        ASSERT_EQ(0, vtr_srv_start(srv));
        ASSERT_TRUE(until([&] { return lit(panel.online); }));
    }
};

} // namespace

TEST_F(UiVtrTest, StartsOfflineWithAllLampsDark)
{
    EXPECT_EQ("OFFLINE", status());
    EXPECT_EQ("  :  :  :  ", led());
    for (GtkWidget **lamp : {panel.online, panel.tape_inserted, panel.remote_enabled, panel.alarm})
        EXPECT_TRUE(dark(lamp));
    EXPECT_NE(nullptr, panel.eject);
}

TEST_F(UiVtrTest, StatusTextNamesTheSetBitsInTableOrder)
{
    /* The text is rebuilt only when a bit the panel follows changes: the
     * lamps' bits, PLAY, EJECT, EOT, NEAR_EOT and 280. */
    const struct {
        std::vector<int> bits;
        const char *text;
    } cases[] = {
        {{vtr_deck::BIT_STOP}, "ONLINE"}, /* stopped as it comes online: STOP is not followed */
        {{vtr_deck::BIT_PLAY, vtr_deck::BIT_JOG, 0x280}, "PLAY/JOG"},
        {{vtr_deck::BIT_STOP}, "STOP"},   /* PLAY dropped */
        /* Only unfollowed bits changed; LOST_LOCK is named at the next change of a followed bit. */
        {{vtr_deck::BIT_REWIND, 0x840}, "STOP"},
        {{vtr_deck::BIT_STANDBY, vtr_deck::BIT_RECORD, vtr_deck::BIT_PLAY, 0x840}, "STANDBY/RECORD/PLAY/LOST_LOCK"},
        /* LOST_LOCK gone, no followed bit changed: the text stays as it was. */
        {{vtr_deck::BIT_STANDBY, vtr_deck::BIT_RECORD, vtr_deck::BIT_PLAY}, "STANDBY/RECORD/PLAY/LOST_LOCK"},
        {{vtr_deck::BIT_EJECT, vtr_deck::BIT_TAPE_OUT}, "EJECT/UNTHREADED"},
        {{vtr_deck::BIT_TAPE_OUT, 0x810, 0x820}, "UNTHREADED/EOT/NEAR_EOT"},
    };
    const std::vector<int> all = {0x180, 0x120, 0x110, 0x020, 0x108, 0x102,
                                  0x101, 0x210, 0x280, 0x810, 0x820, 0x840};
    /* A deck that drops out for a moment (a reply late on a busy machine)
     * comes back with its bits read anew, which rebuilds the text from
     * another order of reads: the table is then run again from its start. */
    static std::atomic<int> offline{0};
    offline = 0;
    ASSERT_EQ(0, vtr_srv_reg_state_cb(srv, VTR_SRV_ONLINE, -1, [](vtr_srv_t *, int, int value, void *) {
        if (!value)
            offline++;
    }, nullptr));
    std::vector<std::string> misses;
    for (int run = 0; run < 3; run++) {
        misses.clear();
        if (run) {
            deck.set_fault(vtr_deck::FAULT_SILENT);
            ASSERT_TRUE(until([&] { return status() == "OFFLINE"; }));
        }
        const int offline_before = offline;
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
            const auto &c = cases[i];
            /* Each case lands between two status rounds, so no round reads
             * half of it. */
            deck.stage_bits(all, c.bits);
            if (i == 0 && run == 0)
                start_online();
            if (i == 0 && run)
                deck.set_fault(vtr_deck::FAULT_NONE);
            /* The status bytes are read two at a time, five reads a round:
             * within a round the change lands, a round later the panel has
             * seen it whole. */
            int polls = deck.count("STATUS_SENSE") + 11;
            if (!until([&] { return deck.count("STATUS_SENSE") >= polls && status() == c.text; }))
                misses.push_back(std::string(c.text) + " shows " + status());
        }
        if (offline == offline_before)
            break;
    }
    EXPECT_EQ(std::vector<std::string>(), misses) << offline << " drop-outs of the deck";
}

TEST_F(UiVtrTest, NoNamedBitKeepsTheTextAndLocalDarkensRemote)
{
    deck.set_bit(vtr_deck::BIT_STOP, false);
    start_online();
    EXPECT_EQ("ONLINE", status());
    EXPECT_TRUE(lit(panel.tape_inserted));
    EXPECT_TRUE(lit(panel.remote_enabled));

    deck.set_bit(vtr_deck::BIT_LOCAL, true);
    ASSERT_TRUE(until([&] { return dark(panel.remote_enabled); }));
    EXPECT_EQ("ONLINE", status()) << "LOCAL has no name";
    deck.set_bit(vtr_deck::BIT_LOCAL, false);
    EXPECT_TRUE(until([&] { return lit(panel.remote_enabled); }));
}

TEST_F(UiVtrTest, TapeOutClearsTapeAndTime)
{
    deck.set_tc(0x01020304);
    start_online();
    ASSERT_TRUE(until([&] { return led() == "01:02:03:04"; }));
    ASSERT_TRUE(name_tape_from_a_worker("TAPE 7"));
    EXPECT_EQ(std::string("TAPE 7"), ui_vtr_get_tape(&panel)) << "set from a worker";

    deck.set_bit(vtr_deck::BIT_TAPE_OUT, true);
    ASSERT_TRUE(until([&] { return dark(panel.tape_inserted); }));
    EXPECT_TRUE(until([&] { return status() == "STOP/UNTHREADED"; })) << status();
    EXPECT_EQ("  :  :  :  ", led());
    EXPECT_EQ(std::string(""), ui_vtr_get_tape(&panel));
}

TEST_F(UiVtrTest, TimeFlagBitsKeepTheDigits)
{
    deck.set_tc(0x12345612);
    deck.set_tc_flags(0xC0808040); /* every field's flags */
    start_online();
    EXPECT_TRUE(until([&] { return led() == "12:34:56:12"; })) << led();
}

TEST_F(UiVtrTest, AlarmFollowsItsBitsAndOfflineDarkensAll)
{
    start_online();
    EXPECT_TRUE(dark(panel.alarm));
    deck.set_bit(0x802, true);
    ASSERT_TRUE(until([&] { return lit(panel.alarm); }));
    deck.set_bit(0x802, false);
    deck.set_bit(0x804, true);
    ASSERT_TRUE(until([&] { return deck.count("STATUS_SENSE") > 10 && lit(panel.alarm); }));
    deck.set_bit(0x804, false);
    ASSERT_TRUE(until([&] { return dark(panel.alarm); }));

    deck.set_bit(0x804, true);
    ASSERT_TRUE(until([&] { return lit(panel.alarm); }));
    deck.set_fault(vtr_deck::FAULT_SILENT);
    ASSERT_TRUE(until([&] { return status() == "OFFLINE"; }));
    for (GtkWidget **lamp : {panel.online, panel.tape_inserted, panel.remote_enabled, panel.alarm})
        EXPECT_TRUE(dark(lamp));
    EXPECT_EQ("  :  :  :  ", led());
}

/* The timer that clears a kept name sets the label as every other widget
 * change does, under the GDK lock (the loop runs without it, as gtk_main
 * runs it, and worker threads take it). */
TEST_F(UiVtrTest, KeptTapeNameIsClearedUnderTheGdkLock)
{
    ASSERT_NE(nullptr, gdk_threads_mutex) << "GDK's own lock in use";
    start_online();
    ASSERT_TRUE(until([&] { return lit(panel.tape_inserted); }));
    ASSERT_TRUE(name_tape_from_a_worker("TAPE 7"));

    struct seen {
        int changes = 0, unlocked = 0;
    } seen;
    auto on_change = +[](GObject *, GParamSpec *, gpointer data) {
        struct seen *s = static_cast<struct seen *>(data);
        s->changes++;
        /* Free to take: nobody, this thread included, held it. */
        if (g_mutex_trylock(gdk_threads_mutex)) {
            s->unlocked++;
            g_mutex_unlock(gdk_threads_mutex);
        }
    };
    gulong id = g_signal_connect(panel.tape, "notify::label", G_CALLBACK(on_change), &seen);
    deck.set_fault(vtr_deck::FAULT_SILENT);
    ASSERT_TRUE(until([&] { return status() == "OFFLINE"; }));
    EXPECT_TRUE(gui_pump_until([&] { return std::string(ui_vtr_get_tape(&panel)).empty(); },
                               ui_vtr_tape_kept_ms + 5000));
    g_signal_handler_disconnect(panel.tape, id);
    EXPECT_EQ(1, seen.changes) << "the name cleared once, by the timer";
    EXPECT_EQ(0, seen.unlocked) << "the label was set without the GDK lock";
}

TEST_F(UiVtrTest, TapeNameOutlastsAMomentOfflineOfADeckThatHeldTheTape)
{
    const struct {
        const char *what;
        bool ejecting;      /* the deck's last status said EJECT */
        bool past_a_moment; /* silent until the name is gone */
        const char *name;   /* once the deck answers again */
    } cases[] = {
        {"a moment offline", false, false, "TAPE 7"},
        {"silent past a moment", false, true, ""},
        {"offline while ejecting", true, false, ""},
    };
    start_online();
    for (const auto &c : cases) {
        deck.set_bit(vtr_deck::BIT_EJECT, c.ejecting);
        ASSERT_TRUE(until([&] { return lit(panel.online) && lit(panel.tape_inserted) &&
                                       (status().find("EJECT") != std::string::npos) == c.ejecting; }))
            << c.what << ": " << status();
        ASSERT_TRUE(name_tape_from_a_worker("TAPE 7")) << c.what;

        deck.set_fault(vtr_deck::FAULT_SILENT);
        ASSERT_TRUE(until([&] { return status() == "OFFLINE"; })) << c.what;
        EXPECT_TRUE(dark(panel.tape_inserted)) << c.what << ": no word from the deck on its tape";
        if (c.past_a_moment)
            ASSERT_TRUE(gui_pump_until([&] { return std::string(ui_vtr_get_tape(&panel)).empty(); },
                                       ui_vtr_tape_kept_ms + 5000))
                << c.what;
        else
            EXPECT_EQ(std::string(c.ejecting ? "" : "TAPE 7"), ui_vtr_get_tape(&panel)) << c.what;

        /* Back, with its status read anew: the name is what the deck's
         * silence left. */
        deck.set_fault(vtr_deck::FAULT_NONE);
        int polls = deck.count("STATUS_SENSE") + 6;
        ASSERT_TRUE(until([&] { return lit(panel.online) && deck.count("STATUS_SENSE") >= polls; }))
            << c.what;
        EXPECT_EQ(std::string(c.name), ui_vtr_get_tape(&panel)) << c.what;
        EXPECT_TRUE(lit(panel.tape_inserted)) << c.what;
    }
}
