#include "srv/ui_playlist_plt.h"

#include "common/timecode.h"
#include "tests/srv/srvui_fixture.h"
#include "tests/support/cut_last_field.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/gui_harness.h"
#include "tests/support/no_dac_override.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

class PltTest : public SrvuiTest {
protected:
    void SetUp() override
    {
        SrvuiTest::SetUp();
        file_ = testing::TempDir() + "srvui_plt_" + std::to_string(getpid()) + ".plt";
        unlink(file_.c_str());
    }
    void TearDown() override
    {
        unlink(file_.c_str());
        SrvuiTest::TearDown();
    }

    std::string text()
    {
        std::ifstream in(file_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string &body) { std::ofstream(file_, std::ios::binary) << body; }

    int save()
    {
        char err[260] = "";
        return _playlist_save_plt(app, file_.c_str(), err, sizeof(err));
    }
    int open()
    {
        char err[1024] = "";
        stderr_capture quiet;
        int r = _playlist_load_plt(app, file_.c_str(), err, sizeof(err));
        report_ = err;
        return r;
    }

    /* A file to load into empty slots: the slots it gives and the line of
     * the load report it must hold (none when empty). */
    struct load_case {
        const char *what;
        std::string text;
        std::vector<std::string> slots;
        std::string report;
    };
    void clear_slots()
    {
        srvui_lock_guard guard(app);
        for (auto &rel : app->playlist_rels) {
            playlist_item_clip_free(rel.c);
            rel.c = NULL;
        }
    }
    /* Loads c's file into empty slots and checks what it gives. */
    void load_and_check(const load_case &c)
    {
        clear_slots();
        write(c.text);
        ASSERT_EQ(open(), 0);
        EXPECT_EQ(slots(), c.slots);
        if (c.report.empty())
            EXPECT_EQ(report_, "");
        else
            EXPECT_NE(report_.find(c.report), std::string::npos) << report_;
    }

    /* The slots' clips as "slot:path in dur stop title". */
    std::vector<std::string> slots()
    {
        std::vector<std::string> out;
        srvui_lock_guard guard(app);
        for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
            const veltrox_lib_subclip_t *c = app->playlist_rels[j].c;
            if (c)
                out.push_back(std::to_string(j) + ":" + c->parent->full + " " +
                              std::to_string(c->mark_in) + " " + std::to_string(c->duration) +
                              " " + std::to_string(playlist_item_opts(c)->stop_mode) + " " +
                              c->title);
        }
        return out;
    }

    std::string file_;
    std::string report_; /* the error text of the last open() */
};

TEST_F(PltTest, SaveWritesStopModesAndTheFirstChannel)
{
    load(3);
    playlist_item_opts(app->playlist_rels[1].c)->stop_mode = 1;
    app->playlist_rels[1].c->mark_in = 100;
    app->playlist_rels[1].c->duration = 250;
    strlcpy(app->playlist_rels[1].c->title, "second", sizeof(app->playlist_rels[1].c->title));
    ASSERT_EQ(save(), 0);
    EXPECT_EQ(text(), "/clips/c0.mxf\n\t\n\t00:00:00:00\n\t00:00:10:00\n\t1\n\t1024\n\t\n\t\n\t\n\t\n"
                      "/clips/c1.mxf\n\tsecond\n\t00:00:04:00\n\t00:00:10:00\n\t1\n\t1025\n\t\n\t\n\t\n\t\n"
                      "/clips/c2.mxf\n\t\n\t00:00:00:00\n\t00:00:12:00\n\t1\n\t1024\n\t\n\t\n\t\n\t\n");

    /* Read back after the clips already there: the same in, dur and mode. */
    ASSERT_EQ(open(), 0);
    std::vector<std::string> s = slots();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[4], "4:/clips/c1.mxf 100 250 1 second");
    EXPECT_EQ(s[3], "3:/clips/c0.mxf 0 250 0 ");
}

TEST_F(PltTest, LoadGoesAfterTheLastUsedSlot)
{
    {
        srvui_lock_guard guard(app);
        for (int j : {0, 1, 2, 5})
            app->playlist_rels[j].c = make_clip(j);
    }
    write("/clips/c7.mxf\n/clips/c8.mxf\n");
    ASSERT_EQ(open(), 0);
    std::vector<std::string> s = slots();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[4].substr(0, 15), "6:/clips/c7.mxf");
    EXPECT_EQ(s[5].substr(0, 15), "7:/clips/c8.mxf");
}

