#include "ingest/crashrecord.h"
#include "ingest/crashrecord_name.h"
#include "ingest/ui_crashrecord.h"
#include "ingest/ui_srv.h"

#include "client/strl.h"
#include "client/veltrox_mark.h"
#include "common/timecode.h"
#include "platform/platform_mutex.h"
#include "tests/ingest/ingest_app_fixture.h"
#include "tests/support/call_timeout.h"
#include "tests/support/stall_meter.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <string>
#include <tuple>
#include <vector>

namespace {

std::string local_stamp(time_t t)
{
    struct tm local;
    localtime_r(&t, &local);
    char buf[32];
    strftime(buf, sizeof(buf), "%Y%m%d%H%M%S-00", &local);
    return buf;
}

struct name_case {
    const char *old, *next;
};

TEST(GenNewName, CountsUpTrailingDigitsAsText)
{
    const name_case cases[] = {
        {"take7", "take7-00"},
        {"take07", "take08"},
        {"take09", "take10"},
        {"x99", "x100"},
        {"a-0099", "a-0100"},
        {"1234567890123456789012399", "1234567890123456789012400"},
        {"9999999999999999999999999", "10000000000000000000000000"},
        {"news", "news-00"},
        {"/path/chA-FOOBAR", "/path/chA-FOOBAR-00"},
    };
    for (const name_case &c : cases) {
        char out[260];
        EXPECT_EQ(gen_new_name(c.old, out, sizeof(out)), 0) << c.old;
        EXPECT_STREQ(out, c.next) << c.old;
    }
    char small[5];
    EXPECT_EQ(gen_new_name("take99", small, sizeof(small)), -36);
    EXPECT_STREQ(small, "take");
}

TEST(GenNewName, EmptyGivesTheLocalTime)
{
    time_t before = time(NULL);
    char out[260];
    ASSERT_EQ(gen_new_name("", out, sizeof(out)), 0);
    time_t after = time(NULL);
    EXPECT_TRUE(out == local_stamp(before) || out == local_stamp(after)) << out;
}

/* One simple ingest channel (and so a coupler) on the simulator, which is
 * also the library server. */
class CrashRecordTest : public IngestAppTest {
protected:
    void start_channel()
    {
        ASSERT_NO_FATAL_FAILURE(start({lib(), "--add-ingest=A", io()}));
        ASSERT_TRUE(shows(0, "IDLE"));
        ctx_ = sub_app(0);
    }

    /* The panel's button set: bit i for each shown button. */
    int button_set()
    {
        int mask = 0;
        for (int i = 0; i < CTL_BTN_LAST; i++)
            if (gtk_widget_get_visible(panel(0)->ctl_bnt[i]))
                mask |= 1 << i;
        return mask;
    }
    bool shows_set(int mask)
    {
        return gui_pump_until([&] { return button_set() == mask; }, 5000);
    }
    GtkWidget *button(int i) { return panel(0)->ctl_bnt[i]; }

    std::string last()
    {
        platform_lock_guard guard(&ctx_->lock);
        return ctx_->runtime.last;
    }
    std::string curr()
    {
        platform_lock_guard guard(&ctx_->lock);
        return ctx_->runtime.curr;
    }
    void set_last(const char *name)
    {
        platform_lock_guard guard(&ctx_->lock);
        strlcpy(ctx_->runtime.last, name, sizeof(ctx_->runtime.last));
    }
    bool has_item(const std::string &full) { return sim().lock()->library.find_item(full); }

    /* Record, then start: the channel records into the cued object. */
    void record_and_start()
    {
        click(button(CTL_BTN_REC));
        ASSERT_TRUE(shows_set(UI_SRV_BTN_CUED));
        ASSERT_EQ(calls("VeltroxIO.CueRecord").size(), 1u);
        click(button(CTL_BTN_REC2));
        ASSERT_TRUE(shows_set(UI_SRV_BTN_RECORDING));
        EXPECT_EQ(ctx_->runtime.idx, CRASHRECORD_IDX);
        EXPECT_EQ(ctx_->runtime.f_running, 1);
        ASSERT_TRUE(has_item(curr()));
    }

    /* Stops and waits until the watch thread has ended. */
    bool stop_and_wait_idle()
    {
        click(button(CTL_BTN_STOP));
        return gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, 10000) &&
               shows_set(UI_SRV_BTN_IDLE);
    }

    app_base_t *ctx_ = nullptr;
};

