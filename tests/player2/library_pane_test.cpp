// VeltroxPlayer2UI's library pane against the simulator: the tree follows
// the library, the labels show its figures, activated and dropped rows
// become playlist events.

#include "common/library/library_ui.h"
#include "playlist/playlist_dnd.h"
#include "tests/player2/main_window_fixture.h"
#include "tests/support/gui_pointer.h"
#include "tests/support/gui_drag.h"
#include "tests/support/gui_drop.h"
#include "tests/support/library_rows.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Fixture whose library runs on a simulator separate from the channel simulators, so library calls
// and channel calls are counted apart; library_ holds that simulator once start_with_library has
// moved it out of sims_.
class LibraryPane : public MainWindowTest {
protected:
    /* Channels and the library on simulators of their own; one channel more
     * when asked. */
    void start_with_library(int channels = 1, bool thumbs = false, int big_folder = 0)
    {
        // One simulator more than there are channels: the last one becomes the library, and it has
        // to be taken out of sims_ before start(), which gives every remaining sim an --io
        // argument.
        start_sims(channels + 1);
        {
            auto w = library_sim().lock();
            // The expected events below show news.mxf as 00:00:12:00 and intro with duration
            // 00:00:02:00 and mark in 00:00:01:00, so the 12 and the 25 and 50 here come back as
            // those times.
            w->library.add_item("/clips/news.mxf", 12).subclips = {{25, 50, "intro"}};
            w->library.add_item("/clips/radio.wav", 3);
            w->library.add_folder("/promo");
            // big_folder clips go into /big, each added without a length; the thumbnail test asks
            // for 20 of them.
            for (int k = 0; k < big_folder; k++)
                w->library.add_item("/big/clip_" + std::to_string(k) + ".mxf");
            // 8 GiB total and 2 GiB free: the labels read 8.000 and 2.000, free space is 25.000
            // percent, and the gauge frame is 75.
            w->library.total_space = 8LL << 30;
            w->library.free_space = 2LL << 30;
        }
        // Moves the last simulator into library_, so sims_ holds only channels; the lock block
        // above still reached it through sims_.back().
        sims_.back().swap(library_);
        sims_.pop_back();
        // The library is named by --lib; --lib-no-thumbs keeps thumbnails off unless the test asks
        // for them.
        std::vector<std::string> args = {"--lib=" + library_->hostport()};
        if (!thumbs)
            args.push_back("--lib-no-thumbs");
        start(args);
    }

    // Before the move the library is the last of sims_, after it library_.
    sim::server &library_sim() { return library_ ? *library_ : *sims_.back(); }

    GtkTreeView *tree() { return GTK_TREE_VIEW(app_->lib.ui[LIBRARY_UI_CLIPS_TREE]); }

    // Looks a row up by full path, with '#' before a subclip's name; on a miss the expectation
    // fails and a zeroed iterator comes back.
    GtkTreeIter row(const std::string &full)
    {
        GtkTreeIter it = {};
        EXPECT_TRUE(library_rows_find(tree(), full, &it)) << full;
        return it;
    }

    // Lists each playlist event as "dst media_id title duration mark_in"; an empty mark in leaves
    // the trailing space seen in the expected strings.
    strings playlist()
    {
        strings out;
        for (int i = 0; i < app_->playlist.count; i++) {
            veltroxbox_event_t *e = app_->playlist.item[i].event;
            out.push_back(std::string(e->dst) + " " + e->media_id + " " + e->title + " " +
                          e->duration + " " + e->mark_in);
        }
        return out;
    }

    /* The 24-byte record the library's drag source sends for a row. */
    static void append_row(std::vector<guchar> *bytes, GtkTreeModel *model, GtkTreeIter *it)
    {
        // Reads the row's dir, item and subclip pointers and appends the pointer values
        // themselves, not what they point to, so the record only has meaning inside this process.
        gpointer rec[3] = {};
        gtk_tree_model_get(model, it, LIBRARY_COLUMN_DIR_DATA, &rec[0], LIBRARY_COLUMN_ITEM_DATA,
                           &rec[1], LIBRARY_COLUMN_SUBCLIP_DATA, &rec[2], -1);
        const guchar *p = reinterpret_cast<const guchar *>(rec);
        bytes->insert(bytes->end(), p, p + sizeof(rec));
    }

    std::unique_ptr<sim::server> library_;
};

