/*
 * Tests window listing, activation and process lookup against real GTK windows shown through the
 * GUI harness. windows_of walks all windows with platform_window_foreach and keeps those whose pid
 * matches. window_titled then picks this process's window by title. Each test creates a window and
 * flushes GDK so the X server knows it, then looks it up or activates it. The last test compares
 * platform_window_process_exe with platform_exe_path and checks the negative results for pid 0 and
 * for a pid no process holds.
 */
#include "platform/platform_exe.h"
#include "platform/platform_window.h"
#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::vector<platform_window_info_t> windows_of(int pid)
{
    std::vector<platform_window_info_t> found;
    // The pid and the output vector travel together through the void cookie as a pair. Returning 0
    // lets the walk go on to the next window.
    auto collect = [](const platform_window_info_t *w, void *cookie) -> int {
        auto *s = static_cast<std::pair<int, std::vector<platform_window_info_t> *> *>(cookie);
        if (w->pid == s->first)
            s->second->push_back(*w);
        return 0;
    };
    std::pair<int, std::vector<platform_window_info_t> *> search(pid, &found);
    // With no callback stopping it, the walk returns 0.
    EXPECT_EQ(platform_window_foreach(collect, &search), 0);
    return found;
}

/* The id of our window titled title, 0 when the listing does not show it. */
platform_window_t window_titled(const std::string &title)
{
    for (const platform_window_info_t &w : windows_of(getpid()))
        if (w.f_title && title == w.title)
            return w.id;
    return 0;
}

class PlatformWindowTest : public ::testing::Test {
protected:
    // Every test gets GTK initialised before it creates windows.
    void SetUp() override { gui_harness_init(); }
};

TEST_F(PlatformWindowTest, ListsOwnWindowWithPidAndUtf8Title)
{
    // The title holds a two-byte UTF-8 character and the pid, so it must come back byte for byte
    // and matches only this process's window.
    std::string title = "Wiedergabe \xc3\xa4 " + std::to_string(getpid());
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    ASSERT_TRUE(gui_show_window(window));
    // gdk_flush sends the pending requests to the X server, so the listing can already see the
    // window.
    gdk_flush();

    EXPECT_NE(window_titled(title), 0u);
    gtk_widget_destroy(window);
}

TEST_F(PlatformWindowTest, ForeachStopsAtFirstNonZeroAnswer)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    ASSERT_TRUE(gui_show_window(window));
    gdk_flush();

    int calls = 0;
    auto stop = [](const platform_window_info_t *, void *cookie) -> int {
        ++*static_cast<int *>(cookie);
        // Any nonzero answer ends the walk and becomes foreach's result. The one window shown
        // guarantees at least one call.
        return 7;
    };
    EXPECT_EQ(platform_window_foreach(stop, &calls), 7);
    EXPECT_EQ(calls, 1);
    gtk_widget_destroy(window);
}

TEST_F(PlatformWindowTest, ActivatingAVanishedWindowFailsQuietly)
{
    std::string title = "vanishing " + std::to_string(getpid());
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    ASSERT_TRUE(gui_show_window(window));
    gdk_flush();
    platform_window_t id = window_titled(title);
    ASSERT_NE(id, 0u);

    EXPECT_EQ(platform_window_activate(id), 0);
    // The window is destroyed and its requests flushed and drained before the same id is activated
    // again, which must then give -2 rather than 0.
    gtk_widget_destroy(window);
    gdk_flush();
    gui_drain();
    /* The X error of the gone window must not reach GDK's handler, which
     * would end the program. */
    EXPECT_EQ(platform_window_activate(id), -2);
}

TEST(PlatformWindowProcess, ExecutableOfProcesses)
{
    char own[4096], seen[4096];
    ASSERT_GT(platform_exe_path(own, sizeof(own)), 0);
    EXPECT_GT(platform_window_process_exe(getpid(), seen, sizeof(seen)), 0);
    EXPECT_STREQ(seen, own);

    // Pid 0 and INT32_MAX, a pid far above any in use, give two different negative results.
    EXPECT_EQ(platform_window_process_exe(0, seen, sizeof(seen)), -22);
    EXPECT_EQ(platform_window_process_exe(INT32_MAX, seen, sizeof(seen)), -2);
}

} // namespace