TEST_F(CrashRecordTest, RecordPauseResumeStopNamesAfterTheLocalTime)
{
    ASSERT_NO_FATAL_FAILURE(start_channel());
    time_t before = time(NULL);
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string tmp = curr();
    EXPECT_EQ(tmp.rfind("/.crashrecord-", 0), 0u) << tmp;
    EXPECT_EQ(sim().lock()->channel.rec.name, tmp);

    sim().advance(50);
    click(button(CTL_BTN_REC_PAUSE));
    ASSERT_TRUE(shows_set(UI_SRV_BTN_PAUSED));
    EXPECT_EQ(sim().lock()->channel.rec_paused, 1);
    gui_pump(300); /* a paused recording keeps its watch thread */
    EXPECT_EQ(ctx_->runtime.f_running, 1);
    click(button(CTL_BTN_REC_UNPAUSE));
    ASSERT_TRUE(shows_set(UI_SRV_BTN_RECORDING));
    EXPECT_EQ(sim().lock()->channel.rec_paused, 0);

    std::string proposal;
    auto naming = gui_respond_to_next_dialog(
        [&](GtkDialog *d) { proposal = dialog_entry_text(d); }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(stop_and_wait_idle());
    ASSERT_TRUE(naming->answered);
    EXPECT_EQ(naming->title, "Input id to save");
    time_t after = time(NULL);
    EXPECT_TRUE(proposal == local_stamp(before) || proposal == local_stamp(after)) << proposal;
    EXPECT_TRUE(has_item("/" + proposal));
    EXPECT_FALSE(has_item(tmp));
    EXPECT_EQ(last(), proposal);
    EXPECT_EQ(ctx_->runtime.idx, -1);
    EXPECT_EQ(sim().lock()->channel.status, 0);
}

TEST_F(CrashRecordTest, CancelInTheNamingDeletesTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(start_channel());
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string tmp = curr();
    auto naming = gui_respond_to_next_dialog({}, GTK_RESPONSE_REJECT);
    ASSERT_TRUE(stop_and_wait_idle());
    EXPECT_TRUE(naming->answered);
    EXPECT_FALSE(has_item(tmp));
    EXPECT_EQ(sim().lock()->library.total_items(), 0);
    EXPECT_EQ(calls("VeltroxLib.LibRenameItem").size(), 0u);
}

/* A name the server refuses is offered for retry; a bad or overlong typed
 * id never reaches the entry; giving up keeps the recording as it is. */
TEST_F(CrashRecordTest, FailingRenameOffersARetry)
{
    sim().lock()->library.add_item("/taken");
    ASSERT_NO_FATAL_FAILURE(start_channel());
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string tmp = curr();

    std::string typed;
    auto first = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            GtkWidget *entry = gui_find_widget(GTK_WIDGET(d), GTK_TYPE_ENTRY);
            gtk_entry_set_text(GTK_ENTRY(entry), "");
            gui_type_text(entry, "a/b:c\\0123456789012345678901234567890123456789");
            typed = gtk_entry_get_text(GTK_ENTRY(entry));
            gtk_entry_set_text(GTK_ENTRY(entry), "taken");
        },
        GTK_RESPONSE_ACCEPT);
    click(button(CTL_BTN_STOP));
    ASSERT_TRUE(gui_responder_wait(first, 10000));
    EXPECT_EQ(typed, "abc012345678901234567890123456789012");

    auto retry = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    ASSERT_TRUE(gui_responder_wait(retry, 10000));
    EXPECT_NE(retry->text.find("Failed to rename. Retry?"), std::string::npos) << retry->text;
    auto second = gui_respond_to_next_dialog(
        [&](GtkDialog *d) { gui_dialog_set_entry(d, "taken"); }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(gui_responder_wait(second, 10000));
    EXPECT_EQ(second->title, "Input id to save");

    auto give_up = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(gui_responder_wait(give_up, 10000));
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, 10000));
    EXPECT_TRUE(has_item(tmp)) << "kept under its temporary name";
    EXPECT_EQ(last(), "taken");
    EXPECT_EQ(calls("VeltroxLib.LibRenameItem").size(), 2u);
    EXPECT_EQ(calls("VeltroxLib.LibDeleteItem").size(), 0u);
}

/* An id whose object name on the channel does not fit is named in the
 * question and renames nothing; a cut name would be the clip at the limit.
 * Giving up keeps the recording under its temporary name. */
TEST_F(CrashRecordTest, IdWhoseObjectNameDoesNotFitIsNamedAndRenamesNothing)
{
    const std::string folder = "/" + std::string(240, 'f');
    const std::string cut = folder + "/keep_this_clip_ok";
    {
        auto w = sim().lock();
        w->library.add_item(cut, 1);
        w->library.id_objects["deep"] = folder + "/keep_this_clip_ok_deep.mxf";
    }
    ASSERT_NO_FATAL_FAILURE(start_channel());
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string tmp = curr();

    auto naming = gui_respond_to_next_dialog([](GtkDialog *d) { gui_dialog_set_entry(d, "deep"); },
                                             GTK_RESPONSE_ACCEPT);
    click(button(CTL_BTN_STOP));
    ASSERT_TRUE(gui_responder_wait(naming, 10000));
    auto give_up = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(gui_responder_wait(give_up, 10000));
    EXPECT_NE(give_up->text.find("Item [deep] not handled: its object name on the server is too "
                                 "long"),
              std::string::npos)
        << give_up->text;
    EXPECT_NE(give_up->text.find("Failed to rename. Retry?"), std::string::npos);
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, 10000));
    EXPECT_TRUE(calls("VeltroxLib.LibRenameItem").empty());
    EXPECT_TRUE(calls("VeltroxLib.LibDeleteItem").empty());
    EXPECT_TRUE(has_item(tmp)) << "kept under its temporary name";
    EXPECT_TRUE(has_item(cut));
}

/* The position display cuts the recording: a middle press names the
 * finished segment silently, a right release asks for its name. */
