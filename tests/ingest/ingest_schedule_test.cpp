/*
 * Tests the scheduled-record code's text helpers and relist pacing, and, through a fixture on the
 * simulator, its plan and log model. The text tests call pure functions under each timecode mode;
 * tc_mode_guard sets the mode a test picks and restores the previous one. The model tests build
 * one instance_t with a single sub-application slot aimed at the simulator's URL and seed the
 * simulated schedule service under its lock. They then call the reload, save, delete, enable and
 * expand functions and check both the calls the service received and the rows the reclist now
 * shows. Saves and presses act on items as listed, so each such test reloads the plan first.
 */
#include "ingest/schdrec.h"
#include "ingest/app_worker.h"
#include "ingest/schdrec_relist.h"
#include "ingest/schdrec_texts.h"

#include "client/strl.h"
#include "client/veltrox_mark.h"
#include "common/timecode.h"
#include "platform/platform_mutex.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* Restores the timecode mode a test switched. */
struct tc_mode_guard {
    // Set by the default member initializer, which runs before the constructor body switches the
    // mode, so the destructor restores whatever mode was active on entry.
    tc_modes_t saved = tc_getmode();
    explicit tc_mode_guard(tc_modes_t m) { tc_setmode(m); }
    ~tc_mode_guard() { tc_setmode(saved); }
};

// Renders a frame count as timecode through a stack buffer; the returned pointer is copied into
// the std::string before buf goes out of scope.
std::string tc_text(int frames)
{
    char buf[TC_TEXT_MAX];
    return schdrec_tc_text(frames, buf, sizeof(buf));
}

TEST(ScheduleTexts, SecondsAndFramesRoundTripInEveryMode)
{
    // Each row is checked in both directions. PAL runs at 25 frames a second, so 3600 s is 90000
    // frames. The NTSC rows fit seconds times 30000/1001 rounded to the nearest frame: 86399 s
    // gives 2589380.6, expected as 2589381. TC_50 gives 7 s as 350 frames.
    const struct {
        tc_modes_t mode;
        int sec, frames;
    } cases[] = {
        {TC_PAL, 3600, 90000}, {TC_PAL, 1, 25},        {TC_NTSC, 3600, 107892},
        {TC_NTSC, 1, 30},      {TC_NTSC, 86399, 2589381}, {TC_50, 7, 350},
    };
    for (const auto &c : cases) {
        tc_mode_guard mode(c.mode);
        EXPECT_EQ(schdrec_sec2frames(c.sec), c.frames) << c.mode << " " << c.sec;
        EXPECT_EQ(schdrec_frames2sec(c.frames), c.sec) << c.mode << " " << c.sec;
    }
    // -1 stands for no value and passes through both conversions unchanged.
    EXPECT_EQ(schdrec_sec2frames(-1), -1);
    EXPECT_EQ(schdrec_frames2sec(-1), -1);
}

TEST(ScheduleTexts, TimesWrapAtMidnight)
{
    tc_mode_guard mode(TC_PAL);
    // One PAL hour is 3600 s times 25 frames, or 90000. A day plus 25 frames wraps to one second
    // past midnight, and a negative count renders as empty text.
    const int hour = 90000, day = 24 * hour;
    EXPECT_EQ(tc_text(day + 25), "00:00:01:00");
    EXPECT_EQ(tc_text(-1), "");
    /* Start and stop are times of day; the duration is shown whole. */
    const struct {
        int start, dur;
        const char *text;
    } plan[] = {
        {23 * hour, 2 * hour, "23:00:00:00\n[02:00:00:00]\n01:00:00:00"},
        {hour, day, "01:00:00:00\n[24:00:00:00]\n01:00:00:00"},
        {hour, day + hour, "01:00:00:00\n[25:00:00:00]\n02:00:00:00"},
        {hour, INT_MAX, "01:00:00:00\n[23860:55:45:22]\n05:55:45:22"},
        {hour, -1, "01:00:00:00\n[]\n"},
    };
    char buf[128];
    for (const auto &c : plan)
        EXPECT_STREQ(schdrec_start_stop_text(c.start, c.dur, buf, sizeof(buf)), c.text);
    /* An earlier stop is on the next day; an equal one gives nothing. */
    EXPECT_EQ(schdrec_dur_from_stop(23 * hour, hour), 2 * hour);
    EXPECT_EQ(schdrec_dur_from_stop(hour, 3 * hour), 2 * hour);
    EXPECT_EQ(schdrec_dur_from_stop(hour, hour), 0);
}

TEST(ScheduleTexts, StartsGoOutAsSecondsOfTheDay)
{
    // Typed starts are rounded to whole seconds and held within the day. In PAL, 12 of 25 frames
    // rounds down and 13 rounds up, except at 23:59:59, where rounding up would give 86400; that
    // result is held at 86399. 25:00:00:00 is taken modulo 24 h as 3600. Non-drop NTSC counts
    // 108000 frames in its hour, which at 30000/1001 frames a second is 3603.6 s, hence 3604.
    // Drop-frame keeps the hour at 3600.
    const struct {
        tc_modes_t mode;
        const char *tc; /* typed start */
        int sec;
    } cases[] = {
        {TC_PAL, "23:59:59:12", 86399}, /* rounded down */
        {TC_PAL, "23:59:59:13", 86399}, /* would round to the next day */
        {TC_PAL, "23:59:59:24", 86399},
        {TC_PAL, "00:00:00:12", 0},
        {TC_PAL, "00:00:00:13", 1},
        {TC_PAL, "25:00:00:00", 3600}, /* brought into the day */
        {TC_50, "23:59:59:49", 86399},
        {TC_NTSC, "01:00:00:00", 3604}, /* counted at 30, run at 29.97 */
        {TC_NTSC_DF, "01:00:00:00", 3600},
        {TC_NTSC_DF, "23:59:59:29", 86399},
    };
    for (const auto &c : cases) {
        tc_mode_guard mode(c.mode);
        EXPECT_EQ(schdrec_start2sec(tc_tc2frames(c.tc)), c.sec) << c.mode << " " << c.tc;
    }
    EXPECT_EQ(schdrec_start2sec(-1), -1);
    /* Every second of the day comes back as itself. */
    for (tc_modes_t m : {TC_PAL, TC_50, TC_NTSC, TC_NTSC_DF}) {
        tc_mode_guard mode(m);
        // Every seventh second, and the last second of the day, must survive seconds to frames and
        // back in each mode, so a stored start never drifts by a second. ASSERT stops at the first
        // mismatch instead of reporting thousands.
        for (int sec = 0; sec < 86400; sec += 7)
            ASSERT_EQ(schdrec_start2sec(schdrec_sec2frames(sec)), sec) << m;
        EXPECT_EQ(schdrec_start2sec(schdrec_sec2frames(86399)), 86399) << m;
    }
}

