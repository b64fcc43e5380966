#ifndef VELTROX_TESTS_PLAYLIST_PLAYOUT_DRAG_H
#define VELTROX_TESTS_PLAYLIST_PLAYOUT_DRAG_H

/* Drags of playlist rows made with the pointer in either playout program's
 * main window, and the playlist as the program saves it. The drags go
 * through the X server: the tests run on a display of their own
 * (gui_pointer_own_display). The test thread is the GTK thread. */

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "playlist/playlist_dialog.h"
#include "playlist/playout.h"
#include "tests/support/gui_drag.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_rows.h"

/* One drag: rows of page `from` selected (row numbers of that page's view),
 * pressed on row `press` and dropped on row `drop` of page `to` (-1: below
 * its last row). To another page the pointer rests on its tab until the
 * notebook turns to it. */
struct playout_drag_case {
    const char *name;
    int from;
    std::vector<int> rows;
    int press;
    int to;
    int drop;
};

inline GtkNotebook *playout_notebook(playout_t *app)
{
    return GTK_NOTEBOOK(app->playlist_notebook);
}

/* The view of page p, shown and laid out. */
inline GtkWidget *playout_show_page(playout_t *app, int p)
{
    gtk_notebook_set_current_page(playout_notebook(app), p);
    gui_drain();
    return app->playlist_sep_grid[p];
}

/* A point of the view of page p: on a row, or below the last one. */
inline void playout_drop_point(playout_t *app, int p, int row, int *x, int *y)
{
    GtkWidget *view = playout_show_page(app, p);
    if (row >= 0) {
        gui_row_point(view, row, x, y);
        return;
    }
    *x = 4;
    *y = view->allocation.height - 4;
}

inline bool playout_drag_rows(playout_t *app, const playout_drag_case &c)
{
    int dx = 0, dy = 0;
    playout_drop_point(app, c.to, c.drop, &dx, &dy);

    GtkWidget *source = playout_show_page(app, c.from);
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(source));
    gtk_tree_selection_unselect_all(sel);
    for (int r : c.rows) {
        GtkTreePath *path = gtk_tree_path_new_from_indices(r, -1);
        gtk_tree_selection_select_path(sel, path);
        gtk_tree_path_free(path);
    }
    int x = 0, y = 0;
    gui_row_point(source, c.press, &x, &y);
    GtkWidget *dest = app->playlist_sep_grid[c.to];
    if (c.to == c.from)
        return gui_drag(source, x, y, dest, dx, dy);

    GtkWidget *tab = gtk_notebook_get_tab_label(playout_notebook(app),
                                                gtk_notebook_get_nth_page(playout_notebook(app), c.to));
    return gui_drag_via(source, x, y, tab, tab->allocation.width / 2, tab->allocation.height / 2,
                        [&] { return gtk_notebook_get_current_page(playout_notebook(app)) == c.to; },
                        dest, dx, dy);
}

/* The text of the playlist saved in the program's first file format. */
inline std::string playout_saved_text(playout_t *app, const std::string &path)
{
    char err[1024] = "";
    int r = app->view->io[0].save(app, path.c_str(), err, sizeof(err));
    EXPECT_EQ(r, 0) << err;
    std::string text;
    if (FILE *f = fopen(path.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
            text.append(buf, n);
        fclose(f);
    }
    remove(path.c_str());
    return text;
}

/* The drags both programs are checked with, on a playlist of channels
 * "AAAABB" (ids m0 to m5), each with the playlist saved after it as
 * "id:channel " per item. Pages: 0 every row, 1 channel A (m0..m3), 2
 * channel B (m4, m5). Within a page rows move; onto another page they are
 * copied. */
struct playout_drag_saved {
    playout_drag_case drag;
    const char *saved;
};

inline std::vector<playout_drag_saved> playout_drag_table()
{
    return {
        {{"two rows within all channels", 0, {1, 3}, 3, 0, 5}, "m0:A m2:A m1:A m3:A m4:B m5:B "},
        {{"three rows within all channels, to the end", 0, {0, 2, 4}, 2, 0, -1},
         "m1:A m3:A m5:B m0:A m2:A m4:B "},
        {{"two rows within channel A", 1, {0, 1}, 1, 1, -1}, "m2:A m3:A m4:B m5:B m0:A m1:A "},
        {{"two rows copied to channel B", 1, {0, 2}, 2, 2, 1},
         "m0:A m1:A m2:A m3:A m0:B m2:B m4:B m5:B "},
        {{"three rows copied to channel B, to the end", 1, {1, 2, 3}, 1, 2, -1},
         "m0:A m1:A m2:A m3:A m4:B m5:B m1:B m2:B m3:B "},
    };
}

#endif
