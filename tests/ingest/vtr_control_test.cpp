#include "ingest/vtr_control.h"

#include "common/vtr/vtr_cmd.h"
#include "ingest/jog_shuttle.h"
#include "tests/support/gui_harness.h"
#include "tests/support/stall_meter.h"
#include "tests/support/vtr_panel_fixture.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <functional>
#include <string>

namespace {

TEST(VtrControlSpeed, TapeSpeedByte)
{
    const struct {
        double x;
        int byte;
    } cases[] = {{0, 0}, {0.1, 32}, {-0.1, 32}, {1, 64}, {-1, 64}, {10, 96}, {0.001, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(c.byte, vtr_control_tape_speed(c.x)) << c.x;
}

TEST(VtrControlSpeed, ShuttleDeflectionPicksTheTableSpeed)
{
    vtr_control_t ctx = {};
    const struct {
        double ratio;
        int cmd, byte;
    } cases[] = {
        {-0.25, VTR_CMD_SHUTTLE_FWD, 96}, /* sh -1: ten times play */
        {0.25, VTR_CMD_SHUTTLE_REV, 96},
        {0, VTR_CMD_SHUTTLE_REV, 0},
        {0.125, VTR_CMD_SHUTTLE_REV, 54}, /* sh 0.5: table 4, half play */
        {-5.0 / 32, VTR_CMD_SHUTTLE_FWD, 64}, /* sh -0.625: table 5, play */
    };
    for (const auto &c : cases) {
        vtr_control_cmd_t got = vtr_control_shuttle(&ctx, c.ratio);
        EXPECT_EQ(c.cmd, got.cmd) << c.ratio;
        EXPECT_EQ(c.byte, got.arg) << c.ratio;
    }
}

TEST(VtrControlSpeed, JogFromTurnsPerSecondAndTheStillAfter200ms)
{
    vtr_control_t ctx = {};
    const int64_t t0 = 1000000000;
    /* The first event only records angle and time. */
    EXPECT_EQ(0, vtr_control_jog(&ctx, 0.5, t0).cmd);
    EXPECT_EQ(0, vtr_control_jog_stop(&ctx, t0 + 10000000).cmd);

    /* A quarter turn in 250 ms: one turn a second, a tenth of play. */
    vtr_control_cmd_t c = vtr_control_jog(&ctx, 0.75, t0 + 250000);
    EXPECT_EQ(VTR_CMD_JOG_FWD, c.cmd);
    EXPECT_EQ(32, c.arg);
    c = vtr_control_jog(&ctx, 0.5, t0 + 500000);
    EXPECT_EQ(VTR_CMD_JOG_REV, c.cmd);
    EXPECT_EQ(32, c.arg);
    /* Ten turns a second: play speed. */
    c = vtr_control_jog(&ctx, 3.0, t0 + 750000);
    EXPECT_EQ(VTR_CMD_JOG_FWD, c.cmd);
    EXPECT_EQ(64, c.arg);
    /* Two events in one microsecond: speed 0, no division by zero. */
    c = vtr_control_jog(&ctx, 3.5, t0 + 750000);
    EXPECT_EQ(VTR_CMD_JOG_REV, c.cmd);
    EXPECT_EQ(32, c.arg);

    EXPECT_EQ(0, vtr_control_jog_stop(&ctx, t0 + 750000 + 200000).cmd);
    c = vtr_control_jog_stop(&ctx, t0 + 750000 + 200001);
    EXPECT_EQ(VTR_CMD_JOG_FWD, c.cmd);
    EXPECT_EQ(0, c.arg);
    EXPECT_EQ(0, vtr_control_jog_stop(&ctx, t0 + 2000000).cmd) << "one still per jog";
}

/* The panel on a deck's service. */
class VtrControlPanelTest : public VtrPanelFixture {
protected:
    vtr_control_t *ctl = nullptr;
    GtkWidget *frame = nullptr;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(VtrPanelFixture::SetUp());
        frame = vtr_control_create(NULL, &ctl);
        vtr_control_setup(ctl, srv);
        window = new gui_window(frame);
        ASSERT_EQ(0, vtr_srv_start(srv));
        int online = 0;
        ASSERT_TRUE(gui_pump_until(
            [&] { return vtr_srv_get(srv, VTR_SRV_ONLINE, &online) == 0 && online; }, 5000));
        deck.clear_log();
    }

    /* Pumps until the deck has n frames named name. */
    bool got(const char *name, int n = 1)
    {
        return gui_pump_until([&] { return deck.count(name) >= n; }, 5000);
    }

    /* The data byte of the last frame named name, -1 without one. */
    int last_byte(const char *name)
    {
        int b = -1;
        for (const vtr_deck::frame &f : deck.log())
            if (f.name == name)
                b = f.bytes.size() > 3 ? f.bytes[2] : -1;
        return b;
    }

    void set_entry(int entry, const char *text)
    {
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[entry]), text);
    }
};

} // namespace

