// VeltroxPlayer2UI's library pane opens the transcoder task list, and its
// Transcode block button sends a block to the library's transcoder.

#include "client/strl.h"
#include "common/library/library_tasks.h"
#include "common/library/library_transcoder.h"
#include "player2/control.h"
#include "playlist/ui_playlist.h"
#include "playlist/playlist_model.h"
#include "tests/player2/main_window_fixture.h"
#include "tests/support/test_time.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture whose library simulator is started in SetUp with one transcoder request, id 7, already
// queued, so the list has a row to show.
class LibraryQueues : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(library_.start());
        sim::transcoder_request r;
        r.id = 7;
        r.factory = "mltp";
        // The list shows this source as "<playlist...>", as the first test checks.
        r.src_object = "a|b";
        library_.lock()->queues.transcodes.push_back(r);
    }

    /* One single-item block on channel A, selected. */
    void one_block()
    {
        // Inserts one event of start type 'I' on channel A at row 0 and destroys the local event;
        // playlist_model_insert returns 0 here.
        playlist_item_t item = {};
        item.event = veltroxbox_event_create();
        item.event->start_type = 'I';
        strlcpy(item.event->media_id, "news", sizeof(item.event->media_id));
        strlcpy(item.event->dst, "A", sizeof(item.event->dst));
        ASSERT_EQ(playlist_model_insert(app_, 0, &item, 1), 0);
        veltroxbox_event_destroy(&item.event);
        // Redrawn before the selection so that row 0 exists in the view.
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
    // The list button starts a fetch; library_tasks_fetches counts the fetches done.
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
    // Three dialogs in a row: settings accepted, a name dialog set to "block" and accepted, then
    // the destination dialog rejected; each responder is armed inside the previous one's callback,
    // so it answers the dialog that follows.
    auto settings = gui_respond_to_next_dialog([&](GtkDialog *) {
        name = gui_respond_to_next_dialog([&](GtkDialog *d) {
            gui_dialog_set_entry(d, "block");
            dest = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_REJECT, 10000);
        }, GTK_RESPONSE_ACCEPT, 10000);
    }, GTK_RESPONSE_ACCEPT);
    {
        // The guard bounds the click at 30 s, since all three dialogs run inside it.
        hang_guard guard("the Transcode block button", 30000);
        gui_click(app_->buttons[BUTTON_PLAYLIST_TRANSCODE]);
    }
    ASSERT_TRUE(gui_responder_wait(settings));
    ASSERT_TRUE(name && gui_responder_wait(name));
    ASSERT_TRUE(dest && gui_responder_wait(dest));
    // The queue is copied while the lock is held.
    auto q = library_.lock()->queues.transcodes;
    ASSERT_EQ(q.size(), 2u);
    // q[1] is the new request, behind the seeded id 7.
    EXPECT_EQ(q[1].factory, "mltp");
    EXPECT_EQ(q[1].src_object, "render-1.mxf");
    EXPECT_EQ(q[1].dst_object, "//block_1080i50_xdcam");
    /* The open list shows the new request. */
    EXPECT_TRUE(pump_until([&] { return gtk_tree_model_iter_n_children(m, NULL) == 2; }));
}

/* Another operator's change keeps the number of tasks: the highlight stays
 * on task 2 wherever its row went, and Delete removes task 2 alone. */
TEST_F(LibraryQueues, DeleteAfterAnInPlaceReloadRemovesTheSelectedTask)
{
    {
        auto w = library_.lock();
        // The seeded request is replaced by tasks 1 to 3, with next_id 4.
        w->queues.transcodes.clear();
        for (int id : {1, 2, 3}) {
            sim::transcoder_request r;
            r.id = id;
            r.factory = "mlt";
            r.src_object = "/clips/news.mxf";
            w->queues.transcodes.push_back(r);
        }
        w->queues.next_id = 4;
    }
    start({"--lib=" + library_.hostport(), "--lib-no-thumbs"});
    library_t *lib = &app_->lib;
    gui_click(lib->ui[LIBRARY_UI_BUTTON_TRANSCODER_LIST]);
    GtkWidget *list = nullptr;
    ASSERT_TRUE(pump_until([&] {
        list = lib->ui[LIBRARY_UI_TRANSCODER_LIST];
        return list && gui_column_texts(list, TRANSCODER_COLUMN_ID).size() == 3;
    }));
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(list));
    GtkTreePath *row1 = gtk_tree_path_new_from_indices(1, -1);
    // Row 1 holds task 2.
    gtk_tree_selection_select_path(sel, row1);
    gtk_tree_path_free(row1);

    {
        auto w = library_.lock();
        // Task 1 goes and task 4 is added: still three tasks, so the rows are reloaded in place
        // and task 2 moves from row 1 to row 0.
        w->queues.transcodes.erase(w->queues.transcodes.begin());
        sim::transcoder_request r;
        r.id = w->queues.next_id++;
        r.factory = "mlt";
        r.src_object = "/clips/news.mxf";
        w->queues.transcodes.push_back(r);
    }
    // Asks for the reload directly instead of waiting for a poll.
    library_transcoder_list_reload(lib);
    ASSERT_TRUE(pump_until([&] {
        return gui_column_texts(list, TRANSCODER_COLUMN_ID) ==
               std::vector<std::string>{"2", "3", "4"};
    }));
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(sel), 1);
    GtkTreePath *row0 = gtk_tree_path_new_from_indices(0, -1);
    // The highlight followed task 2 to row 0.
    EXPECT_TRUE(gtk_tree_selection_path_is_selected(sel, row0));
    gtk_tree_path_free(row0);

    gui_send_key(list, GDK_Delete);
    ASSERT_TRUE(library_.wait_calls("VeltroxFileTranscoder.RequestDel", 1, test_ms(5000)));
    auto dels = library_.calls("VeltroxFileTranscoder.RequestDel");
    ASSERT_EQ(dels.size(), 1u);
    // The single deletion names id 2, the highlighted task.
    EXPECT_EQ(dels[0].params[0].i, 2);
    std::vector<int> left;
    for (const sim::transcoder_request &r : library_.lock()->queues.transcodes)
        left.push_back(r.id);
    // Only task 2 left the queue.
    EXPECT_EQ(left, (std::vector<int>{3, 4}));
}

} // namespace
