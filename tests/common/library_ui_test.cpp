/*
 * Tests the library pane's widgets and its path-selection dialog against a simulated server. The
 * gauge tests check the capacity arithmetic alone; the LibraryUi fixture fills the simulated
 * library with two items, a subclip, a folder and a volume of 4 GiB with 1 GiB free, and its tests
 * open the pane or create the dialog. A dialog run is driven by a responder registered before
 * run(), which acts on the dialog while it is up and closes it; run() then copies the returned
 * path and item lists and frees them.
 */
#include "common/library/library_icons.h"
#include "common/library/library_stat.h"
#include "common/library/library_ui.h"
#include "common/library/library_ui_select_item_dialog.h"

#include "tests/common/library_pane_fixture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/library_rows.h"
#include "tests/support/sim_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

TEST(LibraryGauge, FrameOfAPercentage)
{
    // library_ui_capacity_frame clamps a percentage to a frame index 0 to 99: 100 and above give
    // the last frame, negatives the first.
    struct {
        int cap, frame;
    } cases[] = {{0, 0}, {37, 37}, {99, 99}, {100, 99}, {250, 99}, {-5, 0}, {-1000, 0}};
    for (auto &c : cases)
        EXPECT_EQ(library_ui_capacity_frame(c.cap), c.frame) << c.cap;

    // The cases agree with 100 minus the free share truncated to a whole percent: 630 free of 1000
    // is 63, giving 37; free above total gives -50, unclamped; a total of 0 gives 0; half of
    // INT64_MAX free is a share of 49.99..., truncated to 49, giving 51.
    struct {
        int64_t total, free_space;
        int cap;
    } states[] = {
        {1000, 630, 37}, {1000, 0, 100}, {0, 0, 0}, {0, 500, 0}, {1000, 1500, -50},
        {INT64_MAX, INT64_MAX / 2, 51}, /* no overflow in free x 100 */
    };
    for (auto &s : states) {
        veltrox_lib_state_t st = {};
        st.total_space = s.total;
        st.free_space = s.free_space;
        EXPECT_EQ(library_stat_capacity(&st), s.cap) << s.total << " " << s.free_space;
    }
}

class LibraryUi : public LibraryPaneWindow {
protected:
    void SetUp() override
    {
        LibraryPaneWindow::SetUp();
        auto w = sim().lock();
        w->library.add_item("/clips/news.mxf");
        // radio.wav gets one subclip, intro, 25 frames long from frame 0.
        w->library.add_item("/clips/radio.wav").subclips = {{0, 25, "intro"}};
        w->library.add_folder("/clips/sport");
        // 4 GiB total and 1 GiB free, which the tooltip shows as 4.000 and 1.000 GB and the gauge
        // as 75 percent used.
        w->library.total_space = 4LL << 30;
        w->library.free_space = 1LL << 30;
    }

    void TearDown() override
    {
        // The dialog is destroyed before the base teardown.
        if (dialog_)
            library_ui_select_item_dialog_destroy(&dialog_);
        LibraryPaneWindow::TearDown();
    }

    /* The tree of the dialog on screen. */
    static GtkTreeView *dialog_tree(GtkDialog *d)
    {
        return GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
    }

    static void select_rows(GtkTreeView *view, const strings &fulls)
    {
        // Replaces the selection with the given rows, found and loaded through library_rows_find;
        // an unknown path fails the test at once.
        GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
        gtk_tree_selection_unselect_all(sel);
        for (const std::string &f : fulls) {
            GtkTreeIter it;
            ASSERT_TRUE(library_rows_find(view, f, &it)) << f;
            gtk_tree_selection_select_iter(sel, &it);
        }
    }

