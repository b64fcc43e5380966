/*
 * Drives the Veltrox IO client calls against the simulated server of the SimTest fixture, whose
 * world the tests set and read directly through sim(). The last three tests use the simulator
 * program started as a child process instead. A test scripts replies or fills the channel model,
 * calls a client function with url(), and then checks the return value, the typed parameters the
 * simulator recorded, the filled status or clip records and the lines captured from stderr.
 * Transport and decoding failures come back as -14 with a logged line, while negative results sent
 * by the server pass through silently. Calls to the child program are retried until it listens,
 * since it starts asynchronously.
 */
#include "client/strl.h"
#include "client/veltrox.h"
#include "tests/support/child_process.h"
#include "tests/support/net_ports.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <thread>

using namespace sim;

namespace {

// Adds nothing to SimTest; each test reaches the fixture's simulator through sim() and its address
// through url().
class VeltroxIo : public SimTest {};

// Returns true for a size of 0; the tests use it to prove a record was cleared rather than left
// holding the stale bytes they filled it with.
bool all_bytes_zero(const void *p, size_t size)
{
    const unsigned char *bytes = (const unsigned char *)p;
    for (size_t k = 0; k < size; k++)
        if (bytes[k])
            return false;
    return true;
}

// The memset zeroes every member and the padding first, so overlay_pos and any other field not set
// here stay empty terminated strings; strlcpy cuts each text to its field and always terminates
// it.
veltrox_io_clip_t make_clip(const char *name, int in, int dur, const char *cookie,
                            const char *amap)
{
    veltrox_io_clip_t c;
    memset(&c, 0, sizeof(c));
    strlcpy(c.name, name, sizeof(c.name));
    c.in = in;
    c.dur = dur;
    strlcpy(c.overlay_name, "logo", sizeof(c.overlay_name));
    strlcpy(c.cookie, cookie, sizeof(c.cookie));
    strlcpy(c.amap, amap, sizeof(c.amap));
    return c; /* overlay_pos stays empty and is sent all the same */
}

// One row of the parameter table: a label for SCOPED_TRACE, the XML-RPC method the simulator must
// see, a lambda making the client call on the given url, and the exact parameter list, in order.
struct method_case {
    const char *what;
    const char *method;
    std::function<int(char *url)> call;
    std::vector<value> params;
};

/* Each status-only method against a scripted result: the typed parameters it
 * sent and the result it returned, unchanged. */
TEST_F(VeltroxIo, EveryMethodSendsItsTypedParametersAndReturnsTheResult)
{
    // Writable arrays because the client functions take char *; the lambdas below capture them by
    // reference.
    char name[] = "/media/clip";
    char ovl[] = "logo";
    char ovl_pos[] = "top-left";
    char ck[] = "row-7";
    veltrox_io_clip_t clip = make_clip("/media/c2", 12, 300, "c2", "10");

    // The struct form of clip that append2 and insert2 must send: all seven members, with the
    // unset overlay_pos as an empty string and in and dur as i4.
    const value clip_struct = st({{"name", str("/media/c2")}, {"in", i4(12)}, {"dur", i4(300)},
                                  {"overlay_name", str("logo")}, {"overlay_pos", str("")},
                                  {"cookie", str("c2")}, {"amap", str("10")}});
    // The NULL rows show two policies: append and insert send an empty string for each NULL
    // overlay name, position or cookie, whereas cue_record_with_data, cue_record and record_next
    // leave a NULL cookie out of the parameter list altogether.
    const method_case cases[] = {
        {"play", "VeltroxIO.Play", [](char *u) { return veltrox_play(u); }, {}},
        {"play_vari", "VeltroxIO.Play", [](char *u) { return veltrox_play_vari(u, -2.5); },
         {dbl(-2.5)}},
        {"pause", "VeltroxIO.Pause", [](char *u) { return veltrox_pause(u); }, {}},
        {"stop", "VeltroxIO.Stop", [](char *u) { return veltrox_stop(u); }, {}},
        {"cue_play", "VeltroxIO.CuePlay", [](char *u) { return veltrox_cue_play(u); }, {}},
        {"cue_play_with_data", "VeltroxIO.CuePlayWithData",
         [](char *u) { return veltrox_cue_play_with_data(u, 90000); }, {i4(90000)}},
        {"playlist_clear", "VeltroxIO.PlaylistClear",
         [](char *u) { return veltrox_playlist_clear(u); }, {}},
        {"append", "VeltroxIO.PlaylistAppend",
         [&](char *u) { return veltrox_playlist_append(u, name, 10, 250, ovl, ovl_pos, ck); },
         {str(name), i4(10), i4(250), str(ovl), str(ovl_pos), str(ck)}},
        {"append without overlay or cookie", "VeltroxIO.PlaylistAppend",
         [&](char *u) { return veltrox_playlist_append(u, name, 0, 25, NULL, NULL, NULL); },
         {str(name), i4(0), i4(25), str(""), str(""), str("")}},
        {"insert", "VeltroxIO.PlaylistInsert",
         [&](char *u) { return veltrox_playlist_insert(u, 3, name, 10, 250, ovl, ovl_pos, ck); },
         {i4(3), str(name), i4(10), i4(250), str(ovl), str(ovl_pos), str(ck)}},
        {"insert without overlay or cookie", "VeltroxIO.PlaylistInsert",
         [&](char *u) { return veltrox_playlist_insert(u, 0, name, 1, 2, NULL, NULL, NULL); },
         {i4(0), str(name), i4(1), i4(2), str(""), str(""), str("")}},
        {"remove", "VeltroxIO.PlaylistRemove",
         [](char *u) { return veltrox_playlist_remove(u, 4); }, {i4(4)}},
        {"repeat_clip", "VeltroxIO.PlaylistRepeatClip",
         [](char *u) { return veltrox_playlist_repeat_clip(u, 1, 99999); }, {i4(1), i4(99999)}},
        {"resize_clip", "VeltroxIO.PlaylistResizeClip",
         [](char *u) { return veltrox_playlist_resize_clip(u, 2, 5, 104); },
         {i4(2), i4(5), i4(104)}},
        {"move", "VeltroxIO.PlaylistMove", [](char *u) { return veltrox_playlist_move(u, 0, 3); },
         {i4(0), i4(3)}},
        {"loop", "VeltroxIO.PlaylistLoop", [](char *u) { return veltrox_playlist_loop(u, 1); },
         {i4(1)}},
        {"seek_to", "VeltroxIO.PlaylistSeekTo",
         [](char *u) { return veltrox_playlist_seek_to(u, 2, 40); }, {i4(2), i4(40)}},
        {"seek", "VeltroxIO.PlaylistSeek", [](char *u) { return veltrox_playlist_seek(u, -5); },
         {i4(-5)}},
        {"step", "VeltroxIO.PlaylistStep", [](char *u) { return veltrox_playlist_step(u, -1); },
         {i4(-1)}},
        {"append2", "VeltroxIO.PlaylistAppend2",
         [&](char *u) { return veltrox_playlist_append2(u, &clip); }, {clip_struct}},
        {"insert2", "VeltroxIO.PlaylistInsert2",
         [&](char *u) { return veltrox_playlist_insert2(u, 6, &clip); }, {i4(6), clip_struct}},
        {"record", "VeltroxIO.Record", [](char *u) { return veltrox_record(u); }, {}},
        {"cue_record_with_data", "VeltroxIO.CueRecordWithData",
         [&](char *u) { return veltrox_cue_record_with_data(u, name, 50, 1500, ck); },
         {str(name), i4(50), i4(1500), str(ck)}},
        {"cue_record_with_data without cookie", "VeltroxIO.CueRecordWithData",
         [&](char *u) { return veltrox_cue_record_with_data(u, name, 50, 1500, NULL); },
         {str(name), i4(50), i4(1500)}},
        {"cue_record", "VeltroxIO.CueRecord",
         [&](char *u) { return veltrox_cue_record(u, name, ck); }, {str(name), str(ck)}},
        {"cue_record without cookie", "VeltroxIO.CueRecord",
         [&](char *u) { return veltrox_cue_record(u, name, NULL); }, {str(name)}},
        {"record_next", "VeltroxIO.RecordNext",
         [&](char *u) { return veltrox_record_next(u, name, ck); }, {str(name), str(ck)}},
        {"record_next without cookie", "VeltroxIO.RecordNext",
         [&](char *u) { return veltrox_record_next(u, name, NULL); }, {str(name)}},
        {"record_pause", "VeltroxIO.RecordPause",
         [](char *u) { return veltrox_record_pause(u, 1); }, {i4(1)}},
    };

    // Each row gets its own result, 1 for play, 2 for play_vari and so on, so a function that
    // returned a constant or an earlier row's reply would fail.
    int scripted = 1;
    for (const method_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the call log first makes params_of see only this row's call.
        sim().clear_calls();
        sim().reply_with(c.method, st({{"result", i4(scripted)}}));

        EXPECT_EQ(c.call(url()), scripted);
        EXPECT_EQ(params_of(c.method), c.params);

        // Without this, the next row on the same method, such as play_vari after play, would still
        // receive this row's scripted result.
        sim().clear_overrides(c.method);
        scripted++;
    }
}

// Each call lacks its required name or clip pointer and must return -22 before any request goes
// out; the cookie is supplied, so only the name can cause the refusal.
TEST_F(VeltroxIo, NullNameIsRefusedWithoutACall)
{
    char ck[] = "ck";
    EXPECT_EQ(veltrox_playlist_append(url(), NULL, 0, 25, NULL, NULL, ck), -22);
    EXPECT_EQ(veltrox_playlist_insert(url(), 0, NULL, 0, 25, NULL, NULL, ck), -22);
    EXPECT_EQ(veltrox_cue_record_with_data(url(), NULL, 0, 25, ck), -22);
    EXPECT_EQ(veltrox_cue_record(url(), NULL, ck), -22);
    EXPECT_EQ(veltrox_record_next(url(), NULL, NULL), -22);
    EXPECT_EQ(veltrox_playlist_append2(url(), NULL), -22);
    EXPECT_EQ(veltrox_playlist_insert2(url(), 0, NULL), -22);
    EXPECT_TRUE(sim().calls().empty());
}

/* A clip text that is not UTF-8 is refused naming its member; nothing is
 * sent. */
TEST_F(VeltroxIo, ClipTextsThatCannotBeSentAreRefusedNamingTheMember)
{
    // Byte offsets of the five text members let one loop poison each member in turn through the
    // same pointer arithmetic.
    const struct {
        const char *member;
        size_t offset;
    } members[] = {{"name", offsetof(veltrox_io_clip_t, name)},
                   {"overlay_name", offsetof(veltrox_io_clip_t, overlay_name)},
                   {"overlay_pos", offsetof(veltrox_io_clip_t, overlay_pos)},
                   {"cookie", offsetof(veltrox_io_clip_t, cookie)},
                   {"amap", offsetof(veltrox_io_clip_t, amap)}};
    for (const auto &m : members) {
        // A fresh zeroed clip per member, with a valid name, so only the member under test holds
        // bad text; in the name row the poison overwrites that valid name.
        veltrox_io_clip_t clip = {};
        strlcpy(clip.name, "/media/a", sizeof(clip.name));
        // The final byte of this text is not valid UTF-8.
        strlcpy((char *)&clip + m.offset, "caf\xe9", 260);
        stderr_capture err;
        // Both the append and the insert form are checked, and each must refuse with -14.
        EXPECT_EQ(veltrox_playlist_append2(url(), &clip), -14) << m.member;
        EXPECT_EQ(veltrox_playlist_insert2(url(), 0, &clip), -14) << m.member;
        std::string lines = err.take();
        // Exactly two lines, one per call, each naming the member and ending in the code -510.
        EXPECT_EQ(count_of(lines, "failed: clip " + std::string(m.member) +
                                      " is not valid UTF-8 (-510)\n"),
                  2)
            << lines;
    }
    // Across all five members the simulator saw no call at all, so the check happens before
    // sending.
    EXPECT_TRUE(sim().calls().empty());
}

/* A channel in the middle of its playlist, every status member distinct. */
void fill_status_world(server &srv, const std::string &name, const std::string &cookie)
{
    // Three clips where only the middle one, k 1, carries the given name and cookie and a repeat
    // of 2; clip k has in 10k+5, dur 100+k and length 400+k, so clip 1 has in 15, dur 101 and
    // length 401, and a value taken from the wrong clip shows up.
    auto w = srv.lock();
    channel &ch = w->channel;
    for (int k = 0; k < 3; k++) {
        clip c;
        c.name = k == 1 ? name : "/media/other";
        c.cookie = k == 1 ? cookie : "other";
        c.in = 10 * k + 5;
        c.dur = 100 + k;
        c.length = 400 + k;
        c.repeat = k == 1 ? 2 : 1;
        ch.playlist.push_back(c);
    }
    // idx 1 makes the middle clip current, with pos 33 frames into it.
    ch.status = 1;
    ch.speed = 0.75;
    ch.loop = 1;
    ch.gen = 42;
    ch.idx = 1;
    ch.pos = 33;
    ch.rec_paused = 1;
    ch.tc_frames = 90017;
    ch.tc_src = 3;
}

TEST_F(VeltroxIo, GetStatusFillsEveryMemberTheSameWayTwice)
{
    fill_status_world(sim(), "/media/news", "cookie-1");

    // Two records filled with different byte patterns: the memcmp below passes only if getstatus
    // writes every byte, padding included, and writes it the same way both times.
    veltrox_status_t a, b;
    memset(&a, 0x5a, sizeof(a)); /* stale bytes everywhere, padding included */
    memset(&b, 0xa5, sizeof(b));
    ASSERT_EQ(veltrox_getstatus(url(), &a), 0);
    ASSERT_EQ(veltrox_getstatus(url(), &b), 0);
    EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);

    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.status, 1);
    EXPECT_STREQ(a.name, "/media/news");
    EXPECT_STREQ(a.cookie, "cookie-1");
    EXPECT_EQ(a.loop, 1);
    EXPECT_EQ(a.clip_length, 401);
    EXPECT_EQ(a.clip_in, 15);
    // clip_dur is the current clip's dur times its repeat, 101 × 2 = 202; clip_start adds up the
    // clips before it, here clip 0 with 100 × 1 = 100.
    EXPECT_EQ(a.clip_dur, 202);
    EXPECT_EQ(a.clip_pos, 33);
    EXPECT_EQ(a.clip_start, 100);
    EXPECT_EQ(a.clip_idx, 1);
    EXPECT_EQ(a.playlist_gen, 42);
    // playlist_dur sums dur times repeat over all clips, 100 + 202 + 102 = 404, and playlist_pos
    // is clip_start plus pos, 100 + 33 = 133.
    EXPECT_EQ(a.playlist_dur, 100 + 202 + 102);
    EXPECT_EQ(a.playlist_pos, 133);
    EXPECT_EQ(a.playlist_count, 3);
    EXPECT_DOUBLE_EQ(a.playlist_speed, 0.75); /* xmlrpc-c writes 0.75 a unit off */
    EXPECT_EQ(a.rec_paused, 1);
    EXPECT_EQ(a.tc_frames, 90017);
    EXPECT_EQ(a.tc_src, 3);
}

