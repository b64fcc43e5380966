#ifndef VELTROX_TESTS_PLAYER2_MAIN_WINDOW_FIXTURE_H
#define VELTROX_TESTS_PLAYER2_MAIN_WINDOW_FIXTURE_H

/* VeltroxPlayer2UI run in the test process against simulated channels, as
 * main runs it: instance_create, show, instance_init, the main loop, the
 * two-staged close, instance_release, instance_destroy.
 *
 *     TEST_F(MainWindowTest, ...) {
 *         start({"--playing-item-color=#FF00FF:#0000FF"});   one channel per sim
 *         sim(0).lock()->channel.status = 1;
 *         EXPECT_TRUE(pump_until([&] { return state_text(0) == "paused"; }));
 *     }
 *
 * The test thread is the GTK thread and holds the GDK lock between pumps. */

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "player2/instance.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_harness_init();
        ui_gtk_thread_init();
        tc_setmode(TC_PAL);
        /* Tests of this program share one display: a title of our own keeps
         * the single-instance tests from seeing this window. */
        title_ = "Player2 test " + std::to_string(getpid());
    }

    void TearDown() override
    {
        if (app_ && app_->window && app_->f_exit == 0)
            close_and_wait();
        finish();
    }

    /* Starts n simulated channels on free ports. */
    void start_sims(int n)
    {
        for (int i = 0; i < n; i++) {
            sims_.emplace_back(new sim::server());
            ASSERT_TRUE(sims_.back()->start());
        }
    }

    sim::server &sim(int i) { return *sims_.at(i); }

    /* Creates, shows and initialises the program with one "--io" per sim
     * (titles "Studio A", "Studio B", ...), then extra_io and args. */
    void start(const std::vector<std::string> &args = {},
               const std::vector<std::string> &extra_io = {})
    {
        if (sims_.empty())
            start_sims(1);
        if (HasFatalFailure())
            return;
        std::vector<std::string> all = {"VeltroxPlayer2UI", "--window-title=" + title_};
        for (size_t i = 0; i < sims_.size(); i++) {
            all.push_back("--io=" + sims_[i]->hostport());
            all.push_back("--io-title=Studio " + std::string(1, (char)('A' + i)));
        }
        for (const std::string &io : extra_io)
            all.push_back("--io=" + io);
        all.insert(all.end(), args.begin(), args.end());

        std::vector<char *> argv;
        for (std::string &s : all)
            argv.push_back(&s[0]);
        argv.push_back(NULL);
        app_ = instance_create((int)all.size(), argv.data());
        ASSERT_NE(app_, nullptr);
        ASSERT_NE(app_->window, nullptr);
        /* As main does: the window shows what ui_create made visible. */
        gtk_widget_show(app_->window);
        ASSERT_TRUE(pump_until([this] {
            return gtk_widget_get_mapped(app_->window) && gdk_window_is_viewable(app_->window->window);
        }));
        instance_init(app_);
        initialised_ = true;
    }

    /* A close request as the window manager sends it. */
    void request_close() { gui_request_close(app_->window); }

    /* Requests the close and runs the main loop as main does until the
     * window's destruction ends it; returns the milliseconds that took. */
    long close_and_wait(int timeout_ms = 10000)
    {
        return gui_close_main_window(app_->window, timeout_ms);
    }

    void finish()
    {
        if (!app_)
            return;
        if (initialised_)
            instance_release(app_);
        instance_destroy(&app_);
        initialised_ = false;
    }

    bool pump_until(std::function<bool()> cond, int timeout_ms = 5000)
    {
        return gui_pump_until(std::move(cond), timeout_ms);
    }

    size_t status_polls(int i) { return sim(i).calls("VeltroxIO.GetStatus").size(); }

    static std::string label_text(GtkWidget *label)
    {
        return gtk_label_get_text(GTK_LABEL(label));
    }

    std::string title_;
    std::vector<std::unique_ptr<sim::server>> sims_;
    instance_t *app_ = nullptr;
    bool initialised_ = false;
};

#endif