    /* The tooltip's table, row by row, cells joined by "|". */
    static strings tooltip_rows(GtkWidget *frame)
    {
        // The frame's child is read as a table: n-rows and n-columns size the grid, each label is
        // placed by its top-attach and left-attach, and .at() throws on a label outside that size;
        // an empty cell stays "", so "||%" is a row with two empty cells.
        GtkWidget *table = gtk_bin_get_child(GTK_BIN(frame));
        guint rows = 0, columns = 0;
        g_object_get(table, "n-rows", &rows, "n-columns", &columns, NULL);
        std::vector<strings> cells(rows, strings(columns));
        GList *children = gtk_container_get_children(GTK_CONTAINER(table));
        for (GList *l = children; l; l = l->next) {
            guint top = 0, left = 0;
            gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "top-attach", &top,
                                    "left-attach", &left, NULL);
            cells.at(top).at(left) = gtk_label_get_text(GTK_LABEL(l->data));
        }
        g_list_free(children);
        strings out;
        for (auto &row : cells) {
            std::string line;
            for (size_t c = 0; c < row.size(); c++)
                line += (c ? "|" : "") + row[c];
            out.push_back(line);
        }
        return out;
    }

    // A NULL list, or one whose first entry is NULL, gives an empty vector.
    static strings list_of(char **list)
    {
        strings out;
        for (; list && *list; list++)
            out.push_back(*list);
        return out;
    }

    // Defaults that no run returns (-100, -1) show which outputs the dialog never wrote.
    struct run_result {
        int r = -100, paths_cnt = -1, items_cnt = -1;
        strings paths, items;
        bool paths_null = false, items_null = false;
    };

    run_result run(const char *select)
    {
        run_result out;
        char **paths = (char **)0x1, **items = (char **)0x1; /* must be cleared */
        out.r = library_ui_select_item_dialog_run(dialog_, (char *)select, &out.paths_cnt, &paths,
                                                  &out.items_cnt, &items);
        // Nullness is recorded before copying; both lists are then freed through the dialog's own
        // list destroyer.
        out.paths_null = !paths;
        out.items_null = !items;
        out.paths = list_of(paths);
        out.items = list_of(items);
        library_ui_select_item_dialog_list_destroy(&paths);
        library_ui_select_item_dialog_list_destroy(&items);
        return out;
    }

    void *dialog_ = nullptr;
};

TEST_F(LibraryUi, PaneToolbarInOrder)
{
    open_pane();
    GtkWidget *area = lib_.ui[LIBRARY_UI_SHOWAREA];
    gint width = 0;
    gtk_widget_get_size_request(area, &width, NULL);
    EXPECT_EQ(width, 450);

    /* Left to right along the toolbar, the tooltips of its buttons. */
    GtkWidget *toolbar = GTK_WIDGET(gtk_container_get_children(GTK_CONTAINER(area))->data);
    strings tips;
    GList *children = gtk_container_get_children(GTK_CONTAINER(toolbar));
    for (GList *l = children; l; l = l->next)
        if (GTK_IS_BUTTON(l->data)) {
            gchar *t = gtk_widget_get_tooltip_text(GTK_WIDGET(l->data));
            tips.push_back(t ? t : "");
            g_free(t);
        }
    g_list_free(children);
    EXPECT_EQ(tips, (strings{"Subclip", "Create directory (F7)", "Rename library item",
                             "Move items (F6)", "Delete library items",
                             "Show transfer list window", "Export selected items",
                             "Show transcoder list window", "Transcode selected items",
                             "Normalize audio of selected items"}));

    const int slots[] = {LIBRARY_UI_CLIPS_TREE, LIBRARY_UI_SEARCH, LIBRARY_UI_BUTTON_FIND,
                         LIBRARY_UI_BUTTON_FIND_NEXT, LIBRARY_UI_CAPACITY_SRC,
                         LIBRARY_UI_CAPACITY_DST, LIBRARY_UI_BUTTON_SHOW, LIBRARY_UI_BUTTON_HIDE};
    for (int slot : slots)
        EXPECT_NE(lib_.ui[slot], nullptr) << slot;
    // The pane's size area is the fixture's paned widget, and three of its widgets are stored on
    // that paned as object data under these names.
    EXPECT_EQ(lib_.ui[LIBRARY_UI_SIZEAREA], paned_);
    EXPECT_EQ(g_object_get_data(G_OBJECT(paned_), "button_library_create_dir"),
              lib_.ui[LIBRARY_UI_BUTTON_CREATE_DIR]);
    EXPECT_EQ(g_object_get_data(G_OBJECT(paned_), "button_library_find_next"),
              lib_.ui[LIBRARY_UI_BUTTON_FIND_NEXT]);
    EXPECT_EQ(g_object_get_data(G_OBJECT(paned_), "treeview_library"),
              lib_.ui[LIBRARY_UI_CLIPS_TREE]);
    for (int k = 0; k < 3; k++)
        EXPECT_NE(lib_.icons[k], nullptr);

    EXPECT_EQ(library_rows_gauge_frame(&lib_), 37) << "until the first state";
    // The CAPACITY_SRC slot holds a pixbuf, not a widget: a 560x560 sheet of gauge frames.
    GdkPixbuf *sheet = (GdkPixbuf *)lib_.ui[LIBRARY_UI_CAPACITY_SRC];
    EXPECT_EQ(gdk_pixbuf_get_width(sheet), 560);
    EXPECT_EQ(gdk_pixbuf_get_height(sheet), 560);
}

