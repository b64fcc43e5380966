#include "client/veltrox_mark.h"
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

    decltype(app_ctx_t::coupler) &c() { return app_->apps_ctx[2].coupler; }
    app_base_t *coupler() { return sub_app(2); }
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

    bool has_item(int i, const std::string &full)
    {
        return sim_of(i).lock()->library.find_item(full) != nullptr;
    }

    /* Stop, then wait for both watch threads to have named their
     * recordings. */
    bool stop_all()
    {
        click(c().button_stop);
        return gui_pump_until(
            [&] {
                return !sub_app(0)->runtime.f_running && !sub_app(1)->runtime.f_running &&
                       shown() == idle;
            },
            10000);
    }

    const std::vector<bool> idle = {true, true, false, false, false, false},
                            cued = {true, false, false, false, true, false},
                            recording = {true, false, false, true, false, true},
                            paused = {true, false, true, false, false, false};
    sim::server sim_b_;
};

TEST_F(RecCouplerTest, CueAllNamesEveryChannelAndStartsWithTheCustomTimecode)
{
    ASSERT_NO_FATAL_FAILURE(start_coupler());
    EXPECT_EQ(shown(), idle);
    EXPECT_TRUE(inputs_sensitive());
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(c().item_value)), "FOOBAR");

    click(c().button_cue_record); /* no custom source: no question */
    ASSERT_EQ(shown(), cued);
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
    EXPECT_EQ(shown(), recording);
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
    ASSERT_EQ(shown(), cued);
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
    ASSERT_EQ(shown(), cued);
    click(c().button_cont_record);
    ASSERT_EQ(shown(), recording);
    EXPECT_NE(c().segment_timer, 0u);
    auto nexts = [&](int i) { return sim_of(i).calls("VeltroxIO.RecordNext").size(); };

    fake_now += 59;
    rec_coupler_segment_tick(coupler());
    click(c().button_pause_record);
    ASSERT_EQ(shown(), paused);
    EXPECT_EQ(c().segment_timer, 0u);
    EXPECT_EQ(sim().lock()->channel.rec_paused, 1);
    fake_now += 600; /* paused: not counted */
    click(c().button_unpause_record);
    ASSERT_EQ(shown(), recording);
    EXPECT_EQ(sim_b_.lock()->channel.rec_paused, 0);
    fake_now += 1;
    rec_coupler_segment_tick(coupler());
    EXPECT_EQ(nexts(0) + nexts(1), 0u);

    fake_now += 1; /* 61 s recorded */
    rec_coupler_segment_tick(coupler());
    EXPECT_EQ(nexts(0), 1u);
    EXPECT_EQ(nexts(1), 1u);
    EXPECT_TRUE(has_item(0, "/path/chA-FOOBAR-00"));
    EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-00"));
    rec_coupler_segment_tick(coupler()); /* a new segment begins */
    EXPECT_EQ(nexts(0), 1u);

    /* The real timer runs on the same clock. */
    fake_now += 61;
    ASSERT_TRUE(gui_pump_until([&] { return nexts(0) == 2 && nexts(1) == 2; }, 5000));
    EXPECT_TRUE(has_item(1, "/path/chB-FOOBAR-01"));

    click(c().button_pause_record);
    ASSERT_EQ(shown(), paused);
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
    auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    click(c().button_cue_record);
    ASSERT_TRUE(gui_responder_wait(told));
    EXPECT_NE(told->text.find("Failed to cue record"), std::string::npos);
    ASSERT_EQ(shown(), cued);
    click(c().button_cont_record);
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
    ASSERT_EQ(shown(), cued);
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
    ASSERT_EQ(shown(), cued);
    click(c().button_cont_record);
    ASSERT_EQ(shown(), recording);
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
    }
    gui_close_main_window(app_->window);
}

INSTANTIATE_TEST_SUITE_P(FirstChannel, RecCouplerSilentChannel,
                         ::testing::Values(silent_case{"Hung", true}, silent_case{"Down", false}),
                         [](const ::testing::TestParamInfo<silent_case> &i) {
                             return std::string(i.param.name);
                         });

} // namespace