// The 300- and 500-character texts come back cut to 259 bytes plus the terminator.
TEST_F(VeltroxIo, GetStatusCutsLongTextsToTheirFields)
{
    fill_status_world(sim(), std::string(300, 'n'), std::string(500, 'c'));

    veltrox_status_t s;
    ASSERT_EQ(veltrox_getstatus(url(), &s), 0);
    EXPECT_EQ(std::string(s.name), std::string(259, 'n'));
    EXPECT_EQ(std::string(s.cookie), std::string(259, 'c'));
}

// One broken GetStatus reply: the member to replace or drop, and the three numbers expected after
// the failed decode, which are 0 where that member was not reached.
struct broken_status {
    const char *what;
    const char *member;
    value replacement; /* nil: the member is dropped */
    int playlist_gen;  /* what was taken before the fault */
    double playlist_speed;
    int tc_frames;
};

/* The numbers taken before the fault stay, texts stay empty, nothing leaks
 * (the leak check at exit sees the strings of a half-taken reply). */
TEST_F(VeltroxIo, GetStatusWithABrokenMemberKeepsTheNumbersTakenSoFar)
{
    // The rows fix the order in which members are taken: status and clip_pos before clip_idx, then
    // playlist_gen, playlist_speed, tc_frames and tc_src. With playlist_speed missing, for
    // instance, playlist_gen keeps 42 while playlist_speed and tc_frames stay 0.
    const broken_status cases[] = {
        {"playlist_speed missing", "playlist_speed", nil(), 42, 0, 0},
        {"tc_src as a string", "tc_src", str("3"), 42, 0.75, 90017},
        {"clip_idx as a double", "clip_idx", dbl(1), 0, 0, 0},
    };
    fill_status_world(sim(), "/media/news", "cookie-1");

    for (const broken_status &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous row's override so each reply has exactly one broken member.
        sim().clear_overrides();
        if (c.replacement.kind == kind::nil)
            sim().drop_member("VeltroxIO.GetStatus", c.member);
        else
            sim().set_member("VeltroxIO.GetStatus", c.member, c.replacement);

        veltrox_status_t s;
        // The 0x5a fill makes every 0 checked below a value the function wrote, not one left over.
        memset(&s, 0x5a, sizeof(s));
        stderr_capture err;
        EXPECT_EQ(veltrox_getstatus(url(), &s), -14);
        // rfind with position 0 is a prefix test: the captured output must start with this text.
        EXPECT_EQ(err.take().rfind("veltrox_getstatus: decompose value failed: ", 0), 0u);

        // In every row name and cookie must be zero bytes through their whole length, not merely
        // empty strings.
        EXPECT_TRUE(all_bytes_zero(s.name, sizeof(s.name)));
        EXPECT_TRUE(all_bytes_zero(s.cookie, sizeof(s.cookie)));
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(s.status, 1);
        EXPECT_EQ(s.clip_pos, 33);
        EXPECT_EQ(s.playlist_gen, c.playlist_gen);
        EXPECT_DOUBLE_EQ(s.playlist_speed, c.playlist_speed);
        EXPECT_EQ(s.tc_frames, c.tc_frames);
        // tc_src is 0 in all rows: it is the broken member in one row and comes after the fault in
        // the other two.
        EXPECT_EQ(s.tc_src, 0);
    }
}