TEST_F(LibraryUi, HideAndShowAgain)
{
    open_pane();
    // A divider position is set first so the hide can be seen to reset it.
    gtk_paned_set_position(GTK_PANED(paned_), 120);
    GtkWidget *show = lib_.ui[LIBRARY_UI_BUTTON_SHOW], *hide = lib_.ui[LIBRARY_UI_BUTTON_HIDE];
    GtkWidget *area = lib_.ui[LIBRARY_UI_SHOWAREA];
    EXPECT_FALSE(gtk_widget_get_visible(show));
    EXPECT_TRUE(gtk_widget_get_visible(hide));

    // Hiding swaps the show and hide buttons, hides the show area and clears position-set, so the
    // paned works out its divider again.
    gui_click(hide);
    ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_mapped(show); }, 3000));
    EXPECT_TRUE(gtk_widget_get_visible(show));
    EXPECT_FALSE(gtk_widget_get_visible(hide));
    EXPECT_FALSE(gtk_widget_get_visible(area));
    gboolean position_set = TRUE;
    g_object_get(paned_, "position-set", &position_set, NULL);
    EXPECT_FALSE(position_set) << "the divider is reset";

    gui_drain(); /* the window takes its new size */
    gui_click(show);
    ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_mapped(hide); }, 3000));
    EXPECT_FALSE(gtk_widget_get_visible(show));
    EXPECT_TRUE(gtk_widget_get_visible(hide));
    EXPECT_TRUE(gtk_widget_get_visible(area));
}

TEST_F(LibraryUi, GaugeFrameSitsOnTheSheetGrid)
{
    open_pane();
    GdkPixbuf *sheet = (GdkPixbuf *)lib_.ui[LIBRARY_UI_CAPACITY_SRC];
    // A 560-pixel sheet cut into 56-pixel frames is a 10 by 10 grid, frame f at column f % 10, row
    // f / 10: 37 is column 7, row 3; 100 clamps to frame 99 at column 9, row 9; -3 to frame 0.
    struct {
        int cap, column, row;
    } cases[] = {{0, 0, 0}, {37, 7, 3}, {100, 9, 9}, {-3, 0, 0}};
    for (auto &c : cases) {
        library_ui_set_capacity(&lib_, c.cap);
        GdkPixbuf *shown = gtk_image_get_pixbuf(GTK_IMAGE(lib_.ui[LIBRARY_UI_CAPACITY_DST]));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(gdk_pixbuf_get_width(shown), 56);
        /* A sub-pixbuf shares the sheet's pixels: its first byte says where
         * it was cut. */
        const guchar *origin = gdk_pixbuf_get_pixels(sheet) +
                               c.row * 56 * gdk_pixbuf_get_rowstride(sheet) +
                               c.column * 56 * gdk_pixbuf_get_n_channels(sheet);
        EXPECT_EQ(gdk_pixbuf_get_pixels(shown), origin) << c.cap;
    }
}