TEST_F(CrashRecordTest, NextSegmentsCountUpOrAreAsked)
{
    ASSERT_NO_FATAL_FAILURE(start_channel());
    set_last("take07");
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string first = curr();
    GtkWidget *led = panel(0)->led;

    gui_click(led, 2);
    ASSERT_TRUE(gui_pump_until([&] { return has_item("/take08"); }, 5000));
    EXPECT_FALSE(has_item(first));
    EXPECT_EQ(last(), "take08");
    const std::string second = curr();
    EXPECT_NE(second, first);
    EXPECT_EQ(sim().lock()->channel.rec.name, second);

    std::string proposal;
    auto asked = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            proposal = dialog_entry_text(d);
            gui_dialog_set_entry(d, "interview");
        },
        GTK_RESPONSE_ACCEPT);
    gui_click(led, 3);
    ASSERT_TRUE(gui_responder_wait(asked));
    EXPECT_EQ(asked->title, "Input id to save");
    EXPECT_EQ(proposal, "take09");
    EXPECT_TRUE(has_item("/interview"));
    EXPECT_FALSE(has_item(second));
    EXPECT_EQ(ctx_->runtime.f_running, 1);

    auto naming = gui_respond_to_next_dialog(
        [&](GtkDialog *d) { proposal = dialog_entry_text(d); }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(stop_and_wait_idle());
    EXPECT_TRUE(naming->answered);
    EXPECT_EQ(proposal, "interview-00");
    EXPECT_TRUE(has_item("/interview-00"));
}

/* The server carries out the next and then hangs, its answer lost: once it
 * answers again the channel tells which object records, the finished
 * segment gets the silent next's name and the last one the final name;
 * no segment is left under a temporary name. */
TEST_F(CrashRecordTest, NextCarriedOutThenHungNamesEachSegmentOnceTheServerAnswers)
{
    ASSERT_NO_FATAL_FAILURE(start_channel());
    set_last("take07");
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string first = curr();
    sim().hang_after("VeltroxIO.RecordNext");

    /* The press waits one call time-out, then says the next is unconfirmed. */
    auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 60000);
    gui_click(panel(0)->led, 2);
    ASSERT_TRUE(gui_responder_wait(told, 60000));
    EXPECT_NE(told->text.find("The server did not confirm the next"), std::string::npos)
        << told->text;
    std::vector<sim::call> nexts = calls("VeltroxIO.RecordNext");
    ASSERT_EQ(nexts.size(), 1u);
    const std::string second = nexts[0].params.at(0).s;
    ASSERT_TRUE(sim().hung());
    EXPECT_EQ(sim().lock()->channel.rec.name, second) << "carried out";
    EXPECT_TRUE(has_item(first));
    EXPECT_TRUE(calls("VeltroxLib.LibRenameItem").empty()) << "nothing named while unknown";

    sim().resume();
    std::string proposal;
    auto naming = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            proposal = dialog_entry_text(d);
            gui_dialog_set_entry(d, "finale");
        },
        GTK_RESPONSE_ACCEPT, 60000);
    click(button(CTL_BTN_STOP));
    ASSERT_TRUE(gui_responder_wait(naming, 60000));
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, 30000));

    EXPECT_EQ(naming->title, "Input id to save");
    EXPECT_EQ(proposal, "take09") << "the finished segment took take08";
    std::vector<sim::call> renames = calls("VeltroxLib.LibRenameItem");
    ASSERT_EQ(renames.size(), 2u);
    EXPECT_EQ(renames[0].params.at(0).s, first);
    EXPECT_EQ(renames[0].params.at(1).s, "/take08");
    EXPECT_EQ(renames[1].params.at(0).s, second);
    EXPECT_EQ(renames[1].params.at(1).s, "/finale");
    EXPECT_TRUE(has_item("/take08"));
    EXPECT_TRUE(has_item("/finale"));
    EXPECT_FALSE(has_item(first));
    EXPECT_FALSE(has_item(second)) << "the last segment left under its temporary name";
    EXPECT_TRUE(calls("VeltroxLib.LibDeleteItem").empty());
}

/* A next answered only after the call's time-out, by a server that answers
 * everything else: the watch thread learns from the channel's status that
 * it records into the new object and names the finished one (asked, as the
 * press asked) while the recording goes on. */
TEST_F(CrashRecordTest, NextAnsweredTooLateIsSettledFromTheStatusWhileRecording)
{
    ASSERT_NO_FATAL_FAILURE(start_channel());
    set_last("take07");
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string first = curr();
    sim().delay("VeltroxIO.RecordNext", sim::max_delay_ms);

    /* The press's message and the watch thread's name question come in
     * either order: both are taken as they are. */
    std::vector<std::string> texts;
    gui_dialog_answerer answerer([&](const std::string &text) {
        texts.push_back(text);
        return GTK_RESPONSE_ACCEPT;
    });
    gui_click(panel(0)->led, 3);
    ASSERT_TRUE(gui_pump_until([&] { return has_item("/take08"); }, 30000));
    std::vector<sim::call> nexts = calls("VeltroxIO.RecordNext");
    ASSERT_EQ(nexts.size(), 1u);
    const std::string second = nexts[0].params.at(0).s;
    EXPECT_FALSE(has_item(first));
    EXPECT_EQ(curr(), second);
    EXPECT_EQ(sim().lock()->channel.rec.name, second);
    EXPECT_EQ(ctx_->runtime.f_running, 1) << "still recording";
    ASSERT_TRUE(gui_pump_until([&] { return texts.size() >= 2; }, 10000));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string &t) {
        return t.find("The server did not confirm the next") != std::string::npos;
    }));

    ASSERT_TRUE(stop_and_wait_idle());
    EXPECT_TRUE(has_item("/take09"));
    EXPECT_FALSE(has_item(second));
    std::vector<sim::call> renames = calls("VeltroxLib.LibRenameItem");
    ASSERT_EQ(renames.size(), 2u);
    EXPECT_EQ(renames[0].params.at(0).s, first);
    EXPECT_EQ(renames[1].params.at(0).s, second);
}