// One PlaylistItems element; pos, start and idx are the same for every element built here, and the
// cookie is the name with -ck appended.
value item(const char *name, int length, int in, int dur, bool whole = true)
{
    value v = st({{"name", str(name)}, {"cookie", str(std::string(name) + "-ck")},
                  {"length", i4(length)}, {"in", i4(in)}, {"dur", i4(dur)}, {"pos", i4(3)},
                  {"start", i4(100)}, {"idx", i4(2)}, {"repeat", i4(1)}});
    if (!whole)
        v.members.erase("repeat"); /* the last member: all others decode first */
    return v;
}

// The list wrapped with gen 7, pos 100 and idx 2, which the client must copy out even when the
// list is empty.
value items_reply(std::vector<value> list)
{
    return st({{"result", i4(0)}, {"gen", i4(7)}, {"pos", i4(100)}, {"idx", i4(2)},
               {"list", arr(std::move(list))}});
}

TEST_F(VeltroxIo, PlaylistItemsOfTheChannelModel)
{
    // b is appended with in 20, dur 50 and a cookie, then playback is sought 7 frames into clip 1.
    char a[] = "/media/a", b[] = "/media/b", ck[] = "ck-b";
    ASSERT_EQ(veltrox_playlist_append(url(), a, 0, 100, NULL, NULL, NULL), 0);
    ASSERT_EQ(veltrox_playlist_append(url(), b, 20, 50, NULL, NULL, ck), 0);
    ASSERT_EQ(veltrox_playlist_seek_to(url(), 1, 7), 0);

    int gen = -1, pos = -1, idx = -1;
    veltrox_io_clip_t *items = NULL;
    // The return value is the number of records; items is one block released with a single free.
    ASSERT_EQ(veltrox_playlist_items(url(), &gen, &pos, &idx, &items), 2);
    ASSERT_NE(items, nullptr);
    // Compared with the simulator's own counter, since each append changes it.
    EXPECT_EQ(gen, sim().lock()->channel.gen);
    // pos 107 is the playlist position: clip 0's dur of 100 plus the 7 frames sought into clip 1.
    EXPECT_EQ(pos, 107);
    EXPECT_EQ(idx, 1);

    EXPECT_STREQ(items[1].name, b);
    EXPECT_STREQ(items[1].cookie, ck);
    EXPECT_EQ(items[1].in, 20);
    EXPECT_EQ(items[1].dur, 50);
    // In the simulator's model length 70 is in 20 plus dur 50, and start 100 is where clip 1
    // begins.
    EXPECT_EQ(items[1].length, 70);
    EXPECT_EQ(items[1].pos, 7);
    EXPECT_EQ(items[1].start, 100);
    EXPECT_EQ(items[1].idx, 1);
    EXPECT_EQ(items[1].repeat, 1);
    EXPECT_STREQ(items[1].overlay_name, "");
    EXPECT_STREQ(items[1].amap, "");
    EXPECT_STREQ(items[0].name, a);
    free(items);
}