TEST(ScheduleTexts, MaskTextsNameTheSetBitsOnly)
{
    char buf[256];
    // Day bits count from day 1: 0x5 sets bits 0 and 2, which are days 1 and 3, and bit 30 is day
    // 31. Bit 40 lies past the day range and is not named. Names are joined by newlines.
    EXPECT_STREQ(schdrec_mask_text(0x5 | (int64_t)1 << 30 | (int64_t)1 << 40, SCHDREC_MASK_DAY,
                                   buf, sizeof(buf)),
                 "1\n3\n31");
    // 0x41 is bits 0 and 6, so weekday bit 0 is Sunday and bit 6 Saturday.
    EXPECT_STREQ(schdrec_mask_text(0x41, SCHDREC_MASK_WEEKDAY, buf, sizeof(buf)), "Sun\nSat");
    // Bit 11 is December; bit 12 has no month and is dropped.
    EXPECT_STREQ(schdrec_mask_text((int64_t)1 << 11 | 1 << 12, SCHDREC_MASK_MONTH, buf,
                                   sizeof(buf)),
                 "Dec");
    EXPECT_STREQ(schdrec_mask_text(0, SCHDREC_MASK_MONTH, buf, sizeof(buf)), "");
    /* A small buffer is cut, never overrun. */
    char small[4];
    // Four bytes hold "Sun" and its terminator, so the rest of the seven days is dropped.
    EXPECT_STREQ(schdrec_mask_text(0x7f, SCHDREC_MASK_WEEKDAY, small, sizeof(small)), "Sun");
}

TEST(ScheduleTexts, ProfileNamesAndLogColours)
{
    instance_t *app = new instance_t();
    // Only profile 1 has a name, so the 1080i50/xdcam50 pair resolves to "HD" even though profile
    // 0 has the same pair. A pair with no named profile falls back to "mode / enc".
    app->profiles_cnt = 2;
    strlcpy(app->profiles_data[0].mode, "1080i50", 260); /* no name: not a named profile */
    strlcpy(app->profiles_data[0].enc, "xdcam50", 260);
    strlcpy(app->profiles_data[1].name, "HD", 260);
    strlcpy(app->profiles_data[1].mode, "1080i50", 260);
    strlcpy(app->profiles_data[1].enc, "xdcam50", 260);
    char buf[1024];
    EXPECT_STREQ(ui_schdrec_item_get_profile(app, "1080i50", "xdcam50", buf, sizeof(buf)), "HD");
    EXPECT_STREQ(ui_schdrec_item_get_profile(app, "720p", "h264", buf, sizeof(buf)),
                 "720p / h264");
    delete app;

    // Log rows are coloured by status: 1 gets no colour, a negative status gets red, and 0 and 2
    // get green.
    EXPECT_EQ(schdrec_log_bg(1), nullptr);
    EXPECT_STREQ(schdrec_log_bg(-5), "red");
    EXPECT_STREQ(schdrec_log_bg(2), "green");
    EXPECT_STREQ(schdrec_log_bg(0), "green");
}

/* The control frame's times at the ends of their ranges: differences are
 * worked out without overflow and shown held at 0..INT_MAX frames. */
