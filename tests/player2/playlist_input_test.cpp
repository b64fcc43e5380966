// Keys, mouse clicks and buttons on the playlist views, sent as real events.

#include "player2/control.h"
#include "player2/instance.h"
#include "playlist/playlist_edit.h"
#include "player2/ui_buttons.h"
#include "tests/player2/playlist_input_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A zero mask, so the key is sent with no modifier held.
const GdkModifierType none = (GdkModifierType)0;
const GdkModifierType ctrl = GDK_CONTROL_MASK;

struct key_case {
    guint keyval;
    GdkModifierType mods;
    const char *titles;    /* the playlist afterwards */
    const char *clipboard; /* the clipboard afterwards */
};

// Four single items, item 1 selected, "p" in the clipboard.
const key_case editing_keys[] = {
    {GDK_KEY_Delete, none, "0 2 3 ", "p "},
    {GDK_KEY_Delete, ctrl, "0 2 3 ", "p "},
    {GDK_KEY_c, ctrl, "0 1 2 3 ", "1 "},
    {GDK_KEY_C, ctrl, "0 1 2 3 ", "1 "},
    {GDK_KEY_c, none, "0 1 2 3 ", "p "},
    {GDK_KEY_x, ctrl, "0 2 3 ", "1 "},
    {GDK_KEY_X, ctrl, "0 2 3 ", "1 "},
    {GDK_KEY_x, none, "0 1 2 3 ", "p "},
    {GDK_KEY_v, ctrl, "0 p 1 2 3 ", "p "},
    {GDK_KEY_V, ctrl, "0 p 1 2 3 ", "p "},
    {GDK_KEY_v, none, "0 1 2 3 ", "p "},
    {GDK_KEY_Up, ctrl, "1 0 2 3 ", "p "},
    {GDK_KEY_KP_Up, ctrl, "1 0 2 3 ", "p "},
    {GDK_KEY_uparrow, ctrl, "1 0 2 3 ", "p "},
    {GDK_KEY_Down, ctrl, "0 2 1 3 ", "p "},
    {GDK_KEY_KP_Down, ctrl, "0 2 1 3 ", "p "},
    {GDK_KEY_downarrow, ctrl, "0 2 1 3 ", "p "},
    {GDK_KEY_Up, none, "0 1 2 3 ", "p "},
    {GDK_KEY_Down, none, "0 1 2 3 ", "p "},
    {GDK_KEY_downarrow, none, "0 1 2 3 ", "p "},
};

// Each case builds its own playlist, so one key's edit never carries into the next. The clipboard
// is seeded with "p" so that a paste shows where it lands and a copy or cut shows by replacing it;
// plain c, x, v and plain arrows must leave both as they were.
TEST(PlaylistKeys, EditingKeysWithAndWithoutCtrl)
{
    for (const key_case &k : editing_keys) {
        SCOPED_TRACE(std::string(gdk_keyval_name(k.keyval)) + (k.mods ? " with Ctrl" : ""));
        playlist_input v;
        v.fill("IIII");
        veltroxbox_event_t *clip = veltroxbox_event_create();
        strlcpy(clip->title, "p", sizeof(clip->title));
        v.app->clipboard.item[0] = playlist_item_t{clip, 0, 0, 0};
        v.app->clipboard.count = 1;
        v.focus_select(1);

        // Started after the setup, so only dialogs opened by the key are caught; none is expected
        // for any of these keys.
        dialog_watch dialogs;
        gui_send_key(v.view(), k.keyval, k.mods);
        EXPECT_EQ(v.titles(), k.titles);
        EXPECT_EQ(v.clipboard(), k.clipboard);
        EXPECT_TRUE(dialogs.titles.empty());
    }
}

// Five items, with the block 0..2 cued on player 0. Cutting 1 and 3 puts both in the clipboard but
// removes only 3, so the cued row 1 stays.
TEST(PlaylistKeys, CutKeepsCuedRows)
{
    playlist_input v;
    v.fill("[-]II");
    v.cue(0, 0, 3);
    v.select({1, 3});
    gtk_widget_grab_focus(v.view());
    gui_send_key(v.view(), GDK_KEY_x, ctrl);
    EXPECT_EQ(v.clipboard(), "1 3 ");
    EXPECT_EQ(v.titles(), "0 1 2 4 ");
}

