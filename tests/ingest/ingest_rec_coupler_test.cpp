#include "client/veltrox_mark.h"
#include "ingest/channel_rec_state.h"
#include "ingest/crashrecord.h"
#include "ingest/rec_coupler.h"
#include "ingest/ui_rec_coupler.h"
#include "ingest/ui_crashrecord.h"

#include "common/timecode.h"
#include "platform/platform_mutex.h"
#include "tests/ingest/ingest_app_fixture.h"
#include "tests/support/library_rows.h"
#include "tests/support/screen_probe.h"
#include "tests/support/call_timeout.h"
#include "tests/support/stall_meter.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct channel_name_case {
    const char *path;
    char letter;
    const char *id, *name;
};

TEST(RecCouplerNames, PathLetterAndIdWithOneSlash)
{
    const channel_name_case cases[] = {
        {"/path", 'A', "FOOBAR", "/path/chA-FOOBAR"},
        {"/", 'A', "FOOBAR", "/chA-FOOBAR"},
        {"", 'B', "FOOBAR", "/chB-FOOBAR"},
        {"/news/today/", 'C', "x", "/news/today/chC-x"},
    };
    for (const channel_name_case &c : cases) {
        char out[260];
        EXPECT_EQ(rec_coupler_channel_name(c.path, c.letter, c.id, out, sizeof(out)), 0);
        EXPECT_STREQ(out, c.name) << c.path;
    }
    char small[8];
    EXPECT_EQ(rec_coupler_channel_name("/path", 'A', "FOOBAR", small, sizeof(small)), -36);
}

struct segment_case {
    double spent, start, now;
    int len;
    bool due;
};

TEST(RecCouplerSegments, OverOnlyPastTheLengthOfRecordedTime)
{
    const segment_case cases[] = {
        {0, 100, 160, 60, false}, /* exactly the length: not yet */
        {0, 100, 161, 60, true},
        {59, 200, 201, 60, false}, /* 59 s before a pause, 1 s since */
        {59, 200, 202, 60, true},
        {0, 0, 100000, 0, false}, /* no segments */
    };
    for (const segment_case &c : cases)
        EXPECT_EQ(rec_coupler_segment_due(c.spent, c.start, c.now, c.len), c.due)
            << c.spent << " " << c.start << " " << c.now;
}

double fake_now = 1000;
double fake_clock() { return fake_now; }

/* Two simple ingest channels, each on a simulator of its own that also
 * keeps its recordings; the first is the library server too. */
class RecCouplerTest : public IngestAppTest {
protected:
    void SetUp() override
    {
        IngestAppTest::SetUp();
        ASSERT_TRUE(sim_b_.start());
        for (sim::server *s : {&sim(), &sim_b_})
            s->lock()->library.add_folder("/path");
        fake_now = 1000;
        rec_coupler_clock_set(fake_clock);
    }

    void TearDown() override
    {
        IngestAppTest::TearDown();
        rec_coupler_clock_set(NULL);
        sim_b_.stop();
    }

    void start_coupler()
    {
        ASSERT_NO_FATAL_FAILURE(start({lib(), "--add-ingest=A", io(), "--add-ingest=B",
                                       "--io=" + sim_b_.hostport()}));
        ASSERT_EQ(app_->apps_count, 3);
        ASSERT_EQ(sub_app(2)->type, APP_TYPE_REC_COUPLER);
        ASSERT_TRUE(shows(0, "IDLE"));
        ASSERT_TRUE(shows(1, "IDLE"));
        gtk_entry_set_text(GTK_ENTRY(c().path_value), "/path");
    }

    decltype(app_ctx_t::coupler) &c() { return app_->apps_ctx[app_->apps_count - 1].coupler; }
    app_base_t *coupler() { return sub_app(app_->apps_count - 1); }
    sim::server &sim_of(int i) { return i ? sim_b_ : sim(); }

    /* Which of the six buttons show, in the panel's order. */
    std::vector<bool> shown()
    {
        std::vector<bool> v;
        for (GtkWidget *b : {c().button_stop, c().button_cue_record, c().button_unpause_record,
                             c().button_pause_record, c().button_cont_record,
                             c().button_next_record})
            v.push_back(gtk_widget_get_visible(b) != 0);
        return v;
    }
    bool inputs_sensitive()
    {
        return gtk_widget_get_sensitive(c().path_value) && gtk_widget_get_sensitive(c().item_value) &&
               gtk_widget_get_sensitive(c().item_seg_len) && gtk_widget_get_sensitive(c().path_browse);
    }

    /* The coupler follows its channels' statuses: it comes to show v. */
    bool comes_to_show(const std::vector<bool> &v)
    {
        if (!gui_pump_until([&] { return shown() == v; }, test_ms(5000)))
            return false;
        gui_drain(); /* laid out anew before any click on the buttons */
        return true;
    }
    bool calls_reach(int i, const char *method, size_t n)
    {
        return gui_pump_until([&] { return sim_of(i).calls(method).size() >= n; }, test_ms(5000));
    }

    bool has_item(int i, const std::string &full)
    {
        return sim_of(i).lock()->library.find_item(full) != nullptr;
    }

    /* Stop, then wait for both watch threads to have named their
     * recordings. */
    bool stop_all()
    {
        click(c().button_stop);
        if (!gui_pump_until(
                [&] {
                    for (int i = 0; i < app_->apps_count - 1; i++)
                        if (sub_app(i)->runtime.f_running)
                            return false;
                    return shown() == idle;
                },
                10000))
            return false;
        gui_drain(); /* laid out anew before any click on the buttons */
        return true;
    }

