// VeltroxPlayer2UI's library pane opens the transcoder task list, and its
// Transcode block button sends a block to the library's transcoder.

#include "client/strl.h"
#include "common/library/library_tasks.h"
#include "common/library/library_transcoder.h"
#include "player2/control.h"
#include "playlist/ui_playlist.h"
#include "playlist/playlist_model.h"
#include "tests/player2/main_window_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LibraryQueues : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(library_.start());
        sim::transcoder_request r;
        r.id = 7;
        r.factory = "mltp";
        r.src_object = "a|b";
        library_.lock()->queues.transcodes.push_back(r);
    }

    /* One single-item block on channel A, selected. */
    void one_block()
    {
        playlist_item_t item = {};
        item.event = veltroxbox_event_create();
        item.event->start_type = 'I';
        strlcpy(item.event->media_id, "news", sizeof(item.event->media_id));
        strlcpy(item.event->dst, "A", sizeof(item.event->dst));
        ASSERT_EQ(playlist_model_insert(app_, 0, &item, 1), 0);
        veltroxbox_event_destroy(&item.event);
        ui_playlist_draw(app_);
        GtkTreePath *path = gtk_tree_path_new_from_indices(0, -1);
        gtk_tree_selection_select_path(
            gtk_tree_view_get_selection(GTK_TREE_VIEW(app_->playlist_sep_grid[0])), path);
        gtk_tree_path_free(path);
    }

    sim::server library_;
};

TEST_F(LibraryQueues, PaneOpensTheTaskListAndTheBlockButtonSubmits)
{
    start({"--lib=" + library_.hostport(), "--lib-no-thumbs"});
    library_t *lib = &app_->lib;
    gui_click(lib->ui[LIBRARY_UI_BUTTON_TRANSCODER_LIST]);
    ASSERT_TRUE(
        pump_until([&] { return library_tasks_fetches(lib, LIBRARY_TASKS_TRANSCODER) > 0; }));
    GtkTreeModel *m = gtk_tree_view_get_model(GTK_TREE_VIEW(lib->ui[LIBRARY_UI_TRANSCODER_LIST]));
    GtkTreeIter it;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(m, &it));
    gchar *src = NULL;
    gtk_tree_model_get(m, &it, TRANSCODER_COLUMN_SRC, &src, -1);
    EXPECT_STREQ(src, "<playlist...>");
    g_free(src);

    one_block();
    std::shared_ptr<gui_responder> name, dest;
    auto settings = gui_respond_to_next_dialog([&](GtkDialog *) {
        name = gui_respond_to_next_dialog([&](GtkDialog *d) {
            gui_dialog_set_entry(d, "block");
            dest = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_REJECT, 10000);
        }, GTK_RESPONSE_ACCEPT, 10000);
    }, GTK_RESPONSE_ACCEPT);
    {
        hang_guard guard("the Transcode block button", 30000);
        gui_click(app_->buttons[BUTTON_PLAYLIST_TRANSCODE]);
    }
    ASSERT_TRUE(gui_responder_wait(settings));
    ASSERT_TRUE(name && gui_responder_wait(name));
    ASSERT_TRUE(dest && gui_responder_wait(dest));
    auto q = library_.lock()->queues.transcodes;
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].factory, "mltp");
    EXPECT_EQ(q[1].src_object, "render-1.mxf");
    EXPECT_EQ(q[1].dst_object, "//block_1080i50_xdcam");
    /* The open list shows the new request. */
    EXPECT_TRUE(pump_until([&] { return gtk_tree_model_iter_n_children(m, NULL) == 2; }));
}

} // namespace
