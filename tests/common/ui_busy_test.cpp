/*
 * ui_busy_t shows a run in a GTK label as "title: done of total". ui_busy_begin starts it, one at
 * a time, and ui_busy_end clears the label. ui_busy_call runs a step on another thread while the
 * GTK main loop keeps dispatching, and ui_busy_progress updates the count from that worker.
 * ui_busy_stop, from a third thread, marks the run cancelled and blocks until ui_busy_end. After
 * that, begin is refused with -ECANCELED. Each blocking call sits under a hang_guard with a scaled
 * timeout.
 */
#include "common/ui_busy.h"
#include "common/ui_g_idle_wrap.h"
#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

// This generates G_IDLE_WRAP_RUN_gtk_label_set_text, which the worker in wait_for_the_loop uses to
// have the label set from the GTK thread.
G_IDLE_WRAP(gtk_label_set_text)

namespace {

/* Waits on the calling worker until cond holds or quiet_ms (scaled) pass. */
template <typename F> bool wait_for(F cond, int quiet_ms)
{
    // test_ms scales the allowance, and the condition is polled every millisecond until then.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(test_ms(quiet_ms));
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class UiBusy : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_harness_init(); }
    void SetUp() override
    {
        label_ = gtk_label_new("");
        // Sinking the floating reference lets the label live without a parent until TearDown's
        // unref.
        g_object_ref_sink(label_);
        busy_.label = label_;
    }
    void TearDown() override { g_object_unref(label_); }

    std::string text() { return gtk_label_get_text(GTK_LABEL(label_)); }

    GtkWidget *label_ = nullptr;
    ui_busy_t busy_{};
};

/* The main loop's own sources, a GDK-locked one among them, and the
 * idle-call hand-off all run while a step blocks on its worker. */
struct loop_probe {
    std::atomic<int> ticks{0};
    std::atomic<int> locked_idles{0};
    // This records the step's thread so the test can check that ui_busy_call did not run it
    // inline.
    std::thread::id worker;
    GtkWidget *label = nullptr;
};

gboolean count_tick(gpointer data)
{
    static_cast<loop_probe *>(data)->ticks++;
    return TRUE;
}

gboolean count_locked_idle(gpointer data)
{
    static_cast<loop_probe *>(data)->locked_idles++;
    return FALSE;
}

// It returns 7 only if the timeout kept firing, a GDK-locked idle ran, and the idle hand-off
// completed, all while ui_busy_call was still waiting on this step.
int wait_for_the_loop(void *data)
{
    loop_probe *p = static_cast<loop_probe *>(data);
    p->worker = std::this_thread::get_id();
    /* Sources the GTK thread must dispatch while this step still runs. */
    if (!wait_for([p] { return p->ticks.load() >= 5; }, 3000))
        return -ETIMEDOUT;
    // gdk_threads_add_idle calls its function with the GDK lock held. It can only run if
    // ui_busy_call does not hold that lock while it waits.
    gdk_threads_add_idle(count_locked_idle, p);
    if (!wait_for([p] { return p->locked_idles.load() == 1; }, 3000))
        return -EDEADLK;
    G_IDLE_WRAP_RUN_gtk_label_set_text(GTK_LABEL(p->label), "handed over");
    return 7;
}

TEST_F(UiBusy, StepRunsOnAWorkerWhileTheMainLoopKeepsDispatching)
{
    loop_probe probe;
    probe.label = gtk_label_new("");
    g_object_ref_sink(probe.label);
    guint tick = g_timeout_add(5, count_tick, &probe);

    int r;
    {
        hang_guard guard("ui_busy_call", test_ms(10000));
        r = ui_busy_call(&busy_, wait_for_the_loop, &probe);
    }
    // The source is removed before the probe goes out of scope, because the timeout holds &probe.
    g_source_remove(tick);
    EXPECT_EQ(r, 7) << "-ETIMEDOUT: the loop stood still; -EDEADLK: the GDK lock was kept";
    EXPECT_NE(probe.worker, std::this_thread::get_id());
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(probe.label)), "handed over");
    g_object_unref(probe.label);
}

/* The read-out follows the count a worker reports while its step runs. */
struct progress_probe {
    ui_busy_t *busy;
    GtkWidget *label;
    // seen is touched only by note_label on the GTK thread. seen_count is the atomic copy the
    // worker polls.
    std::set<std::string> seen; /* GTK thread */
    std::atomic<int> seen_count{0};
};

