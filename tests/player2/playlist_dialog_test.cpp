// The playlist's open and save dialogs, answered as an operator would.

#include "player2/playlist_dialog.h"
#include "tests/player2/playlist_view_fixture.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <functional>

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlaylistDialog : public ::testing::Test {
protected:
    std::string home;
    std::string old_home;

    void SetUp() override
    {
        char tmpl[] = "/tmp/ply_dialog.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home = tmpl;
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

std::string chooser_folder(GtkFileChooser *fc)
{
    char *folder = gtk_file_chooser_get_current_folder(fc);
    std::string out = folder ? folder : "";
    g_free(folder);
    return out;
}

/* Answers a file chooser once it has loaded its folder (it refuses a
 * response before): fill runs first, then the response is given. */
struct chooser_answer {
    GtkDialog *dialog;
    std::function<void(GtkFileChooser *)> fill;
    gint response;
    gint64 deadline;
};

void answer_when_ready(GtkDialog *d, std::function<void(GtkFileChooser *)> fill, gint response)
{
    auto *a = new chooser_answer{d, std::move(fill), response, g_get_monotonic_time() + 5000000};
    g_object_ref(d);
    g_timeout_add(50, [](gpointer data) -> gboolean {
        auto *a = static_cast<chooser_answer *>(data);
        GtkFileChooser *fc = GTK_FILE_CHOOSER(a->dialog);
        if (chooser_folder(fc).empty() && g_get_monotonic_time() < a->deadline)
            return TRUE;
        a->fill(fc);
        gtk_dialog_response(a->dialog, a->response);
        g_object_unref(a->dialog);
        delete a;
        return FALSE;
    }, a);
}

TEST_F(PlaylistDialog, SaveStartsInHomeAndLoadInTheFolderUsed)
{
    playlist_view v;
    v.fill("[-]");

    std::string seen;
    auto save = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            answer_when_ready(d, [&](GtkFileChooser *fc) {
                seen = chooser_folder(fc);
                gtk_file_chooser_set_current_name(fc, "show");
            }, GTK_RESPONSE_ACCEPT);
        },
        gui_no_response);
    EXPECT_EQ(playlist_save(v.get()), 0);
    EXPECT_EQ(save->title, "Save File");
    EXPECT_EQ(seen, home);
    struct stat st;
    EXPECT_EQ(stat((home + "/show.ply").c_str(), &st), 0); // the extension was added
    ASSERT_NE(v.app->playlist.path, nullptr);
    EXPECT_EQ(std::string(v.app->playlist.path), home);

    auto load = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            answer_when_ready(d, [&](GtkFileChooser *fc) {
                seen = chooser_folder(fc);
                gtk_file_chooser_set_filename(fc, (home + "/show.ply").c_str());
            }, GTK_RESPONSE_ACCEPT);
        },
        gui_no_response);
    EXPECT_EQ(playlist_load(v.get()), 0);
    EXPECT_EQ(load->title, "Open File");
    EXPECT_EQ(seen, home);
    EXPECT_EQ(v.types(), "[-][-]");
}

int failing_load(instance_desc *, const char *filename, char *err, size_t len)
{
    snprintf(err, len, "cannot read %s", filename);
    return -5;
}

TEST_F(PlaylistDialog, CancelAndLoadError)
{
    playlist_view v;
    auto cancel = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    EXPECT_EQ(playlist_load(v.get()), -1);
    EXPECT_TRUE(cancel->answered);

    const ui_playlist_io_funcs failing[] = {
        {"Failing (*.ply)", "*.ply", failing_load, NULL},
        {NULL, NULL, NULL, NULL},
    };
    std::string file = home + "/x.ply";
    fclose(fopen(file.c_str(), "w"));
    // The error box is armed for only once the chooser has been answered.
    std::shared_ptr<gui_responder> error;
    gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            answer_when_ready(d, [&](GtkFileChooser *fc) {
                gtk_file_chooser_set_filename(fc, file.c_str());
                error = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
            }, GTK_RESPONSE_ACCEPT);
        },
        gui_no_response);
    EXPECT_EQ(ui_playlist_load(v.get(), home.c_str(), failing), -5);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->answered);
    EXPECT_EQ(error->title, "Playlist loading error");
    EXPECT_NE(error->text.find("cannot read " + file), std::string::npos) << error->text;
}

} // namespace