/* A name refused for the finished segment of a next (an object already
 * there, an object name that does not fit): the operator is told which
 * segment is left under which name and offered the retry, which asks the
 * name again; declined, the segment keeps its temporary name. */
struct next_refusal {
    const char *typed;     /* the first name given */
    const char *told;      /* what the retry question adds */
    gint retry;            /* the answer to it */
    size_t renames;        /* rename calls in all */
};

void PrintTo(const next_refusal &c, std::ostream *os)
{
    *os << c.typed << (c.retry == GTK_RESPONSE_OK ? ", retried" : ", declined");
}

class CrashRecordNextRefusal : public CrashRecordTest,
                               public ::testing::WithParamInterface<next_refusal> {
};

TEST_P(CrashRecordNextRefusal, TellsWhichSegmentKeepsWhichNameAndOffersTheRetry)
{
    const next_refusal &c = GetParam();
    {
        auto w = sim().lock();
        w->library.add_item("/taken");
        w->library.id_objects["deep"] = "/" + std::string(240, 'f') + "/deep_clip_name.mxf";
    }
    ASSERT_NO_FATAL_FAILURE(start_channel());
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string first = curr();

    /* Each answer arms the next: the dialogs run inside the press. */
    std::shared_ptr<gui_responder> retry, again;
    auto asked = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            gui_dialog_set_entry(d, c.typed);
            retry = gui_respond_to_next_dialog(
                [&](GtkDialog *) {
                    if (c.retry == GTK_RESPONSE_OK)
                        again = gui_respond_to_next_dialog(
                            [](GtkDialog *a) { gui_dialog_set_entry(a, "interview"); },
                            GTK_RESPONSE_ACCEPT);
                },
                c.retry);
        },
        GTK_RESPONSE_ACCEPT);
    gui_click(panel(0)->led, 3);
    ASSERT_TRUE(gui_responder_wait(asked));
    ASSERT_TRUE(retry && gui_responder_wait(retry));
    const std::string kept = "The finished segment is still under its temporary name [" + first + "].";
    EXPECT_NE(retry->text.find(kept), std::string::npos) << retry->text;
    EXPECT_NE(retry->text.find(c.told), std::string::npos) << retry->text;
    EXPECT_NE(retry->text.find("Failed to rename. Retry?"), std::string::npos) << retry->text;

    const std::string second = curr();
    EXPECT_NE(second, first);
    EXPECT_EQ(sim().lock()->channel.rec.name, second) << "the recording goes on";
    EXPECT_EQ(calls("VeltroxLib.LibRenameItem").size(), c.renames);
    if (c.retry == GTK_RESPONSE_OK) {
        ASSERT_TRUE(again && gui_responder_wait(again));
        EXPECT_EQ(again->title, "Input id to save");
        EXPECT_TRUE(has_item("/interview"));
        EXPECT_FALSE(has_item(first));
        EXPECT_EQ(last(), "interview");
    } else {
        EXPECT_FALSE(again);
        EXPECT_TRUE(has_item(first)) << "kept under its temporary name";
    }
    EXPECT_TRUE(has_item("/taken"));
    EXPECT_TRUE(calls("VeltroxLib.LibDeleteItem").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, CrashRecordNextRefusal,
    ::testing::Values(next_refusal{"taken", "", GTK_RESPONSE_OK, 2},
                      next_refusal{"deep",
                                   "Item [deep] not handled: its object name on the server is "
                                   "too long",
                                   GTK_RESPONSE_OK, 1},
                      next_refusal{"taken", "", GTK_RESPONSE_CANCEL, 1}),
    [](const ::testing::TestParamInfo<next_refusal> &i) {
        return std::string(i.param.typed[0] == 't' ? "Taken" : "TooLong") +
               (i.param.retry == GTK_RESPONSE_OK ? "Retried" : "Declined");
    });

/* A channel that records with the custom timecode asks for it, unless the
 * coupler handed one in, which is used once. */
