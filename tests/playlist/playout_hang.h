#ifndef VELTROX_TESTS_PLAYLIST_PLAYOUT_HANG_H
#define VELTROX_TESTS_PLAYLIST_PLAYOUT_HANG_H

/* Either playout program's cue against channel A when it stops answering:
 * the first cue stalls the GTK thread for one call time-out and sends
 * nothing after the failed call; the next one fails at once; the status
 * line names the channel and that the block was not cued. The test thread is the GTK thread; the block
 * around row 0 is on channel A (the simulator `sim`). */

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/veltrox_mark.h"
#include "playlist/playout.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_rows.h"
#include "tests/support/stall_meter.h"
#include "tests/support/test_time.h"

const int playout_hang_call_timeout_ms = TEST_HANG_CALL_TIMEOUT_MS;

/* A playout window fixture whose channels may hang: every test starts with
 * no server marked and the short call time-out, and leaves the simulators
 * answering and the product's time-out back. */
template <typename WindowTest> class playout_hang_fixture : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        veltrox_marks_clear();
        veltrox_call_timeout_set(playout_hang_call_timeout_ms);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < this->sims_.size(); i++)
            this->sim(i).resume();
        WindowTest::TearDown();
        veltrox_call_timeout_set(0);
        veltrox_marks_clear();
    }
};

/* The channel commands the simulator saw, status polls left out. */
inline std::vector<std::string> playout_hang_commands(sim::server &sim)
{
    std::vector<std::string> out;
    for (const sim::call &c : sim.calls())
        if (c.method.rfind("VeltroxIO.", 0) == 0 && c.method != "VeltroxIO.GetStatus")
            out.push_back(c.method.substr(10));
    return out;
}

inline void playout_hang_cue_twice(playout_t *app, sim::server &sim, GtkWidget *view,
                                   GtkWidget *cue)
{
    gui_click_row(view, 0);
    sim.hang();
    sim.clear_calls();
    stall_meter meter;

    gui_click(cue);
    long first = meter.longest_ms();
    EXPECT_LE(first, playout_hang_call_timeout_ms + test_ms(500)) << "one call time-out at most";
    EXPECT_EQ(playout_hang_commands(sim), std::vector<std::string>{"Stop"})
        << "nothing is sent after the call that got no answer";
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(app->status_label))),
              "Channel A is not answering: the block was not cued");
    EXPECT_FALSE(veltrox_server_answering(sim.url().c_str()));

    gtk_label_set_text(GTK_LABEL(app->status_label), "");
    meter.reset();
    gui_click(cue);
    EXPECT_LT(meter.longest_ms(), playout_hang_call_timeout_ms / 2)
        << "the marked channel fails at once";
    EXPECT_EQ(playout_hang_commands(sim), std::vector<std::string>{"Stop"});
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(app->status_label))),
              "Channel A is not answering: the block was not cued");
}

/* Once the channel answers a status poll again its mark is gone, but not
 * the status line's word: the cue was not made, whatever the polls say,
 * until the next press. That cue goes out whole, without a restart. A
 * later text on the line is not the poll's to clear either. */
inline void playout_hang_answers_again(playout_t *app, sim::server &sim, GtkWidget *cue,
                                       const std::vector<std::string> &whole_cue)
{
    GtkLabel *line = GTK_LABEL(app->status_label);
    const std::string word = "Channel A is not answering: the block was not cued";
    ASSERT_EQ(std::string(gtk_label_get_text(line)), word);
    sim.resume();
    EXPECT_TRUE(gui_pump_until([&] { return veltrox_server_answering(sim.url().c_str()) != 0; },
                               8000));
    size_t answered = sim.calls("VeltroxIO.GetStatus").size();
    EXPECT_TRUE(gui_pump_until([&] { return sim.calls("VeltroxIO.GetStatus").size() > answered + 2; },
                               5000));
    EXPECT_EQ(std::string(gtk_label_get_text(line)), word) << "the polls leave the word";
    sim.clear_calls();
    gui_click(cue);
    EXPECT_EQ(playout_hang_commands(sim), whole_cue);
    EXPECT_EQ(std::string(gtk_label_get_text(line)), "");

    gtk_label_set_text(line, "Channel A: Play failed (-5)");
    size_t polls = sim.calls("VeltroxIO.GetStatus").size();
    EXPECT_TRUE(gui_pump_until([&] { return sim.calls("VeltroxIO.GetStatus").size() > polls + 2; },
                               5000));
    EXPECT_EQ(std::string(gtk_label_get_text(line)), "Channel A: Play failed (-5)");
}

#endif