TEST_F(PltTest, PlayoutProgramFileCrlfAndLongTitles)
{
    std::string title(259, 't');
    /* Whole records of the playout program: its channel, overlay, audio map
     * and timecode are ignored; CRLF line ends; a 259-character title. */
    write("# playlist\r\n"
          "/clips/c3.mxf\r\n\tNews\r\n\t00:00:01:00\r\n\t00:00:05:00\r\n\t2\r\n\t1027\r\n"
          "\tlogos/station.png\r\n\tLT\r\n\t01234567\r\n\t10:00:00:00\r\n"
          "/nowhere/gone.mxf\r\n\tskipped\r\n\t00:00:01:00\r\n"
          "/clips/c4.mxf\r\n\t" + title + "\r\n\tbad\r\n\t\r\n");
    ASSERT_EQ(open(), 0);
    std::vector<std::string> s = slots();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], "0:/clips/c3.mxf 25 125 3 News");
    /* An in or duration line without digits reads 0, as the playout program reads it. */
    EXPECT_EQ(s[1], "1:/clips/c4.mxf 0 0 0 " + title);
}

TEST_F(PltTest, UnopenableFileChangesNothing)
{
    load(1);
    char err[260] = "";
    int r = _playlist_load_plt(app, "/nonexistent/dir/x.plt", err, sizeof(err));
    EXPECT_EQ(r, -ENOENT);
    EXPECT_STREQ(err, "Failed to open file [/nonexistent/dir/x.plt], error: No such file or directory");
    EXPECT_EQ(slots().size(), 1u);

    r = _playlist_save_plt(app, "/nonexistent/dir/x.plt", err, sizeof(err));
    EXPECT_EQ(r, -ENOENT);
    EXPECT_STREQ(err, "No such file or directory");
}

/* Records that find no slot are counted with their lines, as the playout
 * programs report a load; records that all fit leave the report empty. */
TEST_F(PltTest, RecordsThatFindNoSlotAreReported)
{
    auto records = [&](int n) {
        std::string body;
        for (int i = 0; i < n; i++)
            body += media(i % 10) + "\n";
        write(body);
    };
    records(3);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(report_, "");

    /* More records than the table has slots: the file's last ones. */
    records(130);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(slots().size(), 128u);
    EXPECT_NE(report_.find("125 items loaded, 5 lines skipped:"), std::string::npos) << report_;
    EXPECT_NE(report_.find("5 the playlist was full: lines 126, 127, 128, 129, 130"),
              std::string::npos)
        << report_;

    /* Behind a clip in slot 126 one record fits; a full table takes none. */
    clear_slots();
    {
        srvui_lock_guard guard(app);
        app->playlist_rels[126].c = make_clip(0);
    }
    records(3);
    ASSERT_EQ(open(), 0);
    EXPECT_NE(report_.find("1 item loaded, 2 lines skipped:"), std::string::npos) << report_;
    EXPECT_NE(report_.find("lines 2, 3"), std::string::npos) << report_;
    records(1);
    ASSERT_EQ(open(), 0);
    EXPECT_NE(report_.find("0 items loaded, 1 line skipped:"), std::string::npos) << report_;
    EXPECT_EQ(slots().size(), 2u);
}

/* A path is read whole or its record skipped and told: one longer than
 * its field, or with a NUL byte, would name another clip, as would a NUL in
 * the marks or the stop mode this program sends the server. A NUL in the
 * title cuts the title; in the fields this program ignores it changes
 * nothing. A "#" line is a comment. */
