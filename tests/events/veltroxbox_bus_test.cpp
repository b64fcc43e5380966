/*
 * Drives the client's bus calls against the XML-RPC simulator: each call sends typed parameters
 * for one VeltroxBox method and decodes the reply's state into the veltroxbox_bus_state_t record
 * the caller passes. Events travel as their text line, sent compressed in base64 and read back
 * from a compressed or a plain reply member. The Bus fixture reuses one state record across a
 * test's calls and arranges bus 0 through the locked simulator world, then checks recorded calls,
 * decoded records, what refusals leave in out-parameters and the lines on stderr. Library list
 * helpers and the playlist name rule run without a server.
 */
#include "events/veltroxbox.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/strl.h"
#include "client/xmlrpc_guard.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

namespace {

using sim::arr;
using sim::b64;
using sim::i4;
using sim::i8;
using sim::st;
using sim::str;

// veltroxbox_event_destroy takes the address of an event pointer, so the deleter hands it the
// address of its own copy.
struct event_deleter {
    void operator()(veltroxbox_event_t *e) const { veltroxbox_event_destroy(&e); }
};
using event_ptr = std::unique_ptr<veltroxbox_event_t, event_deleter>;

// Renders the event's text form for comparison, giving "<null>" when no buffer comes back so a
// failed compose reads as a mismatch; the buffer is released with free.
std::string line_of(const veltroxbox_event_t *e)
{
    char *buf = NULL;
    veltroxbox_event_compose_string(e, &buf);
    std::string line = buf ? buf : "<null>";
    free(buf);
    return line;
}

/* All fifteen fields of the text form set, two pairs among them. */
event_ptr full_event(const char *media_id = "news/open")
{
    event_ptr e(veltroxbox_event_create());
    strlcpy(e->start_time, "10:00:00:00", sizeof(e->start_time));
    e->start_type = 'F';
    strlcpy(e->mark_in, "00:00:01:00", sizeof(e->mark_in));
    strlcpy(e->mark_out, "00:00:10:24", sizeof(e->mark_out));
    strlcpy(e->duration, "00:00:10:00", sizeof(e->duration));
    e->event_type = 'V';
    strlcpy(e->media_id, media_id, sizeof(e->media_id));
    strlcpy(e->title, "Opening", sizeof(e->title));
    strlcpy(e->assets, "logo+clock", sizeof(e->assets));
    strlcpy(e->fixed_time, "10:00:05:00", sizeof(e->fixed_time));
    strlcpy(e->tag, "NEWS", sizeof(e->tag));
    strlcpy(e->audio_map, "10234567", sizeof(e->audio_map));
    strlcpy(e->audio_amp, "-3.0dB", sizeof(e->audio_amp));
    strlcpy(e->ar, "16:9", sizeof(e->ar));
    veltroxbox_event_t *raw = e.get();
    veltroxbox_event_add_meta(&raw, "headline", "Rain\tand wind");
    veltroxbox_event_add_meta(&raw, "x@A#0", "1");
    return e;
}

/* zlib data of exactly these bytes. */
std::string zlib_of(const std::string &bytes)
{
    uLongf len = compressBound((uLong)bytes.size());
    std::string out(len, '\0');
    EXPECT_EQ(compress((Bytef *)&out[0], &len, (const Bytef *)bytes.data(), (uLong)bytes.size()), Z_OK);
    out.resize(len);
    return out;
}

/* An event line as the simulator keeps it: only the fields it reads. */
std::string bus_line(const std::string &media_id, const std::string &title = "t")
{
    return "09:00:00:00\t \t\t\t00:00:01:00\tV\t" + media_id + "\t" + title + "\t";
}

class Bus : public SimTest {
protected:
    // Every call in a test writes its decoded state here, and checks read it after the call that
    // filled it.
    veltroxbox_bus_state_t s = {};

    // The reference points into the locked world, so it must not outlive the lock held by w.
    sim::box_bus &bus(sim::server::locked_world &w) { return w->box.buses[0]; }

    /* Puts events with these media ids on bus 0. */
    void fill(const std::vector<std::string> &ids)
    {
        auto w = sim().lock();
        for (const std::string &id : ids)
            bus(w).events.push_back(w->box.make_event(bus_line(id)));
    }
};

/* Sent and read back, compressed and plain, an event keeps its fifteen
 * fields; the server's flags, system id, start and amendment come from the
 * reply's state. */
TEST_F(Bus, InsertedEventReadsBackFromBothReplyForms)
{
    event_ptr sent = full_event();
    fill({"first"});
    ASSERT_EQ(veltroxbox_insert_event(url(), 0, 0, sent.get(), &s), 0);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.amend, 1);

    int64_t sys_id;
    {
        auto w = sim().lock();
        sim::box_event &e = bus(w).events[0];
        EXPECT_EQ(e.line, line_of(sent.get())); /* the text reached the server whole */
        e.flags = 128;
        e.start = 1765700000123;
        sys_id = e.sys_id;
        bus(w).amend = 41;
    }

