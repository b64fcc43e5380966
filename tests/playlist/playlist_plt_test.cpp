// ".plt" text playlists: the writer, the record reader, and a playout
// record of flat items loading and saving them.

#include "playlist/playlist_plt.h"
#include "playlist/playlist_plt_record.h"
#include "tests/playlist/flat_playlist_fixture.h"
#include "tests/support/cut_last_field.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/timecode.h"

namespace {

// Read in binary so CR and NUL bytes are compared exactly as written.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/* A complete record of the playout program's writing. */
std::string record(const std::string &id, const std::string &title = "t",
                   const std::string &eol = "\n")
{
    std::string r = id + eol + "\t" + title + eol;
    for (const char *f : {"00:00:01:00", "00:00:10:00", "1", "1027", "", "", "", "00:00:00:00"})
        r += std::string("\t") + f + eol;
    return r;
}

class Plt : public ::testing::Test {
protected:
    temp_dir dir{"plt"};
    flat_app a{4};

    // PAL counts 25 frames a second, so "00:00:01:00" is frame 25 and "00:00:10:00" frame 250.
    void SetUp() override { tc_setmode(TC_PAL); }

    // Loads into the fixture's own app a; the report is copied out only when asked for.
    int load(const std::string &content, std::string *err = nullptr)
    {
        std::string file = dir.write("in.plt", content);
        char buf[1024];
        int r = playlist_load_plt(a.get(), file.c_str(), buf, sizeof(buf));
        if (err)
            *err = buf;
        return r;
    }
    std::vector<std::string> ids()
    {
        std::vector<std::string> out;
        for (int i = 0; i < a.app->playlist.count; i++)
            out.push_back(a.item(i).id);
        return out;
    }
};

TEST_F(Plt, WritesTheGoldenItem)
{
    // Player 1 is written as channel "2", and in 25 and duration 250 as one and ten seconds. The
    // three empty lines are the overlay name, overlay position and audio map, and timecode 0 is
    // written as 00:00:00:00.
    playlist_plt_item_t &item = a.add("clips/news", 1);
    strcpy(item.title, "News");
    item.in = 25;
    item.dur = 250;

    std::string file = dir.file("one.plt");
    char err[256];
    ASSERT_EQ(playlist_save_plt(a.get(), file.c_str(), err, sizeof(err)), 0) << err;
    EXPECT_EQ(slurp(file), "clips/news\n\tNews\n\t00:00:01:00\n\t00:00:10:00\n\t2\n\t1027\n"
                           "\t\n\t\n\t\n\t00:00:00:00\n");
}

// report is searched as a substring of the load report, so a case names just the part it checks.
struct reader_case {
    const char *name;
    std::string content;
    std::vector<std::string> ids;
    const char *report; // a part of the load report, "" for none
};

TEST_F(Plt, ReaderTable)
{
    const std::vector<reader_case> cases = {
        {"tab line before any id", "\tstray\n" + record("a"), {"a"}, ""},
        {"comments and empty lines", "# list\n\n" + record("a") + "\n#x\n" + record("b"), {"a", "b"}, ""},
        {"last record lacks its tenth line",
         record("a") + record("b").substr(0, record("b").rfind("\t00:00:00:00")), {"a"},
         "1 an incomplete record: line 11"},
        {"a new id restarts the record", "a\n\tt\n\t00:00:01:00\n" + record("b"), {"b"},
         "1 an incomplete record: line 1"},
        {"CRLF line ends", record("a", "t", "\r\n") + record("b", "t", "\r\n"), {"a", "b"}, ""},
        {"NUL inside a line ends its text only", record("a", std::string("t\0x", 3)) + record("b"),
         {"a", "b"}, ""},
        /* Names the servers act on load whole or not at all. */
        {"id at the limit", record(std::string(259, 'i')), {std::string(259, 'i')}, ""},
        {"id one byte over", record(std::string(260, 'i')) + record("b"), {"b"},
         "1 with an id or name too long for its field: line 1\n"},
        {"two ids sharing their first 259 bytes",
         record(std::string(259, 's') + "_keep") + record(std::string(259, 's') + "_DELETE_ME") +
             record(std::string(259, 's')),
         {std::string(259, 's')}, "2 with an id or name too long for its field: lines 1, 11\n"},
        /* A NUL in a field acted on skips the record; in the title it cuts it. */
        {"NUL in the id", record(std::string("clip\0.mxf", 9)) + record("b"), {"b"},
         "1 with a NUL byte in a field the server acts on: line 1\n"},
        {"NUL in the audio map",
         record("a").replace(record("a").rfind("\t\n"), 2, std::string("\t1\0\n", 4)) +
             record("b"),
         {"b"}, "1 with a NUL byte in a field the server acts on: line 1\n"},
        {"NUL in the duration",
         record("a").replace(record("a").find("00:00:10:00"), 2, std::string("0\0", 2)) +
             record("b"),
         {"b"}, "1 with a NUL byte in a field the server acts on: line 1\n"},
        {"overlay name one byte over",
         record("a").replace(record("a").find("\t\n"), 2, "\t" + std::string(260, 'o') + "\n") +
             record("b"),
         {"b"}, "1 with an id or name too long for its field: line 1\n"},
    };
    // Each case gets a fresh app so no ids carry over, and it rewrites the same file.
    for (const reader_case &c : cases) {
        flat_app fresh(4);
        std::string file = dir.write("case.plt", c.content);
        char err[1024];
        // A load with skipped records still returns 0; what was skipped shows only in err.
        ASSERT_EQ(playlist_load_plt(fresh.get(), file.c_str(), err, sizeof(err)), 0) << c.name;
        std::vector<std::string> got;
        for (int i = 0; i < fresh.app->playlist.count; i++)
            got.push_back(fresh.item(i).id);
        EXPECT_EQ(got, c.ids) << c.name;
        // A case with no report demands an empty err, so a stray warning fails it.
        if (c.report[0])
            EXPECT_NE(std::string(err).find(c.report), std::string::npos) << c.name << ": " << err;
        else
            EXPECT_STREQ(err, "") << c.name;
        // Every case uses the title "t", so this catches a CR left by CRLF lines and the text
        // after a NUL in the title.
        for (int i = 0; i < fresh.app->playlist.count; i++)
            EXPECT_STREQ(fresh.item(i).title, "t") << c.name; // no CR left in a field
    }
}

/* Each damaged record is named in the load report with its line, and a
 * save after such a load writes every record that was read, so the file
 * saved loads back whole. */
TEST_F(Plt, DamagedRecordsAreNamedAndASaveKeepsWhatWasRead)
{
    // The title holds a two-byte UTF-8 character, so a cut can fall between its bytes.
    const std::string b = record("b", "N\xc3\xa9ws");
    const struct {
        const char *what;
        std::string content;
        std::vector<std::string> ids;
        std::string report;
    } cases[] = {
        {"missing fields", "x\n\tt\n\t00:00:01:00\n" + record("a"), {"a"},
         "1 an incomplete record: line 1\n"},
        {"cut inside the last record", record("a") + b.substr(0, b.find("\t00:00:10:00")), {"a"},
         "1 an incomplete record: line 11\n"},
        {"cut after the lead byte of a UTF-8 character", record("a") + b.substr(0, b.find("\xa9")),
         {"a"}, "1 the last line, not valid UTF-8 at its end: line 11\n"},
        {"NUL in the channel",
         record("a").replace(record("a").find("\t1\n"), 3, std::string("\t1\0" "2\n", 5)) +
             record("c"),
         {"c"}, "1 with a NUL byte in a field the server acts on: line 1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        flat_app fresh(4);
        std::string file = dir.write("damaged.plt", c.content);
        char err[1024];
        ASSERT_EQ(playlist_load_plt(fresh.get(), file.c_str(), err, sizeof(err)), 0);
        std::vector<std::string> got;
        for (int i = 0; i < fresh.app->playlist.count; i++)
            got.push_back(fresh.item(i).id);
        EXPECT_EQ(got, c.ids);
        EXPECT_NE(std::string(err).find(c.report), std::string::npos) << err;
        // Any skip adds this warning that saving drops the records left out.
        EXPECT_NE(std::string(err).find("Saving the playlist will drop the skipped records"),
                  std::string::npos)
            << err;

        // Saving what loaded and loading it back must give an empty report and records equal byte
        // for byte, struct against struct.
        std::string saved = dir.file("saved.plt");
        ASSERT_EQ(playlist_save_plt(fresh.get(), saved.c_str(), err, sizeof(err)), 0) << err;
        flat_app back(4);
        ASSERT_EQ(playlist_load_plt(back.get(), saved.c_str(), err, sizeof(err)), 0);
        EXPECT_STREQ(err, "");
        ASSERT_EQ(back.app->playlist.count, fresh.app->playlist.count);
        for (int i = 0; i < back.app->playlist.count; i++)
            EXPECT_EQ(0, memcmp(&back.item(i), &fresh.item(i), sizeof(playlist_plt_item_t))) << i;
    }
}

/* The file's last line needs no line end: a last record whose lines are
 * all there loads either way, its last field whole, and one the reader
 * refuses is named either way. Ending inside a character, the file was cut
 * there. */
TEST_F(Plt, ALastRecordLoadsWithOrWithoutItsLineEnd)
{
    // Every field of b is filled, its timecode one frame past ten hours; the text has no final
    // line end.
    const std::string b = "b\n\tt\n\t00:00:01:00\n\t00:00:10:00\n\t2\n\t1027\n\tgfx/logo\n\tRB\n"
                          "\t10\n\t10:00:00:01";
    // Keeps up to and including the last tab, so the tenth line is there but empty and reads as
    // timecode 0.
    const std::string no_timecode = b.substr(0, b.rfind('\t') + 1);
    std::string crlf = b;
    // Puts a CR before each LF; stepping by 2 moves past the inserted CR and that same LF.
    // Example: "b\n\tt" becomes "b\r\n\tt".
    for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
        crlf.insert(at, "\r");
    // 10 × 3600 × 25 = 900000 frames, so "10:00:00:01" reads as 900001.
    const int ten_hours = 10 * 3600 * 25;
    const std::vector<std::string> both = {"a", "b"}, first = {"a"};
    const std::string incomplete = "1 an incomplete record: line 11\n";
    const struct {
        const char *what;
        std::string last; /* the last record, without its final line end */
        std::vector<std::string> ids, ids_ended; /* loaded without, with the line end */
        std::string report, report_ended;
        int timecode; /* of the last record, when loaded */
    } cases[] = {
        {"complete", b, both, both, "", "", ten_hours + 1},
        {"complete, its timecode line empty", no_timecode, both, both, "", "", 0},
        {"complete, CRLF lines", crlf, both, both, "", "", ten_hours + 1},
        {"its timecode line missing", no_timecode.substr(0, no_timecode.size() - 2), first, first,
         incomplete, incomplete, 0},
        {"cut inside a character of its title", "b\n\tN\xe2\x82", first, first,
         "1 the last line, cut inside a character: line 11\n", incomplete, 0},
        /* A lone lead byte may be a cut or a Latin-1 letter: the reader
         * tells what it knows. */
        {"a Latin-1 letter ending its title", "b\n\tcaf\xe9", first, first,
         "1 the last line, not valid UTF-8 at its end: line 11\n", incomplete, 0},
        {"the lead byte of a UTF-8 character ending its title", "b\n\tN\xc3", first, first,
         "1 the last line, not valid UTF-8 at its end: line 11\n", incomplete, 0},
    };
    for (const auto &c : cases) {
        // Each last record is loaded twice, without and then with a final "\n".
        for (bool ended : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (ended ? ", with its line end" : ", without"));
            flat_app fresh(4);
            std::string file = dir.write("last.plt", record("a") + c.last + (ended ? "\n" : ""));
            char err[1024];
            ASSERT_EQ(playlist_load_plt(fresh.get(), file.c_str(), err, sizeof(err)), 0);
            std::vector<std::string> got;
            for (int i = 0; i < fresh.app->playlist.count; i++)
                got.push_back(fresh.item(i).id);
            EXPECT_EQ(got, ended ? c.ids_ended : c.ids);
            const std::string &report = ended ? c.report_ended : c.report;
            if (report.empty())
                EXPECT_STREQ(err, "");
            else
                EXPECT_NE(std::string(err).find(report), std::string::npos) << err;
            // The audio map and timecode are checked only when b was loaded.
            if (got.size() == 2) {
                EXPECT_STREQ(fresh.item(1).amap, "10");
                EXPECT_EQ(fresh.item(1).timecode, c.timecode);
            }
        }
    }
}

/* A last line without its line end that stops inside its timecode still
 * reads as one ("00:00:10:1" is frame 1 of second 10): the record is named
 * as cut and left out, so no save writes that timecode. Whole, every
 * record loads and saves back as read. */
TEST_F(Plt, ALastLineCutInsideItsLastFieldIsNamed)
{
    // Shared cases from the support header; only those marked for this reader run.
    for (const cut_field_case &c : cut_field_cases()) {
        if (!(c.readers & CUT_PLAYER_PLT))
            continue;
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (whole ? ", whole" : ", cut"));
            flat_app fresh(4);
            std::string file = dir.write("cut.plt", whole ? c.whole : c.cut_text());
            char err[1024];
            ASSERT_EQ(playlist_load_plt(fresh.get(), file.c_str(), err, sizeof(err)), 0);
            std::vector<std::string> got;
            for (int i = 0; i < fresh.app->playlist.count; i++)
                got.push_back(fresh.item(i).id);
            // The cut falls in the last record, so its id drops out of the expected list.
            std::vector<std::string> ids = c.ids;
            if (!whole)
                ids.pop_back();
            EXPECT_EQ(got, ids);
            if (whole)
                EXPECT_STREQ(err, "");
            else
                EXPECT_NE(std::string(err).find("1 the last line, cut inside its last field: line " +
                                                std::to_string(c.line) + "\n"),
                          std::string::npos)
                    << err;

            std::string saved = dir.file("saved.plt");
            ASSERT_EQ(playlist_save_plt(fresh.get(), saved.c_str(), err, sizeof(err)), 0) << err;
            // A whole file saves back as its text plus one final line end; after a cut, the saved
            // text must not hold the dropped id at all.
            if (whole)
                EXPECT_EQ(slurp(saved), c.whole + "\n");
            else
                EXPECT_EQ(slurp(saved).find(c.ids.back()), std::string::npos) << slurp(saved);
        }
    }
}