TEST_F(PltTest, ReaderTableOfPathsAndNulBytes)
{
    const std::string nul(1, '\0');
    const std::string at_limit = "/clips/" + std::string(248, 'L') + ".mxf";
    sim().lock()->library.add_item(at_limit, 10);
    auto rec = [](const std::string &path, const std::string &title, const std::string &mode,
                  const std::string &overlay) {
        return path + "\n\t" + title + "\n\t00:00:01:00\n\t00:00:05:00\n\t1\n\t" + mode + "\n\t" +
               overlay + "\n\t\n\t\n\t\n";
    };
    const std::string ok = rec(media(9), "ok", "1024", "");
    const std::string skipped = "1 with a NUL byte in a field the server acts on: line 1\n";
    const load_case cases[] = {
        {"path at the limit", rec(at_limit, "t", "1024", ""),
         {"0:" + at_limit + " 25 125 0 t"}, ""},
        /* Cut to its field, it would be the clip above. */
        {"path one byte over", rec(at_limit + "x", "t", "1024", "") + ok,
         {"0:" + media(9) + " 25 125 0 ok"},
         "1 with an id or name too long for its field: line 1\n"},
        {"# first", "#" + rec(media(1), "t", "1024", "") + ok,
         {"0:" + media(9) + " 25 125 0 ok"}, ""},
        {"in the path, which would name another clip",
         rec(media(1).substr(0, 9) + nul + media(1).substr(9), "t", "1024", "") + ok,
         {"0:" + media(9) + " 25 125 0 ok"}, skipped},
        {"in the stop mode", rec(media(1), "t", "102" + nul + "5", "") + ok,
         {"0:" + media(9) + " 25 125 0 ok"}, skipped},
        {"in the title", rec(media(1), "Ne" + nul + "ws", "1025", ""),
         {"0:" + media(1) + " 25 125 1 Ne"}, ""},
        {"in an overlay this program ignores", rec(media(1), "t", "1024", "gfx" + nul + "x"),
         {"0:" + media(1) + " 25 125 0 t"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        load_and_check(c);
    }
}

/* Each damaged record is named in the load report with its line: one the
 * file ends inside a character of or that names a clip the library does
 * not know is skipped; one that lacks some of its lines is loaded with the
 * library's figures for them. A path line alone is
 * a clip by itself. A save after such a load writes every clip that was
 * read, and the file saved loads back to the same slots. */
TEST_F(PltTest, DamagedRecordsAreNamedAndASaveKeepsWhatWasRead)
{
    auto rec = [](const std::string &path, const std::string &title) {
        return path + "\n\t" + title +
               "\n\t00:00:01:00\n\t00:00:05:00\n\t1\n\t1025\n\t\n\t\n\t\n\t\n";
    };
    const std::string ok = rec(media(9), "ok"), last = rec(media(2), "N\xc3\xa9ws");
    const std::string cut_figure = last.substr(0, last.find("\t00:00:05:00") + 9);
    const std::string nul(1, '\0');
    const load_case cases[] = {
        {"missing fields", media(1) + "\n\tshort\n\t00:00:02:00\n" + ok,
         {"0:" + media(1) + " 50 275 0 short", "1:" + media(9) + " 25 125 1 ok"},
         "1 incomplete record, loaded with the library clip's duration and stop mode: line 1\n"},
        {"cut after whole lines of the last record",
         ok + cut_figure.substr(0, cut_figure.rfind('\n') + 1),
         {"0:" + media(9) + " 25 125 1 ok", "1:" + media(2) + " 25 300 0 N\xc3\xa9ws"},
         "1 incomplete record, loaded with the library clip's duration and stop mode: "
         "line 11\n"},
        {"cut after the lead byte of a UTF-8 character", ok + last.substr(0, last.find("\xa9")),
         {"0:" + media(9) + " 25 125 1 ok"},
         "1 the last line, not valid UTF-8 at its end: line 11\n"},
        {"NUL in the in point",
         rec(media(1), "t").replace(rec(media(1), "t").find("01:00"), 1, nul) + ok,
         {"0:" + media(9) + " 25 125 1 ok"},
         "1 with a NUL byte in a field the server acts on: line 1\n"},
        {"unknown clip", rec("/nowhere/gone.mxf", "gone") + ok, {"0:" + media(9) + " 25 125 1 ok"},
         "1 naming a clip the library does not know: line 1\n"},
        {"paths alone", media(3) + "\n" + media(4) + "\n",
         {"0:" + media(3) + " 0 325 0 ", "1:" + media(4) + " 0 350 0 "}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load_and_check(c));
        std::vector<std::string> loaded = slots();

        ASSERT_EQ(save(), 0);
        clear_slots();
        ASSERT_EQ(open(), 0);
        EXPECT_EQ(report_, "");
        EXPECT_EQ(slots(), loaded);
    }
}

/* The file's last line needs no line end: the last record loads either
 * way, the last path of a list of paths too, and one the reader refuses is
 * named either way. Ending inside a character, the file was cut there. */
TEST_F(PltTest, ALastRecordLoadsWithOrWithoutItsLineEnd)
{
    const std::string ok =
        media(9) + "\n\tok\n\t00:00:01:00\n\t00:00:05:00\n\t1\n\t1025\n\t\n\t\n\t\n\t\n";
    const std::string first = "0:" + media(9) + " 25 125 1 ok";
    const std::string partial =
        "1 incomplete record, loaded with the library clip's duration and stop mode: line 11\n";
    const std::string cut = "1 the last line, cut inside a character: line 11\n";
    const std::string not_utf8 = "1 the last line, not valid UTF-8 at its end: line 11\n";
    const struct {
        const char *what;
        std::string text; /* the file, its last line without a line end */
        std::vector<std::string> slots, slots_ended; /* without, with the line end */
        std::string report, report_ended;
    } cases[] = {
        {"complete",
         ok + media(2) + "\n\tb\n\t00:00:02:00\n\t00:00:04:00\n\t1\n\t1026\n\t\n\t\n\t\n\t",
         {first, "1:" + media(2) + " 50 100 2 b"}, {first, "1:" + media(2) + " 50 100 2 b"}, "",
         ""},
        {"a list of paths", media(3) + "\n" + media(4),
         {"0:" + media(3) + " 0 325 0 ", "1:" + media(4) + " 0 350 0 "},
         {"0:" + media(3) + " 0 325 0 ", "1:" + media(4) + " 0 350 0 "}, "", ""},
        {"lines missing", ok + media(2) + "\n\tb\n\t00:00:02:00",
         {first, "1:" + media(2) + " 50 300 0 b"}, {first, "1:" + media(2) + " 50 300 0 b"},
         partial, partial},
        {"cut inside a character of its title", ok + media(2) + "\n\tN\xe2\x82", {first},
         {first, "1:" + media(2) + " 0 300 0 N\xe2\x82"}, cut,
         "1 incomplete record, loaded with the library clip's mark-in, duration and stop mode: "
         "line 11\n"},
        /* A lone lead byte may be a cut or a Latin-1 letter: the reader
         * tells what it knows. */
        {"a Latin-1 letter ending the last path", ok + "/clips/caf\xe9", {first}, {first},
         not_utf8, "1 naming a clip the library does not know: line 11\n"},
    };
    for (const auto &c : cases) {
        for (bool ended : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (ended ? ", with its line end" : ", without"));
            load_case load = {c.what, c.text + (ended ? "\n" : ""),
                              ended ? c.slots_ended : c.slots,
                              ended ? c.report_ended : c.report};
            ASSERT_NO_FATAL_FAILURE(load_and_check(load));
        }
    }
}

/* A last line without its line end that stops inside its field still reads
 * as one ("00:00:0" is no duration): the record is named as cut and left
 * out, so no save writes that figure. Whole, every record loads. */
TEST_F(PltTest, ALastLineCutInsideItsLastFieldIsNamed)
{
    for (const cut_field_case &c : cut_field_cases()) {
        if (!(c.readers & CUT_SRV_PLT))
            continue;
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (whole ? ", whole" : ", cut"));
            clear_slots();
            write(whole ? c.whole : c.cut_text());
            ASSERT_EQ(open(), 0);
            std::vector<std::string> paths;
            for (const std::string &slot : slots())
                paths.push_back(slot.substr(slot.find(':') + 1, slot.find(' ') - slot.find(':') - 1));
            std::vector<std::string> ids = c.ids;
            if (!whole)
                ids.pop_back();
            EXPECT_EQ(paths, ids);
            const std::string named =
                "1 the last line, cut inside its last field: line " + std::to_string(c.line) + "\n";
            EXPECT_EQ(report_.find(named) != std::string::npos, !whole) << report_;

            ASSERT_EQ(save(), 0);
            EXPECT_EQ(text().find(c.ids.back()) != std::string::npos, whole) << text();
        }
    }
}