TEST(ScheduleTexts, StateTimesAtTheirEndsShowHeldFigures)
{
    tc_mode_guard mode(TC_PAL);
    char max_text[TC_TEXT_MAX];
    tc_frames2tc(INT_MAX, max_text);
    const std::string zero = "00:00:00:00", max = max_text;
    // r is the recording flag. t_end_or_next feeds rec.t_end when recording and idle.t_next when
    // idle. Remain is the end or next start minus now; dur is the recording's duration. Both are
    // shown in frames held to 0..INT_MAX, and an idle state has no duration and no finish.
    const struct {
        const char *what;
        int r;
        int64_t t_now, t_end_or_next;
        int duration;
        std::string remain, dur;
    } cases[] = {
        {"recording, a minute left", 1, 1000, 1060, 3600, "00:01:00:00", "01:00:00:00"},
        {"recording, end past now's far side", 1, INT64_MIN, INT64_MAX, INT_MAX, max, max},
        {"recording, end long gone", 1, INT64_MAX, INT64_MIN, INT_MIN, zero, zero},
        {"recording, end at the int64 top", 1, -1, INT64_MAX, -1, max, zero},
        {"recording, status at INT_MIN", INT_MIN, 0, INT64_MIN, 0, zero, zero},
        {"idle, next start a minute on", 0, 1000, 1060, 0, "00:01:00:00", ""},
        {"idle, next start past now's far side", 0, INT64_MIN, INT64_MAX, 0, max, ""},
        {"idle, next start gone", 0, INT64_MAX, 0, 0, zero, ""},
        {"idle, nothing planned", 0, INT64_MIN, -1, 0, "", ""},
        {"idle, nothing planned at the int64 bottom", 0, INT64_MAX, INT64_MIN, 0, "", ""},
    };
    // With INT64_MIN as now and INT64_MAX as end, the true difference overflows int64. It is held
    // at the int64 limit, then held again to INT_MAX frames. An idle next start of -1 or INT64_MIN
    // reads as nothing planned and leaves remain empty. A next start of 0 is a real start already
    // past and gives zero.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Zero-initialised so the branch not filled reads as zero. rec.t_start at INT64_MIN does
        // not change any expected text.
        veltrox_sched_state_t s = {};
        s.r = c.r;
        s.t_now = c.t_now;
        strlcpy(s.s_now, "now", sizeof(s.s_now));
        if (c.r) {
            s.rec.t_end = c.t_end_or_next;
            s.rec.t_start = INT64_MIN;
            s.rec.duration = c.duration;
            strlcpy(s.rec.s_start, "start", sizeof(s.rec.s_start));
            strlcpy(s.rec.s_end, "end", sizeof(s.rec.s_end));
        } else {
            s.idle.t_next = c.t_end_or_next;
            strlcpy(s.idle.s_next, "next", sizeof(s.idle.s_next));
        }
        schdrec_state_texts_t t;
        schdrec_state_texts(&s, &t);
        EXPECT_EQ(t.f_recording, c.r != 0);
        EXPECT_STREQ(t.state, c.r ? "RECORDING" : "IDLE");
        EXPECT_STREQ(t.now, "now");
        EXPECT_EQ(t.remain, c.remain);
        EXPECT_EQ(t.dur, c.dur);
        EXPECT_STREQ(t.start, c.r ? "start" : "next");
        EXPECT_STREQ(t.finish, c.r ? "end" : "");
    }
    // The difference saturates at the int64 ends instead of wrapping; within range it is end minus
    // start, so 7 - (-5) = 12.
    EXPECT_EQ(schdrec_seconds_between(INT64_MIN, INT64_MAX), INT64_MAX);
    EXPECT_EQ(schdrec_seconds_between(INT64_MAX, INT64_MIN), INT64_MIN);
    EXPECT_EQ(schdrec_seconds_between(-5, 7), 12);
}

/* When the state thread lists the plan and the log again: each step is one
 * poll (no state: the service did not answer), what a change asks for,
 * what is listed, and whether a plan listing was answered. */