    std::string curr(int i)
    {
        platform_lock_guard guard(&sub_app(i)->lock);
        return sub_app(i)->runtime.curr;
    }
    /* The coupler's box of channels that did not follow, once it is up. */
    std::string told()
    {
        gui_pump_until([] { return !box_text(UI_REC_COUPLER_TELL_TITLE).empty(); }, test_ms(15000));
        return box_text(UI_REC_COUPLER_TELL_TITLE);
    }
    void cue_and_start()
    {
        click(c().button_cue_record);
        ASSERT_TRUE(comes_to_show(cued));
        click(c().button_cont_record);
        ASSERT_TRUE(comes_to_show(recording));
    }

    const std::vector<bool> idle = {true, true, false, false, false, false},
                            cued = {true, false, false, false, true, false},
                            recording = {true, false, false, true, false, true},
                            paused = {true, false, true, false, false, false},
                            mixed = {true, false, true, true, false, true};
    sim::server sim_b_;
};

TEST_F(RecCouplerTest, CueAllNamesEveryChannelAndStartsWithTheCustomTimecode)
{
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    EXPECT_EQ(shown(), idle);
    EXPECT_TRUE(inputs_sensitive());
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(c().item_value)), "FOOBAR");

    click(c().button_cue_record); /* no custom source: no question */
    ASSERT_TRUE(comes_to_show(cued));
    EXPECT_FALSE(inputs_sensitive());
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        auto cues = sim_of(i).calls("VeltroxIO.CueRecordWithData");
        ASSERT_EQ(cues.size(), 1u);
        const std::string prefix = std::string("/path/ch") + (char)('A' + i) + "-FOOBAR.crashrecord-";
        EXPECT_EQ(cues[0].params[0].s.rfind(prefix, 0), 0u) << cues[0].params[0].s;
        EXPECT_EQ(cues[0].params[1].i, tc_tc2frames("10:00:00:00"));
        EXPECT_EQ(cues[0].params[2].i, -1);
        EXPECT_STREQ(sub_app(i)->custom_tc_override, "");
        EXPECT_EQ(panel(i)->ctl_bnt[CTL_BTN_REC2] && gtk_widget_get_visible(panel(i)->ctl_bnt[CTL_BTN_REC2]),
                  true);
    }

    click(c().button_cont_record);
    EXPECT_TRUE(comes_to_show(recording));
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(sim_of(i).calls("VeltroxIO.Record").size(), 1u) << i;
        EXPECT_EQ(sub_app(i)->runtime.idx, CRASHRECORD_IDX) << i;
    }
    ASSERT_TRUE(stop_all());
    EXPECT_EQ(shown(), idle);
    EXPECT_TRUE(inputs_sensitive());
    EXPECT_TRUE(has_item(0, "/path/chA-FOOBAR-00"));
    EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-00"));
}

TEST_F(RecCouplerTest, OneCustomSourceAsksOnceAndHandsTheTimecodeToAll)
{
    sim_b_.lock()->settings.values["record_timecode_src"] = "3";
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    std::string proposal;
    auto asked = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            proposal = dialog_entry_text(d);
            gui_dialog_set_entry(d, "11:00:00:00");
        },
        GTK_RESPONSE_ACCEPT);
    click(c().button_cue_record);
    ASSERT_TRUE(gui_responder_wait(asked));
    EXPECT_EQ(asked->title, UI_CRASHRECORD_TC_QUESTION);
    EXPECT_EQ(proposal, "10:00:00:00");
    ASSERT_TRUE(comes_to_show(cued));
    EXPECT_STREQ(c().custom_tc, "11:00:00:00");
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        auto cues = sim_of(i).calls("VeltroxIO.CueRecordWithData");
        ASSERT_EQ(cues.size(), 1u);
        EXPECT_EQ(cues[0].params[1].i, tc_tc2frames("11:00:00:00"));
        EXPECT_STREQ(sub_app(i)->custom_tc_override, "11:00:00:00");
    }
}

/* A typed start timecode that is no time is refused with a box: no channel
 * is cued from another time, and the coupler keeps its own. */
TEST_F(RecCouplerTest, CustomTimecodeThatIsNoTimeIsRefusedAndCuesNothing)
{
    sim_b_.lock()->settings.values["record_timecode_src"] = "3";
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    std::shared_ptr<gui_responder> box;
    auto asked = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            gui_dialog_set_entry(d, "1:2:3:4:5");
            box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        },
        GTK_RESPONSE_ACCEPT);
    click(c().button_cue_record);
    ASSERT_TRUE(gui_responder_wait(asked));
    ASSERT_TRUE(box && gui_responder_wait(box));
    EXPECT_NE(box->text.find("CUSTOM TC takes a time as HH:MM:SS:FF; \"1:2:3:4:5\" is not one."),
              std::string::npos)
        << box->text;
    gui_drain();
    EXPECT_STREQ(c().custom_tc, "10:00:00:00");
    for (int i = 0; i < 2; i++)
        EXPECT_TRUE(sim_of(i).calls("VeltroxIO.CueRecordWithData").empty()) << i;
}

/* Segments of "1 mins" are cut after 60 s of recorded time; time paused
 * does not count, and stop while paused names the last segments. */
