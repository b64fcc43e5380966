// ".ply" files: what is written reads back; a failed save keeps the old file.

#include "client/strl.h"
#include "playlist/playlist_load_report.h"
#include "player2/playlist_ply.h"
#include "tests/player2/playlist_fixture.h"
#include "tests/support/cut_last_field.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

class PlyFile : public ::testing::Test {
protected:
    std::string dir;
    char err[1024] = "";

    void SetUp() override
    {
        char tmpl[] = "/tmp/ply_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        for (const std::string &name : entries())
            unlink((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }

    std::string path(const char *name) const { return dir + "/" + name; }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> out;
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }

    static void write_file(const std::string &p, const std::string &text) { std::ofstream(p) << text; }
    static std::string read_file(const std::string &p)
    {
        std::ostringstream s;
        s << std::ifstream(p).rdbuf();
        return s.str();
    }
};

std::string compose(const veltroxbox_event_t *e)
{
    char *text = veltroxbox_event_compose_string(e, NULL);
    std::string s = text ? text : "";
    free(text);
    return s;
}

TEST_F(PlyFile, RoundTrip)
{
    playlist_app a;
    a.fill("[-]", "B");
    a.fill("O", "A");
    veltroxbox_event_t *e = a.app->playlist.item[1].event;
    strlcpy(e->media_id, "clips/news#1", sizeof(e->media_id));
    strlcpy(e->mark_in, "00:00:01:00", sizeof(e->mark_in));
    strlcpy(e->assets, "lower+logo", sizeof(e->assets));
    veltroxbox_event_add_meta(&e, "sponsor", "Acme\tand co");

    ASSERT_EQ(playlist_save_ply(a.get(), path("a.ply").c_str(), err, sizeof(err)), 0) << err;

    playlist_app b;
    ASSERT_EQ(playlist_load_ply(b.get(), path("a.ply").c_str(), err, sizeof(err)), 0) << err;
    ASSERT_EQ(b.app->playlist.count, 4);
    EXPECT_EQ(b.types(), "[-]O");
    EXPECT_EQ(b.app->playlist.ver_curr, 1);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(compose(b.app->playlist.item[i].event), compose(a.app->playlist.item[i].event));
        EXPECT_STREQ(b.app->playlist.item[i].event->dst, a.app->playlist.item[i].event->dst);
        EXPECT_EQ(b.app->playlist.item[i].int_idx, 0);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"a.ply"});
}

// A hand-written item: nine fields up to the assets, or sixteen with dst.
std::string ply_line(char type, const char *dst = nullptr)
{
    std::string line = std::string("00:00:00:00\t") + type + "\t\t\t00:00:01:00\t \tid\ttitle\t";
    if (dst)
        line += std::string(6, '\t') + "\t" + dst;
    return line;
}

TEST_F(PlyFile, ReaderNormalisesAndSkips)
{
    write_file(path("n.ply"), "# a comment\n\n" +
                                  ply_line('F') + "\r\n" +     // an automation start type
                                  ply_line('(', "") + "\n" +    // empty channel
                                  ply_line(')', "Z") + "\n" +   // no such channel
                                  ply_line(']', "C") + "\n" +
                                  "not an event\n");

    playlist_app p;
    ASSERT_EQ(playlist_load_ply(p.get(), path("n.ply").c_str(), err, sizeof(err)), 0) << err;
    EXPECT_EQ(p.types(), "I()]");
    std::string dsts;
    for (int i = 0; i < p.app->playlist.count; i++)
        dsts += p.app->playlist.item[i].event->dst;
    EXPECT_EQ(dsts, "AAAC");
}

TEST_F(PlyFile, LongLineKeepsItsTail)
{
    playlist_app a;
    a.fill("I", "C");
    veltroxbox_event_t *e = a.app->playlist.item[0].event;
    for (int i = 0; i < 6; i++)
        veltroxbox_event_add_meta(&e, ("k" + std::to_string(i)).c_str(), std::string(4000, 'a' + i).c_str());
    ASSERT_EQ(playlist_save_ply(a.get(), path("l.ply").c_str(), err, sizeof(err)), 0) << err;
    ASSERT_GT(read_file(path("l.ply")).size(), 16384u);

    playlist_app b;
    ASSERT_EQ(playlist_load_ply(b.get(), path("l.ply").c_str(), err, sizeof(err)), 0) << err;
    ASSERT_EQ(b.app->playlist.count, 1);
    const veltroxbox_event_t *r = b.app->playlist.item[0].event;
    EXPECT_STREQ(r->dst, "C");
    ASSERT_EQ(r->metadata_cnt, 6);
    EXPECT_EQ(std::string(r->metadata_pairs[5].val), std::string(4000, 'f'));
}