TEST(ScheduleRelist, ListsAfterASilenceAChangeARequestAndEveryFewPollsOnly)
{
    // NONE models a poll the service did not answer, and is passed to schdrec_relist_due as a null
    // state.
    enum { NONE, IDLE, REC };
    const int P = SCHDREC_RELIST_PLAN, L = SCHDREC_RELIST_LOG;
    struct step {
        int state;
        int64_t t; /* next start, or the recording's start */
        int f_plan, f_log;
        int due;
        int answered; /* the plan listing, when due */
    };
    // A fresh tracker makes the plan due on the fourth quiet poll. A silence asks for nothing
    // until the service answers, even with both changes pending; the answer then brings both lists
    // at once. A moved next start, or a switch between idle and recording, asks for both lists.
    // After an unanswered plan listing, the next one is due only on the eighth poll after it. A
    // service back from silence is listed whatever the wait, and once answered a requested plan is
    // due at once.
    const struct {
        const char *what;
        std::vector<step> steps;
    } cases[] = {
        {"quiet polls list the plan every few",
         {{IDLE, 100, 0, 0, 0, 1}, {IDLE, 100, 0, 0, 0, 1}, {IDLE, 100, 0, 0, 0, 1},
          {IDLE, 100, 0, 0, P, 1}, {IDLE, 100, 0, 0, 0, 1}}},
        {"a silence, then an answer: both lists at once",
         {{IDLE, 100, 0, 0, 0, 1}, {NONE, 0, 1, 1, 0, 1}, {NONE, 0, 1, 1, 0, 1},
          {IDLE, 100, 0, 0, P | L, 1}, {IDLE, 100, 0, 0, 0, 1}}},
        {"another next start, or a recording: both lists",
         {{IDLE, 100, 0, 0, 0, 1}, {IDLE, 200, 0, 0, P | L, 1}, {REC, 200, 0, 0, P | L, 1},
          {REC, 200, 0, 0, 0, 1}, {IDLE, 200, 0, 0, P | L, 1}}},
        {"a change asks for either",
         {{IDLE, 100, 1, 0, P, 1}, {IDLE, 100, 0, 1, L, 1}, {IDLE, 100, 1, 1, P | L, 1}}},
        {"an unanswered listing waits ever longer, asked for or not",
         {{IDLE, 100, 1, 0, P, 0}, {IDLE, 100, 1, 0, 0, 1}, {IDLE, 100, 1, 0, 0, 1},
          {IDLE, 100, 1, 0, 0, 1}, {IDLE, 100, 1, 0, 0, 1}, {IDLE, 100, 1, 0, 0, 1},
          {IDLE, 100, 1, 0, 0, 1}, {IDLE, 100, 1, 0, 0, 1}, {IDLE, 100, 1, 0, P, 0},
          {IDLE, 100, 1, 0, 0, 1}}},
        {"a service back from a silence is listed in any wait",
         {{IDLE, 100, 1, 0, P, 0}, {NONE, 0, 0, 0, 0, 1}, {IDLE, 100, 0, 0, P | L, 1},
          {IDLE, 100, 1, 0, P, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        schdrec_relist_t l;
        int n = 0;
        for (const step &st : c.steps) {
            veltrox_sched_state_t s = {};
            s.r = st.state == REC;
            if (st.state == REC)
                s.rec.t_start = st.t;
            else
                s.idle.t_next = st.t;
            // Whether a listing was answered is reported only when the plan was due; log listings
            // are not reported back.
            int due = schdrec_relist_due(&l, st.state == NONE ? NULL : &s, st.f_plan, st.f_log);
            EXPECT_EQ(due, st.due) << "poll " << n++;
            if (due & P)
                schdrec_relist_done(&l, st.answered);
        }
    }
    /* The wait is held at its longest. */
    schdrec_relist_t l;
    veltrox_sched_state_t s = {};
    // Twenty unanswered listings push the wait to its cap at SCHDREC_RELIST_WAIT_MAX. Even with a
    // plan change pending, WAIT_MAX - 1 polls then pass before the plan is due.
    for (int i = 0; i < 20; i++)
        schdrec_relist_done(&l, 0);
    EXPECT_EQ(l.wait, SCHDREC_RELIST_WAIT_MAX);
    int polls = 0;
    while (!(schdrec_relist_due(&l, &s, 1, 0) & SCHDREC_RELIST_PLAN))
        polls++;
    EXPECT_EQ(polls, SCHDREC_RELIST_WAIT_MAX - 1);
}

/* A scheduled record sub-application without its panel, on the simulator's
 * schedule service and channel. */
class ScheduleModelTest : public SimTest {
protected:
    // Builds one instance with a single scheduled-record slot: slot_ is apps_ctx[0], ctx_ is its
    // base, and the base's app points back at the instance. The lock is recursive. The slot's
    // service URL and the base's server context both take the simulator's URL, so the code under
    // test talks to the simulated schedule service.
    void SetUp() override
    {
        SimTest::SetUp();
        app_ = new instance_t();
        slot_ = &app_->apps_ctx[0];
        ctx_ = &slot_->base;
        ctx_->type = APP_TYPE_SCHDREC;
        ctx_->app = app_;
        app_->apps_count = 1;
        platform_mutex_init_recursive(&ctx_->lock);
        strlcpy(slot_->service.url, url(), sizeof(slot_->service.url));
        strlcpy(ctx_->srv.ctx.url, url(), sizeof(ctx_->srv.ctx.url));
    }

    void TearDown() override
    {
        // Releases the sub-application before destroying its lock and freeing the instance that
        // owns both.
        schdrec_release(ctx_);
        pthread_mutex_destroy(&ctx_->lock);
        delete app_;
        SimTest::TearDown();
    }

    int add(sim::sched_item item)
    {
        // The simulator world stays locked while the item is added at its current simulated time;
        // the service's new id is returned.
        auto w = sim().lock();
        return w->schedule.add(std::move(item), w->now());
    }

    // Its weekday mask 0x3e is bits 1 to 5, Monday to Friday by the mask text rules above. The day
    // mask covers all 31 days and the month mask all 12 months. Start and duration are an hour
    // each in seconds, and the remaining masks and strings are values later checked for being
    // carried unchanged.
    sim::sched_item news()
    {
        sim::sched_item i;
        i.title = "news";
        i.path = "/media/rec";
        i.mode = "1080i50";
        i.enc = "xdcam50";
        i.start_time = 3600;
        i.duration = 3600;
        i.tc = 250;
        i.min = 0x3;
        i.hour = 0x30;
        i.weekday = 0x3e;
        i.day = 0x7fffffff;
        i.month = 0xfff;
        i.year = 0x4;
        i.transfer = "archive";
        i.prefix = "daily_";
        return i;
    }

    // Copies the service's items under the lock, so a test reads a snapshot rather than the live
    // vector.
    std::vector<sim::sched_item> service_items() { return sim().lock()->schedule.items; }
    // Row i of the list as the code under test last loaded it.
    reclist_item_t &item(int i) { return ctx_->reclist.items[i]; }

    instance_t *app_ = nullptr;
    app_ctx_t *slot_ = nullptr;
    app_base_t *ctx_ = nullptr;
};

TEST_F(ScheduleModelTest, PlanItemsMapTheServiceItemsInCalcOrder)
{
    tc_mode_guard mode(TC_PAL);
    sim::sched_item late = news();
    late.start_time = 7200;
    // With the weekday, day and month masks cleared, the two items differ only in start time,
    // title and the early one's disabled mark.
    late.weekday = late.day = late.month = 0;
    late.title = "late";
    int late_id = add(late);
    sim::sched_item early = news();
    early.start_time = 60;
    early.weekday = early.day = early.month = 0;
    early.title = "early";
    early.enabled = 0;
    int early_id = add(early);
    /* Both daily: the next start decides the order, whatever the ids. */
    int64_t late_calc = service_items()[0].calc, early_calc = service_items()[1].calc;

    // The service's calc is each item's next start. The list is sorted by it, not by id or
    // insertion order, so the expected first id is chosen from the two calcs.
    ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 2);
    ASSERT_EQ(ctx_->reclist.count, 2);
    EXPECT_EQ(item(0).in, early_calc < late_calc ? early_id : late_id);
    EXPECT_LE(item(0).schd[SCHDREC_SCHD_CALC], item(1).schd[SCHDREC_SCHD_CALC]);

    const reclist_item_t &e = item(early_calc < late_calc ? 0 : 1);
    EXPECT_EQ(e.title, std::string("early"));
    // enabled = 0 on the service shows as sel 0 in the list.
    EXPECT_EQ(e.sel, 0);
    EXPECT_EQ(e.idx, early_calc < late_calc ? 0 : 1);
    // Seconds from the service become PAL frames: 60 s is 1500 frames and 3600 s is 90000.
    EXPECT_EQ(e.start_time, 60 * 25);
    EXPECT_EQ(e.dur, 3600 * 25);
    EXPECT_EQ(e.tc, 250);
    EXPECT_EQ(e.schd[SCHDREC_SCHD_MIN], 0x3);
    EXPECT_EQ(e.schd[SCHDREC_SCHD_HOUR], 0x30);
    EXPECT_EQ(e.schd[SCHDREC_SCHD_YEAR], 0x4);
    EXPECT_EQ(e.schd[SCHDREC_SCHD_CALC], early_calc);
    EXPECT_STREQ(e.profile_mode, "1080i50");
    EXPECT_STREQ(e.profile_enc, "xdcam50");
    EXPECT_STREQ(e.transfer, "archive");
    EXPECT_STREQ(e.prefix, "daily_");
    EXPECT_STREQ(e.path, "/media/rec");
}

TEST_F(ScheduleModelTest, AnEditGivesANewIdAndKeepsEveryMaskAndItsSeconds)
{
    for (tc_modes_t m : {TC_PAL, TC_NTSC}) {
        tc_mode_guard mode(m);
        // The service is emptied on each pass, so one item and one reload make row 0 the item to
        // edit.
        sim().lock()->schedule.items.clear();
        int old_id = add(news());
        ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 1);
        reclist_item_t edit = item(0);
        strlcpy(edit.title, "evening news", sizeof(edit.title));
        // Saving a listed item adds the edited copy and deletes the old one, so the service ends
        // with one item under a fresh id.
        EXPECT_EQ(schdrec_item_save(ctx_, &edit), 0);

        std::vector<sim::sched_item> items = service_items();
        ASSERT_EQ(items.size(), 1u) << m;
        const sim::sched_item &s = items[0];
        EXPECT_NE(s.id, old_id);
        EXPECT_EQ(s.title, "evening news");
        // Start and duration went from seconds to frames on reload and back to seconds on save.
        // Under NTSC's 30000/1001 rate they must still come back as exactly 3600.
        EXPECT_EQ(s.duration, 3600) << m;
        EXPECT_EQ(s.start_time, 3600) << m;
        EXPECT_EQ(s.tc, 250);
        EXPECT_EQ(s.min, 0x3);
        EXPECT_EQ(s.hour, 0x30);
        EXPECT_EQ(s.weekday, 0x3e);
        EXPECT_EQ(s.day, 0x7fffffff);
        EXPECT_EQ(s.month, 0xfff);
        EXPECT_EQ(s.year, 0x4);
        EXPECT_EQ(s.transfer, "archive");
        EXPECT_EQ(s.prefix, "daily_");
        EXPECT_EQ(s.mode, "1080i50");
        /* The reloaded plan shows the new id. */
        EXPECT_EQ(item(0).in, s.id);
    }
}

TEST_F(ScheduleModelTest, AFailingAddKeepsTheOldItem)
{
    int old_id = add(news());
    ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 1);
    reclist_item_t edit = item(0);
    edit.dur = 0; /* refused by the service */
    stderr_capture capture;
    // A failed add stops the save before any delete. The old item stays on the service and in the
    // list, and the failure is written to stderr.
    EXPECT_LT(schdrec_item_save(ctx_, &edit), 0);
    EXPECT_NE(capture.take().find("veltrox_sched_item_add failed"), std::string::npos);
    ASSERT_EQ(service_items().size(), 1u);
    EXPECT_EQ(service_items()[0].id, old_id);
    EXPECT_TRUE(calls("VeltroxSched.SchedDeleteItem").empty());
    EXPECT_EQ(ctx_->reclist.count, 1);
    EXPECT_EQ(item(0).in, old_id);
}