TEST_F(VeltroxIo, PlaylistItemsOfAnEmptyList)
{
    sim().reply_with("VeltroxIO.PlaylistItems", items_reply({}));

    int gen = 0, pos = 0, idx = 0;
    veltrox_io_clip_t *items = (veltrox_io_clip_t *)&gen; /* must be reset */
    EXPECT_EQ(veltrox_playlist_items(url(), &gen, &pos, &idx, &items), 0);
    EXPECT_EQ(items, nullptr);
    // The numbers are copied out from the reply even though the list has no elements.
    EXPECT_EQ(gen, 7);
    EXPECT_EQ(pos, 100);
    EXPECT_EQ(idx, 2);
}

TEST_F(VeltroxIo, PlaylistItemsStopAtTheFirstBadElementLeavingItsRecordZero)
{
    // taken is the number of elements before the first bad one, which is also the count the call
    // must return.
    struct {
        const char *what;
        std::vector<value> list;
        int taken;
    } cases[] = {
        {"bad first", {item("x", 9, 1, 5, false), item("y", 9, 1, 5)}, 0},
        {"bad third", {item("a", 400, 10, 200), item("b", 300, 0, 50), item("c", 9, 1, 5, false)},
         2},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().reply_with("VeltroxIO.PlaylistItems", items_reply(c.list));

        int gen = 0, pos = 0, idx = 0;
        veltrox_io_clip_t *items = NULL;
        stderr_capture err;
        // The partial count is returned rather than an error.
        EXPECT_EQ(veltrox_playlist_items(url(), &gen, &pos, &idx, &items), c.taken);
        EXPECT_NE(err.take().find("veltrox_playlist_items_iters: xmlrpc_array_read_item failed: "),
                  std::string::npos);

        // The array is allocated even when the first element fails, with a record for every
        // element of the list.
        ASSERT_NE(items, nullptr);
        for (int k = 0; k < c.taken; k++) {
            EXPECT_STREQ(items[k].name, c.list[k].member("name")->s.c_str());
            EXPECT_EQ(items[k].length, c.list[k].member("length")->i);
            EXPECT_EQ(items[k].dur, c.list[k].member("dur")->i);
        }
        // Records from the bad one to the end are all zero, including the good y after the bad
        // first element, so decoding stops at the fault instead of skipping it.
        for (int k = c.taken; k < (int)c.list.size(); k++)
            EXPECT_TRUE(all_bytes_zero(&items[k], sizeof(items[k]))) << "record " << k;
        free(items);
    }
}

