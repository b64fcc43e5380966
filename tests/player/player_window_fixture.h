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

#include <string.h>

#include <string>
#include <vector>

#include "player/instance.h"
#include "player/ui_playlist.h"
#include "tests/support/playout_window_fixture.h"

class PlayerWindow : public PlayoutWindowTest<instance_t> {
protected:
    PlayerWindow()
        : PlayoutWindowTest({INSTANCE_APP_NAME, INSTANCE_APP_VERSION, instance_create,
                             instance_init, instance_release, instance_destroy, NULL, NULL},
                            "Player test ")
    {
    }

    /* Starts n simulated servers, then the program with one "--io" per sim
     * and "--lib" on the first, then args. */
    void start(int n = 1, const std::vector<std::string> &args = {})
    {
        start_sims(n);
        if (HasFatalFailure())
            return;
        std::vector<std::string> all = {"--lib=" + sims_[0]->hostport()};
        std::vector<std::string> channels = channel_args();
        all.insert(all.end(), channels.begin(), channels.end());
        all.insert(all.end(), args.begin(), args.end());
        start_program(all);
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
};

#endif