    // The simulator's compressed switch chooses which reply member carries the event, so one loop
    // covers both decoders.
    for (bool compressed : {true, false}) {
        sim().lock()->box.compressed = compressed;
        veltroxbox_event_t *got = NULL;
        ASSERT_EQ(veltroxbox_get_event(url(), 0, 0, &got, &s), 0) << compressed;
        event_ptr hold(got);
        EXPECT_EQ(line_of(got), line_of(sent.get())) << compressed;
        EXPECT_EQ(got->flags, 128);
        EXPECT_EQ(got->sys_id, sys_id);
        EXPECT_EQ(got->start, 1765700000123);
        EXPECT_EQ(got->amend, 41);
        EXPECT_EQ(s.er[VELTROXBOX_BUS_STATE_ER_IDX], 0);
    }
    // Only the last read's parameters are matched against "ii"; the count shows both forms were
    // fetched.
    auto last = calls("VeltroxBox.GetEvent").back().params;
    ASSERT_EQ(calls("VeltroxBox.GetEvent").size(), 2u);
    EXPECT_TRUE(sim::params_match(last, "ii"));
}

/* The parameters of every method as the server sees them, with their wire
 * types, and each function's result. Base64 parameters are compared by
 * what they inflate to. */
struct typed_case {
    const char *method;
    std::function<int(char *url, veltroxbox_bus_state_t *s)> call;
    std::vector<sim::value> want;
    int result;
};