TEST_F(VeltroxIo, PlaylistItemsWithoutTheNumbersFails)
{
    // Without idx the reply's numbers cannot be taken, and the call fails whole with -14 and no
    // array, unlike the bad-element case.
    value reply = items_reply({item("a", 1, 0, 1)});
    reply.members.erase("idx");
    sim().reply_with("VeltroxIO.PlaylistItems", reply);

    int gen = 0, pos = 0, idx = 0;
    veltrox_io_clip_t *items = NULL;
    stderr_capture err;
    EXPECT_EQ(veltrox_playlist_items(url(), &gen, &pos, &idx, &items), -14);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(err.take().rfind("veltrox_playlist_items: decompose value failed: ", 0), 0u);
}

/* The server's own error numbers reach the caller as they are, silently. */
TEST_F(VeltroxIo, NegativeServerResultsPassThroughWithoutALine)
{
    // reply_with replaces the whole Play reply, while set_member changes one member of the
    // GetStatus reply the simulator builds from its world.
    sim().reply_with("VeltroxIO.Play", st({{"result", i4(-16)}}));
    sim().set_member("VeltroxIO.GetStatus", "result", i4(-5));

    stderr_capture err;
    EXPECT_EQ(veltrox_play(url()), -16);
    EXPECT_EQ(veltrox_playlist_remove(url(), 9), -2); /* the model's own answer */
    EXPECT_EQ(veltrox_record_pause(url(), 1), -16);   /* not in record mode */
    veltrox_status_t s;
    EXPECT_EQ(veltrox_getstatus(url(), &s), -5);
    // The server's result is only the return value; the record's result member stays 0.
    EXPECT_EQ(s.result, 0);
    // None of these negative results writes a line.
    EXPECT_EQ(err.take(), "");
}

