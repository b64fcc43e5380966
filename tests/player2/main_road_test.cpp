// The main road of VeltroxPlayer2UI, end to end against a simulated channel:
// load a playlist, cue a block with the CUE button, play it, watch the
// channel panel and the playing row follow the channel, stop, save, close.

#include "events/veltroxbox_event.h"
#include "player2/control.h"
#include "playlist/playlist_edit.h"
#include "player2/ui_playlist_row.h"
#include "tests/player2/main_window_fixture.h"
#include "tests/support/gui_file_chooser.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class MainRoadTest : public MainWindowTest {
protected:
    std::string home;
    std::string old_home;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        char tmpl[] = "/tmp/main_road.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home = tmpl;
        // The file chooser keeps its recent files under HOME.
        std::filesystem::create_directories(home + "/.local/share");
        if (const char *h = getenv("HOME"))
            old_home = h;
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        std::filesystem::remove_all(home);
        setenv("HOME", old_home.c_str(), 1);
    }

    /* A ".ply" file of one block of three four-second clips on channel A. */
    void write_show()
    {
        std::ofstream out(home + "/show.ply");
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
    std::string cell(int row, int column)
    {
        GtkTreeIter iter;
        gchar *text = NULL;
        if (gtk_tree_model_iter_nth_child(app_->playlist_model, &iter, NULL, row))
            gtk_tree_model_get(app_->playlist_model, &iter, column, &text, -1);
        std::string out = text ? text : "";
        g_free(text);
        return out;
    }
    bool foreground_set(int row)
    {
        GtkTreeIter iter;
        gboolean set = FALSE;
        if (gtk_tree_model_iter_nth_child(app_->playlist_model, &iter, NULL, row))
            gtk_tree_model_get(app_->playlist_model, &iter, PLAYLIST_COLUMN_FG_SET, &set, -1);
        return set;
    }

    void click_row(int row)
    {
        GtkTreeView *tv = GTK_TREE_VIEW(view());
        GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_scroll_to_cell(tv, path, NULL, FALSE, 0, 0);
        gui_drain();
        GdkRectangle rect;
        gtk_tree_view_get_cell_area(tv, path, NULL, &rect);
        gtk_tree_path_free(path);
        int x, y;
        gtk_tree_view_convert_bin_window_to_widget_coords(tv, rect.x + 4, rect.y + rect.height / 2,
                                                          &x, &y);
        gui_click_at(view(), x, y);
    }

    std::string state(int i) { return label_text(app_->players.item[i].label_state); }
};

/* Notes whether the window was still up while the channels stopped. */
struct close_watch {
    instance_t *app;
    bool closing_seen = false;
    bool window_up_while_closing = false;

    static gboolean tick(gpointer data)
    {
        close_watch *w = static_cast<close_watch *>(data);
        if (w->app->f_exit == 1 && !w->closing_seen) {
            w->closing_seen = true;
            w->window_up_while_closing = gtk_widget_get_visible(w->app->window);
        }
        return TRUE;
    }
};

TEST_F(MainRoadTest, LoadCuePlayWatchStopSaveClose)
{
    write_show();
    start({"--playing-item-color=#FF00FF:#0000FF"});
    ASSERT_TRUE(pump_until([&] { return status_polls(0) >= 1; }));

    // Load with Ctrl+O on the playlist.
    gui_chooser_answer load(home + "/show.ply", false);
    gtk_widget_grab_focus(view());
    gui_send_key(view(), GDK_KEY_o, GDK_CONTROL_MASK);
    ASSERT_TRUE(load.accepted);
    EXPECT_EQ(load.title, "Open File");
    ASSERT_EQ(app_->playlist.count, 3);
    EXPECT_EQ(cell(0, PLAYLIST_COLUMN_TITLE), "one");
    EXPECT_EQ(cell(0, PLAYLIST_COLUMN_CH), "A");
    EXPECT_EQ(cell(2, PLAYLIST_COLUMN_TITLE), "three");

    // Select the block and cue it with the button.
    click_row(0);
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
    EXPECT_TRUE(pump_until([&] { return state(0) == "paused"; }));

    // Play: the panel and the playing row follow the channel.
    gui_click(app_->buttons[BUTTON_PLAYER_PLAY]);
    EXPECT_EQ(sim(0).lock()->channel.speed, 1);
    EXPECT_TRUE(pump_until([&] { return state(0) == "playing"; }));
    EXPECT_EQ(label_text(app_->players.item[0].label_items_count), "3");
    EXPECT_TRUE(pump_until([&] { return cell(0, PLAYLIST_COLUMN_REM) == "00:00:04:00"; }));
    EXPECT_TRUE(foreground_set(0));

    sim(0).advance(150); // 50 frames into the second clip
    EXPECT_TRUE(pump_until([&] {
        return cell(1, PLAYLIST_COLUMN_REM) == "00:00:02:00" && cell(0, PLAYLIST_COLUMN_REM).empty();
    }));
    EXPECT_TRUE(foreground_set(1));
    EXPECT_FALSE(foreground_set(0));
    EXPECT_EQ(label_text(app_->players.item[0].label_tc_cur), "00:00:06:00");

    // Stop.
    gui_click(app_->buttons[BUTTON_PLAYER_STOP]);
    EXPECT_EQ(sim(0).lock()->channel.status, 0);
    EXPECT_EQ(app_->players.item[0].playlist_length, -1);
    EXPECT_TRUE(pump_until([&] { return state(0) == "idle"; }));

    // Save with Ctrl+S under a new name; the extension is added.
    gui_chooser_answer save(home + "/saved", true);
    gui_send_key(view(), GDK_KEY_s, GDK_CONTROL_MASK);
    ASSERT_TRUE(save.accepted);
    EXPECT_EQ(save.title, "Save File");
    std::ifstream saved(home + "/saved.ply");
    std::ostringstream text;
    text << saved.rdbuf();
    std::ifstream shown(home + "/show.ply");
    std::ostringstream original;
    original << shown.rdbuf();
    EXPECT_EQ(text.str(), original.str());

    // Close: the window stays while the channels stop, then goes. A slow
    // poll in flight keeps the channel stopping for a while.
    sim(0).delay("VeltroxIO.GetStatus", 400);
    size_t before = status_polls(0);
    ASSERT_TRUE(pump_until([&] { return status_polls(0) > before; }));
    close_watch watch{app_};
    guint tick = g_timeout_add(2, close_watch::tick, &watch);
    close_and_wait();
    g_source_remove(tick);
    EXPECT_TRUE(watch.closing_seen);
    EXPECT_TRUE(watch.window_up_while_closing);
    EXPECT_EQ(app_->f_exit, 2);
    size_t polls = status_polls(0);
    EXPECT_FALSE(sim(0).wait_calls("VeltroxIO.GetStatus", polls + 1, 300));
}

} // namespace