TEST_F(VtrControlPanelTest, ButtonsSendTheirCommands)
{
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_FREW]);
    EXPECT_TRUE(got("REWIND"));
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_PLAY]);
    EXPECT_TRUE(got("PLAY"));
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_PAUSE]);
    ASSERT_TRUE(got("JOG_FWD"));
    EXPECT_EQ(0, last_byte("JOG_FWD")) << "still: jog at speed 0";
}

/* A transport press while the deck is silent is refused and told (once
 * the deck, that answered a moment before, has not come back within the
 * hold): it is not left queued to go out whenever the deck answers again. */
TEST_F(VtrControlPanelTest, PressWhileTheDeckIsSilentIsRefusedAndTold)
{
    deck.set_fault(vtr_deck::FAULT_SILENT);
    int online = 1;
    ASSERT_TRUE(gui_pump_until(
        [&] { return vtr_srv_get(srv, VTR_SRV_ONLINE, &online) == 0 && !online; }, 5000));
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_PLAY]);
    EXPECT_TRUE(gui_pump_until([] { return !silent_box_text().empty(); }, 5000));
    EXPECT_EQ("The VTR is not answering", silent_box_text());
    silent_box_close();
    /* A mark would be the service's zero time, not the tape's. */
    for (int mark : {VTR_CONTROL_UI_BUTTON_MARKIN, VTR_CONTROL_UI_BUTTON_MARKOUT}) {
        SCOPED_TRACE(mark);
        set_entry(VTR_CONTROL_UI_ENTRY_MARKIN, "00:00:07:00");
        set_entry(VTR_CONTROL_UI_ENTRY_MARKOUT, "00:00:09:00");
        gui_click(ctl->ui[mark]);
        EXPECT_TRUE(gui_pump_until([] { return !silent_box_text().empty(); }, 5000));
        EXPECT_EQ("The VTR is not answering", silent_box_text());
        silent_box_close();
        EXPECT_STREQ("00:00:07:00", gtk_entry_get_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKIN])));
        EXPECT_STREQ("00:00:09:00", gtk_entry_get_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKOUT])));
    }

    deck.set_fault(vtr_deck::FAULT_NONE);
    ASSERT_TRUE(gui_pump_until(
        [&] { return vtr_srv_get(srv, VTR_SRV_ONLINE, &online) == 0 && online; }, 5000));
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_FREW]);
    EXPECT_TRUE(got("REWIND"));
    EXPECT_EQ(0, deck.count("PLAY")) << "the refused press never went out";
}

/* A deck that answers one status request late reads offline, at
 * 00:00:00:00 and with no time given, until it answers again: a press then
 * goes out once it does, a mark takes the first time it gives, and nothing
 * is refused. */
TEST_F(VtrControlPanelTest, PressWhileTheDeckMissesOneReplyGoesOutOnceItAnswers)
{
    deck.set_tc(0x01020304);
    int tc = 0;
    ASSERT_TRUE(gui_pump_until(
        [&] { return vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &tc, (unsigned *)nullptr) == 0 && tc == 0x01020304; },
        5000));
    const struct {
        const char *what;
        int button;
        std::function<bool()> done;
    } cases[] = {
        /* The tape stands still here: the mark is the time it stands at. */
        {"mark in", VTR_CONTROL_UI_BUTTON_MARKIN,
         [&] { return std::string(gtk_entry_get_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKIN]))) != "00:00:07:00"; }},
        {"go to mark out", VTR_CONTROL_UI_BUTTON_GOTO_MARKOUT, [&] { return deck.count("PREROLL") == 1; }},
        {"play", VTR_CONTROL_UI_BUTTON_PLAY, [&] { return deck.count("PLAY") == 1; }},
    };
    set_entry(VTR_CONTROL_UI_ENTRY_MARKIN, "00:00:07:00");
    set_entry(VTR_CONTROL_UI_ENTRY_MARKOUT, "00:00:09:00");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int late = deck.late_replies();
        deck.set_late_status_after(300, "STATUS_SENSE");
        int online = 1, given = 0;
        ASSERT_TRUE(gui_pump_until([&] {
            return vtr_srv_get(srv, VTR_SRV_ONLINE, &online) == 0 && !online &&
                   vtr_srv_get(srv, VTR_SRV_TC_GIVEN, &given, (unsigned *)nullptr) == -EAGAIN;
        }, 5000));
        gui_click(ctl->ui[c.button]);
        ASSERT_TRUE(gui_pump_until(c.done, 5000));
        EXPECT_EQ(late + 1, deck.late_replies());
        EXPECT_EQ("", silent_box_text()) << "refused";
    }
    /* The deck's own time, not the 00:00:00:00 of the missed reply. */
    EXPECT_STREQ("01:02:03:04", gtk_entry_get_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKIN])));
    EXPECT_EQ(0x00000900, deck.in_point()) << "parked on the mark as pressed";
}