TEST_F(VeltroxIo, FailuresAreReportedAsMinus14WithTheirLine)
{
    // A fault with code 3 is logged with the url, the method, the fault text and the code in
    // parentheses.
    sim().fault("VeltroxIO.PlaylistSeek", 3, "no clip");
    // Dropping result makes the reply undecodable, which the shared no-argument path logs with the
    // method name.
    sim().drop_member("VeltroxIO.Pause", "result");

    stderr_capture err;
    EXPECT_EQ(veltrox_playlist_seek(url(), 4), -14);
    EXPECT_EQ(err.take(), "veltrox_playlist_seek: xmlrpc_client_callX(" + std::string(url()) +
                              ", VeltroxIO.PlaylistSeek) failed: RPC failed at server.  no clip (3)\n");
    EXPECT_EQ(veltrox_pause(url()), -14);
    EXPECT_EQ(err.take().rfind("veltrox_method_no_arg: VeltroxIO.Pause, decompose value failed: ",
                               0),
              0u);

    veltrox_status_t s;
    // A fault on the call itself clears the whole status record, padding included, unlike a decode
    // fault, which keeps the numbers taken so far.
    memset(&s, 0x5a, sizeof(s));
    sim().fault("VeltroxIO.GetStatus", 1, "down");
    EXPECT_EQ(veltrox_getstatus(url(), &s), -14);
    EXPECT_TRUE(all_bytes_zero(&s, sizeof(s)));
}

/* How a recording of a cued duration ends on the simulated channel: on
 * past the duration until stopped, or at its last frame when the channel
 * honours the duration; an open duration records on either way. */
