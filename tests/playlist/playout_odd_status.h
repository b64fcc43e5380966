#ifndef VELTROX_TESTS_PLAYLIST_PLAYOUT_ODD_STATUS_H
#define VELTROX_TESTS_PLAYLIST_PLAYOUT_ODD_STATUS_H

/* Either playout program's panel of channel A, and the playing row 0 that
 * the caller has cued on it, against statuses whose numbers lie at the
 * ends of int or below zero: every figure shown is one that can be meant
 * (a count or a time of 0 to INT_MAX frames, PAL), and the sanitizer build
 * stops on no overflow. The test thread is the GTK thread. */

#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "playlist/playout.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_rows.h"

inline void playout_odd_status_check(playout_t *app, sim::server &sim)
{
    const std::string most = "23860:55:45:22"; /* INT_MAX frames */
    const std::string none = "00:00:00:00";
    const struct {
        const char *what;
        int playlist_pos, playlist_dur, playlist_count, clip_pos, clip_dur;
        std::string cur, rem, items, row;
    } cases[] = {
        {"duration INT_MAX, position INT_MIN", INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX, none,
         most, "0", most},
        {"duration INT_MIN, position INT_MAX", INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN, most,
         none, "2147483647", none},
        {"a negative count", 50, 100, -1, 10, 60, "00:00:02:00", "00:00:02:00", "0",
         "00:00:02:00"},
    };
    player_t *p = &app->players.item[0];
    /* The channel plays row 0's clip: a row is marked only for its own clip. */
    sim.set_member("VeltroxIO.GetStatus", "name", sim::str(app->rec->clip_name(playout_item(app, 0))));
    auto text = [](GtkWidget *label) { return std::string(gtk_label_get_text(GTK_LABEL(label))); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim.set_member("VeltroxIO.GetStatus", "status", sim::i4(1));
        sim.set_member("VeltroxIO.GetStatus", "playlist_speed", sim::dbl(1));
        sim.set_member("VeltroxIO.GetStatus", "clip_idx", sim::i4(0));
        sim.set_member("VeltroxIO.GetStatus", "playlist_pos", sim::i4(c.playlist_pos));
        sim.set_member("VeltroxIO.GetStatus", "playlist_dur", sim::i4(c.playlist_dur));
        sim.set_member("VeltroxIO.GetStatus", "playlist_count", sim::i4(c.playlist_count));
        sim.set_member("VeltroxIO.GetStatus", "clip_pos", sim::i4(c.clip_pos));
        sim.set_member("VeltroxIO.GetStatus", "clip_dur", sim::i4(c.clip_dur));
        bool shown = gui_pump_until(
            [&] {
                return text(p->label_tc_cur) == c.cur && text(p->label_tc_rem) == c.rem &&
                       text(p->label_items_count) == c.items &&
                       gui_row_text(app->playlist_model, 0, 0) == c.row;
            },
            5000);
        EXPECT_TRUE(shown) << "items: " << text(p->label_items_count)
                           << ", position: " << text(p->label_tc_cur)
                           << ", remain: " << text(p->label_tc_rem)
                           << ", row: " << gui_row_text(app->playlist_model, 0, 0);
    }
}

#endif
