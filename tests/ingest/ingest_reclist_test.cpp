/*
 * Tests the ingest application's record list: the ".tfr" text reader and writer, storing and
 * sorting items in memory, the file dialog helpers, and the ingest calls that probe, save, load,
 * replace and delete items against a simulated channel. Plain functions run on strings through
 * fmemopen and open_memstream. The fixture tests give one ingest context a simulator connection
 * and two library clips, then check the list, the exact load report text and the calls the
 * simulator saw. Many tests write a file, load it into a list emptied by setting count to zero,
 * and save again to compare bytes.
 */
#include "ingest/ingest_list.h"
#include "ingest/reclist.h"
#include "ingest/reclist_tfr.h"
#include "ingest/ui_list_dialogs.h"

#include "common/timecode.h"
#include "platform/platform_mutex.h"
#include "client/veltrox_mark.h"
#include "common/ui_gtk_thread.h"
#include "tests/support/gui_harness.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/call_timeout.h"
#include "tests/support/cut_last_field.h"
#include "tests/support/stall_meter.h"
#include "tests/support/test_time.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reader callback: copies each item it is handed into the vector passed as cookie and returns 0
// for every item.
int collect(void *cookie, reclist_item_t *item)
{
    static_cast<std::vector<reclist_item_t> *>(cookie)->push_back(*item);
    return 0;
}

std::vector<reclist_item_t> read_text(const std::string &text)
{
    std::vector<reclist_item_t> items;
    // fmemopen takes a non-const buffer even for mode "r". The stream is opened for reading only,
    // so the const_cast just satisfies the signature.
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    // Every text here is expected to read with status 0. Even a dropped item, as in the second
    // table case, leaves the status at 0.
    EXPECT_EQ(reclist_tfr_read(f, collect, &items), 0);
    fclose(f);
    return items;
}