/* An edit whose delete the service refuses: it holds both items, the save
 * says so, and the reloaded list is the service's plan. */
TEST_F(ScheduleModelTest, ARefusedDeleteLeavesBothItemsListed)
{
    int old_id = add(news());
    ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 1);
    // From here the simulated service answers every delete with -13, and the save passes that
    // status back.
    sim().lock()->schedule.del_status = -13;
    reclist_item_t edit = item(0);
    strlcpy(edit.title, "evening news", sizeof(edit.title));
    stderr_capture capture;
    EXPECT_EQ(schdrec_item_save(ctx_, &edit), -13);
    EXPECT_NE(capture.take().find("veltrox_sched_item_del(" + std::to_string(old_id) +
                                  ") failed (-13)"),
              std::string::npos);

    // The slot's plan record keeps the last save's outcome: it stopped at the delete, which was
    // answered, and the service holds both the new and the old item. No deferred reload is
    // flagged, because the list was reloaded at once.
    const schdrec_plan_t *p = slot_->plan;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->last.step, SCHDREC_STEP_DELETE);
    EXPECT_EQ(p->last.f_unanswered, 0);
    EXPECT_EQ(p->last_holds, SCHDREC_HOLDS_NEW | SCHDREC_HOLDS_OLD);
    EXPECT_EQ(p->f_reload.load(), 0);

    std::vector<sim::sched_item> items = service_items();
    ASSERT_EQ(items.size(), 2u);
    ASSERT_EQ(ctx_->reclist.count, 2);
    // Rows and service ids are compared as sorted sets, since list order follows next start, not
    // id.
    std::vector<int> listed = {item(0).in, item(1).in}, held = {items[0].id, items[1].id};
    std::sort(listed.begin(), listed.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(listed, held);

    char text[1024];
    schdrec_edit_text(&p->last, p->last_holds, text, sizeof(text));
    EXPECT_STREQ(text, "The schedule service refused the delete of the old item (error -13). It "
                       "holds the edited item and the old one, as the list shows: delete the one "
                       "not wanted.");
}

/* The add got no answer: no delete is sent, the reload waits for the
 * service, and once done it tells what the service holds. */
