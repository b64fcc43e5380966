// VeltroxPlayerUI's transport on simulated channels: what a cue sends, in
// which order, and what the rows keep of it; play over several channels;
// the transport keys as real key events.

#include "tests/player/player_window_fixture.h"

#include <gdk/gdkkeysyms.h>

#include "player/control.h"
#include "playlist/playlist_block.h"
#include "tests/support/stderr_capture.h"

namespace {

using calls_t = std::vector<std::string>;

// Fixture over PlayerWindow with helpers that fill the playlist from a type string, read back what
// simulated channel i was sent, and inspect rows as drawn.
class PlayerControl : public PlayerWindow {
protected:
    /* Items "0", "1", ... of the types' characters ("[-]" a block of three,
     * "(=)" a loop block) on channel player. */
    void fill(const char *types, int player = 0)
    {
        // Each character becomes one item named by its playlist index, on channel player. Its
        // start type comes from playlist_start_type_to_start and its duration is 25. The view is
        // redrawn once after the whole string.
        for (const char *t = types; *t; t++) {
            playlist_item_t &item = add(std::to_string(app_->playlist.count).c_str(), player);
            item.type = playlist_start_type_to_start(*t);
            item.dur = 25;
        }
        draw();
    }

    playlist_item_t &item(int i) { return app_->playlist.item[i]; }

    /* The channel commands sim i saw since its log was cleared; the status
     * polls and the library's calls left out. */
    calls_t commands(int i = 0)
    {
        calls_t out;
        // Keeps calls whose method starts with "VeltroxIO.", except GetStatus, and cuts off that
        // 10-character prefix, so VeltroxIO.Stop is recorded as Stop.
        for (const sim::call &c : sim(i).calls())
            if (c.method.rfind("VeltroxIO.", 0) == 0 && c.method != "VeltroxIO.GetStatus")
                out.push_back(c.method.substr(10));
        return out;
    }

    /* The clip names appended to sim i, in order. */
    calls_t appended(int i = 0)
    {
        calls_t out;
        // Takes the name member of the single struct that each PlaylistAppend2 call carries.
        for (const sim::call &c : sim(i).calls("VeltroxIO.PlaylistAppend2"))
            out.push_back(c.params.at(0).member("name")->s);
        return out;
    }

    // The channel place of each row in playlist order; in these tests, -1 marks a row the channel
    // does not hold.
    std::vector<int> int_idxs()
    {
        std::vector<int> out;
        for (int i = 0; i < app_->playlist.count; i++)
            out.push_back(item(i).int_idx);
        return out;
    }

    /* Row i of page 0 drawn with a red background. */
    bool red(int i)
    {
        GtkTreeIter iter;
        gboolean set = FALSE;
        gchar *bg = NULL;
        // A missing row leaves set FALSE and bg NULL, so it reads as not red; bg is freed either
        // way.
        if (gtk_tree_model_iter_nth_child(app_->playlist_model, &iter, NULL, i))
            gtk_tree_model_get(app_->playlist_model, &iter, PLAYLIST_COLUMN_BG_SET, &set,
                               PLAYLIST_COLUMN_BG, &bg, -1);
        bool out = set && bg && std::string(bg) == "red";
        g_free(bg);
        return out;
    }

    std::string status_line() { return gtk_label_get_text(GTK_LABEL(app_->status_label)); }
};

TEST_F(PlayerControl, BlocksCuedFromTheirMiddle)
{
    // For "[-]" cued at row 1, rows 1 and 2 are appended at places 0 and 1 and row 0 stays -1. For
    // "(=)", the loop wraps round to row 0, which becomes place 2, and the loop flag is 1.
    const struct {
        const char *types;
        int selected;
        calls_t sent;
        std::vector<int> int_idx;
        int loop;
    } cases[] = {
        // A plain block from the selected row to its end; the first item
        // is not sent.
        {"[-]", 1, {"1", "2"}, {-1, 0, 1}, 0},
        // A loop block on from its start up to the row before.
        {"(=)", 1, {"1", "2", "0"}, {2, 0, 1}, 1},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.types);
        app_->playlist.count = 0;
        fill(c.types);
        select({c.selected});
        sim(0).clear_calls();

        // In both cases the cue stops and clears the channel and does two CuePlay/Pause pairs.
        // Then it sends one PlaylistAppend2 per clip and ends with PlaylistLoop.
        ASSERT_EQ(control_route(app_, BUTTON_PLAYER_CUE), 0);
        calls_t expected = {"Stop", "PlaylistClear", "CuePlay", "Pause", "CuePlay", "Pause"};
        expected.insert(expected.end(), c.sent.size(), "PlaylistAppend2");
        expected.push_back("PlaylistLoop");
        EXPECT_EQ(commands(), expected);
        EXPECT_EQ(appended(), c.sent);
        // PlaylistLoop's first parameter is the loop flag as an i4, and the simulated channel must
        // store the same value.
        EXPECT_EQ(sim(0).calls("VeltroxIO.PlaylistLoop").at(0).params.at(0), sim::i4(c.loop));
        EXPECT_EQ(sim(0).lock()->channel.loop, c.loop);
        EXPECT_EQ(sim(0).lock()->channel.count(), (int)c.sent.size());
        EXPECT_EQ(int_idxs(), c.int_idx);
        // The player's block still starts at row 0 and spans all three rows, whichever row the cue
        // began from.
        EXPECT_EQ(app_->players.item[0].playlist_start, 0);
        EXPECT_EQ(app_->players.item[0].playlist_length, 3);
    }
}

