// The main road of VeltroxPlayerUI, end to end against a simulated channel:
// load a ".plt" playlist, cue its block with the CUE button, play it, watch
// the channel panel and the playing row follow the channel, stop, save,
// close in two stages.

#include "tests/player/player_window_fixture.h"

#include <gdk/gdkkeysyms.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "player/control.h"
#include "playlist/playlist_edit.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/temp_dir.h"

namespace {

/* One block of three four-second clips on channel A, as the program
 * writes it. */
const char show[] = "/clips/one.mxf\n\tone\n\t00:00:00:00\n\t00:00:04:00\n\t1\n\t1025\n"
                    "\t/logos/station.png\n\tRB\n\t\n\t00:00:00:00\n"
                    "/clips/two.mxf\n\ttwo\n\t00:00:00:00\n\t00:00:04:00\n\t1\n\t1024\n"
                    "\t\n\t\n\t10234567\n\t00:00:00:00\n"
                    "/clips/three.mxf\n\tthree\n\t00:00:00:00\n\t00:00:04:00\n\t1\n\t1026\n"
                    "\t\n\t\n\t\n\t00:00:00:00\n";

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PlayerMainRoad : public PlayerWindow {
protected:
    temp_dir home{"player_road"};
    std::string old_home;

    void SetUp() override
    {
        PlayerWindow::SetUp();
        if (const char *h = getenv("HOME"))
            old_home = h;
        setenv("HOME", home.path().c_str(), 1);
    }
    void TearDown() override
    {
        PlayerWindow::TearDown();
        setenv("HOME", old_home.c_str(), 1);
    }

    bool pump_until(std::function<bool()> cond, int timeout_ms = 5000)
    {
        return gui_pump_until(std::move(cond), timeout_ms);
    }

    /* A text cell of row `row` of page 0. */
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
        GtkTreeView *tv = view();
        GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_scroll_to_cell(tv, path, NULL, FALSE, 0, 0);
        gui_drain();
        GdkRectangle rect;
        gtk_tree_view_get_cell_area(tv, path, NULL, &rect);
        gtk_tree_path_free(path);
        int x, y;
        gtk_tree_view_convert_bin_window_to_widget_coords(tv, rect.x + 4, rect.y + rect.height / 2,
                                                          &x, &y);
        gui_click_at(GTK_WIDGET(tv), x, y);
    }

    static std::string text(GtkWidget *label) { return gtk_label_get_text(GTK_LABEL(label)); }
    std::string state() { return text(app_->players.item[0].label_state); }
    size_t status_polls() { return sim(0).calls("VeltroxIO.GetStatus").size(); }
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

TEST_F(PlayerMainRoad, LoadCuePlayWatchStopSaveClose)
{
    std::ofstream(home.file("show.plt"), std::ios::binary) << show;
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
    click_row(0);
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
    EXPECT_TRUE(pump_until([&] { return state() == "paused"; }));

    // Play: the panel and the playing row follow the channel.
    gui_click(app_->buttons[BUTTON_PLAYER_PLAY]);
    EXPECT_EQ(sim(0).lock()->channel.speed, 1);
    EXPECT_TRUE(pump_until([&] { return state() == "playing"; }));
    EXPECT_EQ(text(app_->players.item[0].label_items_count), "3");
    EXPECT_TRUE(pump_until([&] { return cell(0, PLAYLIST_COLUMN_REM) == "00:00:04:00"; }));
    EXPECT_TRUE(foreground_set(0));

    sim(0).advance(150); // 50 frames into the second clip
    EXPECT_TRUE(pump_until([&] {
        return cell(1, PLAYLIST_COLUMN_REM) == "00:00:02:00" && cell(0, PLAYLIST_COLUMN_REM).empty();
    }));
    EXPECT_TRUE(foreground_set(1));
    EXPECT_FALSE(foreground_set(0));
    EXPECT_EQ(text(app_->players.item[0].label_tc_cur), "00:00:06:00");

    // Stop.
    gui_click(app_->buttons[BUTTON_PLAYER_STOP]);
    EXPECT_EQ(sim(0).lock()->channel.status, 0);
    EXPECT_EQ(app_->players.item[0].playlist_length, -1);
    EXPECT_TRUE(pump_until([&] { return state() == "idle"; }));

    // Save with Ctrl+S under a new name; the extension is added and the file
    // is the one loaded.
    gui_chooser_answer save(home.file("saved"), true);
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_s, GDK_CONTROL_MASK);
    ASSERT_TRUE(pump_until([&] { return save.accepted; }, 8000));
    EXPECT_EQ(save.title, "Save File");
    EXPECT_TRUE(pump_until([&] { return slurp(home.file("saved.plt")) == show; }));

    // Close: the window stays while the channels stop, then goes. A slow
    // poll in flight keeps the channel stopping for a while.
    sim(0).delay("VeltroxIO.GetStatus", 400);
    size_t before = status_polls();
    ASSERT_TRUE(pump_until([&] { return status_polls() > before; }));
    close_watch watch{app_};
    guint tick = g_timeout_add(2, close_watch::tick, &watch);
    close_and_wait();
    g_source_remove(tick);
    EXPECT_TRUE(watch.closing_seen);
    EXPECT_TRUE(watch.window_up_while_closing);
    EXPECT_EQ(app_->f_exit, 2);
    size_t polls = status_polls();
    EXPECT_FALSE(sim(0).wait_calls("VeltroxIO.GetStatus", polls + 1, 300));
}

} // namespace