TEST_F(VeltroxIo, RecordingsEndAsTheChannelIsSetToEndThem)
{
    // With the channel ending at dur 50, pos holds at 49, the last frame of the cued duration,
    // while a dur of -1 records on to 70 in both modes.
    const struct {
        bool ends_at_dur;
        int dur;
        bool recording; /* after 70 frames */
        int pos;
    } cases[] = {
        {false, 50, true, 70},
        {true, 50, false, 49},
        {true, -1, true, 70},
        {false, -1, true, 70},
    };
    for (const auto &c : cases) {
        const std::string what = std::string(c.ends_at_dur ? "ends" : "on") + " dur " +
                                 std::to_string(c.dur);
        {
            auto w = sim().lock();
            // A new channel per row so no mode, position or playlist carries over; the library is
            // reset at the end of the row for the same reason.
            w->channel = sim::channel();
            w->channel.rec_ends_at_dur = c.ends_at_dur;
        }
        char name[] = "/rec";
        ASSERT_EQ(veltrox_cue_record_with_data(url(), name, 0, c.dur, NULL), 0) << what;
        ASSERT_EQ(veltrox_record(url()), 0) << what;
        // After 30 frames every row is still recording at speed 1, before the duration of 50 is
        // reached.
        sim().advance(30);
        veltrox_status_t s;
        ASSERT_EQ(veltrox_getstatus(url(), &s), 0);
        EXPECT_EQ(s.playlist_speed, 1) << what;
        sim().advance(40);
        ASSERT_EQ(veltrox_getstatus(url(), &s), 0);
        // The status stays -1 whether or not the recording ended.
        EXPECT_EQ(s.status, -1) << what << ": still in record mode";
        EXPECT_EQ(s.playlist_speed != 0, c.recording) << what;
        EXPECT_EQ(s.playlist_pos, c.pos) << what;
        /* Running or ended, no second start without a new cue. */
        EXPECT_EQ(veltrox_record(url()), -16) << what;
        // Only in the ended row: 40 more frames leave pos at 49, and the library item's nb_frames
        // is 50, the cued dur.
        if (!c.recording) {
            sim().advance(40);
            ASSERT_EQ(veltrox_getstatus(url(), &s), 0);
            EXPECT_EQ(s.playlist_pos, c.pos) << what << ": held";
            auto w = sim().lock();
            const sim::lib_item *item = w->library.find_item("/rec");
            ASSERT_NE(item, nullptr) << what;
            EXPECT_EQ(item->meta.at("nb_frames").s, std::to_string(c.dur))
                << what << ": its length written, every frame cued";
        }
        EXPECT_EQ(veltrox_stop(url()), 0);
        sim().lock()->library = sim::library();
    }
}

