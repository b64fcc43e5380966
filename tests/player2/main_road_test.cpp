// The main road of VeltroxPlayer2UI, end to end against a simulated channel:
// load a playlist, cue a block with the CUE button, play it, watch the
// channel panel and the playing row follow the channel, stop, save, close.

#include "events/veltroxbox_event.h"
#include "player2/control.h"
#include "playlist/playlist_edit.h"
#include "player2/ui_playlist_row.h"
#include "tests/player2/main_window_fixture.h"
#include "tests/playlist/playout_road.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/gui_rows.h"
#include "tests/support/home_dir.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>

namespace {

class MainRoadTest : public MainWindowTest {
protected:
    home_dir home{"main_road"};

    /* A ".ply" file of one block of three four-second clips on channel A. */
    void write_show()
    {
        std::ofstream out(home.file("show.ply"));
        const char *types = "[-]";
        const char *titles[] = {"one", "two", "three"};
        for (int i = 0; i < 3; i++) {
            veltroxbox_event_t *e = veltroxbox_event_create();
            e->start_type = types[i];
            snprintf(e->title, sizeof(e->title), "%s", titles[i]);
            snprintf(e->media_id, sizeof(e->media_id), "/clips/%s.mxf", titles[i]);
            snprintf(e->duration, sizeof(e->duration), "00:00:04:00");
            char *line = veltroxbox_event_compose_string(e, NULL);
            out << line << "\tA\n";
            free(line);
            veltroxbox_event_destroy(&e);
        }
    }

    GtkWidget *view() { return app_->playlist_sep_grid[0]; }

    /* A row's cell of the list store, page 0. */
    std::string cell(int row, int column) { return gui_row_text(app_->playlist_model, row, column); }
};

TEST_F(MainRoadTest, LoadCuePlayWatchStopSaveClose)
{
    write_show();
    start({"--playing-item-color=#FF00FF:#0000FF"});
    ASSERT_TRUE(pump_until([&] { return status_polls(0) >= 1; }));

    // Load with Ctrl+O on the playlist.
    gui_chooser_answer load(home.file("show.ply"), false);
    gtk_widget_grab_focus(view());
    gui_send_key(view(), GDK_KEY_o, GDK_CONTROL_MASK);
    ASSERT_TRUE(load.accepted);
    EXPECT_EQ(load.title, "Open File");
    ASSERT_EQ(app_->playlist.count, 3);
    EXPECT_EQ(cell(0, PLAYLIST_COLUMN_TITLE), "one");
    EXPECT_EQ(cell(0, PLAYLIST_COLUMN_CH), "A");
    EXPECT_EQ(cell(2, PLAYLIST_COLUMN_TITLE), "three");

    // Select the block and cue it with the button.
    gui_click_row(view(), 0);
    EXPECT_EQ(playlist_get_first_selected_item_idx(app_), 0);
    gui_click(app_->buttons[BUTTON_PLAYER_CUE]);
    std::vector<sim::call> inserts = sim(0).calls("VeltroxIO.PlaylistInsertTemplate");
    ASSERT_EQ(inserts.size(), 3u);
    EXPECT_EQ(inserts[0].params.at(1), sim::str("/clips/one.mxf"));
    EXPECT_EQ(inserts[2].params.at(1), sim::str("/clips/three.mxf"));
    EXPECT_EQ(sim(0).lock()->channel.count(), 3);
    EXPECT_EQ(app_->players.item[0].playlist_start, 0);
    EXPECT_EQ(app_->players.item[0].playlist_length, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(app_->playlist.item[i].int_idx, i);
    playout_road_play_watch_stop(app_, sim(0), app_->buttons[BUTTON_PLAYER_PLAY],
                                 app_->buttons[BUTTON_PLAYER_STOP]);

    // Save with Ctrl+S under a new name; the extension is added.
    gui_chooser_answer save(home.file("saved"), true);
    gui_send_key(view(), GDK_KEY_s, GDK_CONTROL_MASK);
    ASSERT_TRUE(save.accepted);
    EXPECT_EQ(save.title, "Save File");
    EXPECT_EQ(home.read("saved.ply"), home.read("show.ply"));

    playout_road_close(app_, sim(0));
}

} // namespace