/* A record that lacks lines is loaded with the library clip's figures for
 * the fields this program reads from them, and the report names those
 * fields; a field read from the file is never called the library's, and a
 * record that lacks only lines this program ignores is no loss. */
TEST_F(PltTest, TheReportNamesTheFieldsTheLibraryFilled)
{
    const std::string lines[] = {media(2), "\tb", "\t00:00:02:00", "\t00:00:04:00", "\t1",
                                 "\t1026", "\t", "\t", "\t", "\t"};
    const std::string ok =
        media(9) + "\n\tok\n\t00:00:01:00\n\t00:00:05:00\n\t1\n\t1025\n\t\n\t\n\t\n\t\n";
    const std::string head = "1 incomplete record, loaded with the library clip's ";
    const struct {
        int count; /* lines of the record before the next one */
        std::string filled; /* the fields named, none when empty */
        std::string slot;
    } cases[] = {
        {2, "mark-in, duration and stop mode", " 0 300 0 b"},
        {3, "duration and stop mode", " 50 300 0 b"},
        {4, "stop mode", " 50 100 0 b"},
        {5, "stop mode", " 50 100 0 b"},
        {6, "", " 50 100 2 b"},
        {9, "", " 50 100 2 b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        std::string record;
        for (int i = 0; i < c.count; i++)
            record += lines[i] + "\n";
        load_and_check({"", record + ok,
                        {"0:" + media(2) + c.slot, "1:" + media(9) + " 25 125 1 ok"},
                        c.filled.empty() ? "" : head + c.filled + ": line 1\n"});
        EXPECT_EQ(report_.find("figures for the lines"), std::string::npos) << report_;
    }

    /* Two records lacking different fields: each named with its own. */
    load_and_check({"", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + ok + lines[0] + "\n" +
                            lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n" + ok,
                    {"0:" + media(2) + " 50 300 0 b", "1:" + media(9) + " 25 125 1 ok",
                     "2:" + media(2) + " 50 100 0 b", "3:" + media(9) + " 25 125 1 ok"},
                    head + "duration and stop mode: line 1\n" + head + "stop mode: line 14\n"});
}

/* A full table of clips saves, loads back whole into an empty one and
 * saves again to the very same bytes. */
TEST_F(PltTest, AFullTableSavedLoadsBackByteForByte)
{
    {
        srvui_lock_guard guard(app);
        for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
            veltrox_lib_subclip_t *c = make_clip(j % 10);
            c->mark_in = j;
            c->duration = 100 + j;
            playlist_item_opts(c)->stop_mode = j % 4;
            snprintf(c->title, sizeof(c->title), "clip #%d", j);
            app->playlist_rels[j].c = c;
        }
    }
    ASSERT_EQ(save(), 0);
    const std::string first = text();
    clear_slots();
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(report_, "") << "nothing skipped";
    EXPECT_EQ(slots().size(), (size_t)PLAYLIST_RELS_MAX);
    ASSERT_EQ(save(), 0);
    EXPECT_EQ(text(), first);
}