std::string file_text(const std::string &path)
{
    // Binary mode keeps any CR byte, so the '\r' check after a save sees exactly the bytes
    // written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds an item from a blanked one. strcpy copies the id and tape, so callers pass only names
// that fit their fields. dur defaults to -1, the unset value that the writer leaves as an empty
// line.
reclist_item_t item_of(const char *id, const char *tape, int in, int dur = -1)
{
    reclist_item_t item;
    reclist_item_blank(&item);
    strcpy(item.id, id);
    strcpy(item.tape, tape);
    item.in = in;
    item.dur = dur;
    return item;
}

struct read_case {
    const char *name;
    std::string text;
    std::vector<std::string> ids; /* items read, in order */
};

// Every item read in these cases must come back with idx -1 and sel 0: the reader neither places
// items in a list nor selects them.
TEST(ReclistTfrRead, Table)
{
    // 259 bytes is the longest name kept whole; the next test shows 260 bytes being skipped.
    const std::string tape259(259, 'T');
    const read_case cases[] = {
        {"comments and blank lines", "# list\n\nA\n\tT1\n\t00:00:01:00\n\t\n\tP\n\t\n# end\n", {"A"}},
        {"second id before the fifth TAB line drops the first",
         "A\n\tT1\n\t00:00:01:00\nB\n\tT2\n\t\n\t\n\t\n\t\n", {"B"}},
        {"TAB lines before any id are ignored", "\tX\n\tY\nC\n\tT\n\t\n\t\n\t\n\t\n", {"C"}},
        {"CR LF lines", "D\r\n\tT\r\n\t00:00:02:00\r\n\t00:00:00:10\r\n\tP\r\n\t\r\n", {"D"}},
        {"a tape of 259 bytes", "E\n\t" + tape259 + "\n\t\n\t\n\t\n\t\n", {"E"}},
        {"extra TAB lines are passed over", "F\n\t\n\t\n\t\n\t\n\t\n\tZ\n", {"F"}},
        {"no final line feed after the item", "G\n\tT\n\t\n\t\n\t\n\t\n# end", {"G"}},
    };
    for (const read_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<reclist_item_t> items = read_text(c.text);
        ASSERT_EQ(items.size(), c.ids.size());
        for (size_t i = 0; i < items.size(); i++) {
            EXPECT_EQ(items[i].id, c.ids[i]);
            EXPECT_EQ(items[i].idx, -1);
            EXPECT_EQ(items[i].sel, 0);
        }
    }

    // The CR LF case is read again to check its fields. 00:00:02:00 gives in 50 and 00:00:00:10
    // gives dur 10, so a second counts 25 frames. The CR at each line end is not kept in the
    // field.
    std::vector<reclist_item_t> crlf = read_text(cases[3].text);
    EXPECT_STREQ(crlf[0].tape, "T");
    EXPECT_EQ(crlf[0].in, 50);
    EXPECT_EQ(crlf[0].dur, 10);
    EXPECT_STREQ(crlf[0].profile, "P");
    EXPECT_EQ(crlf[0].tc, -1) << "an empty timecode field is unset";

    // The 259-byte tape comes back byte for byte, not cut short.
    std::vector<reclist_item_t> whole = read_text(cases[4].text);
    EXPECT_EQ(whole[0].tape, tape259);
}

/* Ids, tapes and profiles are read whole or the item is skipped and its id
 * line told: cut, they would name another recording, tape or profile. */
TEST(ReclistTfrRead, NamesTooLongForTheirFieldsAreSkippedNeverCut)
{
    auto item = [](const std::string &id, const std::string &profile = "P",
                   const std::string &tape = "T") {
        return id + "\n\t" + tape + "\n\t\n\t\n\t" + profile + "\n\t\n";
    };
    // at_limit is the longest id kept. shared is the 259-byte prefix of all three ids in the last
    // case, where only the exact 259-byte id survives, so neither longer id is ever read as
    // shared.
    const std::string at_limit(259, 'I'), shared(259, 'S');
    const struct {
        const char *what;
        std::string text;
        std::vector<std::string> ids;
        std::vector<int> skipped;
    } cases[] = {
        {"id at the limit", item(at_limit), {at_limit}, {}},
        {"id one byte over", item(at_limit + "I") + item("B"), {"B"}, {1}},
        {"id far over, one line", item(std::string(400, 'I')) + item("C"), {"C"}, {1}},
        {"profile one byte over", item("D", std::string(260, 'p')) + item("E"), {"E"}, {1}},
        {"tape at the limit", item("D", "P", std::string(259, 't')), {"D"}, {}},
        {"tape one byte over", item("D", "P", std::string(260, 't')) + item("E"), {"E"}, {1}},
        {"tape of bytes that are no UTF-8, over",
         item("D", "P", std::string(300, '\xbf')) + item("E"), {"E"}, {1}},
        {"two ids sharing their first 259 bytes",
         item(shared + "_keep") + item(shared + "_DELETE_ME") + item(shared), {shared}, {1, 7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<reclist_item_t> items;
        reclist_tfr_skipped_t skipped;
        FILE *f = fmemopen(const_cast<char *>(c.text.data()), c.text.size(), "r");
        // This overload also fills a skip record, listing each skipped item's id line under its
        // reason. count() must equal the number of too_long entries because nothing else is
        // skipped here.
        ASSERT_EQ(reclist_tfr_read(f, collect, &items, &skipped), 0);
        fclose(f);
        std::vector<std::string> ids;
        for (const reclist_item_t &i : items)
            ids.push_back(i.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(skipped.too_long, c.skipped);
        EXPECT_EQ(skipped.count(), c.skipped.size());
    }
}

/* A NUL byte in any field skips the item, its id line told: read up to
 * the NUL, a tape "TAPE", NUL, "X" would be recorded from the tape "TAPE". */
TEST(ReclistTfrRead, NulBytesSkipTheItem)
{
    // A one-byte string holding 0: concatenating std::string keeps the byte, where a C string
    // literal would stop at it.
    const std::string nul(1, '\0');
    auto item = [](const std::string &id, const std::string &tape, const std::string &in,
                   const std::string &profile) {
        return id + "\n\t" + tape + "\n\t" + in + "\n\t\n\t" + profile + "\n\t\n";
    };
    // A complete item with tape "T". Each case puts it after the damaged item, so the reader must
    // pick up again after the skip.
    const std::string ok = item("OK", "T", "", "");
    const struct {
        const char *what;
        std::string text;
        std::vector<std::string> ids;
        std::vector<int> with_nul;
        const char *tape; /* of the first item read */
    } cases[] = {
        {"in the id", item("NEWS" + nul + "01", "T", "", "") + ok, {"OK"}, {1}, "T"},
        {"in the in point", item("A", "T", "00:00" + nul + ":01:00", "") + ok, {"OK"}, {1}, "T"},
        {"in the profile", item("A", "T", "", "H" + nul + "D") + ok, {"OK"}, {1}, "T"},
        {"in the tape", item("A", "TAPE" + nul + "X", "", "") + ok, {"OK"}, {1}, "T"},
        {"in the tape, then a second item", ok + item("B", "TAPE" + nul + "X", "", "") + ok,
         {"OK", "OK"}, {7}, "T"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<reclist_item_t> items;
        reclist_tfr_skipped_t skipped;
        FILE *f = fmemopen(const_cast<char *>(c.text.data()), c.text.size(), "r");
        ASSERT_EQ(reclist_tfr_read(f, collect, &items, &skipped), 0);
        fclose(f);
        std::vector<std::string> ids;
        for (const reclist_item_t &i : items)
            ids.push_back(i.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(skipped.with_nul, c.with_nul);
        EXPECT_EQ(skipped.count(), c.with_nul.size());
        ASSERT_FALSE(items.empty());
        // The first item read must have tape "T". A tape read only up to the NUL would instead put
        // a "TAPE" item first.
        EXPECT_STREQ(items[0].tape, c.tape);
    }
}

TEST(ReclistTfrWrite, WritesLfAndEmptyUnsetTimecodes)
{
    // items[0] has in 25 and dur 50, which are written as 00:00:01:00 and 00:00:02:00. items[1]
    // has in and dur at -1, written as empty lines like its empty profile and sixth field.
    reclist_item_t items[2] = {item_of("A", "T1", 25, 50), item_of("B", "T2", -1)};
    strcpy(items[0].profile, "HD");
    // tc 0 is a set value, unlike -1, so it is written as 00:00:00:00 rather than an empty line.
    items[0].tc = 0;
    char *buf = NULL;
    size_t len = 0;
    // open_memstream grows buf as the writer goes. buf and len are valid after fclose, and freeing
    // buf is left to the caller.
    FILE *f = open_memstream(&buf, &len);
    ASSERT_EQ(reclist_tfr_write(f, items, 2), 0);
    fclose(f);
    // Each item takes six lines, and only LF ends a line.
    EXPECT_EQ(std::string(buf, len), "A\n\tT1\n\t00:00:01:00\n\t00:00:02:00\n\tHD\n\t00:00:00:00\n"
                                     "B\n\tT2\n\t\n\t\n\t\n\t\n");
    free(buf);
}

// Collects ids in list order and checks that each item's idx equals its index, which store and
// sort must both keep.
std::vector<std::string> ids_of(const reclist_t &list)
{
    std::vector<std::string> ids;
    for (int i = 0; i < list.count; i++) {
        EXPECT_EQ(list.items[i].idx, i);
        ids.push_back(list.items[i].id);
    }
    return ids;
}

TEST(ReclistSort, ByTapeThenInWithTheSelectionSortsTieOrder)
{
    // make_unique value-initialises the list; these stores rely on count starting at 0.
    auto list = std::make_unique<reclist_t>();
    for (reclist_item_t item : {item_of("t2-late", "T2", 900), item_of("t1", "T1", 5),
                                item_of("t2-early", "T2", 100)})
        ASSERT_EQ(reclist_store(list.get(), &item), 0);
    // The sort key is tape, then in: T1 at 5 goes first, then T2 at 100 before T2 at 900, and each
    // idx is rewritten to match its new slot.
    reclist_sort(list.get());
    EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"t1", "t2-early", "t2-late"}));

    /* Equal keys a, b, c before a smaller one: the swap moves a behind. */
    list->count = 0;
    for (reclist_item_t item : {item_of("a", "T", 1), item_of("b", "T", 1), item_of("c", "T", 1),
                                item_of("first", "S", 1)})
        ASSERT_EQ(reclist_store(list.get(), &item), 0);
    reclist_sort(list.get());
    // Traced: "first" on tape S is swapped into slot 0, sending a to slot 3, while b and c stay
    // put. The order of equal keys therefore does not follow input order.
    EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"first", "b", "c", "a"}));
}