// Bus 0 holds a, b and c, the same list saved as playlist day.ply and as snapshot 0, so the
// playlist and snapshot methods have something to act on. Each case must record exactly one
// request, with the listed method and parameters.
TEST_F(Bus, EveryMethodSendsItsTypedParameters)
{
    fill({"a", "b", "c"});
    {
        auto w = sim().lock();
        w->box.playlists["day.ply"] = bus(w).events;
        bus(w).snapshots[0] = bus(w).events;
        bus(w).next_snapshot = 1;
        bus(w).curr = 1;
    }
    event_ptr e = full_event();
    const std::string text = line_of(e.get());
    // GetEvents2 writes the indexes it reads back into this array, which ResetEventsTC before it
    // and DeleteEvents after it both send as 2 and 0.
    int64_t two[] = {2, 0};
    // Static storage lets the captureless lambdas below name these arrays.
    static char io[] = "http://127.0.0.1:1/RPC2", name[] = "day.ply", key[] = "c";
    veltroxbox_event_t *one = NULL;
    veltroxbox_event_t *pair[2] = {NULL, NULL};
    char **names = NULL;
    veltroxbox_event_t *flagged = NULL;
    veltroxbox_bus_lib_list_t bl = {};

    // The cases run in order against one simulated bus, so later ones see the bus, playlists and
    // snapshots as earlier ones left them.
    const typed_case cases[] = {
        {"VeltroxBox.GetState", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_get_state(u, 0, s); },
         {i4(0)}, 0},
        {"VeltroxBox.InsertEvent", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_insert_event(u, 0, 1, e.get(), s); },
         {i4(0), b64(text), i8(1)}, 0},
        {"VeltroxBox.InsertEvent2", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_insert_event2(u, 0, -1, e.get(), s); },
         {i4(0), b64(text), i8(-1)}, 0},
        {"VeltroxBox.UpdateEvent", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_update_event(u, 0, 2, e.get(), s); },
         {i4(0), b64(text), i8(2)}, 0},
        {"VeltroxBox.UpdateEvent2", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_update_event2(u, 0, 1, e.get(), s); },
         {i4(0), b64(text), i8(1)}, 0},
        {"VeltroxBox.ResetEventsTC", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_reset_tc_event(u, 0, 2, two, s); },
         {i4(0), arr({arr({i8(2)}), arr({i8(0)})})}, 0},
        {"VeltroxBox.Run", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_run(u, 0, 1, s); },
         {i4(0), i4(1)}, 0},
        {"VeltroxBox.TakeN", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_take_n(u, 0, 2, s); },
         {i4(0), i4(2)}, 0},
        {"VeltroxBox.Fallback", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_fallback(u, 0, s); },
         {i4(0)}, 0},
        {"VeltroxBox.Take", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_take(u, 0, s); },
         {i4(0)}, 0},
        {"VeltroxBox.Preview", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_preview(u, 0, 1, io, s); },
         {i4(0), i8(1), str(io)}, 0},
        {"VeltroxBox.SearchEvent", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_search_event(u, 0, key, 0, 3, s); },
         {i4(0), str("c"), i4(0), i4(3)}, 3},
        {"VeltroxBox.TrimPadEvent", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_trimpad_event(u, 0, -5, s); },
         {i4(0), i4(-5)}, 0},
        {"VeltroxBox.ErrorFlagList", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_absent_list(u, 0, &flagged, s); },
         {i4(0), i4(128)}, 0},
        {"VeltroxBox.LibList", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_lib_list(u, 0, 2, &bl, s); },
         {i4(0), i4(2)}, 0},
        {"VeltroxBox.GetEvents2", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_get_events2(u, 0, 2, two, pair, s); },
         {i4(0), arr({arr({i8(2)}), arr({i8(0)})})}, 2},
        {"VeltroxBox.SavePlaylist", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_save_playlist(u, 0, name, s); },
         {i4(0), str(name)}, 0},
        {"VeltroxBox.AppendPlaylist", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_append_playlist(u, 0, name, s); },
         {i4(0), str(name)}, 0},
        {"VeltroxBox.ListPlaylists", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_list_playlists(u, 0, &names, s); },
         {i4(0)}, 1},
        {"VeltroxBox.SnapshotNew", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_snapshot_new(u, 0, s); },
         {i4(0)}, 1},
        {"VeltroxBox.SnapshotCurr", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_snapshot_curr(u, 0, s); },
         {i4(0)}, 2},
        {"VeltroxBox.SnapshotLoad", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_snapshot_load(u, 0, name, s); },
         {i4(0), str(name)}, 3},
        {"VeltroxBox.SnapshotAddEvent", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_snapshot_add_event(u, 0, 1, e.get(), s); },
         {i4(0), i4(1), str(text)}, 0},
        {"VeltroxBox.SnapshotGetEvent", [&](char *u, veltroxbox_bus_state_t *s) {
             // Frees any earlier result first; one starts NULL, and the event read here is the one
             // checked after the loop.
             veltroxbox_event_destroy(&one);
             return veltroxbox_snapshot_get_event(u, 0, 1, 0, &one, s); },
         {i4(0), i4(1), i4(0)}, 0},
        {"VeltroxBox.SnapshotSave", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_snapshot_save(u, 0, 1, name, s); },
         {i4(0), i4(1), str(name)}, 0},
        {"VeltroxBox.SnapshotDestroy", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_snapshot_destroy(u, 0, 1, s); },
         {i4(0), i4(1)}, 0},
        {"VeltroxBox.DeleteEvents", [&](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_delete_event(u, 0, 2, two, s); },
         {i4(0), arr({arr({i8(2)}), arr({i8(0)})})}, 0},
        {"VeltroxBox.DeleteEvents2", [](char *u, veltroxbox_bus_state_t *s) {
             // DeleteEvents2 with id 1 is the one refusal in the table: -2, with its line on
             // stderr and no count check.
             int64_t ids[] = {1};
             return veltroxbox_delete_event2(u, 0, 1, ids, s); },
         {i4(0), arr({arr({i8(1)})})}, -2},
        {"VeltroxBox.LoadPlaylist", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_load_playlist(u, 0, name, s); },
         {i4(0), str(name)}, 0},
        {"VeltroxBox.ClosePlaylist", [](char *u, veltroxbox_bus_state_t *s) { return veltroxbox_close_playlist(u, 0, s); },
         {i4(0)}, 0},
    };

    stderr_capture err; /* the one -2 writes its line */
    for (const typed_case &c : cases) {
        // Cleared before each case so the recorded calls hold only this case's request.
        sim().clear_calls();
        EXPECT_EQ(c.call(url(), &s), c.result) << c.method;
        std::vector<sim::call> seen = sim().calls();
        ASSERT_EQ(seen.size(), 1u) << c.method;
        EXPECT_EQ(seen[0].method, c.method);
        std::vector<sim::value> got = seen[0].params;
        ASSERT_EQ(got.size(), c.want.size()) << c.method;
        for (size_t k = 0; k < got.size(); k++) {
            // The expected side holds the plain text, so only the sent base64 is inflated before
            // comparing; a failed inflate is reported as well.
            if (got[k].kind == sim::kind::base64 && c.want[k].kind == sim::kind::base64) {
                std::string inflated;
                EXPECT_TRUE(sim::box_inflate(got[k].s, &inflated)) << c.method;
                got[k].s = inflated;
            }
            EXPECT_EQ(got[k], c.want[k]) << c.method << " parameter " << k;
        }
        if (c.result >= 0) { /* every answer but a refusal brings the bus's count */
            EXPECT_EQ(s.count, (int64_t)sim().lock()->box.buses[0].events.size()) << c.method;
        }
    }

    /* What the lists and the snapshot brought. */
    ASSERT_NE(names, nullptr);
    // ListPlaylists gave the one playlist saved in the setup, ended by NULL.
    EXPECT_STREQ(names[0], "day.ply");
    EXPECT_EQ(names[1], nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(line_of(one), text);
    EXPECT_EQ(two[0], 2); /* the index of the event read first */
    EXPECT_EQ(sim().lock()->box.buses[0].trimpad, -5);
    EXPECT_EQ(sim().lock()->box.buses[0].preview_url, io);
    EXPECT_EQ(count_of(err.take(), "return -2 (No such file or directory)\n"), 1);
    for (char **p = names; *p; p++)
        free(*p);
    free(names);
    // ErrorFlagList went out with flag 128 from veltroxbox_absent_list; its list is one block
    // released with free, unlike the events read singly.
    free(flagged);
    veltroxbox_event_destroy(&one);
    veltroxbox_event_destroy(&pair[0]);
    veltroxbox_event_destroy(&pair[1]);
    veltroxbox_bus_lib_release(&bl);
}

/* The state decoder over what a server may send. */
struct state_case {
    const char *what;
    std::function<void(sim::box_bus &)> arrange;
    std::function<void(const veltroxbox_bus_state_t &)> check;
    int result;
};