TEST_F(PlayerControl, FirstItemsTimecodeCuesTheChannel)
{
    start();
    fill("[]");
    // 10 * 3600 * 25 = 900000 frames, which CuePlayWithData must carry in place of the second
    // plain CuePlay.
    item(0).timecode = 10 * 3600 * 25; // ten hours in PAL
    item(1).timecode = 50;             // only the first item's counts
    select({0});
    sim(0).clear_calls();
    ASSERT_EQ(control_route(app_, BUTTON_PLAYER_CUE), 0);
    EXPECT_EQ(commands(), (calls_t{"Stop", "PlaylistClear", "CuePlay", "Pause", "CuePlayWithData",
                                   "Pause", "PlaylistAppend2", "PlaylistAppend2", "PlaylistLoop"}));
    EXPECT_EQ(sim(0).calls("VeltroxIO.CuePlayWithData").at(0).params,
              std::vector<sim::value>{sim::i4(900000)});

    // With a zero timecode, the plain CuePlay comes back.
    item(0).timecode = 0;
    sim(0).clear_calls();
    ASSERT_EQ(control_route(app_, BUTTON_PLAYER_CUE), 0);
    EXPECT_EQ(commands(), (calls_t{"Stop", "PlaylistClear", "CuePlay", "Pause", "CuePlay", "Pause",
                                   "PlaylistAppend2", "PlaylistAppend2", "PlaylistLoop"}));
}

TEST_F(PlayerControl, AnItemTravelsAsOneClipStruct)
{
    start();
    playlist_item_t &a = add("clips/news");
    a.in = 25;
    a.dur = 250;
    snprintf(a.overlay.name, sizeof(a.overlay.name), "/logos/station.png");
    snprintf(a.overlay.pos, sizeof(a.overlay.pos), "RB");
    snprintf(a.amap, sizeof(a.amap), "10234567");
    draw();
    select({0});
    ASSERT_EQ(control_route(app_, BUTTON_PLAYER_CUE), 0);

    std::vector<sim::call> sent = sim(0).calls("VeltroxIO.PlaylistAppend2");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].params.size(), 1u);
    // Every member with its type; the cookie goes empty.
    EXPECT_EQ(sent[0].params[0], sim::st({{"name", sim::str("clips/news")},
                                          {"in", sim::i4(25)},
                                          {"dur", sim::i4(250)},
                                          {"overlay_name", sim::str("/logos/station.png")},
                                          {"overlay_pos", sim::str("RB")},
                                          {"cookie", sim::str("")},
                                          {"amap", sim::str("10234567")}}));
    const sim::clip &c = sim(0).lock()->channel.playlist.at(0);
    EXPECT_EQ(c.amap, "10234567");
}

