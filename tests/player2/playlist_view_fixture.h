/*
 * Gives playlist_app a shown window holding a notebook of tree views, page 0 plus one per player,
 * above a status label. Operations that read the selection or write the status then work on real
 * widgets. fill draws the views after the items are filled, select sets rows on page 0's view, and
 * page switches pages and drains pending events.
 */
#ifndef VELTROX_TESTS_PLAYER2_PLAYLIST_VIEW_FIXTURE_H
#define VELTROX_TESTS_PLAYER2_PLAYLIST_VIEW_FIXTURE_H

/* A playlist_app with the real playlist notebook (page 0 and one page per
 * channel) and status line in a shown window, so the operator's operations
 * read a real selection:
 *
 *     playlist_view v(2);
 *     v.fill("[-]I");
 *     v.select({1, 3});
 *     playlist_block(v.get(), 0);
 */

#include <gtk/gtk.h>

#include <initializer_list>
#include <memory>

#include "player2/ui_playlist_row.h"
#include "tests/player2/playlist_fixture.h"
#include "tests/support/gui_harness.h"

struct playlist_view : playlist_app {
    std::unique_ptr<gui_window> window;

    explicit playlist_view(int players = 2) : playlist_app(players)
    {
        /* The harness is set up before any widget is created. */
        gui_harness_init();
        GtkWidget *box = gtk_vbox_new(FALSE, 0);
        app->playlist_notebook = gtk_notebook_new();
        /* Pages run from 0 to players inclusive, so playlist_sep_grid needs players + 1 slots; for
           example, 2 players give 3 pages. */
        for (int page = 0; page <= players; page++) {
            app->playlist_sep_grid[page] = ui_playlist_create_view(app.get(), page);
            gtk_notebook_append_page(GTK_NOTEBOOK(app->playlist_notebook),
                                     app->playlist_sep_grid[page], NULL);
        }
        app->status_label = gtk_label_new("");
        gtk_box_pack_start(GTK_BOX(box), app->playlist_notebook, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), app->status_label, FALSE, FALSE, 0);
        window.reset(new gui_window(box));
        /* Code that reads app->window, such as dialogs choosing a parent, gets the harness's shown
           window. */
        app->window = window->window;
    }

    void fill(const std::string &types, const char *dst = "A")
    {
        playlist_app::fill(types, dst);
        /* Redrawn so the views show the items just filled. */
        ui_playlist_draw(get());
    }

    void page(int p)
    {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(app->playlist_notebook), p);
        /* Drained so the page switch's handlers have run before the caller reads anything. */
        gui_drain();
    }

    /* Selects the rows of these items on page 0. */
    void select(std::initializer_list<int> idxs)
    {
        GtkTreeSelection *sel =
            gtk_tree_view_get_selection(GTK_TREE_VIEW(app->playlist_sep_grid[0]));
        /* Clearing first makes the result exactly idxs; an empty list leaves nothing selected. */
        gtk_tree_selection_unselect_all(sel);
        for (int idx : idxs) {
            /* A one-level path, so idx is a top-level row. */
            GtkTreePath *path = gtk_tree_path_new_from_indices(idx, -1);
            gtk_tree_selection_select_path(sel, path);
            gtk_tree_path_free(path);
        }
    }

    std::string status() const { return gtk_label_get_text(GTK_LABEL(app->status_label)); }
};

#endif