TEST(ReclistStore, FullListRefusesAndKeepsWhatItHolds)
{
    auto list = std::make_unique<reclist_t>();
    reclist_item_t item = item_of("x", "T", 1);
    // The same item is stored RECLIST_ITEMS_MAX times, and each call adds one more.
    for (int i = 0; i < RECLIST_ITEMS_MAX; i++)
        ASSERT_EQ(reclist_store(list.get(), &item), 0);
    // One store past the limit is refused with -28, and the items already held stay.
    EXPECT_EQ(reclist_store(list.get(), &item), -28);
    EXPECT_EQ(list->count, RECLIST_ITEMS_MAX);
    // An idx equal to RECLIST_ITEMS_MAX names no slot and is refused with its own code, -22.
    item.idx = RECLIST_ITEMS_MAX;
    EXPECT_EQ(reclist_store(list.get(), &item), -22);
}

TEST(ListDialogs, ExtensionAndStartFolder)
{
    struct {
        const char *name, *want;
    } ext_cases[] = {
        {"a", "a.tfr"}, {"", ".tfr"}, {"x.TFR", "x.TFR"}, {"ab.tf", "ab.tf.tfr"},
        {".tfr", ".tfr"}, {"list.tfr", "list.tfr"},
    };
    // ui_dialog_add_ext appends ".tfr" unless the name already ends in it, ignoring case. "x.TFR"
    // is kept, "ab.tf" becomes "ab.tf.tfr", and an empty name becomes ".tfr".
    for (auto &c : ext_cases) {
        char name[260];
        strcpy(name, c.name);
        ui_dialog_add_ext(name, sizeof(name), "*.tfr");
        EXPECT_STREQ(name, c.want) << c.name;
    }

    char dst[260];
    // The start folder is the path up to its last separator, either '/' or '\\'. For a file in the
    // root, the '/' itself is kept.
    ui_dialog_start_folder("/a/b/c.tfr", dst, sizeof(dst));
    EXPECT_STREQ(dst, "/a/b");
    ui_dialog_start_folder("C:\\lists\\c.tfr", dst, sizeof(dst));
    EXPECT_STREQ(dst, "C:\\lists");
    ui_dialog_start_folder("/c.tfr", dst, sizeof(dst));
    EXPECT_STREQ(dst, "/");

    // HOME is saved so it can be restored at the end. USERPROFILE is unset so an empty path falls
    // back to HOME.
    const char *old_home = getenv("HOME");
    std::string home = old_home ? old_home : "";
    setenv("HOME", "/home/op", 1);
    unsetenv("USERPROFILE");
    ui_dialog_start_folder("", dst, sizeof(dst));
    EXPECT_STREQ(dst, "/home/op");
    setenv("USERPROFILE", "/profiles/op", 1);
    // A bare file name with no separator gives USERPROFILE once it is set, ahead of HOME.
    ui_dialog_start_folder("c.tfr", dst, sizeof(dst));
    EXPECT_STREQ(dst, "/profiles/op");
    unsetenv("USERPROFILE");
    setenv("HOME", home.c_str(), 1);
}

/* One ingest sub-application on the simulator's channel (and library). */
class IngestReclistTest : public SimTest {
protected:
    // Wires the first app context of a fresh instance as an ingest app, aimed at the simulator's
    // host and URL with a recursive lock, then runs ingest_init. The two clips added afterwards
    // are what the probes find.
    void SetUp() override
    {
        SimTest::SetUp();
        app_.reset(new instance_t());
        ctx_ = &app_->apps_ctx[0].base;
        ctx_->type = APP_TYPE_INGEST;
        ctx_->app = app_.get();
        // Recursive: the thread holding the lock may take it again without blocking.
        platform_mutex_init_recursive(&ctx_->lock);
        strcpy(ctx_->srv.ctx.host, hostport());
        strcpy(ctx_->srv.ctx.url, url());
        ingest_init(ctx_);
        auto w = sim().lock();
        w->library.add_item("/NEWS01", 10);  /* 250 frames */
        w->library.add_item("/SPORT02", 4); /* 100 frames */
    }
    void TearDown() override
    {
        // The lock made in SetUp is destroyed before the simulator fixture is torn down.
        pthread_mutex_destroy(&ctx_->lock);
        SimTest::TearDown();
    }

    // Takes the item by value, so ingest_item_save may change its copy without touching the
    // caller's.
    int save(reclist_item_t item) { return ingest_item_save(ctx_, &item); }
    // A reference into the live list: writing through it changes the stored item directly, without
    // going through store or save.
    reclist_item_t &at(int i) { return ctx_->reclist.items[i]; }

    std::unique_ptr<instance_t> app_;
    app_base_t *ctx_ = nullptr;
    temp_dir dir_;
};

