#ifndef VELTROX_TESTS_PLAYER2_PLAYLIST_INPUT_FIXTURE_H
#define VELTROX_TESTS_PLAYER2_PLAYLIST_INPUT_FIXTURE_H

/* A playlist_view whose views take keys, clicks and drops as the main window
 * wires them, with channel A on a fresh simulator:
 *
 *     playlist_input v;
 *     v.fill("II");
 *     v.focus_select(1);
 *     gui_send_key(v.view(), GDK_KEY_Delete);
 *     EXPECT_EQ(v.sim.calls("VeltroxIO.Play").size(), 0u);
 */

#include "client/strl.h"
#include "playlist/playlist_dnd.h"
#include "playlist/playlist_input.h"
#include "tests/player2/playlist_view_fixture.h"
#include "tests/sim/sim_server.h"
#include "tests/support/sim_fixture.h"

#include <string>
#include <vector>

/* Answers every dialog that shows up while it lives with Cancel, noting its
 * title, so that a key that wrongly opens one cannot hang the test. A dialog
 * is answered on the tick after the one that saw it mapped, once the work
 * GTK queued for a new window has run. */
struct dialog_watch {
    std::vector<std::string> titles;
    guint source;

    dialog_watch() { source = g_timeout_add(20, tick, this); }
    ~dialog_watch() { g_source_remove(source); }

    static gboolean tick(gpointer data)
    {
        dialog_watch *self = static_cast<dialog_watch *>(data);
        GList *tops = gtk_window_list_toplevels();
        for (GList *l = tops; l; l = l->next) {
            GtkWidget *w = GTK_WIDGET(l->data);
            if (!GTK_IS_DIALOG(w) || !gtk_widget_get_mapped(w))
                continue;
            int seen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "dialog-watch-seen"));
            g_object_set_data(G_OBJECT(w), "dialog-watch-seen", GINT_TO_POINTER(seen + 1));
            if (seen == 1) {
                const char *title = gtk_window_get_title(GTK_WINDOW(w));
                self->titles.push_back(title ? title : "");
                gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
            }
        }
        g_list_free(tops);
        return TRUE;
    }
};

struct playlist_input : playlist_view {
    sim::server sim;

    explicit playlist_input(int players = 2) : playlist_view(players)
    {
        sim_client_init();
        EXPECT_TRUE(sim.start()) << "simulator did not start";
        strlcpy(app->players.item[0].srv.url, sim.url().c_str(), sizeof(app->players.item[0].srv.url));

        for (int page = 0; page <= players; page++) {
            GtkWidget *view = app->playlist_sep_grid[page];
            gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
            g_signal_connect(view, "key-press-event", G_CALLBACK(playlist_grid_key), get());
            g_signal_connect(view, "button-press-event", G_CALLBACK(playlist_grid_button), get());
        }
        playlist_init(get());

        // Room for the rows a test adds, so that a click on one lands on it.
        gtk_widget_set_size_request(app->playlist_notebook, 600, 400);
        EXPECT_TRUE(gui_pump_until([this] { return view()->allocation.height >= 300; }, 3000));
    }

    /* The view of the page shown. */
    GtkWidget *view() const
    {
        return app->playlist_sep_grid[gtk_notebook_get_current_page(
            GTK_NOTEBOOK(app->playlist_notebook))];
    }

    /* Gives the page's view the focus, then selects item idx there alone. */
    void focus_select(int idx)
    {
        gtk_widget_grab_focus(view());
        gui_drain();
        ui_playlist_select_item(get(), idx);
    }

    /* Widget coordinates of the middle of the page's row, scrolled into
     * view. */
    void row_point(int row, int *x, int *y) const
    {
        GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
        gui_drain(); // rows are measured when the view lays them out
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view()), path, NULL, FALSE, 0, 0);
        gui_drain();
        GdkRectangle rect;
        gtk_tree_view_get_cell_area(GTK_TREE_VIEW(view()), path, NULL, &rect);
        gtk_tree_path_free(path);
        gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(view()), rect.x + 4,
                                                          rect.y + rect.height / 2, x, y);
    }

    std::string clipboard() const
    {
        std::string out;
        for (int i = 0; i < app->clipboard.count; i++)
            out += std::string(app->clipboard.item[i].event->title) + " ";
        return out;
    }
};

#endif
