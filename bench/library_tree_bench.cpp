/* Folders of 1,000 and 10,000 simulator items expanded in a real tree under
 * the X server of the environment (scripts/xvfb-env gives one):
 *
 *     library_tree items=N rows=R fetch_ms=F fetch_stall_ms=S gtk_ms=G
 *
 * F: from the expansion to the rows, less G. S: the longest the main loop
 * went without running while the worker fetched. G: GTK-thread time to put
 * the rows in, sort them and draw them. Item rows carry the clip icon: one
 * thumbnail call per item would measure the simulator's picture making. */

#include "client/veltrox.h"
#include "common/library/library.h"
#include "common/library/library_icons.h"
#include "common/library/library_private.h"
#include "tests/sim/sim_server.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

struct ticker {
    gint64 last = 0;
    gint64 longest = 0;
    bool running = true;
};

gboolean tick(gpointer data)
{
    ticker *t = (ticker *)data;
    gint64 now = g_get_monotonic_time();
    if (t->last && t->running)
        t->longest = std::max(t->longest, now - t->last);
    t->last = now;
    return TRUE;
}

bool placeholder_only(GtkTreeModel *model, GtkTreeIter *row)
{
    GtkTreeIter child;
    if (gtk_tree_model_iter_n_children(model, row) != 1 ||
        !gtk_tree_model_iter_children(model, &child, row))
        return false;
    return !library_row_record(model, &child);
}

void measure(int n)
{
    sim::server srv;
    if (!srv.start()) {
        fprintf(stderr, "library_tree_bench: simulator did not start\n");
        exit(1);
    }
    std::mt19937 rng(7);
    {
        auto w = srv.lock();
        for (int k = 0; k < n; k++)
            w->library.add_item("/clip_" + std::to_string(rng() % 1000000) + "_" + std::to_string(k));
    }

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_container_add(GTK_CONTAINER(window), scroll);
    GtkWidget *view = ui_create_treeview_tree(window, "treeview_library", library_columns);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_widget_show_all(window);
    while (gtk_events_pending())
        gtk_main_iteration();

    library_t *lib = (library_t *)calloc(1, sizeof(library_t));
    strlcpy(lib->url, srv.url().c_str(), sizeof(lib->url));
    lib->f_no_thumbs = 1;
    lib->ui[LIBRARY_UI_CLIPS_TREE] = view;
    library_icons_load(lib);
    library_init(lib);

    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter root;
    gtk_tree_model_get_iter_first(model, &root);
    GtkTreePath *path = gtk_tree_model_get_path(model, &root);

    ticker t;
    guint source = g_timeout_add(1, tick, &t);
    gint64 t0 = g_get_monotonic_time();
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view), path, FALSE);
    while (placeholder_only(model, &root)) {
        gdk_threads_leave();
        g_main_context_iteration(NULL, TRUE);
        gdk_threads_enter();
    }
    gint64 t_rows = g_get_monotonic_time();
    t.running = false; /* the apply's own stall is G, not S */
    gint64 draw0 = g_get_monotonic_time();
    gdk_window_process_all_updates();
    double gtk_ms = lib->loader->last_apply_ms + (g_get_monotonic_time() - draw0) / 1000.0;
    g_source_remove(source);

    double fetch_ms = (t_rows - t0) / 1000.0 - lib->loader->last_apply_ms;
    printf("library_tree items=%d rows=%d fetch_ms=%.1f fetch_stall_ms=%.1f gtk_ms=%.1f\n", n,
           gtk_tree_model_iter_n_children(model, &root), fetch_ms, t.longest / 1000.0, gtk_ms);
    fflush(stdout);

    gtk_tree_path_free(path);
    library_release(lib);
    library_icons_release(lib);
    gtk_widget_destroy(window);
    while (gtk_events_pending())
        gtk_main_iteration();
    free(lib);
}

} // namespace

int main(int argc, char **argv)
{
    g_thread_init(NULL);
    gdk_threads_init();
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "library_tree_bench: no X display (DISPLAY)\n");
        return 1;
    }
    gdk_threads_enter();
    if (veltrox_init((char *)"library_tree_bench", (char *)"1.0") < 0)
        return 1;
    measure(1000);
    measure(10000);
    veltrox_release();
    gdk_threads_leave();
    return 0;
}