TEST_F(IngestReclistTest, ProbeSetsOriginFlagsAndUnsetDuration)
{
    /* "DEEP" stands for an object whose name does not fit origin; cut, it
     * would be the 3 s clip at the limit. */
    const std::string folder = "/" + std::string(240, 'f');
    {
        auto w = sim().lock();
        w->library.add_item(folder + "/keep_this_clip_ok", 3);
        w->library.add_item(folder + "/keep_this_clip_ok_DEEP.mxf", 10);
        w->library.id_objects["DEEP"] = folder + "/keep_this_clip_ok_DEEP.mxf";
    }
    struct {
        const char *id;
        int dur;
        int flags, want_dur;
        const char *origin;
    } cases[] = {
        {"NEWS01", -1, RECLIST_FLAG_EXIST | RECLIST_FLAG_EXACT, 250, "/NEWS01"},
        {"NEWS01", 200, RECLIST_FLAG_EXIST, 200, "/NEWS01"},
        {"NEW99", 75, 0, 75, "/NEW99"},
        {"a/../b", 75, RECLIST_FLAG_INVAL, 75, ""},
        {"DEEP", -1, RECLIST_FLAG_TOO_LONG, -1, ""},
    };
    // NEWS01 with dur unset takes the library's 250 frames and gets EXACT; with its own dur it
    // keeps 200 and gets EXIST only. NEW99 is absent, keeping origin "/NEW99" and no flags. A path
    // with ".." is INVAL with no origin. DEEP is TOO_LONG and keeps dur -1.
    for (auto &c : cases) {
        SCOPED_TRACE(c.id);
        reclist_item_t item = item_of(c.id, "T", 0, c.dur);
        // flags starts at 1 so each case shows the probe overwrote it. The probe is expected to
        // return true wherever the expected flags differ from 1.
        item.flags = 1;
        EXPECT_EQ(ingest_item_probe(ctx_, &item), c.flags != 1);
        EXPECT_EQ(item.flags, c.flags);
        EXPECT_EQ(item.dur, c.want_dur);
        EXPECT_STREQ(item.origin, c.origin);
    }
    /* Nothing was read of any object under a name cut to fit. */
    for (const sim::call &c : sim().calls("VeltroxLib.LibMetaItem"))
        EXPECT_EQ(c.params.at(0).s.find(folder), std::string::npos);
}

TEST_F(IngestReclistTest, FileWrittenAndReadBackIntoAnEmptyList)
{
    reclist_item_t a = item_of("NEWS01", "TAPE2", 1000, -1);
    reclist_item_t b = item_of("SPORT02", "TAPE1", 50, 60);
    strcpy(b.profile, "HD");
    b.tc = 0;
    reclist_item_t c = item_of("NEW99", "TAPE1", 10, 25);
    c.tc = 90000;
    // Each save probes the item and stores it in sorted order: TAPE1 at 10 (NEW99), TAPE1 at 50
    // (SPORT02), then TAPE2 at 1000 (NEWS01).
    for (const reclist_item_t &item : {a, b, c})
        ASSERT_EQ(save(item), 0);
    // Two selections are set so the round trip can show that a load does not bring them back.
    at(0).sel = at(1).sel = 1;
    // Snapshot of the list after probing, to compare field by field after the load.
    auto saved = std::make_unique<reclist_t>(ctx_->reclist);

    std::string path = dir_.file("list.tfr");
    char err[260] = "";
    ASSERT_EQ(ingest_save_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
    // The saved file holds no CR.
    EXPECT_EQ(file_text(path).find('\r'), std::string::npos);

    ctx_->reclist.count = 0;
    ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
    ASSERT_EQ(ctx_->reclist.count, 3);
    // Same order as saved, since the file was written from the sorted list.
    EXPECT_EQ(ids_of(ctx_->reclist), (std::vector<std::string>{"NEW99", "SPORT02", "NEWS01"}));
    for (int i = 0; i < 3; i++) {
        const reclist_item_t &was = saved->items[i], &now = at(i);
        SCOPED_TRACE(now.id);
        EXPECT_STREQ(now.id, was.id);
        EXPECT_STREQ(now.tape, was.tape);
        EXPECT_EQ(now.in, was.in);
        EXPECT_EQ(now.dur, was.dur);
        EXPECT_STREQ(now.profile, was.profile);
        EXPECT_EQ(now.tc, was.tc);
        EXPECT_EQ(now.sel, 0);
        EXPECT_STREQ(now.origin, was.origin);
        EXPECT_EQ(now.flags, was.flags);
    }
    // NEWS01 was saved with dur -1, so the probe fills in the library's 250 frames with EXACT.
    // SPORT02 keeps its own 60 and gets EXIST only. NEW99 is not in the library, so its flags are
    // 0.
    EXPECT_EQ(at(2).flags, RECLIST_FLAG_EXIST | RECLIST_FLAG_EXACT) << "dur taken from the library";
    EXPECT_EQ(at(2).dur, 250);
    EXPECT_EQ(at(1).flags, RECLIST_FLAG_EXIST);
    EXPECT_EQ(at(0).flags, 0);

    /* A second load appends. */
    ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
    EXPECT_EQ(ctx_->reclist.count, 6);
}

/* A full list saves, loads back whole into an empty list and saves again
 * to the very same bytes. */
TEST_F(IngestReclistTest, AFullListSavedLoadsBackByteForByte)
{
    // Fills the list straight through reclist_store, with no probe. Every hundredth id is NEWS01
    // (that format has no %d), so the load finds some items in the library.
    for (int i = 0; i < RECLIST_ITEMS_MAX; i++) {
        char id[32], tape[32];
        snprintf(id, sizeof(id), i % 100 ? "REC%04d" : "NEWS01", i);
        snprintf(tape, sizeof(tape), "TAPE%d", i % 7);
        reclist_item_t item = item_of(id, tape, i * 10, 25 + i);
        // Every fifth item gets tc 90000 + i and the rest -1. Every fourth gets profile "HD #1",
        // whose '#' must survive inside a TAB field for the bytes to match.
        item.tc = i % 5 ? -1 : 90000 + i;
        if (i % 4 == 0)
            strcpy(item.profile, "HD #1");
        ASSERT_EQ(reclist_store(&ctx_->reclist, &item), 0); /* probed by the load below */
    }
    // Sorted before the first save, so the file is in sorted order and the save after the load
    // must reproduce it exactly.
    reclist_sort(&ctx_->reclist);
    ASSERT_EQ(ctx_->reclist.count, RECLIST_ITEMS_MAX);
    std::string path = dir_.file("full.tfr"), again = dir_.file("again.tfr");
    char err[260] = "";
    ASSERT_EQ(ingest_save_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;

    ctx_->reclist.count = 0;
    ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
    // err stays empty when nothing was skipped.
    EXPECT_STREQ(err, "") << "nothing skipped";
    ASSERT_EQ(ctx_->reclist.count, RECLIST_ITEMS_MAX);
    ASSERT_EQ(ingest_save_tfr(ctx_, again.c_str(), err, sizeof(err)), 0) << err;
    EXPECT_EQ(file_text(again), file_text(path));
}

/* A NUL byte in an item's id is told with its line, as a long id is. */
TEST_F(IngestReclistTest, ALoadTellsTheItemsSkippedForANulByte)
{
    // The explicit length 19 keeps the NUL in the string: "NEWS", NUL, "01" and the item's five
    // TAB lines.
    std::string path = dir_.write("nul.tfr", std::string("NEWS\0" "01\n\tT\n\t\n\t\n\t\n\t\n", 19) +
                                                 "OK\n\tT\n\t\n\t\n\t\n\t\n");
    char err[260] = "";
    ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0);
    EXPECT_EQ(ids_of(ctx_->reclist), std::vector<std::string>{"OK"});
    EXPECT_STREQ(err, "1 loaded, 1 skipped:\n1 with a NUL byte in its id, tape, times or profile: "
                      "line 1\nSaving the list will drop the skipped items from the file.");
}

TEST_F(IngestReclistTest, ALoadTellsTheItemsSkippedAsTooLong)
{
    std::string path = dir_.write("long.tfr", std::string(260, 'I') + "\n\tT\n\t\n\t\n\t\n\t\n" +
                                                  "OK\n\tT\n\t\n\t\n\t\n\t\n");
    char err[260] = "";
    ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0);
    EXPECT_EQ(ids_of(ctx_->reclist), std::vector<std::string>{"OK"});
    EXPECT_STREQ(err, "1 loaded, 1 skipped:\n1 with an id, tape or profile too long for its field: "
                      "line 1\nSaving the list will drop the skipped items from the file.");
}