TEST_F(ScheduleModelTest, AnUnansweredAddReloadsOnceTheServiceAnswers)
{
    add(news());
    ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 1);
    // The client's call timeout is set to 300 while the simulator delays its add answer by 3000
    // ms, so the save returns an error with the add's outcome unknown.
    veltrox_call_timeout_set(300);
    sim().lock()->schedule.add_late_ms = 3000;
    reclist_item_t edit = item(0);
    strlcpy(edit.title, "evening news", sizeof(edit.title));
    EXPECT_LT(schdrec_item_save(ctx_, &edit), 0);
    schdrec_plan_t *p = slot_->plan;
    EXPECT_EQ(p->last.step, SCHDREC_STEP_ADD);
    // With the outcome unknown, no delete follows. f_reload leaves the reload to the state thread.
    EXPECT_EQ(p->last.f_unanswered, 1);
    EXPECT_EQ(p->last_holds, SCHDREC_HOLDS_WAITING);
    EXPECT_EQ(p->f_reload.load(), 1);
    EXPECT_TRUE(calls("VeltroxSched.SchedDeleteItem").empty());
    /* The service holds the edited item already; the list is not asked. */
    EXPECT_EQ(service_items().size(), 2u);
    // The list is not reloaded during the save: it still shows one row although the service holds
    // two.
    EXPECT_EQ(ctx_->reclist.count, 1);
    char text[1024];
    schdrec_edit_text(&p->last, p->last_holds, text, sizeof(text));
    EXPECT_NE(std::string(text).find("did not answer the add of the edited item in time"),
              std::string::npos)
        << text;
    EXPECT_NE(std::string(text).find("reloaded once the service answers"), std::string::npos);

    /* What the state thread does once its poll is answered. */
    veltrox_call_timeout_set(0);
    // Mirrors the state thread: a state poll that succeeds, then ui_schdrec_reload_pending, which
    // clears f_reload and the pending step and reloads both rows.
    veltrox_sched_state_t st;
    ASSERT_GE(veltrox_sched_get_state(url(), &st), 0) << "answered once the add is";
    ui_schdrec_reload_pending(ctx_);
    EXPECT_EQ(p->f_reload.load(), 0);
    EXPECT_EQ(p->pending.step, SCHDREC_STEP_NONE);
    ASSERT_EQ(ctx_->reclist.count, 2);
}

/* A press acts on the item as listed: one the service changed under its id,
 * or no longer holds, is not sent, and the press's batch says why. The mark
 * alone changed stops only an edit, which would send the mark back. */
TEST_F(ScheduleModelTest, PressesActOnlyOnTheItemAsListed)
{
    // SAME leaves the service item as listed, MARK flips only its enabled mark, CHANGED alters its
    // title under the same id, and GONE removes it.
    enum { SAME, MARK, CHANGED, GONE };
    enum { DEL, TOGGLE, EDIT };
    const char *const why[] = {"", "", "the item was changed on the schedule service",
                               "the item is no longer on the schedule service"};
    const char *const press[] = {"delete", "disable", "edit"};
    const char *const method[] = {"VeltroxSched.SchedDeleteItem", "VeltroxSched.SchedEnableItem",
                                  "VeltroxSched.SchedAddItem"};
    // Every service change is crossed with every press. Each pass reseeds the service with one
    // item and reloads, so row 0 is that item as listed.
    for (int service : {SAME, MARK, CHANGED, GONE})
        for (int p : {DEL, TOGGLE, EDIT}) {
            SCOPED_TRACE(std::string(press[p]) + " " + std::to_string(service));
            {
                auto w = sim().lock();
                w->schedule.items.clear();
                w->schedule.add(news(), w->now());
            }
            ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 1);
            {
                auto w = sim().lock();
                sim::sched_item &i = w->schedule.items[0];
                if (service == MARK)
                    i.enabled = 0;
                else if (service == CHANGED)
                    i.title = "sports";
                else if (service == GONE)
                    w->schedule.items.clear();
            }
            size_t before = calls(method[p]).size();
            srv_result_batch_t b;
            int idx = 0;
            // Each press targets row 0 and passes a result batch that collects refusals and their
            // reasons.
            if (p == DEL) {
                schdrec_items_delete(ctx_, &idx, 1, &b);
            } else if (p == TOGGLE) {
                schdrec_items_enable(ctx_, &idx, 1, -1, &b);
            } else {
                reclist_item_t edit = item(0);
                strlcpy(edit.prefix, "late_", sizeof(edit.prefix));
                // -ESTALE is expected for MARK, CHANGED and GONE alike, and for no other case.
                EXPECT_EQ(schdrec_item_save(ctx_, &edit, NULL, &b) == -ESTALE, service >= MARK);
            }
            // Delete and toggle still go out when only the mark changed; an edit goes out only
            // when nothing changed.
            const bool sent = service == SAME || (service == MARK && p != EDIT);
            EXPECT_EQ(calls(method[p]).size(), before + (sent ? 1 : 0));
            if (sent) {
                EXPECT_EQ(b.lines, "");
                continue;
            }
            // A refused edit after a mark change is reported as a changed item, with the same
            // reason as CHANGED.
            const std::string expected = std::string("The ") + press[p] + " of \"news\" was not sent: " +
                                         (service == MARK ? why[CHANGED] : why[service]) + ".\n";
            EXPECT_EQ(b.lines, expected);
            EXPECT_EQ(b.refused, 1);
            /* The plan is listed again: it shows what the service holds. */
            EXPECT_EQ(ctx_->reclist.count, service == GONE ? 0 : 1);
        }
}

TEST_F(ScheduleModelTest, NewItemsAddAndDeletesRemove)
{
    reclist_item_t fresh = {};
    schdrec_item_default(ctx_, &fresh);
    // schdrec_item_default marks a new item with idx -1 and with no custom timecode as -1.
    EXPECT_EQ(fresh.idx, -1);
    EXPECT_EQ(fresh.tc, -1) << "no custom timecode; 0 would be one";
    fresh.dur = 25 * 60;
    fresh.sel = 1;
    strlcpy(fresh.title, "fresh", sizeof(fresh.title));
    // Saving an item with no listed index only adds, so no delete goes out, and the save reloads
    // the plan to one row.
    EXPECT_EQ(schdrec_item_save(ctx_, &fresh), 0);
    EXPECT_TRUE(calls("VeltroxSched.SchedDeleteItem").empty());
    int second = add(news());
    ASSERT_EQ(ctx_->reclist.count, 1);
    ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 2);

    int idxs[] = {0, 7}; /* an index past the list is skipped */
    int id0 = item(0).in;
    // Only row 0 is deleted, by its service id. The reload then keeps the other item, whichever
    // row it was in.
    schdrec_items_delete(ctx_, idxs, 2);
    ASSERT_EQ(calls("VeltroxSched.SchedDeleteItem").size(), 1u);
    EXPECT_EQ(params_of("VeltroxSched.SchedDeleteItem")[0].i, id0);
    ASSERT_EQ(ctx_->reclist.count, 1);
    EXPECT_EQ(item(0).in, id0 == second ? service_items()[0].id : second);
}