TEST_F(LibraryPane, ShowsAndFollowsTheLibrary)
{
    start_with_library();
    GtkTreeIter root = row("/");
    gchar *title = NULL;
    gtk_tree_model_get(gtk_tree_view_get_model(tree()), &root, LIBRARY_COLUMN_TITLE, &title, -1);
    EXPECT_STREQ(title, "LIBRARY");
    g_free(title);
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(tree())));
    EXPECT_TRUE(gtk_widget_is_ancestor(app_->lib.ui[LIBRARY_UI_SHOWAREA], app_->window));

    /* The first poll ran on the GTK thread in instance_init. */
    EXPECT_EQ(label_text(app_->lib_ui.total_items), "2");
    // 2 << 30 bytes shows as 2.000, so the labels give GiB to three decimals.
    EXPECT_EQ(label_text(app_->lib_ui.free_space), "2.000");
    EXPECT_EQ(label_text(app_->lib_ui.total_space), "8.000");
    // 2 free out of 8 is 25 percent.
    EXPECT_EQ(label_text(app_->lib_ui.free_space_p), "25.000");
    // The gauge follows the used share: 100 - 25 = 75.
    EXPECT_EQ(library_rows_gauge_frame(&app_->lib), 75);

    library_rows_expand(tree(), &root);
    {
        auto w = library_sim().lock();
        w->library.add_folder("/news");
        w->library.push_amend('&', "/news");
        w->library.add_item("/promo/spot.mxf");
        // Free space goes from 2 to 4 GiB out of 8, so the percentage becomes 50.000 and the gauge
        // 50.
        w->library.free_space = 4LL << 30;
    }
    GtkTreeIter found;
    EXPECT_TRUE(pump_until([&] { return library_rows_find_loaded(tree(), "/news", &found); }))
        << "the statistics thread applies the new folder";
    // Folders are not counted: the first poll gave 2 for two clips and a folder, so spot.mxf alone
    // takes the total to 3.
    EXPECT_TRUE(pump_until([&] { return label_text(app_->lib_ui.total_items) == "3"; }));
    EXPECT_EQ(label_text(app_->lib_ui.free_space_p), "50.000");
    EXPECT_EQ(library_rows_gauge_frame(&app_->lib), 50);
}

TEST_F(LibraryPane, ActivatedRowsAddEventsOnTheCurrentPage)
{
    // Two channels; after notebook page 2 is shown, the second activation lands on channel B, as
    // the expected list shows.
    start_with_library(2);
    GtkTreeIter news = row("/clips/news.mxf");
    GtkTreeIter intro = row("/clips/news.mxf#intro");
    GtkTreeModel *model = gtk_tree_view_get_model(tree());

    auto activate = [&](GtkTreeIter *it) {
        GtkTreePath *p = gtk_tree_model_get_path(model, it);
        // Activation on column 1, as a double-click on the row would give.
        gtk_tree_view_row_activated(tree(), p, gtk_tree_view_get_column(tree(), 1));
        gtk_tree_path_free(p);
    };
    activate(&news);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->playlist_notebook), 2);
    intro = row("/clips/news.mxf#intro");
    activate(&intro);
    strings added = playlist();
    // Sorted because the two events sit on different channels and only their contents are checked.
    std::sort(added.begin(), added.end());
    // The whole clip has no mark in; the subclip carries its own title, a one-second mark in and a
    // two-second duration.
    EXPECT_EQ(added, (strings{"A /clips/news.mxf news.mxf 00:00:12:00 ",
                              "B /clips/news.mxf intro 00:00:02:00 00:00:01:00"}));
}

TEST_F(LibraryPane, DroppedRowsBecomeEvents)
{
    start_with_library();
    GtkTreeModel *model = gtk_tree_view_get_model(tree());
    std::vector<guchar> bytes;
    // A clip, a folder and a subclip, in that order; the folder row is expected to be skipped with
    // a log line.
    for (const char *full : {"/clips/radio.wav", "/promo", "/clips/news.mxf#intro"}) {
        GtkTreeIter it = row(full);
        append_row(&bytes, model, &it);
    }
    GtkWidget *view = app_->playlist_sep_grid[0];
    // The target name and the info below are the ones the library's drag source uses for rows.
    gui_drop_selection sel("application/library_row_datas", bytes);
    // Captures stderr so the skipped folder's message can be checked.
    stderr_capture err;
    {
        // The context lives only inside this block, so the drop is over before the playlist is
        // read.
        gui_drop_context c(GTK_WIDGET(tree()), view, GDK_ACTION_COPY);
        // The signal is emitted directly at 5,5 in page 0's view, without the X server.
        g_signal_emit_by_name(view, "drag-data-received", c.ctx, 5, 5, &sel.data,
                              (guint)PLAYLIST_DRAG_INFO_LIBRARY_ROWS, (guint)GDK_CURRENT_TIME);
    }
    // Three rows give two events on A, in drop order: /promo added nothing.
    EXPECT_EQ(playlist(), (strings{"A /clips/radio.wav radio.wav 00:00:03:00 ",
                                   "A /clips/news.mxf intro 00:00:02:00 00:00:01:00"}));
    std::string log = err.take();
    EXPECT_NE(log.find("items_from_library_rows"), std::string::npos) << log;
    EXPECT_NE(log.find("ignoring dir item"), std::string::npos) << log;
}