// Each case starts from a default bus and a record filled with 0x5a bytes, so a member the decoder
// did not write would show the pattern. A refusal must write exactly one line naming the decoder;
// a success writes none.
TEST_F(Bus, StateTable)
{
    // The last playlist keeps 31 of 40 characters, as curr_remain does below.
    const std::string forty(40, 'p');
    const state_case cases[] = {
        {"optional members absent",
         [](sim::box_bus &) {},
         [](const veltroxbox_bus_state_t &s) {
             EXPECT_STREQ(s.last_playlist, "");
             EXPECT_STREQ(s.absent_remain, "");
             EXPECT_STREQ(s.type_C_remain, "");
             EXPECT_STREQ(s.type_L_remain, "");
             // The time reads 00:00:00:00 from a default bus, not the fill pattern.
             EXPECT_STREQ(s.time, "00:00:00:00");
         },
         0},
        {"optional members present",
         [](sim::box_bus &b) {
             b.last_playlist = "day.ply";
             b.remains = {{"absent_remain", "00:01:00:00"},
                          {"type_C_remain", "00:02:00:00"},
                          {"type_L_remain", "00:03:00:00"}};
         },
         [](const veltroxbox_bus_state_t &s) {
             EXPECT_STREQ(s.last_playlist, "day.ply");
             EXPECT_STREQ(s.absent_remain, "00:01:00:00");
             EXPECT_STREQ(s.type_C_remain, "00:02:00:00");
             EXPECT_STREQ(s.type_L_remain, "00:03:00:00");
         },
         0},
        {"a 40-character last playlist keeps 31",
         [&](sim::box_bus &b) { b.last_playlist = forty; },
         [&](const veltroxbox_bus_state_t &s) { EXPECT_EQ(s.last_playlist, forty.substr(0, 31)); },
         0},
        {"every member in its place",
         [](sim::box_bus &b) {
             b.running = 1;
             // A value needing more than 32 bits must come back whole in amend.
             b.amend = 1LL << 40;
             b.time = "12:00:00:00";
             b.curr_remain = std::string(40, 'c');
             b.ply_remain = "01:00:00:00";
             b.lib_queued_count = 3;
             b.lib_absent_count = 4;
             b.lib_present_count = 5;
             b.ply_stat_flag_range = 6;
             b.ply_stat_flag_subclip = 7;
         },
         [](const veltroxbox_bus_state_t &s) {
             EXPECT_EQ(s.f_running, 1);
             EXPECT_EQ(s.amend, 1LL << 40);
             EXPECT_STREQ(s.time, "12:00:00:00");
             EXPECT_EQ(std::string(s.curr_remain), std::string(31, 'c'));
             EXPECT_STREQ(s.ply_remain, "01:00:00:00");
             EXPECT_EQ(s.lib_queued_count, 3);
             EXPECT_EQ(s.lib_absent_count, 4);
             EXPECT_EQ(s.lib_present_count, 5);
             EXPECT_EQ(s.ply_stat_flag_range, 6);
             EXPECT_EQ(s.ply_stat_flag_subclip, 7);
         },
         0},
        {"an er of seven entries gives its first five",
         [](sim::box_bus &b) { b.er = {1, 2, 3, 4, 5, 6, 7}; },
         [](const veltroxbox_bus_state_t &s) {
             for (int k = 0; k < VELTROXBOX_BUS_STATE_ER_LAST; k++)
                 EXPECT_EQ(s.er[k], k + 1);
         },
         0},
        {"a short er leaves the rest zero",
         [](sim::box_bus &b) { b.er = {9}; },
         [](const veltroxbox_bus_state_t &s) {
             // Only one entry arrived, yet er[4] reads 0 rather than the fill pattern, so the
             // slots not sent are cleared.
             EXPECT_EQ(s.er[0], 9);
             EXPECT_EQ(s.er[4], 0);
         },
         0},
        {"a required member missing stops the decode there",
         [](sim::box_bus &b) {
             b.running = 1;
             b.lib_queued_count = 3;
             b.lib_present_count = 5;
             b.state_omits = {"lib_absent_count"};
         },
         [](const veltroxbox_bus_state_t &s) {
             // Members before the missing lib_absent_count keep their values, while
             // lib_present_count reads 0, neither 5 nor the fill pattern: decoding stops at the
             // gap and leaves later members zeroed.
             EXPECT_EQ(s.f_running, 1);
             EXPECT_EQ(s.lib_queued_count, 3);
             EXPECT_EQ(s.lib_present_count, 0);
         },
         -14},
    };

    for (const state_case &c : cases) {
        {
            auto w = sim().lock();
            bus(w) = sim::box_bus{};
            c.arrange(bus(w));
        }
        memset(&s, 0x5a, sizeof(s));
        stderr_capture err;
        EXPECT_EQ(veltroxbox_get_state(url(), 0, &s), c.result) << c.what;
        c.check(s);
        std::string lines = err.take();
        EXPECT_EQ(count_of(lines, "\n"), c.result < 0 ? 1 : 0) << c.what << ": " << lines;
        if (c.result < 0) {
            EXPECT_NE(lines.find("veltroxbox_get_state/veltroxbox_bus_state_parse: decompose "
                                 "value failed"),
                      std::string::npos);
        }
    }
}