TEST_F(ScheduleModelTest, EnableMarksSendOneCallPerItem)
{
    sim::sched_item on = news(), off = news();
    off.enabled = 0;
    add(on);
    add(off);
    ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 2);
    const struct {
        int t;
    } cases[] = {{-1}, {1}, {0}};
    for (const auto &c : cases) {
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < 2; i++)
            expected.push_back({item(i).in, c.t < 0 ? !item(i).sel : c.t});
        size_t before = calls("VeltroxSched.SchedEnableItem").size();
        int idxs[] = {0, 1};
        // The return counts the items sent.
        EXPECT_EQ(schdrec_items_enable(ctx_, idxs, 2, c.t), 2);
        std::vector<sim::call> sent = calls("VeltroxSched.SchedEnableItem");
        ASSERT_EQ(sent.size(), before + 2) << c.t;
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(sent[before + i].params[0].i, expected[i].first);
            EXPECT_EQ(sent[before + i].params[1].i, expected[i].second) << c.t;
        }
        /* The plan was reloaded: the marks show what the service holds. */
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(item(i).sel, expected[i].second);
    }
}

TEST_F(ScheduleModelTest, TrimExtendAndStopMoveTheRecordingByTheStep)
{
    // dur_step is in minutes and is sent as seconds. A step of 0 uses 15 minutes and stores 15
    // back, so it sends ±900 s, and 5 sends ±300 s. Direction 0 sends 0. INT_MAX minutes times 60
    // would overflow an int, so the amount is held at ±INT_MAX.
    const struct {
        int dur_step, dir, sent;
    } cases[] = {{0, -1, -900},
                 {0, 1, 900},
                 {5, -1, -300},
                 {5, 0, 0},
                 {SCHDREC_DUR_STEP_MAX, -1, -SCHDREC_DUR_STEP_MAX * 60},
                 /* a step no option can give is held at what an int carries */
                 {INT_MAX, -1, -INT_MAX},
                 {INT_MAX, 1, INT_MAX}};
    for (const auto &c : cases) {
        slot_->dur_step = c.dur_step;
        size_t before = calls("VeltroxSched.SchedExpandCurr").size();
        schdrec_expand_curr(ctx_, c.dir);
        std::vector<sim::call> sent = calls("VeltroxSched.SchedExpandCurr");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().params[0].i, c.sent);
        EXPECT_EQ(slot_->dur_step, c.dur_step ? c.dur_step : 15);
    }
}

TEST_F(ScheduleModelTest, TrimShortensTheRecordingInProgress)
{
    // A daily item. The simulated clock is moved 10 s past its next start and the schedule
    // advanced, so a recording is in progress with a known end.
    sim::sched_item daily = news();
    daily.weekday = daily.day = daily.month = 0;
    add(daily);
    int64_t end;
    {
        auto w = sim().lock();
        w->seconds = (double)w->schedule.items[0].calc + 10;
        w->schedule.advance(w->now());
        ASSERT_TRUE(w->schedule.recording);
        end = w->schedule.t_end;
    }
    EXPECT_EQ(schdrec_expand_curr(ctx_, -1), 0);
    // Direction -1 with the default 15-minute step moves the end 900 s earlier.
    EXPECT_EQ(sim().lock()->schedule.t_end, end - 900);
}

TEST_F(ScheduleModelTest, LogReloadsReplaceTheWholeLog)
{
    {
        auto w = sim().lock();
        // Three log rows with statuses 1, -5 and 2, each with an origin named after its status so
        // the rows can be told apart.
        for (int status : {1, -5, 2}) {
            sim::sched_log l;
            l.status = status;
            l.origin = "/media/rec/" + std::to_string(status);
            w->schedule.logs.push_back(l);
        }
    }
    ASSERT_EQ(ui_schdrec_reload_log(ctx_), 3);
    EXPECT_EQ(slot_->logs.count, 3);
    EXPECT_EQ(slot_->logs.list[1]->status, -5);

    /* The preview's object: the first selected row, else the first record. */
    char origin[260];
    // With no selection, the first row's origin is taken; a positive return means an origin was
    // found.
    EXPECT_GT(schdrec_log_origin(ctx_, NULL, 0, origin, sizeof(origin)), 0);
    EXPECT_STREQ(origin, "/media/rec/1");
    int idx = 2;
    schdrec_log_origin(ctx_, &idx, 1, origin, sizeof(origin));
    EXPECT_STREQ(origin, "/media/rec/2");
    // An index past the log yields 0 and an empty origin.
    idx = 9;
    EXPECT_EQ(schdrec_log_origin(ctx_, &idx, 1, origin, sizeof(origin)), 0);
    EXPECT_STREQ(origin, "");

    /* A library amend entry reloads it; a plain poll does not. */
    sim().lock()->schedule.logs.pop_back();
    // The service log has lost a row, but a notify with no entry leaves the loaded log at three
    // rows. One whose entry starts with '+' and names a path reloads it to two.
    schdrec_library_stat_notify(&app_->lib, NULL, 1, ctx_, NULL);
    EXPECT_EQ(slot_->logs.count, 3);
    schdrec_library_stat_notify(&app_->lib, NULL, 1, ctx_, (char *)"+/media/rec/1");
    EXPECT_EQ(slot_->logs.count, 2);

    /* A failed reload leaves the log empty, count and list together. */
    sim().lock()->schedule.down = true;
    // With the simulated service down, the reload fails and clears the log, so count and list
    // agree and origin lookups find nothing.
    EXPECT_LT(ui_schdrec_reload_log(ctx_), 0);
    EXPECT_EQ(slot_->logs.count, 0);
    EXPECT_EQ(slot_->logs.list, nullptr);
    EXPECT_EQ(schdrec_log_origin(ctx_, NULL, 0, origin, sizeof(origin)), 0);
}

