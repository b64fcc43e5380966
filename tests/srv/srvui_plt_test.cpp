#include "srv/ui_playlist_plt.h"

#include "common/timecode.h"
#include "tests/srv/srvui_fixture.h"
#include "tests/support/stderr_capture.h"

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
        char err[260] = "";
        stderr_capture quiet;
        return _playlist_load_plt(app, file_.c_str(), err, sizeof(err));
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
