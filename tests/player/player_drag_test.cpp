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

TEST_F(PlayerDragOwnDisplay, EverySelectedRowGoesInOrder)
{
    start(2);
    for (const playout_drag_saved &c : playout_drag_table()) {
        SCOPED_TRACE(c.drag.name);
        app_->playlist.count = 0;
        add_items("AAAABB");
        ASSERT_TRUE(playout_drag_rows(app_, c.drag));
        EXPECT_TRUE(pump_until([&] { return saved() == c.saved; })) << saved();
    }
}

} // namespace