TEST_F(RecCouplerTest, RotationCountsRecordedTimeOnly)
{
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    gtk_combo_box_set_active(GTK_COMBO_BOX(c().item_seg_len), 2);
    click(c().button_cue_record);
    ASSERT_TRUE(comes_to_show(cued));
    click(c().button_cont_record);
    ASSERT_TRUE(comes_to_show(recording));
    EXPECT_NE(c().segment_timer, 0u);
    auto nexts = [&](int i) { return sim_of(i).calls("VeltroxIO.RecordNext").size(); };
    auto press_back = [&] { return gui_pump_until([&] { return !c().press; }, test_ms(5000)); };

    fake_now += 59;
    rec_coupler_segment_tick(coupler());
    click(c().button_pause_record);
    EXPECT_EQ(c().segment_timer, 0u);
    ASSERT_TRUE(comes_to_show(paused));
    EXPECT_EQ(sim().lock()->channel.rec_paused, 1);
    fake_now += 600; /* paused: not counted */
    click(c().button_unpause_record);
    ASSERT_TRUE(comes_to_show(recording));
    EXPECT_EQ(sim_b_.lock()->channel.rec_paused, 0);
    ASSERT_TRUE(press_back());
    fake_now += 1;
    rec_coupler_segment_tick(coupler());
    EXPECT_EQ(nexts(0) + nexts(1), 0u);

    fake_now += 1; /* 61 s recorded */
    rec_coupler_segment_tick(coupler());
    ASSERT_TRUE(press_back());
    EXPECT_EQ(nexts(0), 1u);
    EXPECT_EQ(nexts(1), 1u);
    EXPECT_TRUE(has_item(0, "/path/chA-FOOBAR-00"));
    EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-00"));
    rec_coupler_segment_tick(coupler()); /* a new segment begins */
    EXPECT_EQ(nexts(0), 1u);

    /* The real timer runs on the same clock. */
    fake_now += 61;
    ASSERT_TRUE(gui_pump_until([&] { return nexts(0) == 2 && nexts(1) == 2; }, 5000));
    ASSERT_TRUE(press_back());
    EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-01"));

    click(c().button_pause_record);
    ASSERT_TRUE(comes_to_show(paused));
    ASSERT_TRUE(stop_all());
    EXPECT_EQ(shown(), idle);
    EXPECT_TRUE(has_item(0, "/path/chA-FOOBAR-02"));
    EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-02"));
    EXPECT_EQ(c().segment_timer, 0u);
}

TEST_F(RecCouplerTest, ChannelRefusingItsCueIsNotStarted)
{
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    sim_b_.reply_with("VeltroxIO.CueRecordWithData", sim::st({{"result", sim::i4(-5)}}));
    click(c().button_cue_record);
    ASSERT_TRUE(comes_to_show(cued));
    EXPECT_EQ(told(), "Channel B: The record cue was refused by the server (-5: Input/output error).");
    EXPECT_EQ(c().cued_mask, 1u);
    click(c().button_cont_record);
    ASSERT_TRUE(calls_reach(0, "VeltroxIO.Record", 1));
    EXPECT_EQ(sim().calls("VeltroxIO.Record").size(), 1u);
    EXPECT_EQ(sim_b_.calls("VeltroxIO.Record").size(), 0u);
    EXPECT_EQ(sub_app(1)->runtime.idx, -1);
    ASSERT_TRUE(stop_all());
}

TEST_F(RecCouplerTest, RecordingChannelAsksAndCancelCuesNothing)
{
    {
        auto w = sim_b_.lock();
        w->channel.status = -1;
        w->channel.speed = 1;
    }
    ASSERT_NO_FATAL_FAILURE(start({lib(), "--add-ingest=A", io(), "--add-ingest=B",
                                   "--io=" + sim_b_.hostport()}));
    ASSERT_TRUE(shows(1, "RECORDING"));
    ASSERT_TRUE(gui_pump_until([&] { return sub_app(1)->srv_status_last != 0; }, 5000));
    auto declined = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    click(c().button_cue_record);
    ASSERT_TRUE(gui_responder_wait(declined));
    EXPECT_NE(declined->text.find("One of server in non-IDLE state, continue?"), std::string::npos);
    EXPECT_EQ(shown(), idle);
    EXPECT_EQ(sim().calls("VeltroxIO.CueRecordWithData").size(), 0u);
}

TEST_F(RecCouplerTest, BrowsePicksTheFolderFromTheLibrary)
{
    sim().lock()->library.add_folder("/news/today");
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    auto picked = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            GtkTreeView *tree = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
            EXPECT_TRUE(library_rows_select(tree, {"/news/today"}));
        },
        GTK_RESPONSE_ACCEPT);
    click(c().path_browse);
    ASSERT_TRUE(gui_responder_wait(picked));
    EXPECT_EQ(picked->title, "Select PATH");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(c().path_value)), "/news/today");
}

TEST_F(RecCouplerTest, ScreenshotShowsTheCouplerBelowTheChannels)
{
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    click(c().button_cue_record);
    ASSERT_TRUE(comes_to_show(cued));
    ASSERT_TRUE(shows(0, "CUE RECORD"));
    ASSERT_TRUE(shows(1, "CUE RECORD"));
    GtkAllocation a, panel_a;
    gtk_widget_get_allocation(coupler()->window, &a);
    gtk_widget_get_allocation(sub_app(0)->window, &panel_a);
    EXPECT_GT(a.y, panel_a.y);
    pixbuf_ptr shot;
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(app_->window);
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    gdk_pixbuf_save(shot.get(), (testing::TempDir() + "ingest_rec_coupler.png").c_str(), "png",
                    NULL, NULL);
    ASSERT_TRUE(stop_all());
}

} // namespace

