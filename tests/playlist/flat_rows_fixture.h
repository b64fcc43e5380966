#ifndef VELTROX_TESTS_PLAYLIST_FLAT_ROWS_FIXTURE_H
#define VELTROX_TESTS_PLAYLIST_FLAT_ROWS_FIXTURE_H

/* Flat records shown in the shared playlist views: a test program's own
 * columns and row fill, the views of page 0 and of each channel built by
 * ui_playlist_create_view in a shown window, and the operations' redraws
 * going to those views:
 *
 *     flat_rows r(3);
 *     r.add("one", 2);  r.draw();
 *     r.shown(2)        the ids of channel "C"'s page, "one "
 */

#include <gtk/gtk.h>

#include <string>

#include "playlist/ui_playlist.h"
#include "tests/playlist/flat_playlist_fixture.h"

enum flat_column {
    FLAT_COLUMN_REM,
    FLAT_COLUMN_CH,
    FLAT_COLUMN_ID,
    FLAT_COLUMN_IDX,
    FLAT_COLUMN_BG_SET,
    FLAT_COLUMN_BG,
    FLAT_COLUMN_FG_SET,
    FLAT_COLUMN_FG,
};

static const ui_column_desc_t flat_columns[] = {
    {FLAT_COLUMN_REM, "REM", G_TYPE_STRING},  {FLAT_COLUMN_CH, "CH", G_TYPE_STRING},
    {FLAT_COLUMN_ID, "ID", G_TYPE_STRING},    {FLAT_COLUMN_IDX, NULL, G_TYPE_INT},
    {FLAT_COLUMN_BG_SET, NULL, G_TYPE_BOOLEAN}, {FLAT_COLUMN_BG, NULL, G_TYPE_STRING},
    {FLAT_COLUMN_FG_SET, NULL, G_TYPE_BOOLEAN}, {FLAT_COLUMN_FG, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

static void flat_store_set(playout_t *app, int i, GtkListStore *store, GtkTreeIter *iter)
{
    const playlist_plt_item_t *item = static_cast<playlist_plt_item_t *>(playout_item(app, i));
    char ch[2] = {(char)('A' + item->player), 0};
    gtk_list_store_set(store, iter, FLAT_COLUMN_REM, "", FLAT_COLUMN_CH, ch, FLAT_COLUMN_ID,
                       item->id, FLAT_COLUMN_IDX, i, FLAT_COLUMN_BG_SET, item->error != 0,
                       FLAT_COLUMN_BG, "red", FLAT_COLUMN_FG_SET, FALSE, -1);
}

struct flat_rows : flat_app {
    explicit flat_rows(int players = 2) : flat_app(players)
    {
        flat_view.idx_column = FLAT_COLUMN_IDX;
        flat_view.draw = ui_playlist_draw;
        flat_view.draw_item = ui_playlist_draw_item;
        flat_view.select_item = ui_playlist_select_item;
        flat_view.columns = flat_columns;
        flat_view.store_set = flat_store_set;
        flat_view.rem_column = FLAT_COLUMN_REM;
        flat_view.ch_column = FLAT_COLUMN_CH;
        flat_view.bg_set_column = FLAT_COLUMN_BG_SET;

        gui_harness_init();
        app->playlist_notebook = gtk_notebook_new();
        for (int page = 0; page <= players; page++) {
            app->playlist_sep_grid[page] = ui_playlist_create_view(get(), page);
            gtk_notebook_append_page(GTK_NOTEBOOK(app->playlist_notebook),
                                     app->playlist_sep_grid[page], NULL);
        }
        gtk_widget_set_size_request(app->playlist_notebook, 600, 400);
        window.reset(new gui_window(app->playlist_notebook));
        app->window = window->window;
        gui_show_window(app->window);
    }

    void draw() { ui_playlist_draw(get()); }

    /* The ids of the rows page shows, each followed by a space. */
    std::string shown(int page)
    {
        GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(app->playlist_sep_grid[page]));
        std::string out;
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            gchar *id = NULL;
            gtk_tree_model_get(model, &iter, FLAT_COLUMN_ID, &id, -1);
            out += std::string(id ? id : "") + " ";
            g_free(id);
        }
        return out;
    }

    /* A text column of page 0's row. */
    std::string cell(int row, int column)
    {
        GtkTreeIter iter;
        if (!gtk_tree_model_iter_nth_child(app->playlist_model, &iter, NULL, row))
            return "<no row>";
        gchar *text = NULL;
        gtk_tree_model_get(app->playlist_model, &iter, column, &text, -1);
        std::string out = text ? text : "";
        g_free(text);
        return out;
    }
};

#endif
