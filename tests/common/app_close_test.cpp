#include "common/app_close.h"

#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct closing {
    GtkWidget *window;
    std::atomic<int> f_exit{0};
    pthread_t th;
};

void *stop_wait(void *arg)
{
    closing *c = static_cast<closing *>(arg);
    app_close_finish(c->window, &c->f_exit);
    return NULL;
}

/* A close request let through once the flag is 2 destroys the window and
 * ends the main loop before the stop thread's own destroy has run; the join
 * must still let that hand-off run instead of waiting for it for ever. */
TEST(AppClose, JoinServesTheStopThreadsDestroyAfterTheLoopEnded)
{
    gui_harness_init();
    closing c;
    c.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    ASSERT_TRUE(gui_show_window(c.window));

    EXPECT_TRUE(app_close_request(c.window, &c.f_exit, &c.th, stop_wait, &c));
    while (c.f_exit != 2) /* the stop thread now waits for the GTK thread */
        std::this_thread::yield();
    EXPECT_FALSE(app_close_request(c.window, &c.f_exit, &c.th, stop_wait, &c));
    gtk_widget_destroy(c.window); /* what the let-through request does */

    hang_guard guard("app_close_join", 10000);
    app_close_join(&c.window, &c.f_exit, c.th);
    EXPECT_EQ(c.window, nullptr);
}

} // namespace