namespace {

/* Stop ALL while both channels record and the first one's server is hung
 * (it takes connections and never answers) or down: the window waits for
 * no server, the second channel stops and its recording is named, the
 * first is named to the operator as not confirming its stop, and only then
 * does the coupler show idle. A second Stop ALL costs no wait either. */
struct silent_case {
    const char *name;
    bool hung; /* else down */
};

void PrintTo(const silent_case &c, std::ostream *os)
{
    *os << c.name;
}

class RecCouplerSilentChannel : public RecCouplerTest,
                                public ::testing::WithParamInterface<silent_case> {
};

TEST_P(RecCouplerSilentChannel, StopAllStopsTheOthersAndNamesTheSilentOne)
{
    call_timeout_scope hang_timeout(TEST_HANG_CALL_TIMEOUT_MS);
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    click(c().button_cue_record);
    ASSERT_TRUE(comes_to_show(cued));
    click(c().button_cont_record);
    ASSERT_TRUE(comes_to_show(recording));
    ASSERT_TRUE(shows(1, "RECORDING"));
    if (GetParam().hung)
        sim().hang();
    else
        sim().stop();

    /* A window that called the hung server would be held for a whole call
     * time-out; the press's own work is a small part of one. The states
     * below show the rest. */
    stall_meter meter;
    click(c().button_stop);
    EXPECT_LT(meter.longest_ms(), TEST_HANG_CALL_TIMEOUT_MS) << "the window waited on a server";
    const std::vector<bool> stopping = {true, false, false, false, false, false};
    EXPECT_EQ(shown(), stopping) << "not idle before the stops are settled";

    ASSERT_TRUE(gui_pump_until([&] { return shown() == idle; }, test_ms(15000)));
    EXPECT_EQ(0, sim_b_.lock()->channel.status) << "channel B stopped";
    EXPECT_GE(sim_b_.calls("VeltroxIO.Stop").size(), 1u);
    EXPECT_EQ(0, sub_app(1)->runtime.f_running);
    EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-00")) << "B's recording named";
    EXPECT_EQ(box_text(UI_REC_COUPLER_UNCONFIRMED_TITLE),
              "The stop is not confirmed by Channel A: it is sent again until the channel stops.");
    EXPECT_EQ(1, sub_app(0)->runtime.f_running) << "A's stop is still being sent";

    meter.reset();
    click(c().button_stop);
    EXPECT_LT(meter.longest_ms(), TEST_HANG_CALL_TIMEOUT_MS) << "the window waited on a server";
    ASSERT_TRUE(gui_pump_until([&] { return shown() == idle; }, test_ms(15000)));

    if (GetParam().hung) {
        /* Once the server answers, A's stop is confirmed and its recording named. */
        sim().resume();
        ASSERT_TRUE(gui_pump_until([&] { return sub_app(0)->runtime.f_running == 0; }, test_ms(15000)));
        EXPECT_EQ(0, sim().lock()->channel.status);
        EXPECT_TRUE(has_item(0, "/path/chA-FOOBAR-00"));
        gui_close_main_window(app_->window);
        return;
    }
    /* A still unconfirmed: the close asks before it leaves A recording. */
    auto asked = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL, test_ms(15000));
    gui_close_main_window(app_->window, test_ms(30000));
    EXPECT_TRUE(asked->answered);
    EXPECT_NE(asked->text.find("The stop is not confirmed by Channel A [/path/chA-FOOBAR"),
              std::string::npos)
        << asked->text;
}

INSTANTIATE_TEST_SUITE_P(FirstChannel, RecCouplerSilentChannel,
                         ::testing::Values(silent_case{"Hung", true}, silent_case{"Down", false}),
                         [](const ::testing::TestParamInfo<silent_case> &i) {
                             return std::string(i.param.name);
                         });

} // namespace

namespace {

/* Three channels recording; channel B refuses one press of the coupler.
 * The others follow, B is named with the server's answer, and the coupler
 * shows what each channel's status says. */
struct refusal_case {
    const char *name;
    const char *method;
    bool paused_first; /* all paused before the press */
    int press;         /* 0 pause, 1 unpause, 2 next */
    const char *line;
    int rec_paused[3]; /* each channel's, after the press */
    bool mixed;        /* else recording */
};

void PrintTo(const refusal_case &c, std::ostream *os)
{
    *os << c.name;
}

class RecCouplerRefusal : public RecCouplerTest, public ::testing::WithParamInterface<refusal_case> {
protected:
    void SetUp() override
    {
        RecCouplerTest::SetUp();
        ASSERT_TRUE(sim_c_.start());
        sim_c_.lock()->library.add_folder("/path");
    }
    void TearDown() override
    {
        RecCouplerTest::TearDown();
        sim_c_.stop();
    }
    sim::server &srv(int i) { return i == 2 ? sim_c_ : sim_of(i); }
    bool has(int i, const std::string &full) { return srv(i).lock()->library.find_item(full); }
    GtkWidget *press_button(int press)
    {
        GtkWidget *b[] = {c().button_pause_record, c().button_unpause_record,
                          c().button_next_record};
        return b[press];
    }

