/*
 * Tests single_instance_find and single_instance_check against a second copy of this same test
 * program, which shows one window titled by its first argument. Each test takes a program name
 * made from its own process id and starts the copy through child_process. It then polls the
 * platform window list every 20 ms until the copy's window with the expected title is listed, and
 * only then asks. The cases cover which asked titles find the copy, that this process's own window
 * is not found, and that the same executable copied to another path is not found.
 */
#include "common/single_instance_check.h"
#include "tests/support/child_process.h"
#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

/* The other copy: this test program showing one window titled argv[1]. */
int window_main(int argc, char **argv)
{
    // Exit status 2 means no title argument was given or GTK could not start; no window appears
    // then.
    if (argc < 2 || !gtk_init_check(&argc, &argv))
        return 2;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argv[1]);
    gtk_widget_show(window);
    gtk_main();
    return 0;
}

// Runs during static initialization, before any test, so window_main is handed to
// child_process_main_if_asked before gtest takes over.
const int as_program = child_process_main_if_asked(window_main);

struct window_wanted {
    pid_t pid;
    std::string title;
};

bool has_window(window_wanted *wanted)
{
    auto match = [](const platform_window_info_t *w, void *cookie) -> int {
        window_wanted *wanted = static_cast<window_wanted *>(cookie);
        // A window matches only when both its owner pid and its exact title agree.
        return w->pid == wanted->pid && wanted->title == w->title;
    };
    return platform_window_foreach(match, wanted) == 1;
}

bool wait_for_window(pid_t pid, const std::string &title, int timeout_ms)
{
    window_wanted wanted = {pid, title};
    // Counts nominal 20 ms steps, not elapsed time: with 10000 ms the list is checked at most 500
    // times, and time spent in has_window is not counted.
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (has_window(&wanted))
            return true;
        usleep(20000);
    }
    return false;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_harness_init();
        /* Names of this test process only: tests of this program run side by
         * side on one display. */
        app_name_ = "SingleInstanceTest-" + std::to_string(getpid());
    }

    /* Starts the other copy with a window titled title. */
    void start_other(const std::string &title)
    {
        ASSERT_TRUE(other_.start_self({title}));
        // The window must be listed before any find, or a find could run before the copy exists.
        ASSERT_TRUE(wait_for_window(other_.pid(), title, 10000)) << other_.err();
    }

    int find(const char *window_title)
    {
        platform_window_t found = 0;
        return single_instance_find(app_name_.c_str(), window_title, &found);
    }

    std::string app_name_;
    child_process other_;
};

TEST_F(SingleInstanceTest, FindsOtherCopyByProgramName)
{
    start_other(app_name_);
    // With the copy titled by the program name itself, the asked title does not matter: empty,
    // NULL and an unrelated title all find it.
    EXPECT_EQ(find(""), 1);
    EXPECT_EQ(find(NULL), 1);
    EXPECT_EQ(find("some other title"), 1);
}

TEST_F(SingleInstanceTest, RetitledCopyIsFoundOnlyByItsTitle)
{
    std::string studio_a = app_name_ + " Studio A";
    start_other(studio_a);

    struct {
        std::string window_title;
        int expected;
    } cases[] = {
        {"", 0},
        {studio_a, 1},
        {app_name_ + " Studio B", 0},
    };
    // Only the exact title finds the retitled copy; an empty title finds nothing once the window
    // no longer bears the program name.
    for (const auto &c : cases)
        EXPECT_EQ(find(c.window_title.c_str()), c.expected) << "window title [" << c.window_title << "]";
}

TEST_F(SingleInstanceTest, OwnWindowsAndOtherProgramsAreNotMatched)
{
    /* This process's own window bears the name ... */
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), app_name_.c_str());
    ASSERT_TRUE(gui_show_window(window));
    // Flushed first, so the 0 below shows that own windows are skipped, not that the window was
    // not yet shown.
    gdk_flush();
    EXPECT_EQ(find(""), 0);
    gtk_widget_destroy(window);

    /* ... and so does the window of the same program installed elsewhere. */
    std::string copy = testing::TempDir() + "single_instance_copy_" + std::to_string(getpid());
    child_process cp;
    ASSERT_TRUE(cp.start({"/bin/cp", child_process_self_exe(), copy}));
    ASSERT_TRUE(cp.wait(20000));
    ASSERT_EQ(cp.exit_code(), 0) << cp.err();

    child_process other_program;
    // Same title from a different executable path; the 0 expected below shows that a matching
    // title alone is not enough.
    ASSERT_TRUE(other_program.start_self({app_name_}, {}, "program", copy));
    EXPECT_TRUE(wait_for_window(other_program.pid(), app_name_, 10000)) << other_program.err();
    EXPECT_EQ(find(""), 0);
    other_program.kill();
    unlink(copy.c_str());
}

TEST_F(SingleInstanceTest, CheckReturnsWhenNoCopyRuns)
{
    EXPECT_EQ(single_instance_check(app_name_.c_str(), "nobody has this title"), 0);
}

} // namespace