TEST_F(LibraryUi, TooltipShowsTheLastStateWithoutAskingTheServer)
{
    open_pane();
    EXPECT_EQ(library_ui_capacity_tooltip(&lib_), nullptr) << "no state yet: no tooltip";
    {
        auto w = sim().lock();
        w->library.add_item("/clips/more.mxf");
    }
    // The notify fetches the state: 3 items, 4 GiB total and 1 GiB free put the gauge at 75.
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
    EXPECT_EQ(library_rows_gauge_frame(&lib_), 75);
    size_t polls = calls("VeltroxLib.LibState").size();

    GtkWidget *tip = library_ui_capacity_tooltip(&lib_);
    ASSERT_NE(tip, nullptr);
    // The tooltip comes back floating; ref_sink takes ownership, so the unref below frees it.
    g_object_ref_sink(tip);
    EXPECT_EQ(gtk_frame_get_label(GTK_FRAME(tip)), std::string("library stat"));
    // Rows read free space, the free percentage (1 of 4 GiB is 25.000), total space and total
    // items, each value beside its unit.
    EXPECT_EQ(tooltip_rows(tip), (strings{"Free space|1.000|GB", "|25.000|%",
                                          "Total space|4.000|GB", "Total items|3|"}));
    g_object_unref(tip);
    // Building the tooltip made no further state request.
    EXPECT_EQ(calls("VeltroxLib.LibState").size(), polls);

    veltrox_lib_state_t empty = {};
    // A zeroed state passed in directly replaces the last one; a total of 0 leaves the percentage
    // cell empty.
    library_stat_notify_data(&lib_, &empty, 1);
    tip = library_ui_capacity_tooltip(&lib_);
    g_object_ref_sink(tip);
    EXPECT_EQ(tooltip_rows(tip), (strings{"Free space|0.000|GB", "||%", "Total space|0.000|GB",
                                          "Total items|0|"}))
        << "no percentage of a total of 0";
    g_object_unref(tip);
}

TEST_F(LibraryUi, SelectItemDialogArguments)
{
    // Creating without a place to store the dialog, or destroying through a NULL or null handle,
    // returns -22; freeing a list pointer that holds NULL is accepted and returns 0.
    EXPECT_EQ(library_ui_select_item_dialog_create(NULL, NULL, "t", url()), -22);
    void *none = NULL;
    EXPECT_EQ(library_ui_select_item_dialog_destroy(NULL), -22);
    EXPECT_EQ(library_ui_select_item_dialog_destroy(&none), -22);
    EXPECT_EQ(library_ui_select_item_dialog_list_destroy(NULL), -22);
    char **list = NULL;
    EXPECT_EQ(library_ui_select_item_dialog_list_destroy(&list), 0);
}

TEST_F(LibraryUi, SelectItemDialogCancelHandsBackNothing)
{
    GtkWidget *owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    ASSERT_EQ(library_ui_select_item_dialog_create(&dialog_, owner, "Select PATH", url()), 0);
    // Creation already polls the library state once.
    EXPECT_EQ(calls("VeltroxLib.LibState").size(), 1u) << "one state poll at creation";

    GtkWindow *transient = NULL;
    std::string title;
    gint width = 0, height = 0;
    // While the dialog is up, the responder records its owner, title and the size requested by the
    // box around the tree's scrolled window, selects a row, then presses Cancel.
    auto r = gui_respond_to_next_dialog([&](GtkDialog *d) {
        transient = gtk_window_get_transient_for(GTK_WINDOW(d));
        title = gtk_window_get_title(GTK_WINDOW(d));
        GtkWidget *body = gtk_widget_get_parent(
            gtk_widget_get_parent(GTK_WIDGET(dialog_tree(d)))); /* tree, scroll, body */
        gtk_widget_get_size_request(body, &width, &height);
        select_rows(dialog_tree(d), {"/clips/news.mxf"});
        gtk_button_clicked(GTK_BUTTON(gui_find_button(GTK_WIDGET(d), "_Cancel")));
    }, gui_no_response);
    // Despite the selected row, a cancel returns 0 with zero counts and NULL lists.
    run_result out = run(NULL);
    EXPECT_TRUE(r->answered);
    EXPECT_EQ(out.r, 0);
    EXPECT_EQ(out.paths_cnt, 0);
    EXPECT_EQ(out.items_cnt, 0);
    EXPECT_TRUE(out.paths_null);
    EXPECT_TRUE(out.items_null);
    EXPECT_EQ(transient, GTK_WINDOW(owner));
    EXPECT_EQ(title, "Select PATH");
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 600);
    gtk_widget_destroy(owner);
}