/* The client's own state writer spells every member as the server does. */
TEST_F(Bus, StateWriterMatchesTheServersState)
{
    sim::value theirs;
    {
        auto w = sim().lock();
        sim::box_bus &b = bus(w);
        b.running = 1;
        b.amend = 77;
        b.er = {1, 2, 3, 4, 5};
        b.last_playlist = "day.ply";
        b.remains = {{"absent_remain", "a"}, {"type_C_remain", "c"}, {"type_L_remain", "l"}};
        b.lib_absent_count = 2;
        theirs = b.state();
    }
    ASSERT_EQ(veltroxbox_get_state(url(), 0, &s), 0);

    xmlrpc_env_guard env;
    xmlrpc_value_guard mine(veltroxbox_state2xmlrpc(&env, &s));
    ASSERT_FALSE(env.failed()) << env.env.fault_string;
    EXPECT_EQ(sim::from_xmlrpc(&env, mine.get()), theirs);

    /* And reads back into the same record. */
    veltroxbox_bus_state_t again;
    memset(&again, 0, sizeof(again));
    // The first argument names the caller in the decoder's messages, as veltroxbox_get_state does
    // in the StateTable log line.
    EXPECT_EQ(veltroxbox_bus_state_parse("test", mine.get(), &again), 0);
    EXPECT_EQ(memcmp(&again, &s, sizeof(s)), 0);
}

/* Refusals leave the caller's record and lists as the functions promise. */
TEST_F(Bus, RefusalsLeaveNothingBehind)
{
    stderr_capture err;

    /* Take on an empty bus: -2 and the record untouched. */
    memset(&s, 0x5a, sizeof(s));
    veltroxbox_bus_state_t before = s;
    EXPECT_EQ(veltroxbox_take(url(), 0, &s), -2);
    EXPECT_EQ(memcmp(&before, &s, sizeof(s)), 0);
    EXPECT_NE(err.take().find("veltroxbox_take/parser_std_response: VeltroxBox.Take return -2 "
                              "(No such file or directory)\n"),
              std::string::npos);

    /* An empty playlist list is its NULL end alone. */
    char **names = (char **)1;
    EXPECT_EQ(veltroxbox_list_playlists(url(), 0, &names, &s), 0);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names[0], nullptr);
    free(names);

    /* A list entry without a required member refuses the whole list. */
    fill({"m1", "m2", "m3"});
    {
        auto w = sim().lock();
        for (sim::box_event &e : bus(w).events)
            e.flags = 128;
        // Entry 0 lacks comment, sys_id and flags, all optional: it still lands with an empty
        // title and zero flags, so the title comes from the comment member.
        bus(w).events[0].entry_omits = {"comment", "sys_id", "flags"};
    }
    veltroxbox_event_t *flagged = NULL;
    // Three entries come back in an array ending with a zeroed fourth entry; the whole block is
    // freed with free.
    ASSERT_EQ(veltroxbox_absent_list(url(), 0, &flagged, &s), 3);
    EXPECT_STREQ(flagged[0].media_id, "m1");
    EXPECT_STREQ(flagged[0].start_time, "09:00:00:00");
    EXPECT_STREQ(flagged[0].title, "");
    EXPECT_EQ(flagged[0].flags, 0);
    EXPECT_STREQ(flagged[2].title, "t");
    EXPECT_EQ(flagged[2].flags, 128);
    EXPECT_EQ(flagged[2].sys_id, sim().lock()->box.buses[0].events[2].sys_id);
    EXPECT_EQ(flagged[2].ref, 0);
    EXPECT_STREQ(flagged[3].media_id, ""); /* the zeroed end */
    free(flagged);

    // media_id is required: its absence in entry 2 refuses the whole list with -14, sets the out
    // pointer to NULL over the preset value and writes one line.
    sim().lock()->box.buses[0].events[2].entry_omits = {"media_id"};
    flagged = (veltroxbox_event_t *)1;
    err.take();
    EXPECT_EQ(veltroxbox_errorflag_list(url(), 0, 128, &flagged, &s), -14);
    EXPECT_EQ(flagged, nullptr);
    EXPECT_EQ(count_of(err.take(), "\n"), 1);

    /* Likewise the library list, which is released. */
    sim().lock()->box.buses[0].libs[1] = {{"ftp://a", "a.mxf", 1}, {"ftp://b", "b.mxf", 2}};
    veltroxbox_bus_lib_list_t bl;
    ASSERT_EQ(veltroxbox_lib_list(url(), 0, 1, &bl, &s), 2);
    EXPECT_STREQ(bl.list[1]->origin, "ftp://b");
    EXPECT_EQ(bl.list[1]->ref, 2);
    veltroxbox_bus_lib_release(&bl);
    // The second item lacks ref, required here, so the whole list is refused and bl comes back
    // empty with a NULL list.
    sim().set_member("VeltroxBox.LibList", "list",
                     arr({st({{"origin", str("o")}, {"object", str("x")}, {"ref", i4(1)}}),
                          st({{"origin", str("o")}, {"object", str("y")}})}));
    EXPECT_EQ(veltroxbox_lib_list(url(), 0, 1, &bl, &s), -14);
    EXPECT_EQ(bl.count, 0);
    EXPECT_EQ(bl.list, nullptr);
}