gboolean note_label(gpointer data)
{
    progress_probe *p = static_cast<progress_probe *>(data);
    p->seen.insert(gtk_label_get_text(GTK_LABEL(p->label)));
    p->seen_count = (int)p->seen.size();
    return TRUE;
}

int report_two_steps(void *data)
{
    progress_probe *p = static_cast<progress_probe *>(data);
    for (int done = 1; done <= 2; done++) {
        // Before reporting the next count, the worker waits until the GTK thread has noted new
        // label text. This way "1 of 3" is sampled before "2 of 3" replaces it.
        int before = p->seen_count.load();
        ui_busy_progress(p->busy, done);
        if (!wait_for([p, before] { return p->seen_count.load() > before; }, 3000))
            return -ETIMEDOUT;
    }
    return 0;
}

TEST_F(UiBusy, ReadOutCountsWhileARunIsOnAndPressesAreRefused)
{
    EXPECT_EQ(ui_busy_active(&busy_), 0);
    ASSERT_EQ(ui_busy_begin(&busy_, "Cueing Channel A", 3), 0);
    EXPECT_EQ(text(), "Cueing Channel A: 0 of 3");
    EXPECT_NE(ui_busy_active(&busy_), 0);
    // The refused second begin must leave the first run's label as it was.
    EXPECT_EQ(ui_busy_begin(&busy_, "Another", 9), -EBUSY) << "one run at a time";
    EXPECT_EQ(text(), "Cueing Channel A: 0 of 3");

    progress_probe probe{&busy_, label_};
    guint watch = g_timeout_add(2, note_label, &probe);
    int r;
    {
        hang_guard guard("ui_busy_call", test_ms(10000));
        r = ui_busy_call(&busy_, report_two_steps, &probe);
    }
    g_source_remove(watch);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(probe.seen.count("Cueing Channel A: 1 of 3"), 1u);
    EXPECT_EQ(probe.seen.count("Cueing Channel A: 2 of 3"), 1u);

    // Outside ui_busy_call, progress updates the label at once, so text() can read it directly.
    ui_busy_progress(&busy_, 3);
    EXPECT_EQ(text(), "Cueing Channel A: 3 of 3");
    ui_busy_end(&busy_);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(ui_busy_active(&busy_), 0);
    {
        // The scope begins a run on construction and ends it on destruction.
        ui_busy_scope again(&busy_, "Again", 1);
        EXPECT_TRUE(again.begun());
        EXPECT_EQ(text(), "Again: 0 of 1");
    }
    EXPECT_EQ(ui_busy_active(&busy_), 0) << "the scope ends its run";
}

int wait_for_cancel(void *data)
{
    ui_busy_t *b = static_cast<ui_busy_t *>(data);
    return wait_for([b] { return ui_busy_cancelled(b) != 0; }, 3000) ? 0 : -ETIMEDOUT;
}

/* The stop thread tells the run to stop, waits while the GTK thread ends
 * it, and no run begins afterwards. */
TEST_F(UiBusy, StopEndsTheRunOnItsNextStepAndWaitsForIt)
{
    ASSERT_EQ(ui_busy_begin(&busy_, "Cueing Channel B", 1024), 0);
    std::atomic<int> stopped{0};
    // ui_busy_stop blocks, so stopped becomes 1 only after it returns.
    std::thread stopper([&] {
        ui_busy_stop(&busy_);
        stopped = 1;
    });
    hang_guard guard("ui_busy_stop", test_ms(10000));
    EXPECT_EQ(ui_busy_call(&busy_, wait_for_cancel, &busy_), 0);
    EXPECT_NE(ui_busy_cancelled(&busy_), 0);
    // Pumping the loop here shows that the stop keeps waiting even while the GTK thread
    // dispatches, until ui_busy_end is called.
    gui_pump(20);
    EXPECT_EQ(stopped.load(), 0) << "the stop waits while the run is on";
    ui_busy_end(&busy_);
    // Pumping continues while waiting, in case the stop's return needs the GTK thread.
    EXPECT_TRUE(gui_pump_until([&] { return stopped.load() == 1; }, 3000));
    stopper.join();
    EXPECT_EQ(ui_busy_begin(&busy_, "Late", 1), -ECANCELED);
    EXPECT_EQ(ui_busy_active(&busy_), 0);
}

} // namespace