/* The open dialog shows the load report over itself. */
TEST_F(PltTest, TheOpenDialogShowsWhatFoundNoSlot)
{
    gui_harness_init();
    temp_dir home("srvui_plt_home");
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    {
        srvui_lock_guard guard(app);
        for (int j = 0; j < PLAYLIST_RELS_MAX; j++)
            app->playlist_rels[j].c = make_clip(j % 10);
    }
    std::string file = home.file("more.plt");
    std::ofstream(file) << media(1) << "\n" << media(2) << "\n";
    std::shared_ptr<gui_responder> report;
    {
        gui_chooser_answer a(file, false, [&](GtkFileChooser *) {
            report = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 20000);
        });
        stderr_capture quiet;
        EXPECT_EQ(ui_playlist_open(app), 0);
        EXPECT_TRUE(a.accepted);
    }
    ASSERT_TRUE(report && gui_responder_wait(report, 20000));
    EXPECT_EQ(report->title, "Playlist loading error");
    EXPECT_NE(report->text.find("0 items loaded, 2 lines skipped:"), std::string::npos)
        << report->text;
    setenv("HOME", old_home.c_str(), 1);
}

/* A name past the 259 bytes of a record's path field is saved and opened
 * whole through the dialogs, never cut into "<folder>/abcdefghijklmnop". */
