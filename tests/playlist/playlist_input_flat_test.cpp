// The table runner of the playlist views' keys and double clicks, with a
// table of a test program's own.

#include "playlist/playlist_input.h"
#include "tests/playlist/flat_playlist_fixture.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Collects the names of the handlers the runner calls, in call order; every check first clears it
// so only the handlers of that check show.
std::string ran;

void plain(playout_t *) { ran += "plain "; }
void with_ctrl(playout_t *) { ran += "ctrl "; }
void edit(playout_t *) { ran += "edit "; }

// Return asks for no modifier, so it runs even with Ctrl and Shift held; s asks for Ctrl and is
// passed on without it.
const playlist_key_t keys[] = {
    {GDK_KEY_Return, false, plain},
    {GDK_KEY_s, true, with_ctrl},
    {0, false, NULL},
};
// Key table, then the double-click action edit; the third member is left NULL.
const playlist_input_t input = {keys, edit, NULL};

gboolean key(flat_app &a, guint keyval, guint state)
{
    // Zeroed so every field but the three set below is 0; the widget argument is NULL, so the
    // runner finds the table only through the app.
    GdkEventKey event = {};
    event.type = GDK_KEY_PRESS;
    event.keyval = keyval;
    event.state = state;
    return playlist_grid_key(NULL, &event, a.get());
}

gboolean click(flat_app &a, GdkEventType type, guint button)
{
    GdkEventButton event = {};
    event.type = type;
    event.button = button;
    return playlist_grid_button(NULL, &event, a.get());
}

TEST(FlatInput, KeysRunTheirRowWhenTheModifiersFit)
{
    flat_app a;
    flat_view.input = &input;
    struct {
        guint keyval, state;
        gboolean handled;
        const char *ran;
    } cases[] = {
        {GDK_KEY_Return, 0, TRUE, "plain "},
        {GDK_KEY_Return, GDK_CONTROL_MASK | GDK_SHIFT_MASK, TRUE, "plain "},
        {GDK_KEY_s, GDK_CONTROL_MASK, TRUE, "ctrl "},
        {GDK_KEY_s, 0, FALSE, ""},
        {GDK_KEY_Delete, 0, FALSE, ""},
    };
    // Worked case: s with state 0 returns FALSE and leaves ran empty, while Delete has no row at
    // all and is passed on the same way.
    for (const auto &c : cases) {
        ran.clear();
        EXPECT_EQ(key(a, c.keyval, c.state), c.handled) << c.keyval;
        EXPECT_EQ(ran, c.ran) << c.keyval;
    }
}

TEST(FlatInput, OnlyDoubleClicksWithAnActionAreTaken)
{
    flat_app a;
    flat_view.input = &input;
    ran.clear();
    // Only a double press of button 1 reaches edit, so ran ends as exactly one "edit ".
    EXPECT_TRUE(click(a, GDK_2BUTTON_PRESS, 1));
    EXPECT_FALSE(click(a, GDK_2BUTTON_PRESS, 3)); // no action in this table
    EXPECT_FALSE(click(a, GDK_BUTTON_PRESS, 1));
    EXPECT_EQ(ran, "edit ");

    flat_view.input = NULL; // a program without a table passes everything on
    // ran still reads "edit " from above, which shows neither call ran a handler.
    EXPECT_FALSE(key(a, GDK_KEY_Return, 0));
    EXPECT_FALSE(click(a, GDK_2BUTTON_PRESS, 1));
    EXPECT_EQ(ran, "edit ");
}

} // namespace
