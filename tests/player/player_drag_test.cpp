// Rows dragged with the pointer in VeltroxPlayerUI's window: every selected
// row goes, in order, within a view (moved) and to another channel's page
// (copied), as the saved ".plt" shows.

#include "tests/player/player_window_fixture.h"

#include <unistd.h>

#include <sstream>

#include "tests/playlist/playout_drag.h"
#include "tests/support/gui_pointer.h"

namespace {

/* The drags go through the X server, which any other test's window over
 * this one would take: these run on a display of their own. */
class PlayerDragOwnDisplay : public PlayerWindow {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gui_pointer_own_display());
        PlayerWindow::SetUp();
    }

    /* Single items m0, m1, ... on the channels of `letters`. */
    void add_items(const char *letters)
    {
        for (int i = 0; letters[i]; i++) {
            std::string id = "m" + std::to_string(i);
            add(id.c_str(), letters[i] - 'A');
        }
        draw();
    }

    /* The saved ".plt" (ten lines an item, the channel number fifth):
     * "id:channel" per item. */
    std::string saved()
    {
        std::string path = testing::TempDir() + "player_drag_" + std::to_string(getpid()) + ".plt";
        std::istringstream text(playout_saved_text(app_, path));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        std::string out;
        for (size_t i = 0; i + 10 <= lines.size(); i += 10)
            out += lines[i] + ":" + std::string(1, (char)('A' + atoi(lines[i + 4].c_str()) - 1)) + " ";
        return lines.size() % 10 ? "?" : out;
    }
};

struct drag_case {
    playout_drag_case drag;
    const char *saved;
};

TEST_F(PlayerDragOwnDisplay, EverySelectedRowGoesInOrder)
{
    start(2);
    // Pages: 0 every row, 1 channel A (m0..m3), 2 channel B (m4, m5).
    const drag_case cases[] = {
        {{"two rows within all channels", 0, {1, 3}, 3, 0, 5},
         "m0:A m2:A m1:A m3:A m4:B m5:B "},
        {{"three rows within all channels, to the end", 0, {0, 2, 4}, 2, 0, -1},
         "m1:A m3:A m5:B m0:A m2:A m4:B "},
        {{"two rows within channel A", 1, {0, 1}, 1, 1, -1},
         "m2:A m3:A m4:B m5:B m0:A m1:A "},
        {{"two rows copied to channel B", 1, {0, 2}, 2, 2, 1},
         "m0:A m1:A m2:A m3:A m0:B m2:B m4:B m5:B "},
        {{"three rows copied to channel B, to the end", 1, {1, 2, 3}, 1, 2, -1},
         "m0:A m1:A m2:A m3:A m4:B m5:B m1:B m2:B m3:B "},
    };
    for (const drag_case &c : cases) {
        SCOPED_TRACE(c.drag.name);
        app_->playlist.count = 0;
        add_items("AAAABB");
        ASSERT_TRUE(playout_drag_rows(app_, c.drag));
        EXPECT_TRUE(pump_until([&] { return saved() == c.saved; })) << saved();
    }
}

} // namespace