/* Event texts that must not travel: too long to send, or a reply whose
 * event cannot be read. */
TEST_F(Bus, UnreadableAndOversizedEventsAreRefused)
{
    event_ptr big = full_event();
    veltroxbox_event_t *raw = big.get();
    // Five pairs of 4000 characters each push the composed line past 20,000 characters.
    for (int k = 0; k < 5; k++)
        veltroxbox_event_add_meta(&raw, ("k" + std::to_string(k)).c_str(),
                                  std::string(4000, 'v').c_str());
    ASSERT_GT(line_of(big.get()).size(), 20000u);
    stderr_capture err;
    EXPECT_EQ(veltroxbox_insert_event(url(), 0, 0, big.get(), &s), -22);
    EXPECT_EQ(veltroxbox_snapshot_add_event(url(), 0, 0, big.get(), &s), -22);
    EXPECT_TRUE(sim().calls().empty()); /* nothing sent */
    EXPECT_EQ(count_of(err.take(), "\n"), 2);

    fill({"a"});
    const struct {
        const char *what;
        const char *member; /* replaced in the reply; NULL drops both forms */
        sim::value v;
        int result;
    } cases[] = {
        {"zlib data that is no stream", "event_c", b64("\x78\x9c garbage"), -22},
        {"a stream cut short", "event_c", b64(sim::box_deflate(bus_line("a")).substr(0, 12)), -22},
        {"a text of 20,000 characters", "event_c", b64(sim::box_deflate(bus_line(std::string(20000, 'x')))), -22},
        {"a text without its NUL", "event_c", b64(zlib_of(bus_line("a"))), -22},
        {"compressed data that is no base64 block", "event_c", str("eJxLBAAAYgBi"), -22},
        {"a text that gives no event", "event", str("one\ttwo"), -22},
        {"neither form", NULL, sim::nil(), -14},
    };
    for (const auto &c : cases) {
        sim().clear_overrides();
        if (c.member) {
            // The reply form is chosen to match the member being replaced, so the client reads the
            // spoiled member.
            sim().lock()->box.compressed = !strcmp(c.member, "event_c");
            sim().set_member("VeltroxBox.GetEvent", c.member, c.v);
        } else {
            // With compression on and event_c dropped, the reply carries neither form and the call
            // gives -14 rather than -22.
            sim().lock()->box.compressed = true;
            sim().drop_member("VeltroxBox.GetEvent", "event_c");
        }
        veltroxbox_event_t *got = (veltroxbox_event_t *)1;
        EXPECT_EQ(veltroxbox_get_event(url(), 0, 0, &got, &s), c.result) << c.what;
        EXPECT_EQ(got, nullptr) << c.what;
        EXPECT_EQ(count_of(err.take(), "\n"), 1) << c.what;
    }

    /* One whole, plain text of 20,000 characters is still an event. */
    sim().clear_overrides();
    // The plain member accepts a 20,000-character text that the compressed case refuses; the media
    // id keeps its first 259 characters.
    sim().lock()->box.compressed = false;
    sim().set_member("VeltroxBox.GetEvent", "event", str(bus_line(std::string(20000, 'x'))));
    veltroxbox_event_t *got = NULL;
    EXPECT_EQ(veltroxbox_get_event(url(), 0, 0, &got, &s), 0);
    event_ptr hold(got);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(strlen(got->media_id), 259u);
}

/* Several events at once: only the entries that parse, never more than
 * asked for, each with its own index. */
TEST_F(Bus, GetEventsStoresAtMostTheCountAsked)
{
    fill({"a", "b", "c"});
    auto entry = [](const std::string &id, int64_t idx) {
        sim::box_bus b;
        b.er = {0, 0, 0, 0, idx};
        return st({{"event", str(bus_line(id))}, {"state", b.state()}});
    };
    const sim::value bad = st({{"event_c", b64("not zlib")}});
    const struct {
        const char *what;
        std::vector<sim::value> entries;
        int result;
        std::vector<std::string> ids;
        std::vector<int64_t> idxs;
    } cases[] = {
        {"more entries than asked", {entry("c", 2), entry("a", 0), entry("b", 1)}, 2, {"c", "a"}, {2, 0}},
        {"a bad entry is skipped", {bad, entry("b", 1)}, 1, {"b"}, {1, -1}},
        {"a bad last entry", {entry("a", 0), bad}, 1, {"a"}, {0, -1}},
        {"only bad entries", {bad, bad}, -22, {}, {-1, -1}},
        {"no entries", {}, 0, {}, {-1, -1}},
    };
    stderr_capture err;
    for (const auto &c : cases) {
        sim().set_member("VeltroxBox.GetEvents2", "events", arr(c.entries));
        veltroxbox_event_t *pe[2] = {NULL, NULL};
        // Preset to 0 and 1 so the -1 of an unfilled slot shows it was written.
        int64_t idxs[2] = {0, 1};
        EXPECT_EQ(veltroxbox_get_events2(url(), 0, 2, idxs, pe, &s), c.result) << c.what;
        for (size_t k = 0; k < 2; k++) {
            if (k < c.ids.size()) {
                ASSERT_NE(pe[k], nullptr) << c.what;
                EXPECT_STREQ(pe[k]->media_id, c.ids[k].c_str()) << c.what;
                EXPECT_EQ(idxs[k], c.idxs[k]) << c.what;
            } else {
                EXPECT_EQ(pe[k], nullptr) << c.what;
            }
            veltroxbox_event_destroy(&pe[k]);
        }
    }
}