/* Each damaged item of a file is named in the load report with its reason
 * and first line, and a save after the load writes every item read: the
 * whole ones of the file again, byte for byte. Neither id is in the
 * library, so the probe changes no duration. */
TEST_F(IngestReclistTest, EachDamagedItemIsNamedAndASaveKeepsEveryItemRead)
{
    const std::string a = "REC_A\n\tT1\n\t00:00:01:00\n\t00:00:02:00\n\tHD\n\t00:10:00:00\n";
    const std::string b = "REC_B\n\tT2\n\t00:00:03:00\n\t00:00:00:01\n\t\n\t\n";
    const std::string nul(1, '\0');
    // Builds a six-line item with in point 00:00:05:00. A dur of 00:00:00:00 gives the case
    // reported as out before in.
    auto item = [](const std::string &id, const std::string &tape, const std::string &dur,
                   const std::string &profile = "", const std::string &tc = "") {
        return id + "\n\t" + tape + "\n\t00:00:05:00\n\t" + dur + "\n\t" + profile + "\n\t" + tc +
               "\n";
    };
    const std::string missing = "with lines missing",
                      with_nul = "with a NUL byte in its id, tape, times or profile",
                      too_long = "with an id, tape or profile too long for its field",
                      reversed = "with its out point before its in point";
    const struct {
        const char *what;
        std::string text;
        std::string reason; /* in the report */
        int line;           /* the damaged item's first line */
    } cases[] = {
        {"only its tape line", a + "D\n\tT1\n" + b, missing, 7},
        {"three of its five TAB lines", a + "D\n\tT1\n\t00:00:05:00\n\t00:00:01:00\n" + b, missing,
         7},
        {"its id line missing", a + "\tT1\n\t00:00:05:00\n\t00:00:01:00\n\t\n\t\n" + b, missing, 7},
        {"cut after its id line", a + b + "D\n", missing, 13},
        {"cut inside its in point", a + b + "D\n\tT3\n\t00:0", missing, 13},
        {"cut inside a UTF-8 character of its id", a + b + "CAF\xc3", missing, 13},
        {"cut inside a UTF-8 character of its tape", a + b + "D\n\tBAND\xc3", missing, 13},
        {"a NUL in its id", a + item("D" + nul + "X", "T1", "00:00:01:00") + b, with_nul, 7},
        {"a NUL in its tape", a + item("D", "TAPE" + nul + "X", "00:00:01:00") + b, with_nul, 7},
        {"a NUL in its duration", a + item("D", "T1", "00:00" + nul + ":01:00") + b, with_nul, 7},
        {"a NUL in its profile", a + item("D", "T1", "00:00:01:00", "H" + nul + "D") + b, with_nul,
         7},
        {"a NUL in its custom timecode", a + item("D", "T1", "00:00:01:00", "", "1" + nul) + b,
         with_nul, 7},
        {"a tape of 260 bytes", a + item("D", std::string(260, 'T'), "00:00:01:00") + b, too_long,
         7},
        {"an id of 260 bytes", a + item(std::string(260, 'D'), "T1", "00:00:01:00") + b, too_long,
         7},
        {"a profile of 260 bytes", a + item("D", "T1", "00:00:01:00", std::string(260, 'P')) + b,
         too_long, 7},
        {"out before in: no frame", a + item("D", "T1", "00:00:00:00") + b, reversed, 7},
    };
    // Each case loads into an empty list. Only REC_A and REC_B load, and the report names the one
    // skipped item by its first line. TAB lines with no id before them count as an item with lines
    // missing, starting at its first TAB line. The save writes exactly a then b.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ctx_->reclist.count = 0;
        std::string path = dir_.write("damaged.tfr", c.text);
        char err[1024] = "";
        ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
        EXPECT_EQ(ids_of(ctx_->reclist), (std::vector<std::string>{"REC_A", "REC_B"}));
        EXPECT_EQ(std::string(err), "2 loaded, 1 skipped:\n1 " + c.reason + ": line " +
                                        std::to_string(c.line) +
                                        "\nSaving the list will drop the skipped items from the "
                                        "file.");
        std::string saved = dir_.file("saved.tfr");
        ASSERT_EQ(ingest_save_tfr(ctx_, saved.c_str(), err, sizeof(err)), 0) << err;
        EXPECT_EQ(file_text(saved), a + b);
    }
}