TEST_F(PlyFile, ReaderFillsThePlaylistToCapacity)
{
    std::string text;
    for (int i = 0; i < 2000; i++)
        text += ply_line('I') + "\n";
    write_file(path("big.ply"), text);

    playlist_app p;
    p.fill("II");
    ASSERT_EQ(playlist_load_ply(p.get(), path("big.ply").c_str(), err, sizeof(err)), 0) << err;
    EXPECT_EQ(p.app->playlist.count, PLAYLIST_MAX_ITEMS);
}

/* Lines the reader skips are counted by reason with their first line
 * numbers, and the operator is told a save drops them; what reads is kept. */
TEST_F(PlyFile, LoadReportsTheSkippedLines)
{
    const std::string ok = ply_line('I') + "\n";
    std::string many;
    for (int i = 0; i < PLAYLIST_MAX_ITEMS + 7; i++)
        many += ok;
    const struct {
        const char *what;
        std::string text;
        std::string before; /* items already in the playlist */
        int kept;
        std::string report;
    } cases[] = {
        {"clean", "# c\n\n" + ok + ok, "", 2, ""},
        {"last line cut among its fields", ok + ok + ply_line('I').substr(0, 20), "", 2,
         "2 items loaded, 1 line skipped:\n1 not an event (a field count the reader refuses): "
         "line 3\n"},
        {"refused field counts", ok + "a\tb\n" + ok + "x\n", "", 2,
         "2 items loaded, 2 lines skipped:\n2 not an event (a field count the reader refuses): "
         "lines 2, 4\n"},
        {"over-long line", ok + std::string(PLAYLIST_LINE_MAX + 10, 'y') + "\n" + ok, "", 2,
         "2 items loaded, 1 line skipped:\n1 longer than 1 MiB: line 2\n"},
        {"too many lines", many, "", PLAYLIST_MAX_ITEMS,
         "1024 items loaded, 7 lines skipped:\n7 past the limit of 1024 items: lines 1025, 1026, "
         "1027, 1028, 1029, ...\n"},
        {"full playlist", ok + ok + ok, std::string(PLAYLIST_MAX_ITEMS - 2, 'I'), 2,
         "2 items loaded, 1 line skipped:\n1 the playlist was full: line 3\n"},
    };
    for (const auto &c : cases) {
        write_file(path("r.ply"), c.text);
        playlist_app p;
        p.fill(c.before);
        int before = p.app->playlist.count;
        memset(err, 'z', sizeof(err));
        EXPECT_EQ(0, playlist_load_ply(p.get(), path("r.ply").c_str(), err, sizeof(err))) << c.what;
        EXPECT_EQ(c.kept, p.app->playlist.count - before) << c.what;
        std::string want = c.report.empty() ? ""
                                             : c.report + "Saving the playlist will drop the "
                                                          "skipped lines from the file.";
        EXPECT_EQ(want, err) << c.what;
    }
}

/* Names the servers act on are loaded whole or not at all: cut, a media id
 * or an asset would name another clip. Shown texts are cut to fit. */
TEST_F(PlyFile, NamesTooLongForTheirFieldsAreSkippedNeverCut)
{
    const std::string at_limit(259, 'm'), shared(259, 's');
    auto line = [](const std::string &id, const std::string &title, const std::string &assets) {
        return "00:00:00:00\tI\t\t\t00:00:01:00\t \t" + id + "\t" + title + "\t" + assets + "\n";
    };
    const std::string skipped = "1 with an id or name too long for its field: line";
    const struct {
        const char *what;
        std::string text;
        std::string ids;    /* the media ids loaded, joined by "|" */
        std::string report; /* its reason line, "" none */
    } cases[] = {
        {"id at the limit", line(at_limit, "t", "a"), at_limit, ""},
        {"id one byte over", line(at_limit + "m", "t", "a") + line("short", "t", "a"), "short",
         skipped + " 1\n"},
        {"assets one byte over", line("a", "t", std::string(260, 'x')) + line("b", "t", "a"), "b",
         skipped + " 1\n"},
        {"two ids sharing their first 259 bytes",
         line(shared + "_keep", "t", "") + line(shared + "_DELETE_ME", "t", "") + line(shared, "t", ""),
         shared, "2 with an id or name too long for its field: lines 1, 2\n"},
        {"a long title is cut", line("c", std::string(300, 'T'), "a"), "c", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("n.ply"), c.text);
        playlist_app p;
        ASSERT_EQ(playlist_load_ply(p.get(), path("n.ply").c_str(), err, sizeof(err)), 0);
        std::string ids;
        for (int i = 0; i < p.app->playlist.count; i++) {
            const veltroxbox_event_t *e = p.app->playlist.item[i].event;
            ids += (i ? "|" : "") + std::string(e->media_id);
            EXPECT_LE(strlen(e->title), 259u);
        }
        EXPECT_EQ(ids, c.ids);
        if (c.report.empty())
            EXPECT_STREQ(err, "");
        else
            EXPECT_NE(std::string(err).find(c.report), std::string::npos) << err;
    }
}