TEST_F(PltTest, TheDialogsKeepALongFileNameWhole)
{
    gui_harness_init();
    temp_dir home("srvui_plt_long");
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    const std::string folder =
        home.path() + "/" + std::string(242 - home.path().size() - 1, 'f');
    ASSERT_EQ(folder.size(), 242u);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string whole = folder + "/abcdefghijklmnopqrstuvwxyz.plt";

    for (const std::string &chosen : {folder + "/abcdefghijklmnopqrstuvwxyz", whole}) {
        SCOPED_TRACE(chosen.substr(243));
        unlink(whole.c_str());
        load(2);
        /* The operator's last folder: the dialog starts in it. */
        strlcpy(app->playlist_path, folder.c_str(), sizeof(app->playlist_path));
        {
            gui_chooser_answer a(chosen, true);
            stderr_capture quiet;
            EXPECT_EQ(ui_playlist_save(app), 0);
            EXPECT_TRUE(a.accepted);
        }
        EXPECT_EQ(folder_entries(folder),
                  std::vector<std::string>{"abcdefghijklmnopqrstuvwxyz.plt"});
        EXPECT_STREQ(app->playlist_path, folder.c_str());

        clear_slots();
        {
            gui_chooser_answer a(whole, false);
            stderr_capture quiet;
            EXPECT_EQ(ui_playlist_open(app), 0);
            EXPECT_TRUE(a.accepted);
        }
        std::vector<std::string> s = slots();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].substr(0, 15), "0:/clips/c0.mxf");
        EXPECT_EQ(s[1].substr(0, 15), "1:/clips/c1.mxf");
        clear_slots();
    }
    setenv("HOME", old_home.c_str(), 1);
}

/* A file of a path longer than a message box shows that cannot be opened:
 * the box shows the start of the message, an ellipsis and its end, where
 * the system's reason is; standard error has the whole message. */
TEST_F(PltTest, TheOpenErrorOfALongPathShowsTheReason)
{
    gui_harness_init();
    temp_dir home("srvui_plt_deep");
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    std::string folder = home.path();
    while (folder.size() < 2400) {
        folder += "/" + std::string(240, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    const std::string file = folder + "/unreadable.plt";
    std::ofstream(file) << media(1) << "\n";
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    strlcpy(app->playlist_path, home.path().c_str(), sizeof(app->playlist_path));

    std::shared_ptr<gui_responder> box;
    std::string logged;
    {
        no_dac_override as_operator; /* mode 000 keeps the operator out */
        ASSERT_TRUE(as_operator.ok());
        gui_chooser_answer a(file, false, [&](GtkFileChooser *) {
            box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 20000);
        });
        stderr_capture err;
        EXPECT_EQ(ui_playlist_open(app), -EACCES);
        EXPECT_TRUE(a.accepted);
        logged = err.take();
    }
    ASSERT_TRUE(box && gui_responder_wait(box, 20000));
    const std::string whole =
        "Failed to open file [" + file + "], error: " + strerror(EACCES);
    EXPECT_EQ(box->title, "Playlist loading error");
    EXPECT_NE(box->text.find("Failed to open file [" + home.path()), std::string::npos)
        << box->text;
    EXPECT_NE(box->text.find("\xe2\x80\xa6"), std::string::npos) << box->text;
    EXPECT_NE(box->text.find("/unreadable.plt], error: " + std::string(strerror(EACCES))),
              std::string::npos)
        << box->text;
    EXPECT_NE(logged.find(whole), std::string::npos) << logged;
    setenv("HOME", old_home.c_str(), 1);
}

/* A name that does not fit whole is refused, never cut. */
TEST(SrvuiPltName, CompletionRefusesWhatItCannotKeepWhole)
{
    char dst[16];
    EXPECT_EQ(ui_playlist_plt_complete("/tmp/abcdefghij", dst, sizeof(dst)), -36);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(ui_playlist_plt_complete("/tmp/abcdef", dst, sizeof(dst)), 0);
    EXPECT_STREQ(dst, "/tmp/abcdef.plt");
    EXPECT_EQ(ui_playlist_plt_complete("/tmp/abcdefg.PLT", dst, sizeof(dst)), -36);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(ui_playlist_plt_complete("/tmp/abcdef.PLT", dst, sizeof(dst)), 0);
    EXPECT_STREQ(dst, "/tmp/abcdef.PLT");
}

TEST(SrvuiPltName, CompletionKeepsTheExtensionInAnyCase)
{
    static const struct {
        const char *chosen, *file;
    } cases[] = {
        {"/tmp/list", "/tmp/list.plt"},
        {"/tmp/list.plt", "/tmp/list.plt"},
        {"/tmp/list.PLT", "/tmp/list.PLT"},
        {"/tmp/list.txt", "/tmp/list.txt.plt"},
        {"plt", "plt.plt"},
    };
    for (const auto &c : cases) {
        char dst[260];
        ui_playlist_plt_complete(c.chosen, dst, sizeof(dst));
        EXPECT_STREQ(dst, c.file) << c.chosen;
    }
}

} // namespace