// Worked numbers: "00:00:04:00" reads as in 100, channels 1 and 3 as players 0 and 2, types 1025
// and 1031 as 1 and 7, and "10:00:00:00" as 900000.
TEST_F(Plt, FieldsReadBack)
{
    // A file of the channel control program: its line 10 is empty.
    ASSERT_EQ(load("clips/a\n\tTitle\n\t00:00:04:00\n\t00:00:10:00\n\t1\n\t1025\n\t\n\t\n\t\n\t\n"
                   "clips/b\n\tB\n\t00:00:00:00\n\t00:00:01:00\n\t3\n\t1031\n\tgfx/logo\n\tRB\n"
                   "\t10\n\t10:00:00:00\n"),
              0);
    ASSERT_EQ(a.app->playlist.count, 2);
    const playlist_plt_item_t &x = a.item(0);
    EXPECT_STREQ(x.title, "Title");
    EXPECT_EQ(x.in, 100);
    EXPECT_EQ(x.dur, 250);
    EXPECT_EQ(x.player, 0);
    EXPECT_EQ(x.type, 1);
    EXPECT_EQ(x.timecode, 0); // empty, never -1
    const playlist_plt_item_t &y = a.item(1);
    EXPECT_EQ(y.player, 2);
    EXPECT_EQ(y.type, 7);
    EXPECT_STREQ(y.overlay.name, "gfx/logo");
    EXPECT_STREQ(y.overlay.pos, "RB");
    EXPECT_STREQ(y.amap, "10");
    EXPECT_EQ(y.timecode, 10 * 3600 * 25);
    // ver_curr is 1 after this single load.
    EXPECT_EQ(a.app->playlist.ver_curr, 1);
    EXPECT_EQ(y.int_idx, 0);
}

