// Reordering VeltroxSrvUI's rows with the mouse itself: the X pointer is
// pressed on a row's picture, dragged onto another row and let go, on a
// display of the test's own.

#include "tests/srv/srvui_window_fixture.h"

#include "tests/support/gui_pointer.h"

namespace {

class SrvuiDragTest : public SrvuiWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gui_pointer_own_display());
        SrvuiWindowTest::SetUp();
    }

    std::vector<std::string> slot_cookies(int n)
    {
        std::vector<std::string> out;
        for (int j = 0; j < n; j++)
            out.push_back(cookie_of(j));
        return out;
    }
};

TEST_F(SrvuiDragTest, RowDroppedOnTheLowerHalfOfAnotherTakesItsSlotAndTheServerFollows)
{
    start();
    load(5);
    /* The first clip parked behind the black clip, the second behind it. */
    ASSERT_TRUE(gui_pump_until(
        [&] {
            std::vector<std::string> c = cookies();
            return c.size() == 3 && c[1] == cookie_of(0) && c[2] == cookie_of(1);
        },
        10000));
    std::vector<std::string> b = slot_cookies(5);
    sim().clear_calls();

    /* The picture of slot 1's row onto the lower half of slot 3's row. */
    GtkWidget *picture = gtk_widget_get_parent(row_part(1, "image_thumb"));
    GtkWidget *onto = app_->playlist_rels[3].w;
    gui_pointer_drag(picture, picture->allocation.width / 2, picture->allocation.height / 2,
                     onto, onto->allocation.width / 2, onto->allocation.height * 3 / 4);
    ASSERT_TRUE(gui_pump_until([&] { return cookie_of(3) == b[1]; }, 10000))
        << "the drop moved nothing";
    EXPECT_EQ(slot_cookies(5), (std::vector<std::string>{b[0], b[2], b[3], b[1], b[4]}));

    /* The server: the clip behind the current one is moved off, and the new
     * next clip follows the current one. */
    ASSERT_TRUE(gui_pump_until(
        [&] {
            std::vector<std::string> c = cookies();
            for (size_t i = 0; i + 1 < c.size(); i++)
                if (c[i] == b[0])
                    return c[i + 1] == b[2];
            return false;
        },
        15000));
    std::vector<sim::call> moves = calls("VeltroxIO.PlaylistMove");
    ASSERT_FALSE(moves.empty());
    ASSERT_EQ(moves[0].params.size(), 2u);
    EXPECT_EQ(moves[0].params[0].i, 2) << "from behind the current clip";
    EXPECT_EQ(moves[0].params[1].i, 0);
}

} // namespace