TEST(PlaylistKeys, CtrlOAndCtrlSOpenThePlaylistDialogs)
{
    const struct {
        guint keyval;
        GdkModifierType mods;
        const char *dialog;
    } cases[] = {
        {GDK_KEY_o, ctrl, "Open File"}, {GDK_KEY_O, ctrl, "Open File"},
        {GDK_KEY_s, ctrl, "Save File"}, {GDK_KEY_S, ctrl, "Save File"},
        {GDK_KEY_o, none, nullptr},     {GDK_KEY_s, none, nullptr},
    };
    playlist_input v;
    v.fill("I");
    // One playlist serves every case. The watch is made per case so each dialog is counted under
    // its own key, and the playlist must stay "0 " whether or not a file dialog opened.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(gdk_keyval_name(c.keyval)) + (c.mods ? " with Ctrl" : ""));
        v.focus_select(0);
        dialog_watch dialogs;
        gui_send_key(v.view(), c.keyval, c.mods);
        if (c.dialog)
            EXPECT_EQ(dialogs.titles, std::vector<std::string>{c.dialog});
        else
            EXPECT_TRUE(dialogs.titles.empty());
        EXPECT_EQ(v.titles(), "0 ");
    }
}

// Item 1 lies in the bracketed block of items 0..2, so Return gives player 0 a length of 3 and
// sends no Play; Space then sends one Play and leaves the order as filled.
TEST(PlaylistKeys, ReturnCuesAndSpacePlaysWhateverTheModifiers)
{
    for (GdkModifierType mods : {none, ctrl}) {
        SCOPED_TRACE(mods ? "with Ctrl" : "plain");
        playlist_input v;
        v.fill("[-]I");
        v.focus_select(1);

        gui_send_key(v.view(), GDK_KEY_Return, mods);
        EXPECT_EQ(v.sim.calls("VeltroxIO.PlaylistInsertTemplate").size(), 2u);
        EXPECT_EQ(v.app->players.item[0].playlist_length, 3);
        EXPECT_TRUE(v.sim.calls("VeltroxIO.Play").empty());

        gui_send_key(v.view(), GDK_KEY_space, mods);
        EXPECT_EQ(v.sim.calls("VeltroxIO.Play").size(), 1u);
        EXPECT_EQ(v.titles(), "0 1 2 3 ");
    }
}

// A GTK double click arrives as two presses and one GDK_2BUTTON_PRESS. Button 1 sees 3 presses
// (the single click on row 2 plus two) and no double, so the playlist consumes its double. Button
// 2's double is passed on. Button 3 sees 2 presses and no double.
TEST(PlaylistMouse, DoubleClicksOfButtonsOneAndThreeAreConsumed)
{
    playlist_input v;
    v.fill("IIII");
    // Sees what the playlist's own handler passes on.
    int presses[4] = {}, double_presses[4] = {};
    struct seen {
        int *presses, *double_presses;
    } s{presses, double_presses};
    // Connected after the playlist's own handler, so it counts only the events that handler lets
    // through; the arrays are indexed by button numbers 1 to 3.
    g_signal_connect(v.view(), "button-press-event",
                     G_CALLBACK(+[](GtkWidget *, GdkEventButton *e, seen *s) {
                         (e->type == GDK_2BUTTON_PRESS ? s->double_presses : s->presses)[e->button]++;
                         // Lets the event go on to GTK's default handling.
                         return FALSE;
                     }),
                     &s);

    int x, y;
    v.row_point(2, &x, &y);
    gui_click_at(v.view(), x, y);
    EXPECT_EQ(playlist_get_first_selected_item_idx(v.get()), 2);

    for (int button : {1, 2, 3}) {
        // Button 3 previews, which this playlist without a preview channel
        // refuses; button 1 edits the item: the item dialog, cancelled here.
        std::shared_ptr<gui_responder> refusal, edit;
        // The responders are set up before the double click that opens the dialogs; the edit
        // dialog is checked only after the press counts.
        if (button == 3)
            refusal = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 5000, false);
        if (button == 1)
            edit = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_REJECT);
        gui_double_click(v.view(), button);
        if (refusal) {
            EXPECT_TRUE(gui_responder_wait(refusal));
            EXPECT_EQ(refusal->title, "NO WAY TO PREVIEW");
        }
        EXPECT_EQ(presses[button], button == 1 ? 3 : 2) << "button " << button;
        EXPECT_EQ(double_presses[button], button == 2 ? 1 : 0) << "button " << button;
        if (edit) {
            EXPECT_TRUE(gui_responder_wait(edit));
            EXPECT_EQ(edit->title, "Playlist item");
        }
    }
    EXPECT_EQ(v.titles(), "0 1 2 3 ");
}