/* The file's last line needs no line end: a last item whose lines are all
 * there loads either way, its last field whole, and one the reader refuses
 * is named either way. Ending inside a character, whatever the field, the
 * file was cut there. */
TEST_F(IngestReclistTest, ALastItemLoadsWithOrWithoutItsLineEnd)
{
    // b ends having begun its sixth line, with no text and no line end. Each case adds that field
    // or cuts the item earlier.
    const std::string a = "REC_A\n\tT1\n\t00:00:01:00\n\t00:00:02:00\n\tHD\n\t00:10:00:00\n";
    const std::string b = "REC_B\n\tT2\n\t00:00:03:00\n\t00:00:00:01\n\t\n\t";
    const std::vector<std::string> both = {"REC_A", "REC_B"}, first = {"REC_A"};
    auto skipped_as = [](const std::string &why) {
        return "1 loaded, 1 skipped:\n1 " + why +
               ": line 7\nSaving the list will drop the skipped items from the file.";
    };
    const std::string skipped = skipped_as("with lines missing");
    const struct {
        const char *what;
        std::string last; /* the last item, without its final line end */
        std::vector<std::string> ids, ids_ended; /* loaded without, with the line end */
        std::string report, report_ended;
        int tc; /* of the last item, when loaded */
    } cases[] = {
        {"complete", b + "00:20:00:01", both, both, "", "", 30001},
        {"complete, its timecode empty", b, both, both, "", "", -1},
        {"lines missing", b.substr(0, b.find("\n\t00:00:00:01")), first, first, skipped, skipped,
         0},
        {"cut inside a character of its timecode", b + "00:20:00:01\xe2\x82", first, both,
         skipped_as("with its last line cut inside a character"), "", 30001},
        /* A lone lead byte may be a cut or a Latin-1 letter: the reader
         * tells what it knows. */
        {"a Latin-1 letter ending its timecode", b + "00:20:00:01\xe9", first, both,
         skipped_as("with its last line not valid UTF-8 at its end"), "", 30001},
    };
    // Each case runs twice: without and with a final LF. "00:20:00:01" reads as 20 * 60 * 25 + 1 =
    // 30001. Incomplete or invalid UTF-8 at the very end skips the item only when no line end
    // follows it.
    for (const auto &c : cases) {
        for (bool ended : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (ended ? ", with its line end" : ", without"));
            ctx_->reclist.count = 0;
            std::string path = dir_.write("last.tfr", a + c.last + (ended ? "\n" : ""));
            char err[1024] = "";
            ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
            EXPECT_EQ(ids_of(ctx_->reclist), ended ? c.ids_ended : c.ids);
            EXPECT_EQ(std::string(err), ended ? c.report_ended : c.report);
            // tc is checked only when the last item loaded.
            if (ctx_->reclist.count == 2) {
                EXPECT_EQ(at(1).tc, c.tc);
            }
        }
    }
}

/* A last line without its line end that stops inside its custom timecode
 * still reads as one ("01:00:10:1" is frame 1 of second 10): the item is
 * named as cut and left out, so no save writes that timecode. Whole, every
 * item loads and saves back byte for byte. */
TEST_F(IngestReclistTest, ALastLineCutInsideItsLastFieldIsNamed)
{
    // Cases come from the shared cut-field table; only those marked for the tfr reader are run.
    for (const cut_field_case &c : cut_field_cases()) {
        if (!(c.readers & CUT_TFR))
            continue;
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (whole ? ", whole" : ", cut"));
            ctx_->reclist.count = 0;
            // Each case loads its whole text, then the text with the last field cut short and no
            // line end.
            std::string path = dir_.write("cut.tfr", whole ? c.whole : c.cut_text());
            char err[1024] = "";
            ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
            // A cut case loses its last item.
            std::vector<std::string> ids = c.ids;
            if (!whole)
                ids.pop_back();
            EXPECT_EQ(ids_of(ctx_->reclist), ids);
            if (whole)
                EXPECT_STREQ(err, "");
            else
                EXPECT_EQ(std::string(err),
                          "1 loaded, 1 skipped:\n1 with its last line cut inside its last field: "
                          "line " + std::to_string(c.line) +
                              "\nSaving the list will drop the skipped items from the file.");

            std::string saved = dir_.file("saved.tfr");
            ASSERT_EQ(ingest_save_tfr(ctx_, saved.c_str(), err, sizeof(err)), 0) << err;
            // A whole file saves back as its text plus a final LF. A cut file saves back as the
            // text before the last item's id line.
            if (whole)
                EXPECT_EQ(file_text(saved), c.whole + "\n");
            else
                EXPECT_EQ(file_text(saved), c.whole.substr(0, c.whole.find(c.ids.back() + "\n")));
        }
    }
}

/* Damage of every kind in one file: each is named, none cut from the
 * report, and the rest loads. */