/* A NUL byte in a field the servers act on skips its line, told in the
 * report; in a shown field (start time, title) it cuts that field only and
 * the rest of the line is read as it stands. */
TEST_F(PlyFile, NulBytesSkipALineOrCutAShownField)
{
    auto line = [](const std::string &start, const std::string &id, const std::string &title,
                   const std::string &meta) {
        return start + "\tI\t\t\t00:00:01:00\t \t" + id + "\t" + title + "\tlogo\t\t\t" + meta +
               "\t10234567\t-3.0dB\t16:9\tB\n";
    };
    const std::string nul(1, '\0'), ok = line("00:00:00:00", "ok", "t", "k\\tv");
    const std::string skipped = "1 with a NUL byte in a field the server acts on: line 1\n";
    const struct {
        const char *what;
        std::string text;
        std::string ids;    /* media ids loaded, joined by "|" */
        std::string report; /* its reason line, "" none */
    } cases[] = {
        {"in the metadata", line("", "a", "t", "spon" + nul + "sor\\tAcme") + ok, "ok", skipped},
        {"in the media id", line("", "clip" + nul + ".mxf", "t", "") + ok, "ok", skipped},
        {"in the title", line("", "a", "Ne" + nul + "ws", "k\\tv"), "a", ""},
        {"in the start time", line("00:00" + nul + ":01:00", "a", "t", "k\\tv"), "a", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("z.ply"), c.text);
        playlist_app p;
        ASSERT_EQ(playlist_load_ply(p.get(), path("z.ply").c_str(), err, sizeof(err)), 0);
        std::string ids;
        for (int i = 0; i < p.app->playlist.count; i++) {
            const veltroxbox_event_t *e = p.app->playlist.item[i].event;
            ids += (i ? "|" : "") + std::string(e->media_id);
            /* Whatever stood after the NUL was read. */
            EXPECT_STREQ(e->audio_map, "10234567");
            EXPECT_STREQ(e->audio_amp, "-3.0dB");
            EXPECT_STREQ(e->ar, "16:9");
            EXPECT_STREQ(e->dst, "B");
            EXPECT_EQ(e->metadata_cnt, 1);
        }
        EXPECT_EQ(ids, c.ids);
        if (c.report.empty())
            EXPECT_STREQ(err, "");
        else
            EXPECT_NE(std::string(err).find(c.report), std::string::npos) << err;
        if (ids == "a") {
            EXPECT_STREQ(p.app->playlist.item[0].event->title,
                         strstr(c.what, "title") ? "Ne" : "t");
            EXPECT_STREQ(p.app->playlist.item[0].event->start_time,
                         strstr(c.what, "start") ? "00:00" : "");
        }
    }
}

/* The damage the text playlist readers share: each damaged line is named
 * in the load report, and a save after such a load writes every item that
 * was read, so the file saved loads back whole. */