TEST_F(LibraryUi, SelectItemDialogHandsBackFoldersAndItems)
{
    ASSERT_EQ(library_ui_select_item_dialog_create(&dialog_, NULL, "Select", url()), 0);
    gui_respond_to_next_dialog([&](GtkDialog *d) {
        select_rows(dialog_tree(d), {"/clips/news.mxf", "/clips/sport", "/clips/radio.wav"});
        gtk_button_clicked(GTK_BUTTON(gui_find_button(GTK_WIDGET(d), "_OK")));
    }, gui_no_response);
    run_result out = run(NULL);
    // The return value counts every row handed back: 1 folder in paths plus 2 clips in items makes
    // 3.
    EXPECT_EQ(out.r, 3);
    EXPECT_EQ(out.paths_cnt, 1);
    EXPECT_EQ(out.paths, strings{"/clips/sport"});
    EXPECT_EQ(out.items_cnt, 2);
    EXPECT_EQ(out.items, (strings{"/clips/news.mxf", "/clips/radio.wav"}));

    /* Only the lists asked for are handed back and counted. */
    gui_respond_to_next_dialog({}, GTK_RESPONSE_ACCEPT);
    char **items = NULL;
    int items_cnt = 0;
    // The paths list and its count are passed as NULL; accepted unchanged, the dialog returns the
    // preselected radio.wav as its one item.
    EXPECT_EQ(library_ui_select_item_dialog_run(dialog_, (char *)"/clips/radio.wav", NULL, NULL,
                                                &items_cnt, &items),
              1);
    EXPECT_EQ(list_of(items), strings{"/clips/radio.wav"}) << "the preselected item";
    library_ui_select_item_dialog_list_destroy(&items);
    EXPECT_EQ(items, nullptr);
}

TEST_F(LibraryUi, SelectItemDialogDoubleClickedItemAccepts)
{
    ASSERT_EQ(library_ui_select_item_dialog_create(&dialog_, NULL, "Select", url()), 0);
    gui_respond_to_next_dialog([&](GtkDialog *d) {
        GtkTreeView *view = dialog_tree(d);
        GtkTreeIter it;
        ASSERT_TRUE(library_rows_find(view, "/clips/radio.wav#intro", &it));
        // Maps a row's column-1 cell to widget coordinates, 4 pixels in from its left edge and
        // halfway down; the drain first lets the view lay out the row just found.
        auto point = [&](const std::string &full, int *x, int *y) {
            GtkTreeIter row;
            ASSERT_TRUE(library_rows_find(view, full, &row));
            GtkTreePath *p = gtk_tree_model_get_path(gtk_tree_view_get_model(view), &row);
            gui_drain();
            GdkRectangle rect;
            gtk_tree_view_get_cell_area(view, p, gtk_tree_view_get_column(view, 1), &rect);
            gtk_tree_view_convert_bin_window_to_widget_coords(view, rect.x + 4,
                                                              rect.y + rect.height / 2, x, y);
            gtk_tree_path_free(p);
        };
        int x = 0, y = 0;
        /* A subclip does nothing; the item answers. */
        point("/clips/radio.wav#intro", &x, &y);
        // Double-clicking a subclip leaves the dialog up; double-clicking an item then accepts it
        // with that item.
        gui_double_click_at(GTK_WIDGET(view), x, y);
        EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(d)));
        point("/clips/news.mxf", &x, &y);
        gui_double_click_at(GTK_WIDGET(view), x, y);
    }, gui_no_response);
    run_result out = run(NULL);
    EXPECT_EQ(out.r, 1);
    EXPECT_EQ(out.items, strings{"/clips/news.mxf"});
}

TEST_F(LibraryUi, SelectItemDialogKeepsRowsExpandedForTheNextRun)
{
    ASSERT_EQ(library_ui_select_item_dialog_create(&dialog_, NULL, "Select", url()), 0);
    GtkDialog *first = NULL;
    gui_respond_to_next_dialog([&](GtkDialog *d) {
        first = d;
        GtkTreeIter it;
        // Finding /clips/sport expands /clips during the first run; the dialog is then rejected.
        ASSERT_TRUE(library_rows_find(dialog_tree(d), "/clips/sport", &it));
    }, GTK_RESPONSE_REJECT);
    EXPECT_EQ(run(NULL).r, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(first))) << "hidden after a run";

    bool expanded = false;
    GtkDialog *second = NULL;
    gui_respond_to_next_dialog([&](GtkDialog *d) {
        second = d;
        GtkTreeView *view = dialog_tree(d);
        GtkTreeIter it;
        // The second run shows the same dialog object, with /clips found and still expanded from
        // the first run.
        expanded = library_rows_find_loaded(view, "/clips", &it) &&
                   library_rows_expanded(view, &it);
    }, GTK_RESPONSE_DELETE_EVENT);
    EXPECT_EQ(run(NULL).r, 0);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(expanded);
}

} // namespace