TEST_F(IngestReclistTest, ALoadReportNamesEveryReasonWhole)
{
    const std::string nul(1, '\0');
    std::string text;
    for (int i = 0; i < 7; i++) /* lines 1, 3, ... 13: more than the five named */
        text += "X" + std::to_string(i) + "\n\tT\n";
    text += "OK\n\tT\n\t\n\t00:00:01:00\n\t\n\t\n";              /* 15 */
    text += std::string(300, 'I') + "\n\tT\n\t\n\t\n\t\n\t\n";          /* 21 */
    text += "N\n\tTA" + nul + "PE\n\t\n\t\n\t\n\t\n";                   /* 27 */
    text += "R\n\tT\n\t00:00:02:00\n\t00:00:00:00\n\t\n\t\n";           /* 33 */
    // The file ends inside an in point: the eighth item with lines missing.
    text += "C\n\tT\n\t00:00:0";                                        /* 39 */
    std::string path = dir_.write("all.tfr", text);
    char err[1024] = "";
    ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
    EXPECT_EQ(ids_of(ctx_->reclist), std::vector<std::string>{"OK"});
    // Reasons are listed in a fixed order, not file order. Missing items list five lines, then
    // "...". The counts add to 1 + 1 + 8 + 1 = 11.
    EXPECT_STREQ(err, "1 loaded, 11 skipped:\n"
                      "1 with an id, tape or profile too long for its field: line 21\n"
                      "1 with a NUL byte in its id, tape, times or profile: line 27\n"
                      "8 with lines missing: line 1, 3, 5, 7, 9, ...\n"
                      "1 with its out point before its in point: line 33\n"
                      "Saving the list will drop the skipped items from the file.");
}

TEST_F(IngestReclistTest, FileErrorsChangeNothing)
{
    ASSERT_EQ(save(item_of("NEWS01", "T", 0)), 0);
    char err[260] = "";
    std::string missing = dir_.file("missing.tfr");
    // A missing file fails with -2, and the report gives the path and the errno text. The one
    // stored item is kept.
    EXPECT_EQ(ingest_load_tfr(ctx_, missing.c_str(), err, sizeof(err)), -2);
    EXPECT_EQ(std::string(err), "Failed to open file [" + missing + "], error: " + strerror(ENOENT));
    EXPECT_EQ(ctx_->reclist.count, 1);

    // A file beside the failed save's target, checked afterwards to show it was not touched.
    std::string path = dir_.write("old.tfr", "OLD\n\t\n\t\n\t\n\t\n\t\n");
    err[0] = 0;
    // The folder does not exist, so the save fails to open its file, and err holds only the
    // strerror text.
    EXPECT_LT(ingest_save_tfr(ctx_, dir_.file("no/such/folder.tfr").c_str(), err, sizeof(err)),
              0);
    EXPECT_STREQ(err, strerror(ENOENT));
    EXPECT_EQ(file_text(path), "OLD\n\t\n\t\n\t\n\t\n\t\n");
}

/* The ".xfr" format is neither read nor written: a load adds nothing and
 * says so, a save says so and leaves the file as it was, byte for byte. */
TEST_F(IngestReclistTest, XfrIsRefusedOnLoadAndSaveAndTheFileIsUntouched)
{
    ASSERT_EQ(save(item_of("NEWS01", "T", 0)), 0);
    const std::string xml = "<?xml version=\"1.0\"?>\n<reclist><item id=\"A\"/></reclist>\n";
    std::string path = dir_.write("list.xfr", xml);
    char err[1024] = "";
    // A load of ".xfr" is refused with -95 and leaves the list's one item as it was.
    EXPECT_EQ(ingest_load_xfr(ctx_, path.c_str(), err, sizeof(err)), -95);
    EXPECT_EQ(std::string(err), "The Xml formatted reclist (*.xfr) is not read here: nothing "
                                "loaded from [" + path + "]");
    EXPECT_EQ(ctx_->reclist.count, 1);

    err[0] = 0;
    // A save over an existing ".xfr" file is refused with the same code, and the file keeps its
    // bytes.
    EXPECT_EQ(ingest_save_xfr(ctx_, path.c_str(), err, sizeof(err)), -95);
    EXPECT_EQ(std::string(err), "The Xml formatted reclist (*.xfr) is not written here: save the "
                                "list as a Text formatted reclist (*.tfr). Nothing written to [" +
                                    path + "]");
    EXPECT_EQ(file_text(path), xml);

    std::string fresh = dir_.file("new.xfr");
    // A save to a new ".xfr" path is refused too, and no file is created.
    EXPECT_EQ(ingest_save_xfr(ctx_, fresh.c_str(), err, sizeof(err)), -95);
    EXPECT_EQ(access(fresh.c_str(), F_OK), -1) << "no file made";
}

TEST_F(IngestReclistTest, PastTheLimitAnAddOrLoadIsRefusedAndNothingIsLost)
{
    std::string text;
    // Ten complete items, more than the five free slots.
    for (int i = 0; i < 10; i++)
        text += "ID" + std::to_string(i) + "\n\tT\n\t\n\t\n\t\n\t\n";
    std::string path = dir_.write("ten.tfr", text);

    reclist_item_t filler = item_of("x", "T", 1);
    // idx -1 makes each store add a new item.
    filler.idx = -1;
    for (int i = 0; i < RECLIST_ITEMS_MAX - 5; i++)
        ASSERT_EQ(reclist_store(&ctx_->reclist, &filler), 0);
    char err[260] = "";
    // The load is refused whole with -28 rather than filling the five free slots. No probe call
    // went out, so the refusal happens before probing.
    EXPECT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), -28);
    EXPECT_NE(std::string(err).find("nothing loaded"), std::string::npos) << err;
    EXPECT_EQ(ctx_->reclist.count, RECLIST_ITEMS_MAX - 5);
    EXPECT_TRUE(sim().calls("VeltroxIO.LibBasenameItem").empty()) << "refused before probing";

    // Filled to the limit through save, which probes each item. One more save is refused with the
    // same -28.
    while (ctx_->reclist.count < RECLIST_ITEMS_MAX)
        ASSERT_EQ(save(item_of("NEWS01", "T", 0)), 0);
    EXPECT_EQ(save(item_of("SPORT02", "T", 0)), -28);
    EXPECT_EQ(ctx_->reclist.count, RECLIST_ITEMS_MAX);
}