TEST_F(PlyFile, DamagedLinesAreNamedAndASaveKeepsWhatWasRead)
{
    auto line = [](const std::string &id, const std::string &title, const std::string &dst) {
        return "00:00:00:00\tI\t\t\t00:00:01:00\t \t" + id + "\t" + title +
               "\tlogo\t\t\tk\\tv\t10234567\t-3.0dB\t16:9\t" + dst + "\n";
    };
    const std::string ok = line("a", "t", "B"), news = line("b", "N\xc3\xa9ws", "C");
    const std::string nul(1, '\0');
    const struct {
        const char *what;
        std::string text;
        std::string ids;
        std::string report;
    } cases[] = {
        {"missing fields", "00:00:00:00\tI\t\t\n" + ok, "a",
         "1 not an event (a field count the reader refuses): line 1\n"},
        {"cut after the lead byte of a UTF-8 character", ok + news.substr(0, news.find("\xa9")),
         "a", "1 the last line, not valid UTF-8 at its end: line 2\n"},
        {"NUL in the channel", line("c", "t", "B" + nul + "C") + ok, "a",
         "1 with a NUL byte in a field the server acts on: line 1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("d.ply"), c.text);
        playlist_app p;
        ASSERT_EQ(playlist_load_ply(p.get(), path("d.ply").c_str(), err, sizeof(err)), 0);
        std::string ids;
        for (int i = 0; i < p.app->playlist.count; i++)
            ids += (i ? "|" : "") + std::string(p.app->playlist.item[i].event->media_id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_NE(std::string(err).find(c.report), std::string::npos) << err;

        ASSERT_EQ(playlist_save_ply(p.get(), path("saved.ply").c_str(), err, sizeof(err)), 0);
        playlist_app back;
        ASSERT_EQ(playlist_load_ply(back.get(), path("saved.ply").c_str(), err, sizeof(err)), 0);
        EXPECT_STREQ(err, "");
        ASSERT_EQ(back.app->playlist.count, p.app->playlist.count);
        for (int i = 0; i < back.app->playlist.count; i++) {
            EXPECT_EQ(compose(back.app->playlist.item[i].event),
                      compose(p.app->playlist.item[i].event));
            EXPECT_STREQ(back.app->playlist.item[i].event->dst, p.app->playlist.item[i].event->dst);
        }
    }
}

/* The file's last line needs no line end: a last line that reads as an
 * item loads either way, its last field whole, and one the reader refuses
 * is named either way. Ending inside a character, the file was cut there. */
TEST_F(PlyFile, ALastLineLoadsWithOrWithoutItsLineEnd)
{
    /* The nine-field form ends with the assets; the whole one with the channel. */
    const std::string nine = "00:00:00:00\tI\t\t\t00:00:01:00\t \tb\tt\t";
    const std::string ok = "00:00:00:00\tI\t\t\t00:00:01:00\t \ta\tt\tlogo\t\t\t\t\t\t16:9\tB\n";
    const struct {
        const char *what;
        std::string last; /* without its line end */
        std::string ids, ids_ended; /* loaded without, with the line end */
        std::string report, report_ended;
        const char *dst, *assets; /* of the last item, when loaded */
    } cases[] = {
        {"complete", nine + "logo\t\t\t\t\t\t16:9\tC", "a|b", "a|b", "", "", "C", "logo"},
        /* Without its line end, a line in a form no writer writes may be a
         * whole line cut at a TAB: here its channel would be lost. */
        {"the nine-field form", nine + "logo", "a", "a|b",
         "1 the last line, cut inside its last field: line 2\n", "", "A", "logo"},
        {"the event's fifteen fields", nine + "logo\t\t\t\t\t\t16:9", "a|b", "a|b", "", "", "A",
         "logo"},
        {"a field count the reader refuses", "00:00:00:00\tI\t\t", "a", "a",
         "1 not an event (a field count the reader refuses): line 2\n",
         "1 not an event (a field count the reader refuses): line 2\n", "", ""},
        {"cut inside a character of its assets", nine + "Caf\xe2\x82", "a", "a|b",
         "1 the last line, cut inside a character: line 2\n", "", "A", "Caf\xe2\x82"},
        /* A lone lead byte may be a cut or a Latin-1 letter: the reader
         * tells what it knows. */
        {"a Latin-1 letter ending its assets", nine + "caf\xe9", "a", "a|b",
         "1 the last line, not valid UTF-8 at its end: line 2\n", "", "A", "caf\xe9"},
    };
    for (const auto &c : cases) {
        for (bool ended : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (ended ? ", with its line end" : ", without"));
            write_file(path("last.ply"), ok + c.last + (ended ? "\n" : ""));
            playlist_app p;
            ASSERT_EQ(playlist_load_ply(p.get(), path("last.ply").c_str(), err, sizeof(err)), 0);
            std::string ids;
            for (int i = 0; i < p.app->playlist.count; i++)
                ids += (i ? "|" : "") + std::string(p.app->playlist.item[i].event->media_id);
            EXPECT_EQ(ids, ended ? c.ids_ended : c.ids);
            const std::string &report = ended ? c.report_ended : c.report;
            if (report.empty())
                EXPECT_STREQ(err, "");
            else
                EXPECT_NE(std::string(err).find(report), std::string::npos) << err;
            if (p.app->playlist.count == 2) {
                EXPECT_STREQ(p.app->playlist.item[1].event->dst, c.dst);
                EXPECT_STREQ(p.app->playlist.item[1].event->assets, c.assets);
            }
        }
    }
}

/* A last line without its line end that stops inside its channel letter
 * or its aspect ratio still reads as an event, on channel "A" or with the
 * aspect "16": the line is named as cut and left out, so no save writes
 * it. Whole, every line loads and saves back as read. */
TEST_F(PlyFile, ALastLineCutInsideItsLastFieldIsNamed)
{
    for (const cut_field_case &c : cut_field_cases()) {
        if (!(c.readers & CUT_PLY))
            continue;
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (whole ? ", whole" : ", cut"));
            write_file(path("cut.ply"), whole ? c.whole : c.cut_text());
            playlist_app p;
            ASSERT_EQ(playlist_load_ply(p.get(), path("cut.ply").c_str(), err, sizeof(err)), 0);
            std::vector<std::string> ids;
            for (int i = 0; i < p.app->playlist.count; i++)
                ids.push_back(p.app->playlist.item[i].event->media_id);
            std::vector<std::string> expected = c.ids;
            if (!whole)
                expected.pop_back();
            EXPECT_EQ(ids, expected);
            if (whole)
                EXPECT_STREQ(err, "");
            else
                EXPECT_NE(std::string(err).find("1 the last line, cut inside its last field: line " +
                                                std::to_string(c.line) + "\n"),
                          std::string::npos)
                    << err;

            ASSERT_EQ(playlist_save_ply(p.get(), path("saved.ply").c_str(), err, sizeof(err)), 0);
            const std::string saved = read_file(path("saved.ply"));
            EXPECT_EQ(saved.find("\t" + c.ids.back() + "\t") != std::string::npos, whole) << saved;
        }
    }
}