TEST_F(CrashRecordTest, CustomTimecodeSourceUsesTheOverrideOnceThenAsks)
{
    sim().lock()->settings.values["record_timecode_src"] = "3";
    ASSERT_NO_FATAL_FAILURE(start_channel());
    strlcpy(ctx_->custom_tc_override, "11:00:00:00", sizeof(ctx_->custom_tc_override));

    click(button(CTL_BTN_REC));
    ASSERT_TRUE(shows_set(UI_SRV_BTN_CUED));
    auto cues = calls("VeltroxIO.CueRecordWithData");
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].params[1].i, tc_tc2frames("11:00:00:00"));
    EXPECT_EQ(cues[0].params[2].i, -1);
    EXPECT_STREQ(ctx_->custom_tc_override, "");

    /* Cued, not started: stop stops the channel at once. */
    click(button(CTL_BTN_STOP));
    ASSERT_TRUE(shows_set(UI_SRV_BTN_IDLE));
    EXPECT_EQ(sim().lock()->channel.status, 0);
    ASSERT_TRUE(shows(0, "IDLE")); /* else record asks about the state first */
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->srv_status_last == 0; }, 5000));

    std::string proposal;
    auto asked = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            proposal = dialog_entry_text(d);
            gui_dialog_set_entry(d, "12:00:00:00");
        },
        GTK_RESPONSE_ACCEPT);
    click(button(CTL_BTN_REC));
    ASSERT_TRUE(gui_responder_wait(asked));
    EXPECT_EQ(asked->title, UI_CRASHRECORD_TC_QUESTION);
    EXPECT_EQ(proposal, "00:00:00:00");
    ASSERT_TRUE(shows_set(UI_SRV_BTN_CUED));
    cues = calls("VeltroxIO.CueRecordWithData");
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[1].params[1].i, tc_tc2frames("12:00:00:00"));

    /* A typed time is taken whole, hours past 99 too; one that is no time
     * is refused with a box and nothing is cued from another time. */
    const struct {
        const char *typed;
        int frames; /* -1: refused */
    } typed[] = {
        {"150:00:00:00", tc_hmsf2frames(150, 0, 0, 0)},
        {"1:2:3:4:5", -1},
    };
    for (const auto &c : typed) {
        SCOPED_TRACE(c.typed);
        click(button(CTL_BTN_STOP));
        ASSERT_TRUE(shows_set(UI_SRV_BTN_IDLE));
        ASSERT_TRUE(shows(0, "IDLE"));
        ASSERT_TRUE(gui_pump_until([&] { return ctx_->srv_status_last == 0; }, 5000));
        const size_t before = calls("VeltroxIO.CueRecordWithData").size();
        std::shared_ptr<gui_responder> box;
        auto question = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                gui_dialog_set_entry(d, c.typed);
                if (c.frames < 0)
                    box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
            },
            GTK_RESPONSE_ACCEPT);
        click(button(CTL_BTN_REC));
        ASSERT_TRUE(gui_responder_wait(question));
        if (c.frames < 0) {
            ASSERT_TRUE(box && gui_responder_wait(box));
            EXPECT_NE(box->text.find("CUSTOM TC takes a time as HH:MM:SS:FF; \"1:2:3:4:5\" is not one."),
                      std::string::npos)
                << box->text;
            gui_drain();
            EXPECT_EQ(calls("VeltroxIO.CueRecordWithData").size(), before);
            continue;
        }
        ASSERT_TRUE(shows_set(UI_SRV_BTN_CUED));
        cues = calls("VeltroxIO.CueRecordWithData");
        ASSERT_EQ(cues.size(), before + 1);
        EXPECT_EQ(cues.back().params[1].i, c.frames);
    }
}

TEST_F(CrashRecordTest, RecordingChannelAsksBeforeTheCue)
{
    {
        auto w = sim().lock();
        w->channel.status = -1;
        w->channel.speed = 1;
    }
    ASSERT_NO_FATAL_FAILURE(start({lib(), "--add-ingest=A", io()}));
    ctx_ = sub_app(0);
    ASSERT_TRUE(shows(0, "RECORDING"));
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->srv_status_last != 0; }, 5000));

    auto declined = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    click(button(CTL_BTN_REC));
    ASSERT_TRUE(gui_responder_wait(declined));
    EXPECT_NE(declined->text.find("Server in non-IDLE state, continue?"), std::string::npos);
    EXPECT_EQ(calls("VeltroxIO.CueRecord").size(), 0u);

    auto accepted = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    sim().lock()->channel.speed = 0; /* cued elsewhere: may be cued again */
    click(button(CTL_BTN_REC));
    ASSERT_TRUE(gui_responder_wait(accepted));
    EXPECT_EQ(calls("VeltroxIO.CueRecord").size(), 1u);
}

/* Closing the program while recording: the close's stop step ends the
 * watch thread, which names the recording without asking, before the
 * status threads stop. */
TEST_F(CrashRecordTest, CloseWhileRecordingNamesSilentlyAndJoinsTheWatchThread)
{
    ASSERT_NO_FATAL_FAILURE(start_channel());
    set_last("evening07");
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string tmp = curr();
    gui_close_main_window(app_->window);
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_EQ(ctx_->runtime.f_running, 0);
    EXPECT_EQ(ctx_->runtime.idx, -1);
    EXPECT_TRUE(has_item("/evening08"));
    EXPECT_FALSE(has_item(tmp));
    EXPECT_EQ(sim().lock()->channel.status, 0);
}

/* The server hangs across the stop: the stop is lost with the hang, or
 * carried out with its answer lost. While the server is silent the panel
 * says the stop is not confirmed, the recording is not shown ended and
 * nothing is asked or named; once the server answers, a lost stop is sent
 * again and the name is asked only of a stopped channel. */
struct hung_stop {
    const char *name;
    bool carried_out; /* the stop was carried out, its answer lost */
    int status_hung;  /* the channel's status while the server hangs */
    size_t stops;     /* Stop calls in all */
};

void PrintTo(const hung_stop &c, std::ostream *os)
{
    *os << c.name;
}

/* A server that hangs across the stop, with short call time-outs. */
class CrashRecordHangTest : public CrashRecordTest {
protected:
    /* A question and what the simulator held when it appeared. */
    struct asked {
        bool hung;
        int channel_status;
        size_t renames;
    };

    void SetUp() override
    {
        CrashRecordTest::SetUp();
        hang_timeout_.emplace(TEST_HANG_CALL_TIMEOUT_MS);
    }

