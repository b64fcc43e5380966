/*
 * Drives the veltrox client's schedule calls against the simulator fixture and checks both what
 * goes on the wire and what the client hands back. Each test either seeds the simulator's schedule
 * under its lock or overrides one method's reply. It then calls the client and compares the
 * returned structs, the recorded parameters or the lines captured from stderr. list_items and
 * free_items must be used as a pair: the first keeps the items and frees only the outer array, and
 * the second frees each item. The reply-seen test keeps one veltrox_reply_seen_t across many
 * listings, and it is forgotten when the test ends.
 */
#include "client/veltrox.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using sim::i4;
using sim::i8;
using sim::str;

class Schedule : public SimTest {
protected:
    /* An item as the simulator keeps it, with `calc` set as given. */
    static sim::sched_item planned(int id, int64_t calc, const std::string &title)
    {
        // path, mode and enc get fixed values that later checks compare against, for example
        // items[2]->mode against "1080i50"; id, calc and title come from the caller.
        sim::sched_item i;
        i.id = id;
        i.calc = calc;
        i.title = title;
        i.path = "/media/rec";
        i.mode = "1080i50";
        i.enc = "xdcam50";
        i.duration = 60;
        return i;
    }

    std::vector<veltrox_sched_item_t *> list_items(int *result)
    {
        // Starting from the non-null pointer 1 lets the check below tell whether a failed call
        // really set the array to nullptr, rather than leaving it alone.
        veltrox_sched_item_t **items = (veltrox_sched_item_t **)1;
        *result = veltrox_sched_item_list(url(), &items);
        std::vector<veltrox_sched_item_t *> out;
        // The loop runs only for a positive result, so a negative result gives an empty vector.
        for (int k = 0; k < *result; k++)
            out.push_back(items[k]);
        if (*result < 0) {
            EXPECT_EQ(items, nullptr) << "a failed list hands nothing out";
        }
        // Only the outer array is freed here, because the items now belong to the returned vector;
        // after a failure items is nullptr and free does nothing.
        free(items);
        return out;
    }

    static void free_items(std::vector<veltrox_sched_item_t *> &items)
    {
        // Each item is its own heap block; clearing the vector afterwards keeps a second call from
        // freeing them twice.
        for (auto *i : items)
            free(i);
        items.clear();
    }
};

TEST_F(Schedule, AddSendsSixteenTypedParametersInOrder)
{
    veltrox_sched_item_t item;
    // Zeroing first leaves calc, id and any other unset member empty, so only the sixteen fields
    // set below carry data.
    memset(&item, 0, sizeof(item));
    item.min = 1;
    item.hour = 2;
    item.day = 3;
    item.weekday = 4;
    item.month = 5;
    item.year = 6;
    item.enabled = 1;
    item.duration = 600;
    // A negative tc shows that the value travels signed, as i4(-1).
    item.tc = -1;
    strlcpy(item.title, "news", sizeof(item.title));
    strlcpy(item.path, "/media/rec", sizeof(item.path));
    strlcpy(item.mode, "1080i50", sizeof(item.mode));
    strlcpy(item.enc, "xdcam50", sizeof(item.enc));
    item.start_time = 32400;
    strlcpy(item.transfer, "archive", sizeof(item.transfer));
    strlcpy(item.prefix, "daily_", sizeof(item.prefix));

    EXPECT_EQ(veltrox_sched_item_add(url(), &item), 0);
    // The six date fields go out as i8, and the rest go out as i4 or strings in struct order;
    // swapping two fields of the same type would still fail this comparison.
    EXPECT_EQ(params_of("VeltroxSched.SchedAddItem"),
              (std::vector<sim::value>{i8(1), i8(2), i8(3), i8(4), i8(5), i8(6), i4(1), i4(600),
                                       i4(-1), str("news"), str("/media/rec"), str("1080i50"),
                                       str("xdcam50"), i4(32400), str("archive"),
                                       str("daily_")}));
    // The simulator stored the item, down to the last parameter, prefix.
    auto w = sim().lock();
    ASSERT_EQ(w->schedule.items.size(), 1u);
    EXPECT_EQ(w->schedule.items[0].prefix, "daily_");
}

