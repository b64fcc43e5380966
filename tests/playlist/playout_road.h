#ifndef VELTROX_TESTS_PLAYLIST_PLAYOUT_ROAD_H
#define VELTROX_TESTS_PLAYLIST_PLAYOUT_ROAD_H

/* The middle of either playout program's main road, on the shared channel
 * panel and playing row: a block of three four-second clips, cued on
 * channel A (the simulator `sim`), is played with the program's PLAY
 * button; the panel and the playing row follow the channel; STOP stops it.
 * And its end: the two-staged close. The test thread is the GTK thread. */

#include <gtest/gtest.h>

#include "playlist/playout.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_rows.h"

inline void playout_road_play_watch_stop(playout_t *app, sim::server &sim, GtkWidget *play,
                                         GtkWidget *stop)
{
    player_t *a = &app->players.item[0];
    auto text = [](GtkWidget *label) { return std::string(gtk_label_get_text(GTK_LABEL(label))); };
    auto rem = [&](int row) { return gui_row_text(app->playlist_model, row, app->view->rem_column); };
    // The foreground-set column follows the background's two.
    auto playing = [&](int row) {
        return gui_row_flag(app->playlist_model, row, app->view->bg_set_column + 2);
    };

    EXPECT_TRUE(gui_pump_until([&] { return text(a->label_state) == "paused"; }, 5000));

    // Play: the panel and the playing row follow the channel.
    gui_click(play);
    EXPECT_EQ(sim.lock()->channel.speed, 1);
    EXPECT_TRUE(gui_pump_until([&] { return text(a->label_state) == "playing"; }, 5000));
    EXPECT_EQ(text(a->label_items_count), "3");
    EXPECT_TRUE(gui_pump_until([&] { return rem(0) == "00:00:04:00"; }, 5000));
    EXPECT_TRUE(playing(0));

    sim.advance(150); // 50 frames into the second clip
    EXPECT_TRUE(gui_pump_until([&] { return rem(1) == "00:00:02:00" && rem(0).empty(); }, 5000));
    EXPECT_TRUE(playing(1));
    EXPECT_FALSE(playing(0));
    EXPECT_EQ(text(a->label_tc_cur), "00:00:06:00");

    gui_click(stop);
    EXPECT_EQ(sim.lock()->channel.status, 0);
    EXPECT_EQ(a->playlist_length, -1);
    EXPECT_TRUE(gui_pump_until([&] { return text(a->label_state) == "idle"; }, 5000));
}

/* Closes the program's window in two stages: the window stays while the
 * channel's status thread stops (a slow poll in flight keeps it stopping
 * for a while), then goes, and the polls end. */
inline void playout_road_close(playout_t *app, sim::server &sim)
{
    auto polls = [&] { return sim.calls("VeltroxIO.GetStatus").size(); };
    sim.delay("VeltroxIO.GetStatus", 400);
    size_t before = polls();
    ASSERT_TRUE(gui_pump_until([&] { return polls() > before; }, 5000));
    gui_close_seen watch = gui_close_main_window_watched(app->window, &app->f_exit);
    EXPECT_TRUE(watch.closing_seen);
    EXPECT_TRUE(watch.window_up_while_closing);
    EXPECT_EQ(app->f_exit, 2);
    size_t last = polls();
    EXPECT_FALSE(sim.wait_calls("VeltroxIO.GetStatus", last + 1, 300));
}

#endif