    /* Records, hangs the server (after carrying out the stop when
     * carried_out) and presses stop: the panel comes to say the stop is
     * not confirmed. Every question from then on is noted in asked_ and
     * answered: a name is taken as proposed, a retry declined. */
    void stop_into_the_hang(bool carried_out)
    {
        ASSERT_NO_FATAL_FAILURE(start_channel());
        set_last("take07");
        ASSERT_NO_FATAL_FAILURE(record_and_start());
        answerer_.emplace([this](const std::string &text) {
            const int channel_status = sim().lock()->channel.status;
            asked_.push_back({sim().hung(), channel_status,
                              calls("VeltroxLib.LibRenameItem").size()});
            return text.find("Retry?") == std::string::npos ? GTK_RESPONSE_ACCEPT
                                                           : GTK_RESPONSE_CANCEL;
        });
        if (carried_out)
            sim().hang_after("VeltroxIO.Stop");
        else
            sim().hang();
        click(button(CTL_BTN_STOP));
        const std::string unconfirmed = "STOP ASKED: SERVER NOT ANSWERING";
        gui_pump_until([&] { return status_text(0) == unconfirmed || !asked_.empty(); }, 30000);
        EXPECT_TRUE(asked_.empty()) << "asked while the server is silent";
        ASSERT_EQ(status_text(0), unconfirmed);
    }

    std::optional<call_timeout_scope> hang_timeout_;
    std::optional<gui_dialog_answerer> answerer_;
    std::vector<asked> asked_;
};

class CrashRecordHungStop : public CrashRecordHangTest,
                            public ::testing::WithParamInterface<hung_stop> {
};

TEST_P(CrashRecordHungStop, NamesNothingUntilAStatusShowsTheChannelStopped)
{
    const hung_stop &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(stop_into_the_hang(c.carried_out));
    const std::string tmp = curr();
    EXPECT_EQ(sim().lock()->channel.status, c.status_hung);
    EXPECT_EQ(calls("VeltroxIO.Stop").size(), 1u);
    EXPECT_EQ(ctx_->runtime.f_running, 1);
    EXPECT_NE(button_set(), UI_SRV_BTN_IDLE);

    sim().resume();
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, 30000));
    ASSERT_EQ(asked_.size(), 1u) << "the name question alone";
    EXPECT_FALSE(asked_[0].hung);
    EXPECT_EQ(asked_[0].channel_status, 0) << "asked while the channel records";
    EXPECT_EQ(asked_[0].renames, 0u);
    EXPECT_EQ(calls("VeltroxIO.Stop").size(), c.stops);
    EXPECT_TRUE(has_item("/take08"));
    EXPECT_FALSE(has_item(tmp));
    EXPECT_TRUE(shows_set(UI_SRV_BTN_IDLE));
    EXPECT_TRUE(shows(0, "IDLE")) << status_text(0);
}

INSTANTIATE_TEST_SUITE_P(Hangs, CrashRecordHungStop,
                         ::testing::Values(hung_stop{"StopLost", false, -1, 2},
                                           hung_stop{"StopCarriedOutAnswerLost", true, 0, 1}),
                         [](const ::testing::TestParamInfo<hung_stop> &i) {
                             return std::string(i.param.name);
                         });

/* The press of stop is told at once, before any call of the watch thread
 * can come back from the hung server: the panel says the stop is asked and
 * not confirmed, then, once the channel's poll goes unanswered, that the
 * server does not answer. */
TEST_F(CrashRecordHangTest, StopPressedDuringAHangIsToldAtOnceAsNotConfirmed)
{
    /* Call time-outs long beside the bound of the telling: waiting for any
     * of them would miss it. */
    const int call_timeout_ms = 3 * TEST_HANG_CALL_TIMEOUT_MS;
    hang_timeout_.reset();
    hang_timeout_.emplace(call_timeout_ms);
    ASSERT_NO_FATAL_FAILURE(start_channel());
    set_last("take07");
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    ASSERT_TRUE(shows(0, "RECORDING"));
    answerer_.emplace([](const std::string &) { return GTK_RESPONSE_ACCEPT; });

    /* A call that comes back from the hung server has failed, and every
     * failed call leaves its line: none may come before the telling. */
    std::optional<stderr_capture> capture;
    capture.emplace();
    std::string failures;
    auto none_failed = [&] {
        failures += capture->take();
        return count_of(failures, "xmlrpc_client_callX(") == 0;
    };
    sim().hang();
    click(button(CTL_BTN_STOP));
    EXPECT_TRUE(none_failed()) << "the press waited on the server: " << failures;
    ASSERT_TRUE(gui_pump_until([&] { return status_text(0) == "STOP ASKED: NOT CONFIRMED"; },
                               call_timeout_ms))
        << "[" << status_text(0) << "]";
    EXPECT_TRUE(none_failed()) << "told only once a call had failed: " << failures;
    capture.reset();
    EXPECT_NE(button_set(), UI_SRV_BTN_IDLE);
    EXPECT_TRUE(gui_pump_until(
        [&] { return status_text(0) == "STOP ASKED: SERVER NOT ANSWERING"; }, call_timeout_ms + 2000))
        << "[" << status_text(0) << "]";
    EXPECT_TRUE(gtk_widget_get_visible(panel(0)->online[0])) << "the offline icon";

    sim().resume();
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, 30000));
    EXPECT_TRUE(has_item("/take08"));
    EXPECT_TRUE(shows(0, "IDLE")) << status_text(0);
}

/* Closing the program while the stop is not confirmed: the close asks
 * first, naming the channel and the object it records into; closing then
 * leaves it recording, and the watch thread names nothing and deletes
 * nothing. */