    sim::server sim_c_;
};

TEST_P(RecCouplerRefusal, OthersFollowTheRefusingOneIsNamedAndShownAsItIs)
{
    const refusal_case &p = GetParam();
    ASSERT_NO_FATAL_FAILURE(start({lib(), "--add-ingest=A", io(), "--add-ingest=B",
                                   "--io=" + sim_b_.hostport(), "--add-ingest=C",
                                   "--io=" + sim_c_.hostport()}));
    ASSERT_EQ(app_->apps_count, 4);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(shows(i, "IDLE"));
    gtk_entry_set_text(GTK_ENTRY(c().path_value), "/path");
    ASSERT_NO_FATAL_FAILURE(cue_and_start());
    const std::string first_b = curr(1);
    if (p.paused_first) {
        click(c().button_pause_record);
        ASSERT_TRUE(comes_to_show(paused));
    }
    sim_b_.reply_with(p.method, sim::st({{"result", sim::i4(-5)}}));

    ASSERT_TRUE(gui_pump_until([&] { return !c().press; }, test_ms(5000)));
    click(press_button(p.press));
    EXPECT_EQ(told().rfind(p.line, 0), 0u) << told();
    EXPECT_EQ(count_of(told(), "Channel "), 1) << "A and C followed: " << told();
    ASSERT_TRUE(comes_to_show(p.mixed ? mixed : recording));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(srv(i).lock()->channel.rec_paused, p.rec_paused[i]) << i;
    if (p.press == 2) {
        EXPECT_TRUE(has(0, "/path/chA-FOOBAR-00"));
        EXPECT_TRUE(has(2, "/path/chC-FOOBAR-00"));
        EXPECT_FALSE(has(1, "/path/chB-FOOBAR-00"));
        EXPECT_EQ(curr(1), first_b) << "B records on into its first object";
    }
    sim_b_.clear_overrides(p.method);
    ASSERT_TRUE(stop_all());
    EXPECT_TRUE(has(1, "/path/chB-FOOBAR-00")) << "B named at the stop";
}

INSTANTIATE_TEST_SUITE_P(
    ChannelB, RecCouplerRefusal,
    ::testing::Values(
        refusal_case{"Pause", "VeltroxIO.RecordPause", false, 0,
                     "Channel B: The record pause was refused by the server (-5", {1, 0, 1}, true},
        refusal_case{"Unpause", "VeltroxIO.RecordPause", true, 1,
                     "Channel B: The record unpause was refused by the server (-5", {0, 1, 0},
                     true},
        refusal_case{"Next", "VeltroxIO.RecordNext", false, 2,
                     "Channel B: The record next was refused by the server (-5", {0, 0, 0}, false}),
    [](const ::testing::TestParamInfo<refusal_case> &i) { return std::string(i.param.name); });

/* B carries out the record start, its answer comes after the call's
 * time-out: the window waits for it no more than for the others, the
 * operator is told it may have started, and once B's status shows it
 * recording it is watched and named like A. */
TEST_F(RecCouplerTest, StartAnsweredLateIsWatchedAndNamedLikeTheOthers)
{
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    click(c().button_cue_record);
    ASSERT_TRUE(comes_to_show(cued));
    sim_b_.hold("VeltroxIO.Record");
    stall_meter meter;
    click(c().button_cont_record);
    EXPECT_LT(meter.longest_ms(), TEST_HANG_CALL_TIMEOUT_MS) << "the window waited on a server";
    EXPECT_EQ(told().rfind("Channel B: The server did not answer the record start: it may have "
                           "been carried out all the same",
                           0),
              0u)
        << told();
    sim_b_.release("VeltroxIO.Record");
    ASSERT_TRUE(comes_to_show(recording));
    ASSERT_TRUE(shows(1, "RECORDING"));
    EXPECT_EQ(sub_app(1)->runtime.idx, CRASHRECORD_IDX);
    ASSERT_TRUE(stop_all());
    EXPECT_TRUE(has_item(0, "/path/chA-FOOBAR-00"));
    EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-00"));
}

/* B's recording ends at the channel itself: B is stopped and named, the
 * operator is told, and the coupler goes on with A alone. */
TEST_F(RecCouplerTest, ChannelEndingOnItsOwnIsNamedAndTheOthersGoOn)
{
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    ASSERT_NO_FATAL_FAILURE(cue_and_start());
    ASSERT_TRUE(shows(1, "RECORDING"));
    channel_end_recording(*sim_b_.lock());
    EXPECT_EQ(told(), "Channel B has stopped recording: its recording is named; the others go on.");
    ASSERT_TRUE(gui_pump_until([&] { return has_item(1, "/path/chB-FOOBAR-00"); }, test_ms(5000)));
    EXPECT_EQ(c().started_mask, 1u);
    ASSERT_TRUE(comes_to_show(recording));
    click(c().button_next_record);
    ASSERT_TRUE(gui_pump_until([&] { return has_item(0, "/path/chA-FOOBAR-00"); }, test_ms(5000)));
    EXPECT_EQ(sim_b_.calls("VeltroxIO.RecordNext").size(), 0u) << "B is no longer coupled";
    ASSERT_TRUE(stop_all());
    EXPECT_TRUE(has_item(0, "/path/chA-FOOBAR-01"));
}

/* The program closed while B refuses its stop: it asks before it ends,
 * naming B and the object B records into. Keep trying: once B stops, its
 * recording is named like A's; close: B is left recording as it is. */
struct close_case {
    const char *name;
    gint answer;
};

void PrintTo(const close_case &c, std::ostream *os)
{
    *os << c.name;
}

class RecCouplerClose : public RecCouplerTest, public ::testing::WithParamInterface<close_case> {
};

TEST_P(RecCouplerClose, AsksBeforeLeavingAChannelRecording)
{
    const bool keep = GetParam().answer == GTK_RESPONSE_OK;
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    ASSERT_NO_FATAL_FAILURE(cue_and_start());
    ASSERT_TRUE(shows(1, "RECORDING"));
    const std::string tmp_b = curr(1);
    sim_b_.handle("VeltroxIO.Stop", [](sim::world &, const std::vector<sim::value> &) {
        return sim::reply::status(-5);
    });
    auto asked = gui_respond_to_next_dialog(
        [&](GtkDialog *) {
            if (!keep)
                return;
            /* Stopped at the server itself: the next status confirms it. */
            auto world = sim_b_.lock();
            channel_end_recording(*world);
            world->channel.status = 0;
        },
        GetParam().answer, test_ms(15000));
    gui_close_main_window(app_->window, test_ms(30000));
    EXPECT_TRUE(asked->answered);
    EXPECT_NE(asked->text.find("The stop is not confirmed by Channel B [" + tmp_b + "]"),
              std::string::npos)
        << asked->text;
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_TRUE(has_item(0, "/path/chA-FOOBAR-00"));
    if (keep) {
        EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-00"));
        EXPECT_FALSE(has_item(1, tmp_b));
    } else {
        EXPECT_TRUE(has_item(1, tmp_b));
        EXPECT_LT(sim_b_.lock()->channel.status, 0) << "B left recording";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RecCouplerClose,
                         ::testing::Values(close_case{"KeepTrying", GTK_RESPONSE_OK},
                                           close_case{"CloseAndLeaveIt", GTK_RESPONSE_CANCEL}),
                         [](const ::testing::TestParamInfo<close_case> &i) {
                             return std::string(i.param.name);
                         });

} // namespace

namespace {

/* Channel B carries each request of one press out at once and answers it
 * late (held until released, well within the call time-out); before the
 * answer comes a stop overtakes it: Stop ALL, B's own Stop, or B ending its
 * recording on its own. The stop reaches B at once, the late answer is
 * applied to B as it is then: every segment B recorded ends under its
 * name with no false rename question, no panel shows recording buttons on
 * a stopped channel, and a cue answered after the stop leaves no channel
 * cued. */
enum overtaker {
    STOP_ALL,
    OWN_STOP, /* B's own Stop button */
    OWN_END,  /* B ends its recording on its own */
};

struct overtaken_case {
    const char *name;
    const char *method; /* held at B */
    int press;          /* 0 cue, 1 pause, 2 unpause, 3 next, 4 start */
    overtaker by;
    bool refused;       /* B's held answer refuses it */
    /* What B recorded, each under its name; A's too when A is stopped. */
    std::vector<std::string> named_b, named_a;
};

void PrintTo(const overtaken_case &c, std::ostream *os)
{
    *os << c.name;
}

class RecCouplerOvertaken : public RecCouplerTest,
                            public ::testing::WithParamInterface<overtaken_case> {
protected:
    GtkWidget *press_button(int press)
    {
        GtkWidget *b[] = {c().button_cue_record, c().button_pause_record,
                          c().button_unpause_record, c().button_next_record,
                          c().button_cont_record};
        return b[press];
    }
    /* The channel panel's button set: bit i shows button i. */
    int panel_set(int i)
    {
        int set = 0;
        for (int b = 0; b < CTL_BTN_LAST; b++)
            if (panel(i)->ctl_bnt[b] && gtk_widget_get_visible(panel(i)->ctl_bnt[b]))
                set |= 1 << b;
        return set;
    }
    /* Objects still under a temporary name. */
    std::vector<std::string> temporary(int i)
    {
        std::vector<std::string> left;
        auto w = sim_of(i).lock();
        for (const auto &f : w->library.folders)
            for (const auto &it : f.second.items)
                if (it.first.find(".crashrecord-") != std::string::npos)
                    left.push_back(f.first + " " + it.first);
        return left;
    }
    bool stopped(int i) { return sim_of(i).lock()->channel.status == 0; }
};

TEST_P(RecCouplerOvertaken, LateAnswerIsAppliedToTheChannelAsItIsThen)
{
    const overtaken_case &p = GetParam();
    /* The held answer must come back within the call time-out, however
     * busy the machine. */
    call_timeout_scope roomy(test_ms(5000));
    std::vector<std::string> questions;
    gui_dialog_answerer answerer([&](const std::string &text) {
        questions.push_back(text);
        return GTK_RESPONSE_CANCEL;
    });
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    if (p.press == 4) {
        click(c().button_cue_record);
        ASSERT_TRUE(comes_to_show(cued));
    } else if (p.press != 0) {
        ASSERT_NO_FATAL_FAILURE(cue_and_start());
    }
    if (p.press == 2) {
        click(c().button_pause_record);
        ASSERT_TRUE(comes_to_show(paused));
        ASSERT_TRUE(gui_pump_until([&] { return !c().press; }, test_ms(5000)));
    }
    /* Both channels record (the coupler shows recording once one does),
     * and their watch threads follow them. */
    for (int i = 0; p.press != 0 && p.press != 4 && i < 2; i++)
        ASSERT_TRUE(gui_pump_until(
            [&] {
                return sub_app(i)->runtime.f_began && sub_app(i)->srv_rec_state != CHANNEL_REC_CUED &&
                       sub_app(i)->srv_rec_state != CHANNEL_REC_NONE;
            },
            test_ms(5000)))
            << i;

    sim_b_.hold(p.method);
    if (p.refused)
        sim_b_.reply_with(p.method, sim::st({{"result", sim::i4(-5)}}));
    const size_t a_calls = sim().calls(p.method).size();
    click(press_button(p.press));
    ASSERT_TRUE(gui_pump_until([&] { return sim_b_.held(p.method) == 1; }, test_ms(5000)));
    ASSERT_TRUE(calls_reach(0, p.method, a_calls + 1)) << "A carries the press out first";
    switch (p.by) {
    case STOP_ALL:
        click(c().button_stop);
        break;
    case OWN_STOP:
        click(panel(1)->ctl_bnt[CTL_BTN_STOP]);
        break;
    case OWN_END:
        channel_end_recording(*sim_b_.lock());
        break;
    }
    /* The stop does not wait for the late answer; but the start's own
     * thread sends B's stop after it. */
    if (p.press != 4) {
        ASSERT_TRUE(gui_pump_until([&] { return stopped(1); }, test_ms(5000)));
    }
    if (p.press < 3) {
        /* The answer comes once B has settled, its panel shown idle; a
         * next's naming waits for the next's answer. */
        ASSERT_TRUE(gui_pump_until(
            [&] { return !sub_app(1)->runtime.f_running && panel_set(1) == UI_SRV_BTN_IDLE; },
            test_ms(10000)));
    }
    if (p.press == 0) {
        /* A server that took the stop before the cue: B is cued after it. */
        auto w = sim_b_.lock();
        w->channel.status = -1;
        w->channel.speed = 0;
    }
    sim_b_.release(p.method);
    ASSERT_TRUE(gui_pump_until(
        [&] { return !c().press && !sub_app(1)->runtime.f_running && stopped(1); },
        test_ms(10000)));
    gui_drain();
    EXPECT_EQ(panel_set(1), UI_SRV_BTN_IDLE) << "a late answer drew on the stopped channel";

    if (p.by == STOP_ALL) {
        ASSERT_TRUE(gui_pump_until([&] { return shown() == idle && !sub_app(0)->runtime.f_running; },
                                   test_ms(10000)));
        EXPECT_TRUE(stopped(0));
        EXPECT_EQ(c().cued_mask, 0u) << "no channel cued under an idle coupler";
    } else {
        /* A goes on alone, as its own status says. */
        ASSERT_TRUE(gui_pump_until([&] { return c().started_mask == 1u; }, test_ms(5000)));
        ASSERT_TRUE(comes_to_show(p.press == 1 ? paused : recording));
        EXPECT_FALSE(stopped(0));
        ASSERT_TRUE(stop_all());
    }
    ASSERT_TRUE(gui_pump_until([&] { return panel_set(0) == UI_SRV_BTN_IDLE; }, test_ms(5000)))
        << panel_set(0);
    ASSERT_TRUE(gui_pump_until([&] { return panel_set(1) == UI_SRV_BTN_IDLE; }, test_ms(5000)))
        << panel_set(1);
    for (const std::string &name : p.named_b)
        EXPECT_TRUE(has_item(1, name)) << name;
    for (const std::string &name : p.named_a)
        EXPECT_TRUE(has_item(0, name)) << name;
    EXPECT_EQ(temporary(1), std::vector<std::string>{});
    EXPECT_EQ(temporary(0), std::vector<std::string>{});
    for (const std::string &q : questions)
        EXPECT_EQ(q.find("Failed to rename"), std::string::npos) << q;
}

INSTANTIATE_TEST_SUITE_P(
    ChannelB, RecCouplerOvertaken,
    ::testing::Values(
        overtaken_case{"NextThenStopAll", "VeltroxIO.RecordNext", 3, STOP_ALL, false,
                       {"/path/chB-FOOBAR-00", "/path/chB-FOOBAR-01"},
                       {"/path/chA-FOOBAR-00", "/path/chA-FOOBAR-01"}},
        overtaken_case{"PauseThenStopAll", "VeltroxIO.RecordPause", 1, STOP_ALL, false,
                       {"/path/chB-FOOBAR-00"}, {"/path/chA-FOOBAR-00"}},
        overtaken_case{"UnpauseThenStopAll", "VeltroxIO.RecordPause", 2, STOP_ALL, false,
                       {"/path/chB-FOOBAR-00"}, {"/path/chA-FOOBAR-00"}},
        overtaken_case{"CueThenStopAll", "VeltroxIO.CueRecordWithData", 0, STOP_ALL, false, {},
                       {}},
        overtaken_case{"StartThenStopAll", "VeltroxIO.Record", 4, STOP_ALL, false,
                       {"/path/chB-FOOBAR-00"}, {"/path/chA-FOOBAR-00"}},
        overtaken_case{"StartRefusedThenStopAll", "VeltroxIO.Record", 4, STOP_ALL, true, {},
                       {"/path/chA-FOOBAR-00"}},
        overtaken_case{"NextThenOwnStop", "VeltroxIO.RecordNext", 3, OWN_STOP, false,
                       {"/path/chB-FOOBAR-00", "/path/chB-FOOBAR-01"},
                       {"/path/chA-FOOBAR-00", "/path/chA-FOOBAR-01"}},
        overtaken_case{"NextThenOwnEnd", "VeltroxIO.RecordNext", 3, OWN_END, false,
                       {"/path/chB-FOOBAR-00", "/path/chB-FOOBAR-01"},
                       {"/path/chA-FOOBAR-00", "/path/chA-FOOBAR-01"}},
        overtaken_case{"PauseThenOwnStop", "VeltroxIO.RecordPause", 1, OWN_STOP, false,
                       {"/path/chB-FOOBAR-00"}, {"/path/chA-FOOBAR-00"}},
        overtaken_case{"PauseThenOwnEnd", "VeltroxIO.RecordPause", 1, OWN_END, false,
                       {"/path/chB-FOOBAR-00"}, {"/path/chA-FOOBAR-00"}}),
    [](const ::testing::TestParamInfo<overtaken_case> &i) { return std::string(i.param.name); });

} // namespace

namespace {

/* Healthy runs the coupler's watch and the channels' watch threads must
 * never fail: two recordings in a row under the same media id, an operator
 * who takes an hour between the cue and the start, a pause of two hours
 * with segments of a minute, a recording whose channel clock passes
 * midnight. Nothing is told, no question is asked, and every segment ends
 * under its name. */
enum healthy_kind { TWO_RUNS, TAKES_TIME, LONG_PAUSE, PAST_MIDNIGHT };

struct healthy_case {
    const char *name;
    healthy_kind kind;
    std::vector<std::string> named; /* each channel's, "ch?" standing for its letter */
};

void PrintTo(const healthy_case &c, std::ostream *os)
{
    *os << c.name;
}

class RecCouplerHealthy : public RecCouplerTest, public ::testing::WithParamInterface<healthy_case> {
protected:
    /* Time passes for the coupler's clock and both channels, and their
     * watches look at them a few times meanwhile. */
    void pass(double seconds)
    {
        fake_now += seconds;
        size_t seen[2];
        for (int i = 0; i < 2; i++) {
            sim_of(i).advance(seconds * 25);
            seen[i] = sim_of(i).calls("VeltroxIO.GetStatus").size();
        }
        ASSERT_TRUE(gui_pump_until(
            [&] {
                for (int i = 0; i < 2; i++)
                    if (sim_of(i).calls("VeltroxIO.GetStatus").size() < seen[i] + 10)
                        return false;
                return true;
            },
            test_ms(5000)));
        if (c().segment_timer)
            rec_coupler_segment_tick(coupler()); /* the timer's own tick, on the new time */
    }
    bool press_back() { return gui_pump_until([&] { return !c().press; }, test_ms(5000)); }
};

TEST_P(RecCouplerHealthy, NothingIsToldAndEverySegmentIsNamed)
{
    const healthy_case &p = GetParam();
    std::vector<std::string> questions;
    gui_dialog_answerer answerer([&](const std::string &text) {
        questions.push_back(text);
        return GTK_RESPONSE_CANCEL;
    });
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    switch (p.kind) {
    case TWO_RUNS:
        ASSERT_NO_FATAL_FAILURE(cue_and_start());
        ASSERT_NO_FATAL_FAILURE(pass(5));
        ASSERT_TRUE(stop_all());
        ASSERT_NO_FATAL_FAILURE(cue_and_start());
        ASSERT_NO_FATAL_FAILURE(pass(5));
        click(c().button_next_record);
        ASSERT_TRUE(press_back());
        ASSERT_NO_FATAL_FAILURE(pass(5));
        break;
    case TAKES_TIME:
        click(c().button_cue_record);
        ASSERT_TRUE(comes_to_show(cued));
        ASSERT_NO_FATAL_FAILURE(pass(3600));
        ASSERT_TRUE(comes_to_show(cued));
        click(c().button_cont_record);
        ASSERT_TRUE(comes_to_show(recording));
        ASSERT_NO_FATAL_FAILURE(pass(1800));
        click(c().button_next_record);
        ASSERT_TRUE(press_back());
        ASSERT_NO_FATAL_FAILURE(pass(1800));
        break;
    case LONG_PAUSE:
        gtk_combo_box_set_active(GTK_COMBO_BOX(c().item_seg_len), 2);
        ASSERT_NO_FATAL_FAILURE(cue_and_start());
        ASSERT_NO_FATAL_FAILURE(pass(30));
        click(c().button_pause_record);
        ASSERT_TRUE(comes_to_show(paused));
        ASSERT_TRUE(press_back());
        ASSERT_NO_FATAL_FAILURE(pass(7200));
        ASSERT_TRUE(comes_to_show(paused));
        EXPECT_EQ(sim().calls("VeltroxIO.RecordNext").size(), 0u) << "a pause records nothing";
        click(c().button_unpause_record);
        ASSERT_TRUE(comes_to_show(recording));
        ASSERT_TRUE(press_back());
        ASSERT_NO_FATAL_FAILURE(pass(31)); /* 61 s recorded: one cut */
        ASSERT_TRUE(press_back());
        ASSERT_NO_FATAL_FAILURE(pass(1));
        break;
    case PAST_MIDNIGHT:
        for (int i = 0; i < 2; i++)
            sim_of(i).lock()->channel.tc_frames = (24 * 3600 - 2) * 25.0; /* 23:59:58:00 */
        ASSERT_NO_FATAL_FAILURE(cue_and_start());
        ASSERT_NO_FATAL_FAILURE(pass(1));
        ASSERT_NO_FATAL_FAILURE(pass(2));
        /* The channels' clocks wrap to 00:00:01:00. */
        for (int i = 0; i < 2; i++)
            sim_of(i).lock()->channel.tc_frames = 25;
        ASSERT_NO_FATAL_FAILURE(pass(2));
        click(c().button_next_record);
        ASSERT_TRUE(press_back());
        ASSERT_NO_FATAL_FAILURE(pass(2));
        break;
    }
    EXPECT_EQ(c().started_mask, 3u)
        << "both channels still followed; told: " << box_text(UI_REC_COUPLER_TELL_TITLE)
        << " A: status " << sim().lock()->channel.status << " speed "
        << sim().lock()->channel.speed << " start " << sub_app(0)->runtime.start_r;
    ASSERT_TRUE(stop_all());
    for (int i = 0; i < 2; i++) {
        for (std::string name : p.named) {
            name.replace(name.find("ch?"), 3, std::string("ch") + (char)('A' + i));
            EXPECT_TRUE(has_item(i, name)) << name;
        }
    }
    EXPECT_EQ(box_text(UI_REC_COUPLER_TELL_TITLE), "");
    EXPECT_EQ(questions, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecCouplerHealthy,
    ::testing::Values(
        healthy_case{"TwoRecordingsInARow", TWO_RUNS,
                     {"/path/ch?-FOOBAR-00", "/path/ch?-FOOBAR-01", "/path/ch?-FOOBAR-02"}},
        healthy_case{"OperatorTakesTheirTime", TAKES_TIME,
                     {"/path/ch?-FOOBAR-00", "/path/ch?-FOOBAR-01"}},
        healthy_case{"LongPause", LONG_PAUSE, {"/path/ch?-FOOBAR-00", "/path/ch?-FOOBAR-01"}},
        healthy_case{"ClockPastMidnight", PAST_MIDNIGHT,
                     {"/path/ch?-FOOBAR-00", "/path/ch?-FOOBAR-01"}}),
    [](const ::testing::TestParamInfo<healthy_case> &i) { return std::string(i.param.name); });

} // namespace