TEST_F(Schedule, ItemsComeSortedByCalcAndKeepOptionalMembersOneByOne)
{
    {
        auto w = sim().lock();
        // Items are stored out of calc order (300, 100, 200), so the sort of the listing is
        // visible.
        w->schedule.items.push_back(planned(1, 300, "late"));
        w->schedule.items.push_back(planned(2, 100, "early"));
        sim::sched_item mid = planned(3, 200, "middle");
        mid.transfer = "archive"; /* no prefix: the simulator leaves "prefix" out */
        mid.start_time = 3600;
        w->schedule.items.push_back(mid);
    }

    int n = 0;
    auto items = list_items(&n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(items[0]->calc, 100);
    EXPECT_EQ(items[1]->calc, 200);
    EXPECT_EQ(items[2]->calc, 300);
    EXPECT_STREQ(items[0]->title, "early");
    EXPECT_EQ(items[0]->id, 2);
    EXPECT_STREQ(items[1]->transfer, "archive");
    // The member the reply left out comes back as an empty string, while its neighbours transfer
    // and start_time are filled.
    EXPECT_STREQ(items[1]->prefix, "");
    EXPECT_EQ(items[1]->start_time, 3600);
    EXPECT_STREQ(items[2]->mode, "1080i50");
    free_items(items);
}

TEST_F(Schedule, BadItemsFailTheWholeListWhileBadOptionalMembersOnlyEmptyTheirField)
{
    // reply_value gives the struct the simulator would send for this item, so each case edits one
    // member of a fresh copy.
    const sim::value good = planned(7, 50, "good").reply_value();
    // Required members (calc, mode, and id as an integer) fail the whole list with -14; an
    // optional member of the wrong type only empties that field, so the count stays 2.
    struct bad_case {
        const char *member;
        sim::value replacement; /* nil: the member is left out */
        int want;
    } cases[] = {
        {"calc", sim::nil(), -14},
        {"mode", sim::nil(), -14},
        {"id", str("7"), -14},
        {"start_time", str("09:00"), 2},
        {"prefix", i4(3), 2},
    };
    for (const auto &c : cases) {
        sim::value second = good;
        // A nil replacement means the member is erased; anything else overwrites it with a value
        // of the wrong type.
        if (c.replacement.kind == sim::kind::nil)
            second.members.erase(c.member);
        else
            second.members[c.member] = c.replacement;
        sim().reply_with("VeltroxSched.SchedListItems",
                         sim::st({{"result", i4(0)}, {"list", sim::arr({good, second})}}));

        // Both kinds of failure write the decompose line, which is checked after the call.
        stderr_capture err;
        int n = 0;
        auto items = list_items(&n);
        EXPECT_EQ(n, c.want) << c.member;
        EXPECT_NE(err.take().find("xmlrpc_decompose_value failed"), std::string::npos)
            << c.member;
        // Only a list that survived can be read; items[1] is the edited copy, whose bad optional
        // field must read as 0 or "".
        if (n == 2) {
            EXPECT_STREQ(items[1]->title, "good");
            EXPECT_EQ(items[1]->start_time, 0);
            EXPECT_STREQ(items[1]->prefix, "");
        }
        free_items(items);
    }

    /* A negative result is handed back with its line and no list. */
    sim().reply_with("VeltroxSched.SchedListItems", sim::st({{"result", i4(-5)}}));
    // The capture opened in the loop has gone out of scope, so a new one is needed for the line of
    // the negative result.
    stderr_capture err;
    int n = 0;
    list_items(&n);
    EXPECT_EQ(n, -5);
    EXPECT_NE(err.take().find("veltrox_sched_item_list: VeltroxSched.SchedListItems return -5"),
              std::string::npos);
}

/* A listing whose reply is the kept one, byte for byte, is not read again;
 * a reply that differs in a single byte is. */
TEST_F(Schedule, AListingAnsweredWithTheKeptBytesIsNotReadAgain)
{
    {
        auto w = sim().lock();
        w->schedule.items.push_back(planned(1, 300, "late"));
        w->schedule.items.push_back(planned(2, 100, "early"));
        w->schedule.items.push_back(planned(3, 200, "middle"));
    }
    // Zero-initialised, so nothing is kept yet; the unique_ptr calls veltrox_reply_seen_forget
    // when the test ends, even after an early ASSERT return.
    veltrox_reply_seen_t seen = {};
    std::unique_ptr<veltrox_reply_seen_t, decltype(&veltrox_reply_seen_forget)> forget(
        &seen, veltrox_reply_seen_forget);
    struct listing {
        int r, same;
        std::vector<std::string> titles;
    };
    auto list = [&] {
        veltrox_sched_item_t **items = (veltrox_sched_item_t **)1;
        listing l;
        // -1 is neither 0 nor 1, so the checks show whether the call set same at all.
        l.same = -1;
        // same is 1 when the reply's bytes equal the kept ones; then r is the kept count and no
        // array is handed out.
        l.r = veltrox_sched_item_list_seen(url(), &seen, &items, &l.same);
        // items is nullptr when the reply was not read, hence the guard in both loops.
        for (int k = 0; items && k < l.r; k++)
            l.titles.push_back(std::string(items[k]->title) + (items[k]->enabled ? "" : " off"));
        for (int k = 0; items && k < l.r; k++)
            free(items[k]);
        if (l.same)
            EXPECT_EQ(items, nullptr) << "a listing not read hands nothing out";
        free(items);
        return l;
    };
    const std::vector<std::string> sorted = {"early", "middle", "late"};

    // The first listing has nothing to match, so it is read, sorted by calc (100, 200, 300) and
    // kept.
    listing first = list();
    EXPECT_EQ(first.r, 3);
    EXPECT_EQ(first.same, 0);
    EXPECT_EQ(first.titles, sorted);
    listing again = list();
    EXPECT_EQ(again.r, 3) << "the kept listing's count";
    EXPECT_EQ(again.same, 1);
    EXPECT_TRUE(again.titles.empty());

    /* One byte of one item: "1" to "0". */
    sim().lock()->schedule.find(3)->enabled = 0;
    listing changed = list();
    EXPECT_EQ(changed.same, 0);
    EXPECT_EQ(changed.titles, (std::vector<std::string>{"early", "middle off", "late"}));
    // The listing read just now replaced the kept bytes, so asking again matches.
    EXPECT_EQ(list().same, 1) << "the changed listing is the one kept";
    sim().lock()->schedule.find(3)->enabled = 1;
    // Setting enabled back makes the reply differ from the kept one, so it is read again.
    EXPECT_EQ(list().same, 0) << "back as it was: read again";

    /* A reply that gives no plan keeps none: the plan after it is read,
     * though its bytes are those kept before. */
    sim::value bad_item = planned(7, 50, "bad").reply_value();
    // Without calc the item cannot be read, as in the bad-item cases above.
    bad_item.members.erase("calc");
    const struct {
        const char *what;
        std::function<void()> arm;
        int r;
    } failures[] = {
        {"a fault", [&] { sim().fault("VeltroxSched.SchedListItems", 4, "busy"); }, -14},
        {"an item it cannot read",
         [&] {
             sim().reply_with("VeltroxSched.SchedListItems",
                              sim::st({{"result", i4(0)}, {"list", sim::arr({bad_item})}}));
         },
         -14},
        {"a negative result",
         [&] {
             sim().reply_with("VeltroxSched.SchedListItems", sim::st({{"result", i4(-5)}}));
         },
         -5},
    };
    // Each round starts from a kept listing and arms one failure. The failed call must report same
    // 0, and after the override is cleared, the byte-identical reply must be read in full with r
    // 3.
    for (const auto &f : failures) {
        ASSERT_EQ(list().same, 1) << f.what;
        f.arm();
        stderr_capture err;
        listing failed = list();
        EXPECT_EQ(failed.r, f.r) << f.what;
        EXPECT_EQ(failed.same, 0) << f.what;
        sim().clear_overrides("VeltroxSched.SchedListItems");
        listing after = list();
        EXPECT_EQ(after.same, 0) << f.what;
        EXPECT_EQ(after.r, 3) << f.what;
        EXPECT_EQ(after.titles, sorted) << f.what;
    }

    /* A service that does not answer leaves the kept listing. */
    sim().hang();
    veltrox_call_timeout_set(300);
    {
        stderr_capture err;
        listing silent = list();
        EXPECT_EQ(silent.r, -14);
        EXPECT_EQ(silent.same, 0);
    }
    veltrox_call_timeout_set(0);
    sim().resume();
    veltrox_marks_clear();
    // Unlike the failures above, the unanswered call left the kept listing in place, so the same
    // bytes are not read again.
    EXPECT_EQ(list().same, 1);
    // Forgetting drops the kept body, shown by the null pointer, so the next listing is read
    // afresh.
    veltrox_reply_seen_forget(&seen);
    EXPECT_EQ(seen.body, nullptr);
    EXPECT_EQ(list().same, 0) << "nothing kept once forgotten";
}

TEST_F(Schedule, LongTextsAreCutOnAWholeCharacter)
{
    std::string title;
    // The title is 400 bytes of two-byte characters. A 259-byte cut would end inside the 130th
    // character, so the client stops at 258 bytes, the end of the 129th.
    for (int k = 0; k < 200; k++)
        title += "\xc3\xa9"; /* é, two bytes: 259 would split one */
    {
        auto w = sim().lock();
        w->schedule.items.push_back(planned(1, 10, title));
    }
    int n = 0;
    auto items = list_items(&n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(std::string(items[0]->title), title.substr(0, 258));
    free_items(items);
}

TEST_F(Schedule, LogsComeInReplyOrder)
{
    {
        auto w = sim().lock();
        // Stored in calc order 300, 100, 200; the log listing must keep this order and not sort.
        for (int64_t calc : {300, 100, 200}) {
            sim::sched_log l;
            l.calc = calc;
            l.start = calc + 1;
            l.origin = "/media/rec/news" + std::to_string(calc);
            l.status = -5;
            w->schedule.logs.push_back(l);
        }
    }
    veltrox_sched_log_t **logs = nullptr;
    ASSERT_EQ(veltrox_sched_log_list(url(), &logs), 3);
    EXPECT_EQ(logs[0]->calc, 300);
    EXPECT_EQ(logs[1]->calc, 100);
    EXPECT_EQ(logs[2]->calc, 200);
    EXPECT_EQ(logs[1]->start, 101);
    EXPECT_EQ(logs[1]->status, -5);
    EXPECT_STREQ(logs[2]->origin, "/media/rec/news200");
    for (int k = 0; k < 3; k++)
        free(logs[k]);
    free(logs);

    /* An empty log is an empty array, not a failure. */
    sim().lock()->schedule.logs.clear();
    // With no entries the count is 0, and the array is still allocated.
    ASSERT_EQ(veltrox_sched_log_list(url(), &logs), 0);
    EXPECT_NE(logs, nullptr);
    free(logs);
}

TEST_F(Schedule, StateIsIdleWithTheNextStartThenRecordingUntilStopped)
{
    // Integer division rounds down to a whole multiple of 86400, so day is a midnight in epoch
    // seconds.
    const int64_t day = 1'800'000'000 / 86400 * 86400; /* a midnight */
    {
        auto w = sim().lock();
        w->seconds = (double)(day + 1000);
        // start_time 1060 seconds after midnight is 60 s after now (day + 1000), and the recording
        // lasts 120 s.
        sim::sched_item i = planned(0, 0, "news");
        i.start_time = 1060;
        i.duration = 120;
        w->schedule.add(i, w->now());
    }

    veltrox_sched_state_t s;
    // Filling every byte with 0x5a shows which fields get_state really writes.
    memset(&s, 0x5a, sizeof(s));
    ASSERT_EQ(veltrox_sched_get_state(url(), &s), 0);
    EXPECT_EQ(s.r, 0);
    EXPECT_EQ(s.t_now, day + 1000);
    EXPECT_EQ(s.idle.t_next, day + 1060);
    EXPECT_EQ(std::string(s.idle.s_next), sim::sched_time_text(day + 1060));

    sim().advance(25 * 90); /* 90 s at 25 frames a second: recording since 30 s */
    ASSERT_EQ(veltrox_sched_get_state(url(), &s), 1);
    EXPECT_EQ(s.r, 1);
    EXPECT_EQ(s.rec.status, 1);
    EXPECT_EQ(s.rec.t_start, day + 1060);
    // The end is start plus duration: 1060 + 120 = 1180.
    EXPECT_EQ(s.rec.t_end, day + 1180);
    EXPECT_EQ(s.rec.duration, 120);
    EXPECT_EQ(std::string(s.rec.s_end), sim::sched_time_text(day + 1180));

    /* Trimmed by a minute, then stopped: one log entry of the 30 s recorded. */
    EXPECT_EQ(veltrox_sched_expand_curr(url(), -60), 0);
    ASSERT_EQ(veltrox_sched_get_state(url(), &s), 1);
    EXPECT_EQ(s.rec.t_end, day + 1120);
    // 0 stops the recording now, at day + 1090, so the log shows 30 s and the next start moves to
    // the same time on the next day.
    EXPECT_EQ(veltrox_sched_expand_curr(url(), 0), 0);
    EXPECT_EQ(veltrox_sched_get_state(url(), &s), 0);
    EXPECT_EQ(s.idle.t_next, day + 86400 + 1060);
    // With nothing recording, expanding the current recording gives -16.
    EXPECT_EQ(veltrox_sched_expand_curr(url(), 0), -16);

    veltrox_sched_log_t **logs = nullptr;
    ASSERT_EQ(veltrox_sched_log_list(url(), &logs), 1);
    EXPECT_EQ(logs[0]->start, day + 1060);
    EXPECT_EQ(logs[0]->duration, 30);
    EXPECT_EQ(logs[0]->status, 2);
    free(logs[0]);
    free(logs);

    /* A service that is down fails every call. */
    sim().lock()->schedule.down = true;
    // The failed call zeroes the struct instead of leaving the earlier t_now.
    EXPECT_EQ(veltrox_sched_get_state(url(), &s), -14);
    EXPECT_EQ(s.r, 0);
    EXPECT_EQ(s.t_now, 0);
}

TEST_F(Schedule, EnableDeleteAndGetChangeAndReadThePlan)
{
    int id = 0;
    {
        auto w = sim().lock();
        // add returns the id the simulator assigned, and that id is what the client calls use
        // below.
        id = w->schedule.add(planned(0, 0, "news"), w->now());
    }
    EXPECT_EQ(veltrox_sched_item_enable(url(), id, 0), 0);
    EXPECT_EQ(sim().lock()->schedule.items[0].enabled, 0);

    veltrox_sched_item_t *item = nullptr;
    ASSERT_EQ(veltrox_sched_item_get(url(), id, &item), 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->id, id);
    EXPECT_EQ(item->enabled, 0);
    EXPECT_STREQ(item->title, "news");
    free(item);

    EXPECT_EQ(veltrox_sched_item_del(url(), id), 0);
    EXPECT_TRUE(sim().lock()->schedule.items.empty());
    // A second delete finds no item and gives -2.
    EXPECT_EQ(veltrox_sched_item_del(url(), id), -2);
    // Pointer 1 shows that the failed get writes nullptr rather than leaving the argument alone.
    item = (veltrox_sched_item_t *)1;
    EXPECT_EQ(veltrox_sched_item_get(url(), id, &item), -2);
    EXPECT_EQ(item, nullptr);
}

} // namespace