TEST_F(VtrControlPanelTest, MarkTakesTheDeckTimeAndGoToMarkParksThere)
{
    deck.set_tc(0x01020304);
    int tc = 0;
    ASSERT_TRUE(gui_pump_until(
        [&] { return vtr_srv_get(srv, VTR_SRV_TC, &tc) == 0 && tc == 0x01020304; }, 5000));
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_MARKIN]);
    EXPECT_STREQ("01:02:03:04", gtk_entry_get_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKIN])));

    /* Empty or without a digit: nothing goes to the deck. */
    set_entry(VTR_CONTROL_UI_ENTRY_MARKOUT, "");
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_GOTO_MARKOUT]);
    set_entry(VTR_CONTROL_UI_ENTRY_MARKOUT, "::");
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_GOTO_MARKOUT]);

    set_entry(VTR_CONTROL_UI_ENTRY_MARKIN, "00:10:00:00");
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_GOTO_MARKIN]);
    ASSERT_TRUE(got("PREROLL"));
    std::vector<std::string> cmds = deck.commands();
    EXPECT_EQ((std::vector<std::string>{"PREROLL_TIME_PRESET", "IN_DATA_PRESET", "PREROLL"}),
              cmds);
    EXPECT_EQ(0x00100000, deck.in_point());
    EXPECT_EQ(0x00100000, deck.tc()) << "a preroll of 0 parks on the mark";
}

/* A mark past what the deck's time holds is refused with a box: its BCD
 * would park the deck on another time. The last time it holds still goes. */
TEST_F(VtrControlPanelTest, GoToAMarkPastTheDeckTimeIsRefusedAndTold)
{
    const struct {
        int entry, button;
        const char *mark;
    } cases[] = {
        {VTR_CONTROL_UI_ENTRY_MARKIN, VTR_CONTROL_UI_BUTTON_GOTO_MARKIN, "99:99:99:99"},
        {VTR_CONTROL_UI_ENTRY_MARKIN, VTR_CONTROL_UI_BUTTON_GOTO_MARKIN, "100:00:00:00"},
        {VTR_CONTROL_UI_ENTRY_MARKOUT, VTR_CONTROL_UI_BUTTON_GOTO_MARKOUT, "100:00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mark);
        set_entry(c.entry, c.mark);
        auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        gui_click(ctl->ui[c.button]);
        ASSERT_TRUE(gui_responder_wait(box));
        EXPECT_EQ(box->title, "VTR control");
        EXPECT_NE(box->text.find(std::string("takes a time up to 99:59:59:24; ") + c.mark +
                                 " is past it"),
                  std::string::npos)
            << box->text;
    }
    set_entry(VTR_CONTROL_UI_ENTRY_MARKIN, "99:59:59:24");
    gui_click(ctl->ui[VTR_CONTROL_UI_BUTTON_GOTO_MARKIN]);
    ASSERT_TRUE(got("PREROLL"));
    EXPECT_EQ((std::vector<std::string>{"PREROLL_TIME_PRESET", "IN_DATA_PRESET", "PREROLL"}),
              deck.commands())
        << "the refused marks sent nothing";
    EXPECT_EQ(0x99595924, deck.in_point());
}

TEST_F(VtrControlPanelTest, KnobJogsThenStillsAndShuttles)
{
    GtkWidget *knob = ctl->ui[VTR_CONTROL_UI_JOG];
    JogShuttle *js = JOG_SHUTTLE(knob);
    const int c = (int)js->pw / 2, r = c - 8;
    gui_send_pointer(knob, GDK_BUTTON_PRESS, c + r, c, 1);
    gui_send_pointer(knob, GDK_MOTION_NOTIFY, c + r, c + 4, 1); /* first: time and angle only */
    gui_send_pointer(knob, GDK_MOTION_NOTIFY, c + r, c + 12, 1);
    gui_send_pointer(knob, GDK_BUTTON_RELEASE, c + r, c + 12, 1);
    ASSERT_TRUE(got("JOG_FWD"));
    EXPECT_GT(last_byte("JOG_FWD"), 0);
    /* 200 ms after the last jog the deck is stilled. */
    ASSERT_TRUE(got("JOG_FWD", 2));
    EXPECT_EQ(0, last_byte("JOG_FWD"));

    deck.clear_log();
    gui_send_pointer(knob, GDK_BUTTON_PRESS, c, c, 3);
    ASSERT_TRUE(got("SHUTTLE_FWD"));
    EXPECT_EQ(0, last_byte("SHUTTLE_FWD"));
    for (int i = 0; i < 8; i++)
        gui_send_scroll(knob, GDK_SCROLL_UP, c, c);
    ASSERT_TRUE(got("SHUTTLE_FWD", 9));
    EXPECT_EQ(96, last_byte("SHUTTLE_FWD")) << "a quarter turn: ten times play";
    gui_send_pointer(knob, GDK_BUTTON_RELEASE, c, c, 3);
    ASSERT_TRUE(got("JOG_FWD"));
    EXPECT_EQ(0, last_byte("JOG_FWD"));
}

TEST_F(VtrControlPanelTest, DestroyRemovesTheJogStopTimer)
{
    guint timer = ctl->jog_stop_timer;
    ASSERT_NE(0u, timer);
    delete window;
    window = nullptr;
    EXPECT_EQ(nullptr, g_main_context_find_source_by_id(NULL, timer));
}