TEST_F(ScheduleModelTest, AFailedPlanReloadLeavesThePlan)
{
    add(news());
    ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 1);
    sim().lock()->schedule.down = true;
    // Unlike the log, a failed plan reload keeps the rows of the last good one.
    EXPECT_LT(ui_schdrec_reload_plan(ctx_), 0);
    EXPECT_EQ(ctx_->reclist.count, 1);
    EXPECT_STREQ(item(0).title, "news");
}

TEST_F(ScheduleModelTest, APlanOverTheListsRoomKeepsTheFirstItems)
{
    {
        auto w = sim().lock();
        sim::sched_item i = news();
        // RECLIST_ITEMS_MAX + 6 copies of one item. The reload lists the first RECLIST_ITEMS_MAX,
        // reports the rest on stderr, and each row's idx is its position.
        for (int n = 0; n < RECLIST_ITEMS_MAX + 6; n++)
            w->schedule.add(i, w->now());
    }
    stderr_capture capture;
    EXPECT_EQ(ui_schdrec_reload_plan(ctx_), RECLIST_ITEMS_MAX);
    EXPECT_EQ(ctx_->reclist.count, RECLIST_ITEMS_MAX);
    EXPECT_NE(capture.take().find("plans 1030 items, the first 1024 are listed"),
              std::string::npos);
    EXPECT_EQ(item(RECLIST_ITEMS_MAX - 1).idx, RECLIST_ITEMS_MAX - 1);
}

/* An item saved that sorts past the list's room takes the last row, on
 * this reload and the ones after; the first items fill the rest. */
TEST_F(ScheduleModelTest, AnItemSavedPastTheListsRoomTakesTheLastRow)
{
    int far_month;
    {
        auto w = sim().lock();
        // 1100 items fill the service, and far_month is a month before now's. An item limited to
        // that month starts furthest ahead and sorts after all the others.
        w->schedule.fill(1100, w->now());
        far_month = sim::sched_month_before(w->now());
    }
    ASSERT_EQ(ui_schdrec_reload_plan(ctx_), RECLIST_ITEMS_MAX);
    const int last = RECLIST_ITEMS_MAX - 1;
    reclist_item_t edit = item(0);
    strlcpy(edit.title, "kept", sizeof(edit.title));
    // Row 0 is edited to that single month, which pushes its next start past the list's room.
    edit.schd[SCHDREC_SCHD_MONTH] = (int64_t)1 << far_month;
    EXPECT_EQ(schdrec_item_save(ctx_, &edit), 0);
    int kept_id = -1;
    for (const sim::sched_item &i : service_items())
        if (i.title == "kept")
            kept_id = i.id;
    ASSERT_NE(kept_id, -1);
    // Both the save's own reload and a later one must put the kept item in the last row. The
    // plan's id list must record all 1100 planned items, and every other row must take the first
    // ids in order.
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass ? "a later reload" : "the save's reload");
        ASSERT_EQ(ctx_->reclist.count, RECLIST_ITEMS_MAX);
        EXPECT_EQ(slot_->plan->planned, 1100);
        EXPECT_EQ(item(last).in, kept_id);
        EXPECT_EQ(item(last).idx, last);
        EXPECT_EQ(slot_->plan->keep_row, last);
        EXPECT_EQ(slot_->plan->f_kept_past, 1);
        EXPECT_EQ(slot_->plan->ids.back(), kept_id) << "it sorts last";
        for (int i = 0; i < last; i++)
            ASSERT_EQ(item(i).in, slot_->plan->ids[i]) << i;
        if (!pass) {
            ASSERT_EQ(ui_schdrec_reload_plan(ctx_), RECLIST_ITEMS_MAX);
        }
    }
}

/* The stop goes out from a worker, which ends once a status confirms it. */
TEST_F(ScheduleModelTest, ChannelStopStopsTheRecordChannel)
{
    {
        auto w = sim().lock();
        // The simulated channel starts at status -1 and speed 1; the stop must bring its status to
        // 0.
        w->channel.status = -1;
        w->channel.speed = 1;
    }
    stderr_capture capture;
    // The stop runs on a worker, so the test waits for the Stop call, then polls until
    // runtime.f_running drops; test_ms scales both limits.
    EXPECT_EQ(schdrec_channel_stop(ctx_), 0);
    EXPECT_TRUE(sim().wait_calls("VeltroxIO.Stop", 1, test_ms(5000)));
    const gint64 until = g_get_monotonic_time() + test_ms(10000) * 1000LL;
    while (ctx_->runtime.f_running && g_get_monotonic_time() < until)
        g_usleep(10000);
    EXPECT_EQ(ctx_->runtime.f_running, 0) << "the stop confirmed";
    // After the join, exactly one Stop was sent, the channel status is 0, runtime.idx is -1 and
    // the stop was logged to stderr.
    app_worker_join(ctx_);
    EXPECT_EQ(calls("VeltroxIO.Stop").size(), 1u);
    EXPECT_EQ(sim().lock()->channel.status, 0);
    EXPECT_EQ(ctx_->runtime.idx, -1);
    EXPECT_NE(capture.take().find("schdrec_channel_stop:"), std::string::npos);
}

} // namespace
