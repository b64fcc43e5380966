// Rows dragged with the pointer in VeltroxPlayer2UI's window: every selected
// row goes, in order, within a view (moved) and to another channel's page
// (copied), as the saved playlist shows.

#include "tests/player2/main_window_fixture.h"

#include <stdio.h>
#include <unistd.h>

#include <sstream>

#include "playlist/playlist_model.h"
#include "playlist/ui_playlist.h"
#include "tests/playlist/playout_drag.h"
#include "tests/support/gui_pointer.h"

namespace {

/* The drags go through the X server, which any other test's window over
 * this one would take: these run on a display of their own. */
class Player2DragOwnDisplay : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gui_pointer_own_display());
        MainWindowTest::SetUp();
    }

    /* Single items m0, m1, ... on the channels of `letters`. */
    void add_items(const char *letters)
    {
        for (int i = 0; letters[i]; i++) {
            veltroxbox_event_t *e = veltroxbox_event_create();
            e->start_type = 'I';
            snprintf(e->title, sizeof(e->title), "m%d", i);
            snprintf(e->media_id, sizeof(e->media_id), "m%d", i);
            snprintf(e->dst, sizeof(e->dst), "%c", letters[i]);
            playlist_item_t item = {e, 0, 0, 0};
            ASSERT_EQ(playlist_model_insert(app_, app_->playlist.count, &item, 1), 0);
            veltroxbox_event_destroy(&e);
        }
        ui_playlist_draw(app_);
    }

    /* The saved ".ply": "media id:channel" per line. */
    std::string saved()
    {
        std::string path = testing::TempDir() + "player2_drag_" + std::to_string(getpid()) + ".ply";
        std::istringstream text(playout_saved_text(app_, path));
        std::string out, line;
        while (std::getline(text, line)) {
            std::vector<std::string> fields;
            std::istringstream f(line);
            for (std::string field; std::getline(f, field, '\t');)
                fields.push_back(field);
            out += (fields.size() > 7 ? fields[6] : "?") + ":" + fields.back() + " ";
        }
        return out;
    }
};

TEST_F(Player2DragOwnDisplay, EverySelectedRowGoesInOrder)
{
    start_sims(2);
    start();
    for (const playout_drag_saved &c : playout_drag_table()) {
        SCOPED_TRACE(c.drag.name);
        playlist_release(app_);
        app_->playlist.count = 0;
        add_items("AAAABB");
        ASSERT_TRUE(playout_drag_rows(app_, c.drag));
        EXPECT_TRUE(pump_until([&] { return saved() == c.saved; })) << saved();
    }
}

/* A click without a drag on a row of a multi-row selection selects that
 * row alone, as it always did. */
TEST_F(Player2DragOwnDisplay, AClickOnASelectedRowSelectsItAlone)
{
    start_sims(1);
    start();
    add_items("AAAA");
    GtkWidget *view = playout_show_page(app_, 0);
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    for (int r : {0, 2, 3}) {
        GtkTreePath *path = gtk_tree_path_new_from_indices(r, -1);
        gtk_tree_selection_select_path(sel, path);
        gtk_tree_path_free(path);
    }
    gui_click_row(view, 2);
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(sel), 1);
    GtkTreePath *two = gtk_tree_path_new_from_indices(2, -1);
    EXPECT_TRUE(gtk_tree_selection_path_is_selected(sel, two));
    gtk_tree_path_free(two);
}

} // namespace
