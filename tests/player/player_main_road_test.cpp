// The main road of VeltroxPlayerUI, end to end against a simulated channel:
// load a ".plt" playlist, cue its block with the CUE button, play it, watch
// the channel panel and the playing row follow the channel, stop, save,
// close in two stages.

#include "tests/player/player_window_fixture.h"

#include <gdk/gdkkeysyms.h>

#include "player/control.h"
#include "playlist/playlist_edit.h"
#include "tests/playlist/playout_road.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/gui_rows.h"
#include "tests/support/home_dir.h"

namespace {

/* One block of three four-second clips on channel A, as the program
 * writes it. */
const char show[] = "/clips/one.mxf\n\tone\n\t00:00:00:00\n\t00:00:04:00\n\t1\n\t1025\n"
                    "\t/logos/station.png\n\tRB\n\t\n\t00:00:00:00\n"
                    "/clips/two.mxf\n\ttwo\n\t00:00:00:00\n\t00:00:04:00\n\t1\n\t1024\n"
                    "\t\n\t\n\t10234567\n\t00:00:00:00\n"
                    "/clips/three.mxf\n\tthree\n\t00:00:00:00\n\t00:00:04:00\n\t1\n\t1026\n"
                    "\t\n\t\n\t\n\t00:00:00:00\n";

class PlayerMainRoad : public PlayerWindow {
protected:
    home_dir home{"player_road"};

    bool pump_until(std::function<bool()> cond, int timeout_ms = 5000)
    {
        return gui_pump_until(std::move(cond), timeout_ms);
    }

    /* A cell of row `row` of page 0. */
    std::string cell(int row, int column) { return gui_row_text(app_->playlist_model, row, column); }
    size_t status_polls() { return sim(0).calls("VeltroxIO.GetStatus").size(); }
};

TEST_F(PlayerMainRoad, LoadCuePlayWatchStopSaveClose)
{
    home.write("show.plt", show);
    start(1, {"--playing-item-color=#FF00FF:#0000FF"});
    ASSERT_TRUE(pump_until([&] { return status_polls() >= 1; }));

    // Load with Ctrl+O on the playlist.
    gui_chooser_answer load(home.file("show.plt"), false);
    gtk_widget_grab_focus(GTK_WIDGET(view()));
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_o, GDK_CONTROL_MASK);
    ASSERT_TRUE(pump_until([&] { return load.accepted && app_->playlist.count == 3; }, 8000));
    EXPECT_EQ(cell(0, PLAYLIST_COLUMN_TITLE), "one");
    EXPECT_EQ(cell(0, PLAYLIST_COLUMN_CH), "A");
    EXPECT_EQ(cell(2, PLAYLIST_COLUMN_ID), "/clips/three.mxf");

    // Select the block and cue it with the button.
    gui_click_row(GTK_WIDGET(view()), 0);
    EXPECT_EQ(playlist_get_first_selected_item_idx(app_), 0);
    gui_click(app_->buttons[BUTTON_PLAYER_CUE]);
    std::vector<sim::call> sent = sim(0).calls("VeltroxIO.PlaylistAppend2");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(*sent[0].params.at(0).member("overlay_name"), sim::str("/logos/station.png"));
    EXPECT_EQ(*sent[1].params.at(0).member("amap"), sim::str("10234567"));
    EXPECT_EQ(*sent[2].params.at(0).member("dur"), sim::i4(100));
    EXPECT_EQ(sim(0).lock()->channel.count(), 3);
    EXPECT_EQ(app_->players.item[0].playlist_length, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(app_->playlist.item[i].int_idx, i);
    playout_road_play_watch_stop(app_, sim(0), app_->buttons[BUTTON_PLAYER_PLAY],
                                 app_->buttons[BUTTON_PLAYER_STOP]);

    // Save with Ctrl+S under a new name; the extension is added and the file
    // is the one loaded.
    gui_chooser_answer save(home.file("saved"), true);
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_s, GDK_CONTROL_MASK);
    ASSERT_TRUE(pump_until([&] { return save.accepted; }, 8000));
    EXPECT_EQ(save.title, "Save File");
    EXPECT_TRUE(pump_until([&] { return home.read("saved.plt") == show; }));

    playout_road_close(app_, sim(0));
}

} // namespace
