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

#include <string>
#include <vector>

#include "player2/instance.h"
#include "tests/support/hang_guard.h"
#include "tests/support/playout_window_fixture.h"

class MainWindowTest : public PlayoutWindowTest<instance_t> {
protected:
    MainWindowTest()
        : PlayoutWindowTest({INSTANCE_APP_NAME, INSTANCE_APP_VERSION, instance_create,
                             instance_init, instance_release, instance_destroy, NULL, NULL},
                            "Player2 test ")
    {
    }

    /* Creates, shows and initialises the program with one "--io" per sim
     * (titles "Studio A", "Studio B", ...), then extra_io and args. */
    void start(const std::vector<std::string> &args = {},
               const std::vector<std::string> &extra_io = {})
    {
        if (sims_.empty())
            start_sims(1);
        if (HasFatalFailure())
            return;
        std::vector<std::string> all = channel_args();
        for (const std::string &io : extra_io)
            all.push_back("--io=" + io);
        all.insert(all.end(), args.begin(), args.end());
        start_program(all);
    }

    size_t status_polls(int i) { return sim(i).calls("VeltroxIO.GetStatus").size(); }

    static std::string label_text(GtkWidget *label)
    {
        return gtk_label_get_text(GTK_LABEL(label));
    }
};

#endif