/* A drag goes through the X server, which any other test's window over
 * this one would take: these run on a display of their own. */
class LibraryPaneOwnDisplay : public LibraryPane {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before the fixture starts when no display of its own
        // can be had.
        ASSERT_TRUE(gui_pointer_own_display());
        LibraryPane::SetUp();
    }
};

/* A drag from a row of a three-row selection, made with the pointer,
 * carries the three rows in selection order; a click on a selected row
 * without a drag makes that row the selection. */
TEST_F(LibraryPaneOwnDisplay, AMultiRowDragCarriesEverySelectedRow)
{
    start_with_library();
    const strings three = {"/clips/news.mxf", "/clips/news.mxf#intro", "/clips/radio.wav"};
    // The selection is made before the window is shown; the drag starts from one of these rows.
    ASSERT_TRUE(library_rows_select(tree(), three));
    ASSERT_TRUE(gui_show_window(app_->window));
    GtkTreeIter intro = row("/clips/news.mxf#intro");
    int x = 0, y = 0;
    // A point on the intro row's name, used both to start the drag and for the click afterwards.
    library_rows_name_point(tree(), &intro, &x, &y);

    // A real pointer drag through the X server, ending at 30,30 in page 0's playlist.
    ASSERT_TRUE(gui_drag(GTK_WIDGET(tree()), x, y, app_->playlist_sep_grid[0], 30, 30));
    EXPECT_TRUE(pump_until([&] { return playlist().size() == 3; }));
    EXPECT_EQ(playlist(), (strings{"A /clips/news.mxf news.mxf 00:00:12:00 ",
                                   "A /clips/news.mxf intro 00:00:02:00 00:00:01:00",
                                   "A /clips/radio.wav radio.wav 00:00:03:00 "}));
    // The drag leaves all three rows selected.
    EXPECT_EQ(library_rows_selection(tree()), three);

    // A press and release without movement narrows the selection to the clicked row.
    gui_click_at(GTK_WIDGET(tree()), x, y);
    EXPECT_EQ(library_rows_selection(tree()), strings{"/clips/news.mxf#intro"});
}

/* The close waits for the one thumbnail call in flight, not for every
 * thumbnail of the folder still to come. */
TEST_F(LibraryPane, CloseDuringAThumbnailLoadWaitsForOneCall)
{
    const int delay_ms = 1500;
    // Thumbnails on, and a /big folder of 20 clips.
    start_with_library(1, true, 20);
    // Each thumbnail call is answered only after 1.5 s.
    library_sim().delay("VeltroxLib.LibThumbItem", delay_ms);
    GtkTreeIter big = row("/big");
    ASSERT_TRUE(library_rows_expand(tree(), &big)) << "the rows come before the thumbnails";
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tree()), &big), 20);
    // Waits up to ten seconds for the first thumbnail call, so that the close starts with it in
    // flight.
    ASSERT_TRUE(library_sim().wait_calls("VeltroxLib.LibThumbItem", 1, 10000));

    gint64 t0 = g_get_monotonic_time();
    close_and_wait(30000);
    finish();
    long ms = (long)((g_get_monotonic_time() - t0) / 1000);
    // One delayed call plus a scaled second of slack; waiting out all 20 calls would take about 30
    // s.
    EXPECT_LT(ms, delay_ms + test_ms(1000));
    // No further thumbnail call went out once the close began.
    EXPECT_EQ(library_sim().calls("VeltroxLib.LibThumbItem").size(), 1u);
}

TEST_F(LibraryPane, NoPollAfterTheClose)
{
    start_with_library();
    // Three polls show the poll runs before the close.
    EXPECT_TRUE(pump_until([&] { return library_sim().calls("VeltroxLib.LibState").size() >= 3; }))
        << "polled about every 100 ms";
    close_and_wait();
    size_t polls = library_sim().calls("VeltroxLib.LibState").size();
    // 300 ms of pumping, about three poll periods, must add no call.
    gui_pump(300);
    EXPECT_EQ(library_sim().calls("VeltroxLib.LibState").size(), polls);
}

} // namespace
