// VeltroxPlayerUI's playlist files through its own keys and format table:
// ".plt" written and read back whole, ".plx" offered and refused.

#include "tests/player/player_window_fixture.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/home_dir.h"

#include <gdk/gdkkeysyms.h>

namespace {

// Keeps the fixture's files in a home_dir, so the chooser's answers point at paths the test can
// read back.
class PlayerPlaylistFile : public PlayerWindow {
protected:
    home_dir home{"player_home"};

    /* Picks the chooser's filter named title. */
    static void use_filter(GtkFileChooser *fc, const char *title)
    {
        // The list is freed here, but the filters in it are not. The loop has no break, so if two
        // filters share the title, the last one is used.
        GSList *filters = gtk_file_chooser_list_filters(fc);
        for (GSList *l = filters; l; l = l->next)
            if (!g_strcmp0(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)), title))
                gtk_file_chooser_set_filter(fc, GTK_FILE_FILTER(l->data));
        g_slist_free(filters);
    }
};

TEST_F(PlayerPlaylistFile, CtrlSWritesTheGoldenItemAndCtrlOReadsItBack)
{
    start(2);
    playlist_item_t &item = add("clips/news", 1);
    snprintf(item.title, sizeof(item.title), "News");
    // At 25 frames a second, 25 and 250 frames are the 00:00:01:00 and 00:00:10:00 in the golden
    // text.
    item.in = 25;
    item.dur = 250;
    draw();

    std::vector<std::string> formats;
    // Runs once the chooser shows, and records the filter titles in the order they are offered.
    // The answer is "show" without an extension, yet the file written is show.plt.
    gui_chooser_answer save(home.file("show"), true, [&](GtkFileChooser *fc) {
        GSList *filters = gtk_file_chooser_list_filters(fc);
        for (GSList *l = filters; l; l = l->next)
            formats.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
        g_slist_free(filters);
    });
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_s, GDK_CONTROL_MASK);
    ASSERT_TRUE(gui_pump_until([&] { return save.accepted; }, 8000));
    EXPECT_EQ(formats, (std::vector<std::string>{"Text formatted playlist (*.plt)",
                                                 "Xml formatted playlist (*.plx)"}));
    // The channel field reads 2 for player 1, one more than the player index.
    EXPECT_EQ(home.read("show.plt"), "clips/news\n\tNews\n\t00:00:01:00\n\t00:00:10:00\n"
                                            "\t2\n\t1027\n\t\n\t\n\t\n\t00:00:00:00\n");

    gui_chooser_answer load(home.file("show.plt"), false);
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_o, GDK_CONTROL_MASK);
    // Loading adds to the playlist and does not replace it, so the count reaches 2 and the
    // reloaded item is at index 1.
    ASSERT_TRUE(gui_pump_until([&] { return load.accepted && app_->playlist.count == 2; }, 8000));
    const playlist_item_t &back = app_->playlist.item[1];
    EXPECT_STREQ(back.id, "clips/news");
    EXPECT_EQ(back.player, 1);
    EXPECT_EQ(back.type, PLAYLIST_ITEM_BLOCK_SINGLE);
    EXPECT_EQ(back.in, 25);
    EXPECT_EQ(back.dur, 250);
    EXPECT_EQ(rows(0), 2);
    EXPECT_EQ(rows(2), 2); // both on channel "B"'s page
}

TEST_F(PlayerPlaylistFile, PlxIsOfferedButRefused)
{
    start();
    add("clips/a");
    draw();

    std::shared_ptr<gui_responder> error;
    // The error responder is set up inside the chooser callback, after the .plx filter is picked,
    // so it catches the box that comes after the save.
    gui_chooser_answer save(home.file("show"), true, [&](GtkFileChooser *fc) {
        use_filter(fc, "Xml formatted playlist (*.plx)");
        error = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    });
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_s, GDK_CONTROL_MASK);
    ASSERT_TRUE(gui_pump_until([&] { return error && error->answered; }, 8000));
    EXPECT_EQ(error->title, "Playlist saving error");
    EXPECT_NE(error->text.find("Method not implemented"), std::string::npos) << error->text;
    // The refused save leaves no .plx file on disk.
    EXPECT_FALSE(g_file_test(home.file("show.plx").c_str(), G_FILE_TEST_EXISTS));
}

} // namespace