TEST_F(Plt, KeepsAtMost1024AndTellsWhy)
{
    std::string content;
    for (int i = 0; i < 1100; i++)
        content += record("clip" + std::to_string(i));
    std::string err;
    ASSERT_EQ(load(content, &err), 0);
    EXPECT_EQ(a.app->playlist.count, 1024);
    EXPECT_EQ(a.item(1023).id, std::string("clip1023"));
    EXPECT_NE(err.find("1024 items loaded, 76 records skipped:\n"), std::string::npos) << err;
    EXPECT_NE(err.find("drop the skipped records from the file."), std::string::npos) << err;
    EXPECT_NE(err.find("76 past the limit of 1024 items: lines 10241, "), std::string::npos)
        << err;
    // The report gives the limit as the reason, not a full playlist.
    EXPECT_EQ(err.find("the playlist was full"), std::string::npos) << err;
}

/* A playlist the program fills to its limit saves, loads back whole and
 * saves again to the very same bytes. */
TEST_F(Plt, AFullPlaylistSavedLoadsBackByteForByte)
{
    // Channels, types, timecodes and optional fields all vary, so each field takes both empty and
    // filled values. Every id holds a '#' inside its text.
    for (int i = 0; i < PLAYLIST_MAX_ITEMS; i++) {
        playlist_plt_item_t &item = a.add(("clips/" + std::to_string(i) + "#.mxf").c_str(), i % 4);
        item.type = i % 8;
        item.in = i;
        item.dur = 250 + i;
        // Two items in three get timecode 0, the rest a value that differs per item.
        item.timecode = i % 3 ? 0 : 90000 + i;
        snprintf(item.title, sizeof(item.title), "title %d", i);
        if (i % 5 == 0) {
            strcpy(item.overlay.name, "gfx/logo");
            strcpy(item.overlay.pos, "RB");
            strcpy(item.amap, "10234567");
        }
    }
    ASSERT_EQ(a.app->playlist.count, PLAYLIST_MAX_ITEMS);
    std::string file = dir.file("full.plt"), again = dir.file("again.plt");
    char err[1024];
    ASSERT_EQ(playlist_save_plt(a.get(), file.c_str(), err, sizeof(err)), 0) << err;

    flat_app back(4);
    ASSERT_EQ(playlist_load_plt(back.get(), file.c_str(), err, sizeof(err)), 0);
    EXPECT_STREQ(err, "") << "nothing skipped";
    ASSERT_EQ(back.app->playlist.count, PLAYLIST_MAX_ITEMS);
    ASSERT_EQ(playlist_save_plt(back.get(), again.c_str(), err, sizeof(err)), 0) << err;
    // The second save must match the first byte for byte.
    EXPECT_EQ(slurp(again), slurp(file));
}