TEST(PlaylistButtons, ClicksRunTheirOperation)
{
    playlist_input v;
    v.fill("IIII");
    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    // One button per id from BUTTON_PLAYLIST_ITEM_ADD up to BUTTON_LAST, labelled with its number
    // and wired to on_button_click.
    for (int id = BUTTON_PLAYLIST_ITEM_ADD; id < BUTTON_LAST; id++) {
        v.app->buttons[id] = gtk_button_new_with_label(std::to_string(id).c_str());
        g_signal_connect(v.app->buttons[id], "clicked", G_CALLBACK(on_button_click), v.get());
        gtk_box_pack_start(GTK_BOX(box), v.app->buttons[id], FALSE, FALSE, 0);
    }
    gui_window toolbar(box);

    const struct {
        int id;
        const char *titles;
        const char *types;
    } cases[] = {
        {BUTTON_PLAYLIST_ITEM_DOWN, "0 2 1 3 ", "IIII"},
        {BUTTON_PLAYLIST_ITEM_UP, "0 1 2 3 ", "IIII"},
        {BUTTON_PLAYLIST_BLOCK_LOOP, "0 1 2 3 ", "IOII"},
        {BUTTON_PLAYLIST_BLOCK_SINGLE, "0 1 2 3 ", "IIII"},
        {BUTTON_PLAYLIST_ITEM_DEL, "0 2 3 ", "III"},
    };
    // The cases run in order on one playlist, each acting on the result of the one before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // After Down, item 1 sits at row 2, so Up selects row 2 to move it back. The loop case
        // turns item 1's type to O and the single case turns it back to I.
        v.focus_select(c.id == BUTTON_PLAYLIST_ITEM_UP ? 2 : 1);
        gui_click(v.app->buttons[c.id]);
        EXPECT_EQ(v.titles(), c.titles);
        EXPECT_EQ(v.types(), c.types);
    }

    v.focus_select(0);
    const struct {
        int id;
        const char *method;
    } transport[] = {
        {BUTTON_PLAYER_CUE, "VeltroxIO.PlaylistInsertTemplate"},
        {BUTTON_PLAYER_PLAY, "VeltroxIO.Play"},
        {BUTTON_PLAYER_PAUSE, "VeltroxIO.Pause"},
        {BUTTON_PLAYER_STOP, "VeltroxIO.Stop"},
    };
    for (const auto &t : transport) {
        SCOPED_TRACE(t.method);
        // Counted from before, since an earlier click may already have sent the same method; each
        // click must add exactly one call.
        size_t before = v.sim.calls(t.method).size();
        gui_click(v.app->buttons[t.id]);
        EXPECT_EQ(v.sim.calls(t.method).size(), before + 1);
    }

    dialog_watch dialogs;
    gui_click(v.app->buttons[BUTTON_PLAYLIST_LOAD]);
    gui_click(v.app->buttons[BUTTON_PLAYLIST_SAVE]);
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Open File", "Save File"}));

    // A button not among app->buttons. ref_sink takes its floating reference so that the unref
    // frees it, and on_button_click must return FALSE for it.
    GtkWidget *stranger = gtk_button_new();
    g_object_ref_sink(stranger);
    EXPECT_FALSE(on_button_click(stranger, v.get()));
    g_object_unref(stranger);
}

} // namespace