/* A server playlist run end to end: the state follows every step. */
TEST_F(Bus, BusPlaylistRunsEndToEnd)
{
    for (const char *id : {"open", "news", "close"}) {
        event_ptr e = full_event(id);
        ASSERT_EQ(veltroxbox_insert_event2(url(), 0, -1, e.get(), &s), 0);
    }
    EXPECT_EQ(s.count, 3);
    int64_t amend = s.amend;

    char news[] = "news";
    EXPECT_EQ(veltroxbox_search_event(url(), 0, news, 0, 0, &s), 1);
    EXPECT_EQ(veltroxbox_take(url(), 0, &s), 0);
    EXPECT_EQ(s.f_running, 1);
    EXPECT_EQ(veltroxbox_take(url(), 0, &s), 0);
    EXPECT_EQ(s.er[VELTROXBOX_BUS_STATE_ER_IDX], 1);
    EXPECT_EQ(s.er[VELTROXBOX_BUS_STATE_ER_CURR_SYS_ID], s.er[VELTROXBOX_BUS_STATE_ER_SYS_ID]);
    EXPECT_EQ(veltroxbox_fallback(url(), 0, &s), 0);
    EXPECT_EQ(s.er[VELTROXBOX_BUS_STATE_ER_IDX], 0);

    int64_t first = s.er[VELTROXBOX_BUS_STATE_ER_SYS_ID];
    EXPECT_EQ(veltroxbox_delete_event2(url(), 0, 1, &first, &s), 0);
    EXPECT_EQ(s.count, 2);
    EXPECT_GT(s.amend, amend);

    char day[] = "day.ply";
    EXPECT_EQ(veltroxbox_save_playlist(url(), 0, day, &s), 0);
    EXPECT_EQ(veltroxbox_close_playlist(url(), 0, &s), 0);
    EXPECT_EQ(s.count, 0);
    EXPECT_STREQ(s.last_playlist, "");
    EXPECT_EQ(veltroxbox_load_playlist(url(), 0, day, &s), 0);
    EXPECT_EQ(s.count, 2);
    EXPECT_STREQ(s.last_playlist, "day.ply");

    veltroxbox_event_t *got = NULL;
    ASSERT_EQ(veltroxbox_get_event(url(), 0, 0, &got, &s), 0);
    EXPECT_STREQ(got->media_id, "news");
    veltroxbox_event_destroy(&got);
}

/* Arguments the client refuses before any call, and a call that fails. */
TEST_F(Bus, BadArgumentsAndFailedCalls)
{
    char **names = NULL;
    veltroxbox_event_t *e = NULL;
    int64_t one = 0;
    const std::function<int()> refused[] = {
        [&] { return veltroxbox_get_state(NULL, 0, &s); },
        [&] { return veltroxbox_take(url(), 0, NULL); },
        [&] { return veltroxbox_insert_event(url(), 0, 0, NULL, &s); },
        [&] { return veltroxbox_list_playlists(url(), 0, NULL, &s); },
        [&] { return veltroxbox_errorflag_list(url(), 0, 1, NULL, &s); },
        [&] { return veltroxbox_lib_list(url(), 0, 0, NULL, &s); },
        [&] { return veltroxbox_get_event(url(), 0, 0, NULL, &s); },
        [&] { return veltroxbox_get_events2(url(), 0, -1, &one, &e, &s); },
        [&] { return veltroxbox_delete_event(url(), 0, 1, NULL, &s); },
        [&] { return veltroxbox_load_playlist(url(), 0, NULL, &s); },
        [&] { return veltroxbox_list_playlists(NULL, 0, &names, &s); },
    };
    for (const auto &call : refused)
        EXPECT_EQ(call(), -22);
    EXPECT_TRUE(sim().calls().empty());

    stderr_capture err;
    sim().fault("VeltroxBox.Run", 7, "boom");
    EXPECT_EQ(veltroxbox_run(url(), 0, 1, &s), -14);
    // The fault line carries the function, the url, the method, the fault string and the fault
    // code 7 set above.
    EXPECT_EQ(err.take(), "veltroxbox_run/parser_std_response: xmlrpc_client_callX(" +
                              std::string(url()) + ", VeltroxBox.Run) failed: RPC failed at server.  boom (7)\n");
    // The reply carries only the state member; Take refuses it with the decompose message.
    sim().reply_with("VeltroxBox.Take", st({{"state", sim::box_bus{}.state()}}));
    EXPECT_EQ(veltroxbox_take(url(), 0, &s), -14);
    EXPECT_NE(err.take().find("veltroxbox_take/parser_std_response: decompose value failed"),
              std::string::npos);
    EXPECT_EQ(veltroxbox_get_state(url(), 5, &s), -14); /* no such bus: no state */
    EXPECT_EQ(count_of(err.take(), "\n"), 1);
}