TEST_F(Plt, LongFieldsSurviveAndBreakingCharactersDoNot)
{
    // 259 bytes is the longest id and title the reader takes whole.
    std::string id(259, 'i'), title(259, 't');
    playlist_plt_item_t &item = a.add(id.c_str());
    strcpy(item.title, title.c_str());
    // A tab, CR or LF inside a field would break the line format; the save writes each of them as
    // a space, as the checks below show.
    playlist_plt_item_t &odd = a.add("a\tb");
    strcpy(odd.title, "one\rtwo\nthree");
    strcpy(odd.amap, "1\t0");

    std::string file = dir.file("long.plt");
    char err[256];
    ASSERT_EQ(playlist_save_plt(a.get(), file.c_str(), err, sizeof(err)), 0) << err;

    flat_app back(4);
    ASSERT_EQ(playlist_load_plt(back.get(), file.c_str(), err, sizeof(err)), 0);
    ASSERT_EQ(back.app->playlist.count, 2);
    EXPECT_EQ(back.item(0).id, id);
    EXPECT_EQ(back.item(0).title, title);
    EXPECT_STREQ(back.item(1).id, "a b");
    EXPECT_STREQ(back.item(1).title, "one two three");
    EXPECT_STREQ(back.item(1).amap, "1 0");

    // A longer id in a file is skipped, never cut into another name.
    ASSERT_EQ(load(record(std::string(300, 'x'))), 0);
    // The count stays at the two items added above, so the refused record added nothing.
    EXPECT_EQ(a.app->playlist.count, 2);
}

