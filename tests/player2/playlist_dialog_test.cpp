// The playlist's open and save dialogs, answered as an operator would.

#include "playlist/playlist_dialog.h"
#include "tests/player2/playlist_view_fixture.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <functional>

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a fresh temporary HOME, so the choosers start there and leave their files there.
class PlaylistDialog : public ::testing::Test {
protected:
    std::string home;
    std::string old_home;

    void SetUp() override
    {
        char tmpl[] = "/tmp/ply_dialog.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home = tmpl;
        // When HOME was unset, old_home stays empty.
        if (const char *h = getenv("HOME"))
            old_home = h;
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        // The chooser may leave its recent-files list under HOME.
        nftw(home.c_str(), [](const char *path, const struct stat *, int, FTW *) { return remove(path); },
             8, FTW_DEPTH | FTW_PHYS);
        setenv("HOME", old_home.c_str(), 1);
    }
};

// A new playlist's save chooser opens in HOME. Saving records the folder used, and the next load
// chooser opens there.
TEST_F(PlaylistDialog, SaveStartsInHomeAndLoadInTheFolderUsed)
{
    playlist_view v;
    v.fill("[-]");

    std::string seen;
    // Records the chooser's current folder when the answer is given.
    auto look = [&](GtkFileChooser *fc) { seen = gui_chooser_folder(fc); };
    gui_chooser_answer save(home + "/show", true, look);
    EXPECT_EQ(playlist_save(v.get()), 0);
    EXPECT_TRUE(save.accepted);
    EXPECT_EQ(save.title, "Save File");
    EXPECT_EQ(seen, home);
    struct stat st;
    EXPECT_EQ(stat((home + "/show.ply").c_str(), &st), 0); // the extension was added
    ASSERT_NE(v.app->playlist.path, nullptr);
    // Only the folder is remembered, not the file name.
    EXPECT_EQ(std::string(v.app->playlist.path), home);

    seen.clear();
    gui_chooser_answer load(home + "/show.ply", false, look);
    EXPECT_EQ(playlist_load(v.get()), 0);
    EXPECT_TRUE(load.accepted);
    EXPECT_EQ(load.title, "Open File");
    EXPECT_EQ(seen, home);
    // The loaded block is added after the one already present.
    EXPECT_EQ(v.types(), "[-][-]");
}

/* A name past 259 bytes under a 242-byte folder is saved and opened whole,
 * as the other programs' dialogs keep it. */
TEST_F(PlaylistDialog, ALongFileNameIsKeptWhole)
{
    // With a 22-byte HOME this gives 219 'f's, so the folder is 242 bytes and the saved file name
    // 242 + 1 + 26 + 4 = 273 bytes.
    const std::string folder = home + "/" + std::string(242 - home.size() - 1, 'f');
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    playlist_view v;
    v.fill("[-]");
    // Makes the save chooser start inside the long folder.
    v.app->playlist.path = g_strdup(folder.c_str());

    gui_chooser_answer save(folder + "/abcdefghijklmnopqrstuvwxyz", true);
    EXPECT_EQ(playlist_save(v.get()), 0);
    EXPECT_TRUE(save.accepted);
    const std::string whole = folder + "/abcdefghijklmnopqrstuvwxyz.ply";
    // A single entry with the full name shows that nothing was cut.
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"abcdefghijklmnopqrstuvwxyz.ply"});

    gui_chooser_answer load(whole, false);
    EXPECT_EQ(playlist_load(v.get()), 0);
    EXPECT_TRUE(load.accepted);
    EXPECT_EQ(v.types(), "[-][-]");
}

// Writes a message naming the file into the caller's buffer and returns -5. The loader passes that
// code back unchanged.
int failing_load(playout_desc *, const char *filename, char *err, size_t len)
{
    snprintf(err, len, "cannot read %s", filename);
    return -5;
}

TEST_F(PlaylistDialog, CancelAndLoadError)
{
    playlist_view v;
    auto cancel = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    // A cancelled chooser returns -1.
    EXPECT_EQ(playlist_load(v.get()), -1);
    EXPECT_TRUE(cancel->answered);

    // The table of formats ends with an all-NULL row.
    const ui_playlist_io_funcs failing[] = {
        {"Failing (*.ply)", "*.ply", failing_load, NULL},
        {NULL, NULL, NULL, NULL},
    };
    std::string file = home + "/x.ply";
    // Creates an empty file the chooser can pick.
    fclose(fopen(file.c_str(), "w"));
    // The error box is armed for only once the chooser has been answered.
    std::shared_ptr<gui_responder> error;
    gui_chooser_answer pick(file, false, [&](GtkFileChooser *) {
        error = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    });
    EXPECT_EQ(ui_playlist_load(v.get(), home.c_str(), failing), -5);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->answered);
    EXPECT_EQ(error->title, "Playlist loading error");
    EXPECT_NE(error->text.find("cannot read " + file), std::string::npos) << error->text;
}

/* A load that skipped lines keeps what it read and says so in one warning. */
TEST_F(PlaylistDialog, LoadWithSkippedLinesShowsOneReport)
{
    playlist_view v;
    std::string file = home + "/part.ply";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const char item[] = "00:00:00:00\tI\t\t\t00:00:01:00\t \tid\ttitle\t\n";
    fprintf(f, "%snot an event\n%s", item, item);
    fclose(f);

    std::shared_ptr<gui_responder> report;
    GtkMessageType type = GTK_MESSAGE_OTHER;
    gui_chooser_answer pick(file, false, [&](GtkFileChooser *) {
        report = gui_respond_to_next_dialog(
            [&](GtkDialog *d) { g_object_get(d, "message-type", &type, NULL); }, GTK_RESPONSE_OK);
    });
    EXPECT_EQ(playlist_load(v.get()), 0);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->answered);
    EXPECT_EQ(type, GTK_MESSAGE_WARNING);
    EXPECT_EQ(report->title, "Playlist loaded in part");
    EXPECT_NE(report->text.find("2 items loaded, 1 line skipped:"), std::string::npos) << report->text;
    EXPECT_NE(report->text.find("line 2"), std::string::npos) << report->text;
    // Both good lines are kept even though the middle line was skipped.
    EXPECT_EQ(v.types(), "II");
}

} // namespace