TEST_F(CrashRecordHangTest, CloseWhileTheStopIsUnconfirmedAsksThenEndsWithoutNaming)
{
    ASSERT_NO_FATAL_FAILURE(stop_into_the_hang(false));
    const std::string tmp = curr();
    std::vector<std::string> at_close;
    answerer_.reset();
    answerer_.emplace([&](const std::string &text) {
        at_close.push_back(text);
        return GTK_RESPONSE_CANCEL;
    });
    gui_close_main_window(app_->window, test_ms(30000));
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_EQ(ctx_->runtime.f_running, 0);
    EXPECT_EQ(ctx_->runtime.idx, -1);
    EXPECT_TRUE(asked_.empty());
    ASSERT_EQ(at_close.size(), 1u);
    EXPECT_NE(at_close[0].find("The stop is not confirmed by Channel A [" + tmp + "]"),
              std::string::npos)
        << at_close[0];
    sim().resume();
    EXPECT_TRUE(has_item(tmp));
    EXPECT_TRUE(calls("VeltroxLib.LibRenameItem").empty());
    EXPECT_TRUE(calls("VeltroxLib.LibDeleteItem").empty());
}

/* A channel that refuses the stop is sent it again at most once a second,
 * with a few status reads to each; the stop is done once a status shows the
 * channel stopped. */
TEST_F(CrashRecordTest, RefusedStopIsSentAgainAtMostOnceASecond)
{
    ASSERT_NO_FATAL_FAILURE(start_channel());
    set_last("take07");
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    sim().handle("VeltroxIO.Stop", [](sim::world &, const std::vector<sim::value> &) {
        return sim::reply::status(-5);
    });
    click(button(CTL_BTN_STOP));
    ASSERT_TRUE(gui_pump_until([&] { return status_text(0) == "STOP ASKED: NOT CONFIRMED"; }, 1000))
        << "[" << status_text(0) << "]";
    ASSERT_TRUE(gui_pump_until([&] { return !calls("VeltroxIO.Stop").empty(); }, 5000));

    /* The channel's own poll reads the status ten times a second; the
     * watch thread adds a few reads to each stop, never a stream. */
    const size_t stops_before = calls("VeltroxIO.Stop").size();
    const size_t reads_before = calls("VeltroxIO.GetStatus").size();
    const gint64 from = g_get_monotonic_time();
    gui_pump(3000);
    const double seconds = (g_get_monotonic_time() - from) / 1e6;
    const size_t stops = calls("VeltroxIO.Stop").size() - stops_before;
    const size_t reads = calls("VeltroxIO.GetStatus").size() - reads_before;
    /* Generous bounds, several times the figures (one stop a second; the
     * poll's ten reads and the watch's four a second): the old stream sent
     * ten stops a second. */
    EXPECT_LE(stops, (size_t)(3 * seconds) + 2) << "over " << seconds << " s";
    EXPECT_GE(stops, 1u) << "a refused stop is sent again";
    EXPECT_LE(reads, (size_t)(3 * 14 * (seconds + 1))) << "over " << seconds << " s";
    EXPECT_EQ(ctx_->runtime.f_running, 1) << "nothing named while the channel records";
    EXPECT_EQ(status_text(0), "STOP ASKED: NOT CONFIRMED");

    /* Stopped at the server itself: the next status confirms the stop. */
    auto naming = gui_respond_to_next_dialog({}, GTK_RESPONSE_ACCEPT);
    {
        auto world = sim().lock();
        channel_end_recording(*world);
        world->channel.status = 0;
    }
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, 10000));
    EXPECT_TRUE(naming->answered);
    EXPECT_TRUE(has_item("/take08"));
    EXPECT_TRUE(shows(0, "IDLE")) << status_text(0);
}

/* A crash record is cued with an open duration: it records on whether or
 * not the channel ends recordings at their cued duration, and is named when
 * the operator stops it or when the channel ends it itself. */
class CrashRecordEndings : public CrashRecordTest,
                           public ::testing::WithParamInterface<std::tuple<bool, bool>> {
};

TEST_P(CrashRecordEndings, OpenRecordingRunsUntilItIsEndedAndIsNamed)
{
    const bool ends_at_dur = std::get<0>(GetParam()), by_channel = std::get<1>(GetParam());
    sim().lock()->channel.rec_ends_at_dur = ends_at_dur;
    ASSERT_NO_FATAL_FAILURE(start_channel());
    set_last("show07");
    ASSERT_NO_FATAL_FAILURE(record_and_start());
    const std::string tmp = curr();
    sim().advance(500);
    gui_pump(300);
    EXPECT_EQ(ctx_->runtime.f_running, 1);
    EXPECT_NE(sim().lock()->channel.speed, 0) << "still recording";

    auto naming = gui_respond_to_next_dialog({}, GTK_RESPONSE_ACCEPT);
    if (by_channel) {
        channel_end_recording(*sim().lock());
        ASSERT_TRUE(gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, 10000));
        ASSERT_TRUE(shows_set(UI_SRV_BTN_IDLE));
    } else {
        ASSERT_TRUE(stop_and_wait_idle());
    }
    EXPECT_TRUE(naming->answered);
    EXPECT_EQ(naming->title, "Input id to save");
    ASSERT_TRUE(has_item("/show08"));
    EXPECT_FALSE(has_item(tmp));
    EXPECT_EQ(sim().lock()->library.find_item("/show08")->meta.at("nb_frames").s, "500");
    EXPECT_EQ(calls("VeltroxLib.LibDeleteItem").size(), 0u);
    EXPECT_EQ(sim().lock()->channel.status, 0) << "the channel stopped";
}

