#ifndef VELTROX_TESTS_PLAYLIST_PLAYOUT_RESTART_H
#define VELTROX_TESTS_PLAYLIST_PLAYOUT_RESTART_H

/* Either playout program's window over a channel that restarts: the block
 * of its first rows is cued on channel A (the simulator `sim` holds their
 * clips under the rows' names) and plays; the server restarts playing a
 * playlist of its own. The window was started with playing colours. The
 * test thread is the GTK thread. */

#include <gtest/gtest.h>

#include <string>

#include "playlist/playlist_model.h"
#include "playlist/playout.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_rows.h"

inline void playout_restart_marks_no_row(playout_t *app, sim::server &sim, int rows)
{
    player_t *a = &app->players.item[0];
    auto rem = [&](int row) { return gui_row_text(app->playlist_model, row, app->view->rem_column); };
    // The foreground-set column follows the background's two.
    auto coloured = [&](int row) {
        return gui_row_flag(app->playlist_model, row, app->view->bg_set_column + 2);
    };
    auto clip = [&] { return std::string(gtk_label_get_text(GTK_LABEL(a->label_clip))); };
    auto no_row_playing = [&] {
        for (int i = 0; i < app->list->count; i++)
            if (!rem(i).empty() || coloured(i))
                return false;
        return true;
    };

    // Cued as a cue leaves it: rows 0.. at server indexes 0.., clips named as the rows.
    {
        playlist_lock_guard lock(app);
        auto w = sim.lock();
        w->channel.playlist.clear();
        for (int i = 0; i < rows; i++) {
            *playout_field(playout_item(app, i), app->rec->int_idx) = i;
            sim::clip c;
            c.name = app->rec->clip_name(playout_item(app, i));
            c.dur = c.length = 250;
            w->channel.playlist.push_back(c);
        }
        a->playlist_start = 0;
        a->playlist_length = rows;
        w->channel.status = 1;
        w->channel.speed = 1;
        w->channel.idx = 1;
        w->channel.pos = 50;
    }
    ASSERT_TRUE(gui_pump_until([&] { return rem(1) == "00:00:08:00" && coloured(1); }, 5000))
        << rem(1);

    sim::clip own;
    own.name = "/restart/filler.mxf";
    own.dur = own.length = 250;
    ASSERT_TRUE(sim.restart({own, own}));
    sim.advance(25); // on air: the server's own clip at index 0, then 1
    ASSERT_TRUE(gui_pump_until([&] { return clip() == "filler.mxf"; }, 8000)) << clip();
    EXPECT_TRUE(gui_pump_until(no_row_playing, 5000));
    sim.lock()->channel.idx = 1; // the index of the row that played before
    size_t polls = sim.calls("VeltroxIO.GetStatus").size();
    ASSERT_TRUE(gui_pump_until([&] { return sim.calls("VeltroxIO.GetStatus").size() >= polls + 3; },
                               5000));
    EXPECT_TRUE(no_row_playing()) << rem(1);
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(a->label_state)), std::string("playing"));
    EXPECT_EQ(clip(), "filler.mxf");
}

#endif