// Library list helpers without a server: append returns the new count, lookups return an index or
// -2, and drop and delete return the count left or -2 for an index out of range.
TEST(BusLib, ListHelpersAndLookups)
{
    veltroxbox_bus_lib_list_t bl;
    veltroxbox_bus_lib_init(&bl);
    EXPECT_EQ(veltroxbox_bus_lib_drop(&bl, 0), -2);
    EXPECT_EQ(veltroxbox_bus_lib_delete(&bl, 0), -2);
    const char *entries[][2] = {{"ftp://a", "news#"}, {"ftp://b", "news.mxf"}, {"ftp://c", "x.y.z"},
                                {"ftp://a", "other"}};
    // Each item is a calloc'd node with its own strings; append returns the list's new length, 1
    // to 4 here.
    for (const auto &en : entries) {
        auto *n = (veltroxbox_bus_lib_item_t *)calloc(1, sizeof(veltroxbox_bus_lib_item_t));
        n->origin = strdup(en[0]);
        n->object = strdup(en[1]);
        EXPECT_EQ(veltroxbox_bus_lib_append(&bl, n), (int)(&en - entries) + 1);
    }
    const struct {
        const char *val;
        int object;
        int origin;
    } lookups[] = {
        {"news.mxf", 0, -2},    /* the sequence form comes first */
        {"news#", 0, -2},
        {"x.y.w", -2, -2},      /* only the last "." counts: "x.y#" */
        {"x.y.z", 2, -2},
        {"ftp://a", -2, 0},
        {"newsmxf", -2, -2},
        {NULL, -2, -2},
    };
    // Lookup by object tries the name with its last extension replaced by "#" before the name
    // itself, so "news.mxf" finds "news#" at 0 ahead of "news.mxf" at 1. Origin lookup gives the
    // first match, 0 for the first origin though index 3 shares it.
    for (const auto &l : lookups) {
        EXPECT_EQ(veltroxbox_bus_lib_lookup_by_object(&bl, l.val), l.object) << (l.val ? l.val : "NULL");
        EXPECT_EQ(veltroxbox_bus_lib_lookup_by_origin(&bl, l.val), l.origin) << (l.val ? l.val : "NULL");
    }

    // drop takes the item out without freeing it, so kept is freed by hand at the end; the item at
    // 1 moves to 0.
    veltroxbox_bus_lib_item_t *kept = bl.list[0];
    EXPECT_EQ(veltroxbox_bus_lib_drop(&bl, 0), 3);
    EXPECT_EQ(veltroxbox_bus_lib_lookup_by_object(&bl, "news.mxf"), 0); /* now "news.mxf" itself */
    EXPECT_EQ(veltroxbox_bus_lib_delete(&bl, 2), 2);
    EXPECT_EQ(veltroxbox_bus_lib_delete(&bl, 2), -2);
    EXPECT_EQ(veltroxbox_bus_lib_release(&bl), 0);
    EXPECT_EQ(bl.count, 0);
    EXPECT_EQ(bl.list, nullptr);
    free(kept->origin);
    free(kept->object);
    free(kept);
}

// Against a fixed noon, f_ply demands a ".ply" ending, each bit of days admits one day relative to
// now in the long or short date form (1 today, 2 the day before, 4, 8 and 16 the following three),
// and a keyword the name lacks is refused. A NULL keyword behaves as the empty one; refusals give
// -105.
TEST(NameRule, Table)
{
    /* Noon, so a day either side never crosses two dates. */
    struct tm noon = {};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 14;
    noon.tm_hour = 12;
    // tm_isdst -1 lets mktime decide daylight saving itself, so now is noon local time.
    noon.tm_isdst = -1;
    const time_t now = mktime(&noon);

    const struct {
        const char *name;
        int f_ply;
        const char *keyword;
        int days;
        int result;
    } cases[] = {
        {"news_2026-12-14.ply", 1, "", 1, 0},
        {"news_141226.ply", 1, "", 1, 0},
        {"news_2026-12-13.ply", 1, "", 1, -105},
        {"news_131226.ply", 1, NULL, 1, -105},
        {"news_2026-12-13.ply", 0, "", 2, 0},
        {"news_131226", 0, "", 2, 0},
        {"news_151226", 0, "", 4, 0},
        {"news_2026-12-16", 0, "", 8, 0},
        {"news_2026-12-17", 0, "", 16, 0},
        {"news_2026-12-17", 0, "", 1 | 2 | 4 | 8, -105},
        {"news_2026-12-14.ply.bak", 1, "", 1, -105},
        {"news.ply.ply", 1, "", 0, -105},
        {"news", 1, "", 0, -105},
        {"news.ply", 1, "news", 0, 0},
        {"news.ply", 0, "sport", 0, -105},
        {"anything", 0, "", 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(veltroxbox_playlist_name_rule1_at(c.name, c.f_ply, c.keyword, c.days, now), c.result)
            << c.name << " ply " << c.f_ply << " days " << c.days;
}

} // namespace
