#ifndef VELTROX_TESTS_COMMON_LIBRARY_PANE_FIXTURE_H
#define VELTROX_TESTS_COMMON_LIBRARY_PANE_FIXTURE_H

/* The library pane in a window of its own against a fresh simulator, for
 * the tests of the pane's queue windows and dialogs:
 *
 *     TEST_F(LibraryPane, ...) {
 *         open_pane();
 *         select({"/clips/news.mxf"});
 *         click_answering(LIBRARY_UI_BUTTON_TRANSFER_EXPORT, act, GTK_RESPONSE_ACCEPT);
 *     }
 *
 * The library holds /clips/news.mxf (timecode 10:00:00:00), /clips/radio.wav
 * with the subclip "intro" (250, 500) and the folder /clips/sport. */

#include "common/library/library_icons.h"
#include "common/library/library_tasks.h"
#include "common/library/library_ui.h"
#include "common/timecode.h"

#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"
#include "tests/support/library_rows.h"
#include "tests/support/sim_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

/* The pane in the right half of a paned, as the programs place it, in a
 * window of its own; the library is the simulator's. */
class LibraryPaneWindow : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        gui_harness_init();
    }

    void TearDown() override
    {
        if (window_) {
            library_release(&lib_);
            gtk_widget_destroy(window_);
            library_icons_release(&lib_);
        }
        gui_drain();
        SimTest::TearDown();
    }

    void open_pane()
    {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        paned_ = gtk_hpaned_new();
        gtk_paned_pack1(GTK_PANED(paned_), gtk_label_new("operating area"), TRUE, FALSE);
        gtk_paned_pack2(GTK_PANED(paned_), library_ui_create_main(paned_, &lib_, 1, NULL), FALSE,
                        FALSE);
        gtk_container_add(GTK_CONTAINER(window_), paned_);
        lib_.f_no_thumbs = 1;
        strlcpy(lib_.url, url(), sizeof(lib_.url));
        ASSERT_EQ(library_init(&lib_), 0);
        gtk_widget_show_all(paned_);
        library_ui_showhide(&lib_, 1);
        ASSERT_TRUE(gui_show_window(window_));
    }

    library_t lib_ = {};
    GtkWidget *window_ = nullptr, *paned_ = nullptr;
};

class LibraryPane : public LibraryPaneWindow {
protected:
    void SetUp() override
    {
        LibraryPaneWindow::SetUp();
        tc_setmode(TC_PAL);
        auto w = sim().lock();
        w->library.add_item("/clips/news.mxf").meta["timecode"] = sim::str("10:00:00:00");
        w->library.add_item("/clips/radio.wav").subclips = {{250, 500, "intro"}};
        w->library.add_folder("/clips/sport");
    }

    GtkTreeView *tree() { return GTK_TREE_VIEW(lib_.ui[LIBRARY_UI_CLIPS_TREE]); }

    void select(const std::vector<std::string> &fulls)
    {
        ASSERT_TRUE(library_rows_select(tree(), fulls));
    }

    /* Clicks a pane button whose first dialog act answers. */
    std::shared_ptr<gui_responder> click_answering(int slot, std::function<void(GtkDialog *)> act,
                                                   gint response)
    {
        auto r = gui_respond_to_next_dialog(std::move(act), response);
        hang_guard guard("a library pane button", 30000);
        gui_click(lib_.ui[slot]);
        EXPECT_TRUE(gui_responder_wait(r));
        return r;
    }

    /* Pumps until the task window of kind applied its next fetch. */
    bool next_fetch(int kind, int timeout_ms = 5000)
    {
        int seen = library_tasks_fetches(&lib_, kind);
        return gui_pump_until([&] { return library_tasks_fetches(&lib_, kind) > seen; },
                              timeout_ms);
    }

    /* Opens a task window by its pane button and waits for its first rows. */
    void open_tasks(int slot, int kind)
    {
        int seen = library_tasks_fetches(&lib_, kind);
        gui_click(lib_.ui[slot]);
        ASSERT_TRUE(gui_pump_until([&] { return library_tasks_fetches(&lib_, kind) > seen; },
                                   5000));
    }

    GtkTreeModel *tasks_model(int list_slot)
    {
        return gtk_tree_view_get_model(GTK_TREE_VIEW(lib_.ui[list_slot]));
    }

    /* The text cell of every row in a column. */
    std::vector<std::string> column_texts(int list_slot, int column)
    {
        return gui_column_texts(lib_.ui[list_slot], column);
    }

    /* The icon cell of every row: its browser slot, -1 for none known. */
    std::vector<int> icon_slots(int list_slot, int column)
    {
        std::vector<int> out;
        GtkTreeModel *m = tasks_model(list_slot);
        GtkTreeIter it;
        for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok;
             ok = gtk_tree_model_iter_next(m, &it)) {
            GdkPixbuf *p = NULL;
            gtk_tree_model_get(m, &it, column, &p, -1);
            int slot = -1;
            for (int s = 0; s < LIBRARY_UI_LAST; s++)
                if (p && (GdkPixbuf *)lib_.ui[s] == p)
                    slot = s;
            out.push_back(slot);
            if (p)
                g_object_unref(p);
        }
        return out;
    }

    /* Selects rows of a task list by position. */
    void select_tasks(int list_slot, const std::vector<int> &rows)
    {
        GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(lib_.ui[list_slot]));
        gtk_tree_selection_unselect_all(sel);
        for (int r : rows) {
            GtkTreePath *p = gtk_tree_path_new_from_indices(r, -1);
            gtk_tree_selection_select_path(sel, p);
            gtk_tree_path_free(p);
        }
    }

    /* The hidden id column of the selected rows, in row order. */
    std::vector<int> selected_task_ids(int list_slot, int id_column)
    {
        std::vector<int> ids;
        GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(lib_.ui[list_slot]));
        GtkTreeModel *m = tasks_model(list_slot);
        GtkTreeIter it;
        for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok;
             ok = gtk_tree_model_iter_next(m, &it)) {
            int id = 0;
            gtk_tree_model_get(m, &it, id_column, &id, -1);
            if (gtk_tree_selection_iter_is_selected(sel, &it))
                ids.push_back(id);
        }
        return ids;
    }

};

#endif
