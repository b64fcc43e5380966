#ifndef VELTROX_TESTS_PLAYER_PLAYER_WINDOW_FIXTURE_H
#define VELTROX_TESTS_PLAYER_PLAYER_WINDOW_FIXTURE_H

/* VeltroxPlayerUI run in the test process against simulated servers as main
 * runs it: instance_create, show, instance_init, the main loop, the
 * two-staged close, instance_release, instance_destroy. Sim 0 is the first
 * channel and the library.
 *
 *     TEST_F(PlayerWindow, ...) {
 *         start();                        one channel per sim
 *         add("clips/a", 2);              an item on channel "C"
 *         draw();
 *     }
 *
 * The test thread is the GTK thread and holds the GDK lock between pumps. */

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "player/instance.h"
#include "player/ui_playlist.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"

class PlayerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_harness_init();
        ui_gtk_thread_init();
        tc_setmode(TC_PAL);
        /* A title of our own: other programs' tests share the display. */
        title_ = "Player test " + std::to_string(getpid());
    }

    void TearDown() override
    {
        if (app_ && app_->window && app_->f_exit == 0)
            close_and_wait();
        if (!app_)
            return;
        if (initialised_)
            instance_release(app_);
        instance_destroy(&app_);
    }

    sim::server &sim(int i) { return *sims_.at(i); }

    /* Starts n simulated servers, then the program with one "--io" per sim
     * and "--lib" on the first, then args. */
    void start(int n = 1, const std::vector<std::string> &args = {})
    {
        for (int i = 0; i < n; i++) {
            sims_.emplace_back(new sim::server());
            ASSERT_TRUE(sims_.back()->start());
        }
        std::vector<std::string> all = {"VeltroxPlayerUI", "--window-title=" + title_,
                                        "--lib=" + sims_[0]->hostport()};
        for (size_t i = 0; i < sims_.size(); i++) {
            all.push_back("--io=" + sims_[i]->hostport());
            all.push_back("--io-title=Studio " + std::string(1, (char)('A' + i)));
        }
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &s : all)
            argv.push_back(&s[0]);
        argv.push_back(NULL);

        app_ = instance_create((int)all.size(), argv.data());
        ASSERT_NE(app_->window, nullptr);
        gtk_widget_show(app_->window);
        ASSERT_TRUE(gui_pump_until(
            [this] { return gtk_widget_get_mapped(app_->window) && gdk_window_is_viewable(app_->window->window); },
            5000));
        instance_init(app_);
        initialised_ = true;
    }

    /* Appends a single-block item on channel player. */
    playlist_item_t &add(const char *id, int player = 0)
    {
        playlist_item_t &item = app_->playlist.item[app_->playlist.count++];
        memset(&item, 0, sizeof(item));
        snprintf(item.id, sizeof(item.id), "%s", id);
        snprintf(item.title, sizeof(item.title), "%s", id);
        item.player = player;
        item.type = PLAYLIST_ITEM_BLOCK_SINGLE;
        item.int_idx = -1;
        return item;
    }

    void draw() { app_->view->draw(app_); }

    void page(int p) { gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->playlist_notebook), p); }

    GtkTreeView *view(int p = 0) { return GTK_TREE_VIEW(app_->playlist_sep_grid[p]); }

    /* Selects the rows of page 0 with these playlist indexes. */
    void select(const std::vector<int> &idxs)
    {
        page(0);
        GtkTreeSelection *sel = gtk_tree_view_get_selection(view());
        gtk_tree_selection_unselect_all(sel);
        for (int i : idxs) {
            GtkTreePath *path = gtk_tree_path_new_from_indices(i, -1);
            gtk_tree_selection_select_path(sel, path);
            gtk_tree_path_free(path);
        }
    }

    /* A picture column of row i of page 0 (NULL when empty). */
    GdkPixbuf *picture(int i, int column)
    {
        GtkTreeIter iter;
        GdkPixbuf *p = NULL;
        if (gtk_tree_model_iter_nth_child(app_->playlist_model, &iter, NULL, i))
            gtk_tree_model_get(app_->playlist_model, &iter, column, &p, -1);
        if (p)
            g_object_unref(p); /* the store keeps its own */
        return p;
    }

    /* Rows shown by page p. */
    int rows(int p) { return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(view(p)), NULL); }

    long close_and_wait(int timeout_ms = 10000) { return gui_close_main_window(app_->window, timeout_ms); }

    std::string title_;
    std::vector<std::unique_ptr<sim::server>> sims_;
    instance_t *app_ = nullptr;
    bool initialised_ = false;
};

#endif