TEST_F(Plt, FileErrors)
{
    // A missing file gives -ENOENT, a message naming the path in brackets and an empty playlist.
    std::string missing = dir.file("none.plt");
    char err[512];
    EXPECT_EQ(playlist_load_plt(a.get(), missing.c_str(), err, sizeof(err)), -ENOENT);
    EXPECT_EQ(std::string(err),
              "Failed to open file [" + missing + "], error: No such file or directory");
    EXPECT_EQ(a.app->playlist.count, 0);

    a.add("x");
    std::string nowhere = dir.file("no/such/folder.plt");
    // Saving into a folder that does not exist gives -ENOENT, with just the system's error text.
    EXPECT_EQ(playlist_save_plt(a.get(), nowhere.c_str(), err, sizeof(err)), -ENOENT);
    EXPECT_STREQ(err, "No such file or directory");

    // Both .plx calls return -1 with the same report.
    EXPECT_EQ(playlist_load_plx(a.get(), "x.plx", err, sizeof(err)), -1);
    EXPECT_STREQ(err, "Method not implemented");
    EXPECT_EQ(playlist_save_plx(a.get(), "x.plx", err, sizeof(err)), -1);
    EXPECT_STREQ(err, "Method not implemented");
}

// A write that fails is reported, never taken for a save.
TEST_F(Plt, FailedWriteIsReported)
{
    a.add("x");
    char err[256];
    // /dev/full opens but every write to it fails with ENOSPC, and the save passes that on as
    // -ENOSPC.
    EXPECT_EQ(playlist_save_plt(a.get(), "/dev/full", err, sizeof(err)), -ENOSPC);
    EXPECT_STREQ(err, "No space left on device");
}