/* A playlist the program fills to its limit saves, loads back whole and
 * saves again to the very same bytes. */
TEST_F(PlyFile, AFullPlaylistSavedLoadsBackByteForByte)
{
    playlist_app a(4);
    std::string types;
    while (types.size() < PLAYLIST_MAX_ITEMS)
        types += "[-]O(=)I";
    a.fill(types.substr(0, PLAYLIST_MAX_ITEMS), "C");
    for (int i = 0; i < PLAYLIST_MAX_ITEMS; i += 97) {
        veltroxbox_event_t *e = a.app->playlist.item[i].event;
        strlcpy(e->media_id, ("clips/#" + std::to_string(i) + ".mxf").c_str(), sizeof(e->media_id));
        strlcpy(e->mark_in, "00:00:01:00", sizeof(e->mark_in));
        strlcpy(e->audio_map, "10234567", sizeof(e->audio_map));
        strlcpy(e->ar, "16:9", sizeof(e->ar));
        veltroxbox_event_add_meta(&e, "line\\1", "two\nlines\tand a tab");
    }
    ASSERT_EQ(a.app->playlist.count, PLAYLIST_MAX_ITEMS);
    ASSERT_EQ(playlist_save_ply(a.get(), path("full.ply").c_str(), err, sizeof(err)), 0) << err;

    playlist_app b(4);
    ASSERT_EQ(playlist_load_ply(b.get(), path("full.ply").c_str(), err, sizeof(err)), 0);
    EXPECT_STREQ(err, "") << "nothing skipped";
    ASSERT_EQ(b.app->playlist.count, PLAYLIST_MAX_ITEMS);
    EXPECT_EQ(b.types(), a.types());
    ASSERT_EQ(playlist_save_ply(b.get(), path("again.ply").c_str(), err, sizeof(err)), 0) << err;
    EXPECT_EQ(read_file(path("again.ply")), read_file(path("full.ply")));
}

TEST_F(PlyFile, OpenFailureIsReported)
{
    playlist_app p;
    std::string missing = path("missing.ply");
    EXPECT_EQ(playlist_load_ply(p.get(), missing.c_str(), err, sizeof(err)), -2);
    EXPECT_EQ(std::string(err), "Failed to open file [" + missing + "], error: No such file or directory");

    EXPECT_EQ(playlist_save_ply(p.get(), path("no/such/dir.ply").c_str(), err, sizeof(err)), -2);
    EXPECT_STREQ(err, "No such file or directory");
}

TEST_F(PlyFile, FullDeviceIsReported)
{
    playlist_app p;
    p.fill("[-]");
    EXPECT_EQ(playlist_save_ply(p.get(), "/dev/full", err, sizeof(err)), -28);
    EXPECT_STREQ(err, "No space left on device");
}

// A file size limit stands in for a full disk: the write of the new
// playlist fails part way.
TEST_F(PlyFile, FailedSaveKeepsThePreviousFile)
{
    write_file(path("keep.ply"), "previous playlist\n");
    playlist_app p;
    p.fill(std::string(200, 'I'));

    sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int r = playlist_save_ply(p.get(), path("keep.ply").c_str(), err, sizeof(err));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(r, -27);
    EXPECT_STREQ(err, "File too large");
    EXPECT_EQ(read_file(path("keep.ply")), "previous playlist\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"keep.ply"});
}

} // namespace