TEST_F(IngestReclistTest, ReplaceSortsAndDeleteRemovesListedItems)
{
    // Each in is the character code of the id, so the list sorts A, B, C, D.
    for (const char *id : {"A", "B", "C", "D"})
        ASSERT_EQ(save(item_of(id, "T", id[0])), 0);
    // The copy keeps idx 0, so saving it replaces A rather than adding an item. With in 1000, the
    // re-sort moves it last.
    reclist_item_t moved = at(0); /* A to the end */
    moved.in = 1000;
    ASSERT_EQ(save(moved), 0);
    EXPECT_EQ(ids_of(ctx_->reclist), (std::vector<std::string>{"B", "C", "D", "A"}));

    // Set directly on A, now at slot 3.
    at(3).flags |= RECLIST_FLAG_DELETE; /* a stale mark is not a delete */
    // Indexes 0 and 2 name B and D. 77 and -1 name no item, are passed over, and the call still
    // returns 0.
    const int idxs[] = {0, 2, 77, -1};
    EXPECT_EQ(ingest_items_delete(ctx_, idxs, 4), 0);
    EXPECT_EQ(ids_of(ctx_->reclist), (std::vector<std::string>{"C", "A"}));
}

TEST_F(IngestReclistTest, WorkerRunningRefusesDeleteCleanupAndLoad)
{
    ASSERT_EQ(save(item_of("NEWS01", "T", 0)), 0);
    std::string path = dir_.write("one.tfr", "SPORT02\n\tT\n\t\n\t\n\t\n\t\n");
    // The worker is marked as running by hand.
    ctx_->runtime.f_running = 1;
    const int idxs[] = {0};
    // While it runs, delete, cleanup and load are each refused with -16. Load leaves a message,
    // the list keeps its item, and no library delete is sent.
    EXPECT_EQ(ingest_items_delete(ctx_, idxs, 1), -16);
    EXPECT_EQ(ingest_items_cleanup(ctx_), -16);
    char err[260] = "";
    EXPECT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), -16);
    EXPECT_NE(err[0], 0);
    EXPECT_EQ(ctx_->reclist.count, 1);
    EXPECT_TRUE(sim().calls("VeltroxLib.LibDeleteItem").empty());
    ctx_->runtime.f_running = 0;
    // Once the flag is cleared, the same delete goes through.
    EXPECT_EQ(ingest_items_delete(ctx_, idxs, 1), 0);
    EXPECT_EQ(ctx_->reclist.count, 0);
}

TEST_F(IngestReclistTest, LibraryAmendReprobesTheItemsOfThatObject)
{
    ASSERT_EQ(save(item_of("NEWS01", "T", 0)), 0);
    ASSERT_EQ(save(item_of("SPORT02", "T", 5)), 0);
    ASSERT_EQ(at(0).flags, RECLIST_FLAG_EXIST | RECLIST_FLAG_EXACT);
    {
        auto w = sim().lock();
        // NEWS01 is removed from the simulator's root folder, so a new probe finds nothing.
        w->library.folders["/"].items.erase("NEWS01");
    }
    // Probe calls so far, to count the ones the notify sends.
    size_t before = sim().calls("VeltroxIO.LibBasenameItem").size();
    // The changed object's path, with a leading '-'. A char array is used because the call takes a
    // non-const string.
    char entry[] = "-/NEWS01";
    // Only the item for that object is probed again. NEWS01 loses its flags, SPORT02 keeps its
    // own, and exactly one probe call is sent.
    ingest_library_stat_notify(&app_->lib, NULL, 1, ctx_, entry);
    EXPECT_EQ(at(0).flags, 0);
    EXPECT_EQ(at(1).flags, RECLIST_FLAG_EXIST | RECLIST_FLAG_EXACT);
    EXPECT_EQ(sim().calls("VeltroxIO.LibBasenameItem").size(), before + 1) << "only that item";
    // A NULL entry probes nothing.
    ingest_library_stat_notify(&app_->lib, NULL, 1, ctx_, NULL); /* the poll's own call */
    EXPECT_EQ(sim().calls("VeltroxIO.LibBasenameItem").size(), before + 1);
}

} // namespace

namespace {

/* Loading a list against a channel that takes connections and never
 * answers: the first probe waits one call time-out, the rest are not sent,
 * the list still loads and the operator is told; the next load probes
 * nothing and costs no wait. */
TEST_F(IngestReclistTest, HungChannelEndsTheProbesOfALoad)
{
    // The GUI harness and GTK thread are started so the load's message box can be read back
    // through silent_box_text.
    gui_harness_init();
    ui_gtk_thread_init();
    // Call time-out for the rest of this test.
    call_timeout_scope hang_timeout(TEST_HANG_CALL_TIMEOUT_MS);
    std::string path = dir_.file("four.tfr");
    // Four complete items whose ids are not in the library.
    std::ofstream(path) << "A1\n\tT\n\t\n\t\n\t\n\t\nA2\n\tT\n\t\n\t\n\t\n\t\n"
                           "A3\n\tT\n\t\n\t\n\t\n\t\nA4\n\tT\n\t\n\t\n\t\n\t\n";
    // From here the simulator takes connections and never answers.
    sim().hang();
    char err[260] = "";
    // The same file is loaded twice. The first load waits out one call time-out, then sends no
    // more probes. The second sends none and must finish in under half a time-out.
    for (int load = 0; load < 2; load++) {
        SCOPED_TRACE(load);
        auto begin = std::chrono::steady_clock::now();
        ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
        long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - begin)
                      .count();
        // test_ms(2500) is the slack allowed above one time-out on the first load.
        EXPECT_LE(ms, load ? TEST_HANG_CALL_TIMEOUT_MS / 2
                           : TEST_HANG_CALL_TIMEOUT_MS + test_ms(2500))
            << "one call time-out, then none";
        // Across both loads, the simulator received only one probe call.
        EXPECT_EQ(sim().calls("VeltroxIO.LibBasenameItem").size(), 1u) << "one probe was sent";
        // Each load appends all four items whether or not they were probed.
        EXPECT_EQ(ctx_->reclist.count, 4 * (load + 1));
        EXPECT_EQ(silent_box_text(), "Channel A is not answering");
    }
    // The simulator answers again before teardown.
    sim().resume();
}

} // namespace
