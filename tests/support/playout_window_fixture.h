#ifndef VELTROX_TEST_PLAYOUT_WINDOW_FIXTURE_H
#define VELTROX_TEST_PLAYOUT_WINDOW_FIXTURE_H

/* A playout program run in the test process against simulated servers, as
 * main runs it: instance_create, show, instance_init, the main loop, the
 * two-staged close, instance_release, instance_destroy. Each program's
 * fixture derives from it with its own record's functions and builds its
 * own command line.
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
#include "playlist/playout_main.h"
#include "tests/sim/sim_server.h"
#include "tests/support/command_line.h"
#include "tests/support/gui_harness.h"

template <class Instance> class PlayoutWindowTest : public ::testing::Test {
protected:
    /* title_prefix: other programs' tests, and the single-instance tests,
     * share the display; a window title of our own keeps them apart. */
    PlayoutWindowTest(const playout_program_t<Instance> &program, const char *title_prefix)
        : program_(program), title_prefix_(title_prefix)
    {
    }

    void SetUp() override
    {
        gui_harness_init();
        ui_gtk_thread_init();
        tc_setmode(TC_PAL);
        title_ = title_prefix_ + std::to_string(getpid());
    }

    void TearDown() override
    {
        if (app_ && app_->window && app_->f_exit == 0)
            close_and_wait();
        finish();
    }

    /* Starts n simulated servers on free ports. */
    void start_sims(int n)
    {
        for (int i = 0; i < n; i++) {
            sims_.emplace_back(new sim::server());
            ASSERT_TRUE(sims_.back()->start());
        }
    }

    sim::server &sim(int i) { return *sims_.at(i); }

    /* One "--io" per sim, titled "Studio A", "Studio B", ... */
    std::vector<std::string> channel_args() const
    {
        std::vector<std::string> args;
        for (size_t i = 0; i < sims_.size(); i++) {
            args.push_back("--io=" + sims_[i]->hostport());
            args.push_back("--io-title=Studio " + std::string(1, (char)('A' + i)));
        }
        return args;
    }

    /* Creates, shows and initialises the program with "--window-title",
     * then args. */
    void start_program(const std::vector<std::string> &args)
    {
        std::vector<std::string> all = {"--window-title=" + title_};
        all.insert(all.end(), args.begin(), args.end());
        command_line cl(program_.name, all);
        app_ = program_.create(cl.argc(), cl.argv());
        ASSERT_NE(app_, nullptr);
        ASSERT_NE(app_->window, nullptr);
        /* As main does: the window shows what ui_create made visible. */
        gtk_widget_show(app_->window);
        ASSERT_TRUE(pump_until([this] {
            return gtk_widget_get_mapped(app_->window) && gdk_window_is_viewable(app_->window->window);
        }));
        program_.init(app_);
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
            program_.release(app_);
        program_.destroy(&app_);
        initialised_ = false;
    }

    bool pump_until(std::function<bool()> cond, int timeout_ms = 5000)
    {
        return gui_pump_until(std::move(cond), timeout_ms);
    }

    const playout_program_t<Instance> program_;
    const std::string title_prefix_;
    std::string title_;
    std::vector<std::unique_ptr<sim::server>> sims_;
    Instance *app_ = nullptr;
    bool initialised_ = false;
};

#endif