INSTANTIATE_TEST_SUITE_P(Channels, CrashRecordEndings,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>> &i) {
                             return std::string(std::get<0>(i.param) ? "EndingAtTheDuration"
                                                                     : "RecordingUntilStopped") +
                                    (std::get<1>(i.param) ? "EndedByTheChannel"
                                                          : "StoppedByTheOperator");
                         });

/* A record start or a pause the server does not answer may have been
 * carried out: the operator is told so, not that it failed, and the panel
 * keeps its button set. The start is watched all the same: carried out,
 * the recording shows and is named like any once the server answers; lost,
 * the channel stays cued and nothing is named. */
struct unanswered_start {
    const char *name;
    bool carried_out;
};

void PrintTo(const unanswered_start &c, std::ostream *os)
{
    *os << c.name;
}

class CrashRecordUnansweredStart : public CrashRecordHangTest,
                                   public ::testing::WithParamInterface<unanswered_start> {
};

TEST_P(CrashRecordUnansweredStart, IsToldAsOfUnknownOutcomeAndWatched)
{
    const unanswered_start &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_channel());
    set_last("take07");
    click(button(CTL_BTN_REC));
    ASSERT_TRUE(shows_set(UI_SRV_BTN_CUED));
    const std::string tmp = curr();
    if (c.carried_out)
        sim().hang_after("VeltroxIO.Record");
    else
        sim().hang();
    auto start = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    gui_click(button(CTL_BTN_REC2));
    ASSERT_TRUE(gui_responder_wait(start));
    EXPECT_EQ(start->text.rfind("The server did not answer the record start: it may have been "
                                "carried out all the same.",
                                0),
              0u)
        << start->text;
    EXPECT_EQ(button_set(), UI_SRV_BTN_CUED);
    EXPECT_EQ(ctx_->runtime.idx, CRASHRECORD_IDX) << "watched until the channel tells";

    EXPECT_NE(crashrecord_pause(ctx_, 1), 0);
    EXPECT_EQ(silent_box_text(), "Channel A is not answering");
    silent_box_close();
    EXPECT_EQ(button_set(), UI_SRV_BTN_CUED);
    sim().resume();
    veltrox_marks_clear();

    if (!c.carried_out) {
        ASSERT_TRUE(gui_pump_until([&] { return ctx_->runtime.f_running == 0; }, test_ms(10000)));
        EXPECT_EQ(ctx_->runtime.idx, -1);
        EXPECT_TRUE(shows_set(UI_SRV_BTN_CUED)) << "the channel stays cued";
        EXPECT_EQ(sim().lock()->channel.status, -1);
        EXPECT_TRUE(calls("VeltroxIO.Stop").empty());
        return;
    }
    ASSERT_TRUE(shows_set(UI_SRV_BTN_RECORDING));
    auto naming = gui_respond_to_next_dialog({}, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(stop_and_wait_idle());
    EXPECT_TRUE(naming->answered);
    EXPECT_TRUE(has_item("/take08"));
    EXPECT_FALSE(has_item(tmp));
}

INSTANTIATE_TEST_SUITE_P(Starts, CrashRecordUnansweredStart,
                         ::testing::Values(unanswered_start{"Lost", false},
                                           unanswered_start{"CarriedOutAnswerLost", true}),
                         [](const ::testing::TestParamInfo<unanswered_start> &i) {
                             return std::string(i.param.name);
                         });

/* What refuses a cue, and what the operator is told. */
TEST_F(CrashRecordTest, RefusalsAndFailuresReachTheCaller)
{
    ASSERT_NO_FATAL_FAILURE(start_channel());

    ctx_->runtime.idx = 3; /* the ingest process at work */
    EXPECT_EQ(crashrecord_cue(ctx_, -1, NULL, 0), -16);
    EXPECT_EQ(crashrecord_cont(ctx_), -16);
    EXPECT_EQ(crashrecord_next(ctx_, 1), -16);
    ctx_->runtime.idx = -1;

    /* The capacity warning declined. */
    app_->lib.cap_limit = 10;
    auto capacity = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    EXPECT_EQ(crashrecord_cue(ctx_, -1, NULL, 0), -12);
    EXPECT_TRUE(capacity->answered);
    app_->lib.cap_limit = 0;

    sim().fault("VeltroxIO.LibBasenameItem", 1, "down");
    auto prepare = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    EXPECT_EQ(crashrecord_cue(ctx_, -1, NULL, 0), -14);
    EXPECT_NE(prepare->text.find("Failed prepare record!"), std::string::npos);
    sim().clear_overrides("VeltroxIO.LibBasenameItem");

    sim().reply_with("VeltroxIO.CueRecord", sim::st({{"result", sim::i4(-5)}}));
    auto cue = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    EXPECT_EQ(crashrecord_cue(ctx_, -1, NULL, 0), -5);
    EXPECT_NE(cue->text.find("Failed to cue record"), std::string::npos);
    EXPECT_EQ(button_set(), UI_SRV_BTN_IDLE);

    auto start = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    EXPECT_EQ(crashrecord_cont(ctx_), -16); /* nothing cued on the channel */
    EXPECT_NE(start->text.find("Failed to start recording"), std::string::npos);
    EXPECT_EQ(ctx_->runtime.f_running, 0);
}

} // namespace