// A type outside the eight is a single block; a channel that is not
// configured is kept but routes nowhere.
TEST_F(Plt, StrayTypesAndChannels)
{
    // Record b has empty in and duration, channel 10 and type 2000.
    ASSERT_EQ(load(record("a") + "b\n\tt\n\t\n\t\n\t10\n\t2000\n\t\n\t\n\t\n\t\n" + record("c")), 0);
    ASSERT_EQ(a.app->playlist.count, 3);
    int start = -1, stop = -1;
    // Type 2000 is outside the eight, so b is a block of one row: start and stop are both 1.
    EXPECT_EQ(playlist_get_block(a.get(), 1, &start, &stop), 1);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(stop, 1);
    // Channel 10 is kept as player 9, which has no configured player, so b routes to none while
    // row 0 routes to player 0.
    EXPECT_EQ(a.item(1).player, 9);
    EXPECT_EQ(playlist_get_player_at_pos(a.get(), 1), nullptr);
    EXPECT_EQ(playlist_get_player_at_pos(a.get(), 0), &a.app->players.item[0]);

    std::string file = dir.file("again.plt");
    char err[256];
    ASSERT_EQ(playlist_save_plt(a.get(), file.c_str(), err, sizeof(err)), 0);
    // Empty times are written back as 00:00:00:00, and channel 10 and type 2000 are kept as read.
    EXPECT_NE(slurp(file).find("b\n\tt\n\t00:00:00:00\n\t00:00:00:00\n\t10\n\t2000\n"),
              std::string::npos);
}

} // namespace

// An open file loads as a named one does, and stays open for its owner; the
// items write to an open file as the save writes them.
TEST_F(Plt, OpenFilesReadAndWriteAsNamedOnes)
{
    std::string text = record("clips/a") + "stray\n" + record("clips/b");
    // The reader takes the given name for its reports and reads the stream to its end. The fclose
    // that follows succeeding shows the reader left the stream open.
    FILE *in = fmemopen(&text[0], text.size(), "r");
    ASSERT_NE(in, nullptr);
    char err[512];
    ASSERT_EQ(playlist_read_plt(a.get(), in, "given.plt", err, sizeof(err)), 0);
    EXPECT_EQ(fgetc(in), EOF);
    EXPECT_EQ(fclose(in), 0);
    EXPECT_EQ(ids(), (std::vector<std::string>{"clips/a", "clips/b"}));
    EXPECT_NE(std::string(err).find("11"), std::string::npos) << err;

    // open_memstream gathers the write in memory, to be compared with a named save and with the
    // two records as first written.
    char *buf = NULL;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(playlist_write_plt(a.get(), out), 0);
    fclose(out);
    std::string file = dir.file("same.plt");
    ASSERT_EQ(playlist_save_plt(a.get(), file.c_str(), err, sizeof(err)), 0) << err;
    EXPECT_EQ(std::string(buf, len), slurp(file));
    EXPECT_EQ(std::string(buf, len), record("clips/a", "t") + record("clips/b", "t"));
    free(buf);
}
