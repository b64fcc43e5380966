/* Folders of 1,000 and 10,000 simulator items expanded in a real tree under
 * the X server of the environment (scripts/xvfb-env gives one):
 *
 *     library_tree items=N rows=R fetch_ms=F fetch_stall_ms=S gtk_ms=G
 *
 * F: from the expansion to the rows, less G. S: the longest the main loop
 * went without running while the worker fetched. G: GTK-thread time to put
 * the rows in, sort them and draw them. Item rows carry the clip icon: one
 * thumbnail call per item would measure the simulator's picture making.
 *
 * Then the same folders with thumbnails, as an operator sees them:
 *
 *     library_tree_live items=N first_rows_ms=R stall_ms=S thumbs_ms=T
 *         amend_stall_ms=A amend_thumb_calls=C exit_ms=E call_delay_ms=D
 *
 * R: from the expansion to the rows shown. S: the longest the main loop went
 * without running from the expansion until the last thumbnail was in (T).
 * A and C: the longest main-loop stall and the thumbnail calls made while
 * one new clip in the open folder came in through the state poll. E: the
 * browser's release while thumbnails load and the simulator answers each
 * after D milliseconds. */

#include "client/veltrox.h"
#include "common/library/library.h"
#include "common/library/library_icons.h"
#include "common/library/library_private.h"
#include "common/library/library_stat.h"
#include "tests/sim/sim_server.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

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

/* A shown window holding the library tree view, as the programs build it. */
GtkWidget *library_window(GtkWidget **view)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_container_add(GTK_CONTAINER(window), scroll);
    *view = ui_create_treeview_tree(window, "treeview_library", library_columns);
    gtk_container_add(GTK_CONTAINER(scroll), *view);
    gtk_widget_show_all(window);
    while (gtk_events_pending())
        gtk_main_iteration();
    return window;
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

    GtkWidget *view = nullptr;
    GtkWidget *window = library_window(&view);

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

/* Runs the main loop as gtk_main would until cond holds; false after
 * timeout_ms. */
template <typename F> bool pump_until(F cond, int timeout_ms)
{
    gint64 end = g_get_monotonic_time() + (gint64)timeout_ms * 1000;
    while (!cond()) {
        if (g_get_monotonic_time() > end)
            return false;
        gdk_threads_leave();
        g_main_context_iteration(NULL, TRUE);
        gdk_threads_enter();
    }
    return true;
}

void measure_live(int n)
{
    sim::server srv;
    if (!srv.start()) {
        fprintf(stderr, "library_tree_bench: simulator did not start\n");
        exit(1);
    }
    {
        auto w = srv.lock();
        for (int k = 0; k < n; k++)
            w->library.add_item("/news/clip_" + std::to_string(k));
    }

    GtkWidget *view = nullptr;
    GtkWidget *window = library_window(&view);

    library_t *lib = (library_t *)calloc(1, sizeof(library_t));
    strlcpy(lib->url, srv.url().c_str(), sizeof(lib->url));
    lib->ui[LIBRARY_UI_CLIPS_TREE] = view;
    library_icons_load(lib);
    library_init(lib);
    library_stat_notify(lib, 1); /* the first poll only takes the index */

    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter root;
    gtk_tree_model_get_iter_first(model, &root);
    GtkTreePath *path = gtk_tree_model_get_path(model, &root);
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view), path, FALSE);
    pump_until([&] { return !placeholder_only(model, &root); }, 60000);
    gtk_tree_path_free(path);
    GtkTreeIter news;
    gtk_tree_model_iter_children(model, &news, &root);
    path = gtk_tree_model_get_path(model, &news);

    /* The expansion, until the last thumbnail is in. */
    ticker t;
    guint source = g_timeout_add(1, tick, &t);
    gint64 t0 = g_get_monotonic_time();
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view), path, FALSE);
    pump_until([&] { return !placeholder_only(model, &news); }, 120000);
    double first_rows_ms = (g_get_monotonic_time() - t0) / 1000.0;
    int done0 = lib->loader->thumbs_done;
    pump_until([&] { return lib->loader->thumbs_done - done0 >= n; }, 600000);
    double thumbs_ms = (g_get_monotonic_time() - t0) / 1000.0;
    double stall_ms = t.longest / 1000.0;

    /* One new clip in the open folder, through the state poll of a worker
     * as the programs run it. */
    size_t thumb_calls = srv.calls("VeltroxLib.LibThumbItem").size();
    {
        auto w = srv.lock();
        w->library.add_item("/news/late_clip");
        w->library.push_amend('+', "/news/late_clip");
    }
    t.longest = 0;
    t.last = 0;
    std::atomic<bool> polled{false};
    std::thread poll([&] {
        library_stat_notify(lib, 0);
        polled = true;
    });
    int done1 = lib->loader->thumbs_done;
    pump_until([&] { return polled && lib->loader->thumbs_done > done1; }, 60000);
    poll.join();
    pump_until([&] { return false; }, 200); /* anything that would still come */
    double amend_stall_ms = t.longest / 1000.0;
    size_t amend_calls = srv.calls("VeltroxLib.LibThumbItem").size() - thumb_calls;
    g_source_remove(source);

    /* The release while thumbnails load, each answer held back. */
    const int delay_ms = 500;
    gtk_tree_view_collapse_row(GTK_TREE_VIEW(view), path);
    srv.delay("VeltroxLib.LibThumbItem", delay_ms);
    size_t before = srv.calls("VeltroxLib.LibThumbItem").size();
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view), path, FALSE);
    pump_until([&] { return srv.calls("VeltroxLib.LibThumbItem").size() > before + 1; }, 60000);
    gint64 e0 = g_get_monotonic_time();
    library_release(lib);
    double exit_ms = (g_get_monotonic_time() - e0) / 1000.0;

    printf("library_tree_live items=%d first_rows_ms=%.1f stall_ms=%.1f thumbs_ms=%.1f "
           "amend_stall_ms=%.1f amend_thumb_calls=%zu exit_ms=%.1f call_delay_ms=%d\n",
           n, first_rows_ms, stall_ms, thumbs_ms, amend_stall_ms, amend_calls, exit_ms, delay_ms);
    fflush(stdout);

    gtk_tree_path_free(path);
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
    measure_live(1000);
    measure_live(10000);
    veltrox_release();
    gdk_threads_leave();
    return 0;
}