/* The simulator program's choice of the same. */
TEST(VeltroxIoSimProgram, RecordEndDurationEndsRecordingsItself)
{
    sim_client_init();
    std::string hostport = closed_hostport();
    // The port is the text after the last colon; the program gets only the port, while the url
    // keeps the full host:port.
    std::string port = hostport.substr(hostport.rfind(':') + 1);
    child_process program;
    // At 250 frames per second the 100-frame duration passes in about 0.4 s; leak detection is
    // turned off in the child.
    ASSERT_TRUE(program.start({VELTROX_SIM_EXE, "--port", port, "--fps", "250", "--record-end",
                               "duration"},
                              {"ASAN_OPTIONS=detect_leaks=0"}));
    std::string url = "http://" + hostport + "/RPC2";
    char name[] = "/rec";
    int r = -1;
    // Up to 200 tries 50 ms apart while the program starts listening; quiet swallows the logged
    // connection failures of early tries.
    for (int tries = 0; tries < 200 && r; tries++) {
        stderr_capture quiet;
        r = veltrox_cue_record_with_data(&url[0], name, 0, 100, NULL);
        if (r)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(r, 0) << program.err();
    ASSERT_EQ(veltrox_record(&url[0]), 0);
    veltrox_status_t s;
    memset(&s, 0, sizeof(s));
    // Polls up to 300 times, 50 ms apart, for speed 0, which shows the program itself ended the
    // recording.
    for (int tries = 0; tries < 300; tries++) {
        ASSERT_EQ(veltrox_getstatus(&url[0], &s), 0);
        if (s.playlist_speed == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(s.playlist_speed, 0);
    EXPECT_EQ(s.status, -1);
    /* The program's channel has a playlist: the recording's own place. */
    EXPECT_EQ(s.clip_pos, 99);
    program.kill();
}

/* The simulator program's server that carries out a call and then hangs:
 * the call gets no answer, yet what it did shows once the server answers
 * again. */
TEST(VeltroxIoSimProgram, HangAfterCallCarriesItOutThenAnswersAgain)
{
    sim_client_init();
    std::string hostport = closed_hostport();
    std::string port = hostport.substr(hostport.rfind(':') + 1);
    child_process program;
    // The program carries out RecordNext and then stops answering for the time given by
    // --hang-for.
    ASSERT_TRUE(program.start({VELTROX_SIM_EXE, "--port", port, "--hang-after-call",
                               "VeltroxIO.RecordNext", "--hang-for", "2"},
                              {"ASAN_OPTIONS=detect_leaks=0"}));
    std::string url = "http://" + hostport + "/RPC2";
    char first[] = "/seg_a", second[] = "/seg_b";
    int r = -1;
    for (int tries = 0; tries < 200 && r; tries++) {
        stderr_capture quiet;
        r = veltrox_cue_record(&url[0], first, NULL);
        if (r)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(r, 0) << program.err();
    ASSERT_EQ(veltrox_record(&url[0]), 0);
    {
        stderr_capture quiet;
        // The hanging server gives no answer, so the client reports -14.
        EXPECT_EQ(veltrox_record_next(&url[0], second, NULL), -14);
    }
    veltrox_status_t s;
    memset(&s, 0, sizeof(s));
    r = -1;
    // Retries up to 100 times, 100 ms apart, until the server answers again.
    for (int tries = 0; tries < 100 && r; tries++) {
        stderr_capture quiet;
        r = veltrox_getstatus(&url[0], &s);
        if (r)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(r, 0) << program.err();
    // The status shows the second segment even though its call failed.
    EXPECT_STREQ(s.name, second) << "carried out before the hang";
    EXPECT_LT(s.status, 0);
    // The program's stderr confirms the call was carried out.
    EXPECT_NE(program.err().find("VeltroxIO.RecordNext carried out"), std::string::npos)
        << program.err();
    program.kill();
}

/* The simulator program's slow channel among quick ones: --hold (as
 * --delay) with --delay-port carries the call out at once on every port,
 * and keeps its answer on the ports named only, here until SIGUSR1. */
TEST(VeltroxIoSimProgram, DelayPortAnswersOneChannelLateHavingCarriedItOut)
{
    sim_client_init();
    // Two ports for one program; the loop draws again until they differ.
    std::string quick_hp = closed_hostport(), slow_hp = closed_hostport();
    while (slow_hp == quick_hp)
        slow_hp = closed_hostport();
    const std::string slow_port = slow_hp.substr(slow_hp.rfind(':') + 1);
    child_process program;
    ASSERT_TRUE(program.start({VELTROX_SIM_EXE, "--port", quick_hp.substr(quick_hp.rfind(':') + 1),
                               "--port", slow_port, "--hold", "VeltroxIO.Stop",
                               "--delay-port", slow_port},
                              {"ASAN_OPTIONS=detect_leaks=0"}));
    std::string quick = "http://" + quick_hp + "/RPC2", slow = "http://" + slow_hp + "/RPC2";
    // Both channels are cued and recording, so Stop has something to end on each, with the same
    // start-up retries as before.
    for (std::string *url : {&quick, &slow}) {
        char name[] = "/rec";
        int r = -1;
        for (int tries = 0; tries < 200 && r; tries++) {
            stderr_capture quiet;
            r = veltrox_cue_record(&(*url)[0], name, NULL);
            if (r)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(r, 0) << program.err();
        ASSERT_EQ(veltrox_record(&(*url)[0]), 0);
    }

    // slow_r starts at 1 so a stop that never returned cannot pass for success; slow_back records
    // when its answer arrived.
    std::atomic<int> slow_r{1};
    std::atomic<bool> slow_back{false};
    // Stop on the slow port runs on its own thread, since its answer is held back.
    std::thread slow_stop([&] {
        slow_r = veltrox_stop(&slow[0]);
        slow_back = true;
    });
    veltrox_status_t s;
    memset(&s, 0, sizeof(s));
    // GetStatus on the slow port is not held, so polling it shows the stop already carried out,
    // status 0, while the Stop call still waits.
    for (int tries = 0; tries < 100; tries++) {
        ASSERT_EQ(veltrox_getstatus(&slow[0], &s), 0);
        if (s.status == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Snapshot taken as soon as status 0 was seen, before the quick port is tried.
    const bool back_at_stop = slow_back;
    EXPECT_EQ(s.status, 0) << "carried out at once";
    EXPECT_FALSE(back_at_stop) << "answered late";
    // The same held method answers at once on the quick port while the slow call is still waiting.
    EXPECT_EQ(veltrox_stop(&quick[0]), 0);
    EXPECT_FALSE(slow_back) << "the quick port answered at once";
    // SIGUSR1 releases the held answer, and join waits for the slow stop, which must return 0.
    kill(program.pid(), SIGUSR1);
    slow_stop.join();
    EXPECT_EQ(slow_r, 0);
    program.kill();
}

} // namespace