TEST_F(PlayerControl, ARefusedClipTurnsRedWhileTheRestAreAppended)
{
    start();
    fill("[--]");
    // The simulated channel refuses the clip named "1", which is the second row.
    sim(0).lock()->channel.refused_clips = {"1"};
    select({0});
    stderr_capture log;
    ASSERT_EQ(control_route(app_, BUTTON_PLAYER_CUE), 0);

    // All four names are still sent: the refusal does not stop the appends after it.
    EXPECT_EQ(appended(), (calls_t{"0", "1", "2", "3"}));
    EXPECT_EQ(sim(0).lock()->channel.count(), 3);
    // The refused row gets -1, and the rows after it close up to places 1 and 2 on the channel.
    EXPECT_EQ(int_idxs(), (std::vector<int>{0, -1, 1, 2}));
    EXPECT_EQ(item(1).error, PLAYLIST_ITEM_ERROR_CUE);
    EXPECT_TRUE(red(1));
    EXPECT_FALSE(red(0));
    EXPECT_FALSE(red(2));
    EXPECT_NE(log.take().find("cue: failed with -2, unknown"), std::string::npos);
    // The status line counts rows from 1, so the refused row at index 1 shows as row 2, with the
    // error code in brackets.
    EXPECT_EQ(status_line(), "Channel A: row 2 was not cued (-2)");
    // The block length still counts the refused row.
    EXPECT_EQ(app_->players.item[0].playlist_length, 4);

    // Once the channel takes it, the mark goes.
    sim(0).lock()->channel.refused_clips.clear();
    ASSERT_EQ(control_route(app_, BUTTON_PLAYER_CUE), 0);
    EXPECT_EQ(item(1).error, 0);
    EXPECT_EQ(int_idxs(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(red(1));
}

TEST_F(PlayerControl, PlayOverTwoChannelsPlaysEachOnce)
{
    start(2);
    fill("[-]", 0);
    fill("[]", 1);
    // Rows 0 and 2 lie in channel 0's block and rows 3 and 4 in channel 1's block, so each channel
    // gets exactly one Play despite two selected rows each.
    select({0, 2, 3, 4});
    sim(0).clear_calls();
    sim(1).clear_calls();
    gui_click(app_->buttons[BUTTON_PLAYER_PLAY]);
    EXPECT_EQ(commands(0), calls_t{"Play"});
    EXPECT_EQ(commands(1), calls_t{"Play"});

    // Pause and stop act on the first selected row's block alone.
    sim(0).clear_calls();
    sim(1).clear_calls();
    gui_click(app_->buttons[BUTTON_PLAYER_PAUSE]);
    EXPECT_EQ(commands(0), calls_t{"Pause"});
    gui_click(app_->buttons[BUTTON_PLAYER_STOP]);
    // commands(0) was not cleared after the pause, so it holds Pause followed by the stop's Stop
    // and PlaylistClear.
    EXPECT_EQ(commands(0), (calls_t{"Pause", "Stop", "PlaylistClear"}));
    EXPECT_TRUE(commands(1).empty());
    // After the stop, the player holds no block, shown as length -1.
    EXPECT_EQ(app_->players.item[0].playlist_length, -1);
}

TEST_F(PlayerControl, NoBlockNoCommand)
{
    start();
    fill("I", 3); // no such channel among one
    fill("[-");
    sim(0).clear_calls();
    select({});
    // Each refusal has its own code, and none of them sends anything. No selected row gives -1. A
    // row of the unclosed "[-" block gives -2. The row on the channel start() never created gives
    // -3.
    EXPECT_EQ(control_route(app_, BUTTON_PLAYER_CUE), -1);
    select({2});
    EXPECT_EQ(control_route(app_, BUTTON_PLAYER_CUE), -2);
    select({0});
    EXPECT_EQ(control_route(app_, BUTTON_PLAYER_CUE), -3);
    EXPECT_TRUE(commands().empty());
}

TEST_F(PlayerControl, TransportKeysAsRealKeyEvents)
{
    start();
    fill("[-]");
    select({0});
    // The key events go to the focused widget, so the view must hold focus first.
    gtk_widget_grab_focus(GTK_WIDGET(view()));
    sim(0).clear_calls();

    // Return acts as the cue button and space as play; play also sets the simulated channel's
    // speed to 1.
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_Return);
    EXPECT_EQ(appended(), (calls_t{"0", "1", "2"}));
    EXPECT_EQ(app_->players.item[0].playlist_length, 3);

    sim(0).clear_calls();
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_space);
    EXPECT_EQ(commands(), calls_t{"Play"});
    EXPECT_EQ(sim(0).lock()->channel.speed, 1);
}

TEST_F(PlayerControl, CtrlArrowsMoveTheSelectedItem)
{
    start();
    for (const char *id : {"a", "b", "c"})
        add(id);
    draw();
    gtk_widget_grab_focus(GTK_WIDGET(view()));
    const struct {
        guint key;
        GdkModifierType mods;
        const char *order;
    } steps[] = {
        {GDK_KEY_Down, GDK_CONTROL_MASK, "bac"},
        {GDK_KEY_KP_Down, GDK_CONTROL_MASK, "bca"},
        {GDK_KEY_Up, GDK_CONTROL_MASK, "bac"},
        {GDK_KEY_KP_Up, GDK_CONTROL_MASK, "abc"},
        {GDK_KEY_Down, (GdkModifierType)0, "abc"}, // without Ctrl the view's own
    };
    // Ctrl with Down or keypad Down moves the selected item one row down, and Ctrl with Up or
    // keypad Up one row up. A plain Down only moves the view's cursor, so the order stays abc.
    select({0});
    for (const auto &s : steps) {
        SCOPED_TRACE(s.order);
        std::string order;
        // The moved item stays selected: find it by its id.
        gui_send_key(GTK_WIDGET(view()), s.key, s.mods);
        // The order is read from the playlist items themselves, so it reflects the moves in the
        // data and not only in the drawn rows.
        for (int i = 0; i < app_->playlist.count; i++)
            order += item(i).id;
        EXPECT_EQ(order, s.order);
    }
}

} // namespace
