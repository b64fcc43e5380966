#ifndef VELTROX_TESTS_PLAYLIST_FLAT_PLAYLIST_FIXTURE_H
#define VELTROX_TESTS_PLAYLIST_FLAT_PLAYLIST_FIXTURE_H

/* A playout record over flat items, with its locks, the channels and, for
 * the operations that read the selection, a notebook of empty views (page 0
 * and one per channel) whose index column is column 0:
 *
 *     flat_app a(4);
 *     a.add("clip", 1);            item on channel "B"
 *     a.views();                   the notebook, for paste and the like
 */

#include <gtk/gtk.h>
#include <string.h>

#include <memory>
#include <string>

#include "platform/platform_mutex.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_plt_record.h"
#include "tests/playlist/flat_playlist_view.h"
#include "tests/support/gui_harness.h"

struct flat_app {
    std::unique_ptr<flat_record> app{new flat_record()};
    std::unique_ptr<gui_window> window;

    explicit flat_app(int players = 2)
    {
        platform_mutex_init_recursive(&app->playlist.lock);
        platform_mutex_init_recursive(&app->players.lock);
        app->players.count = players;
        for (int i = 0; i < players; i++) {
            app->players.item[i].idx = i;
            app->players.item[i].app = app.get();
        }
    }
    ~flat_app()
    {
        playlist_release(app.get());
        pthread_mutex_destroy(&app->players.lock);
        pthread_mutex_destroy(&app->playlist.lock);
    }
    flat_app(const flat_app &) = delete;
    flat_app &operator=(const flat_app &) = delete;

    flat_record *get() { return app.get(); }
    playlist_plt_item_t &item(int i) { return app->playlist.item[i]; }

    /* Appends a single-block item on channel player. */
    playlist_plt_item_t &add(const char *id, int player = 0)
    {
        playlist_plt_item_t &item = app->playlist.item[app->playlist.count++];
        memset(&item, 0, sizeof(item));
        snprintf(item.id, sizeof(item.id), "%s", id);
        item.player = player;
        item.type = PLAYLIST_ITEM_BLOCK_SINGLE;
        item.int_idx = -1;
        return item;
    }

    void views()
    {
        gui_harness_init();
        app->playlist_notebook = gtk_notebook_new();
        GtkListStore *store = gtk_list_store_new(1, G_TYPE_INT);
        for (int page = 0; page <= app->players.count; page++) {
            app->playlist_sep_grid[page] = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
            gtk_notebook_append_page(GTK_NOTEBOOK(app->playlist_notebook),
                                     app->playlist_sep_grid[page], NULL);
        }
        g_object_unref(store);
        window.reset(new gui_window(app->playlist_notebook));
        app->window = window->window;
    }

    void page(int p)
    {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(app->playlist_notebook), p);
        gui_drain();
    }
};

#endif
