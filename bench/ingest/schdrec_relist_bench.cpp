/* What a listing of a long schedule plan costs the window's thread: the
 * plan grid of the scheduled record panel with N items (default 1000, the
 * simulator's `--sched-items`) in a shown window, and the state thread's
 * listing handed over as it is every few polls, the median of a few runs
 * (from the hand-over of the state thread's listing to the drawing that
 * follows it):
 *   relist unchanged items=N ms=U rows_written=W   the plan as shown
 *   relist one_moved items=N ms=M rows_written=W   one item gone to the end,
 *                                                  as a daily item after its run
 *   relist rebuild items=N ms=R                    every row made again, the
 *                                                  grid's whole redraw
 * and the CPU time of the state thread's listing itself, on the calling
 * thread (the simulator's answering not counted), the median of the runs:
 *   listing read items=N cpu_ms=L reply_bytes=B    the reply read: screened,
 *                                                  parsed, decoded and sorted
 *   listing kept items=N cpu_ms=K                  the reply the same as the
 *                                                  one kept: not read again
 * The selection, the rows' texts and the scroll are the panel's; a build
 * without sanitizers gives the smaller figures. Needs an X display.
 *
 *   schdrec_relist_bench [--items=N] [--runs=R] */

#include "bench/bench_figures.h"
#include "client/veltrox.h"
#include "client/veltrox_sched.h"
#include "common/timecode.h"
#include "common/ui_tools.h"
#include "ingest/schdrec.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_schdrec.h"
#include "platform/platform_mutex.h"
#include "tests/sim/sim_server.h"

#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void drain()
{
    while (gtk_events_pending())
        gtk_main_iteration();
}

/* A copy of the listing the state thread would hand over (the window
 * frees it). */
veltrox_sched_item_t **copy(const std::vector<veltrox_sched_item_t> &plan)
{
    auto **items =
        static_cast<veltrox_sched_item_t **>(malloc(plan.size() * sizeof(veltrox_sched_item_t *)));
    for (size_t i = 0; i < plan.size(); i++) {
        items[i] = static_cast<veltrox_sched_item_t *>(malloc(sizeof(veltrox_sched_item_t)));
        *items[i] = plan[i];
    }
    return items;
}

int rows_written;

void on_row_changed(GtkTreeModel *, GtkTreePath *, GtkTreeIter *, gpointer) { rows_written++; }

} // namespace

int main(int argc, char **argv)
{
    int items = 1000, runs = 7;
    for (int i = 1; i < argc; i++) {
        if (!strncmp(argv[i], "--items=", 8))
            items = atoi(argv[i] + 8);
        else if (!strncmp(argv[i], "--runs=", 7))
            runs = atoi(argv[i] + 7);
    }
    if (items < 2 || items > RECLIST_ITEMS_MAX || runs < 1) {
        fprintf(stderr, "usage: schdrec_relist_bench [--items=2..%d] [--runs=R]\n",
                RECLIST_ITEMS_MAX);
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "schdrec_relist_bench: no display\n");
        return 1;
    }
    tc_setmode(TC_PAL);
    if (veltrox_init((char *)"schdrec_relist_bench", (char *)"1.0") < 0)
        return 1;
    sim::server srv;
    if (!srv.start())
        return 1;
    {
        auto w = srv.lock();
        w->schedule.fill(items, w->now());
    }
    veltrox_sched_item_t **listed = NULL;
    const std::string url = srv.url();
    int r = veltrox_sched_item_list((char *)url.c_str(), &listed);
    if (r != items) {
        fprintf(stderr, "schdrec_relist_bench: the plan lists %d items\n", r);
        return 1;
    }
    std::vector<veltrox_sched_item_t> plan;
    for (int i = 0; i < r; i++) {
        plan.push_back(*listed[i]);
        free(listed[i]);
    }
    free(listed);

    auto app = std::make_unique<instance_t>();
    app_ctx_t *slot = &app->apps_ctx[0];
    app_base_t *ctx = &slot->base;
    ctx->app = app.get();
    ctx->type = APP_TYPE_SCHDREC;
    platform_mutex_init_recursive(&ctx->lock);
    ctx->procs.item_ui_set = ui_schdrec_item_set;
    ctx->grid[0] = ui_create_treeview_list(NULL, NULL, schdrec_plan_columns);
    ctx->model[0] = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(ctx->grid[0])));
    g_signal_connect(ctx->model[0], "row-changed", G_CALLBACK(on_row_changed), NULL);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 700);
    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_container_add(GTK_CONTAINER(scroll), ctx->grid[0]);
    gtk_container_add(GTK_CONTAINER(window), scroll);
    gtk_widget_show_all(window);
    ui_schdrec_plan_listed(ctx, copy(plan), items, 0);
    drain();
    GtkTreePath *middle = gtk_tree_path_new_from_indices(items / 2, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->grid[0])),
                                   middle);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(ctx->grid[0]), middle, NULL, TRUE, 0.5, 0);
    gtk_tree_path_free(middle);
    drain();

    std::vector<double> unchanged, moved, rebuilt;
    int unchanged_rows = 0, moved_rows = 0;
    std::vector<veltrox_sched_item_t> other = plan;
    for (int run = 0; run < runs; run++) {
        rows_written = 0;
        veltrox_sched_item_t **same = copy(plan);
        double t0 = bench_ms();
        ui_schdrec_plan_listed(ctx, same, items, 0);
        drain();
        unchanged.push_back(bench_ms() - t0);
        unchanged_rows = rows_written;

        /* The first item to the end and back: each listing moves one. */
        std::rotate(other.begin(), other.begin() + 1, other.end());
        rows_written = 0;
        veltrox_sched_item_t **one_moved = copy(other);
        t0 = bench_ms();
        ui_schdrec_plan_listed(ctx, one_moved, items, 0);
        drain();
        moved.push_back(bench_ms() - t0);
        moved_rows = rows_written;
        std::rotate(other.rbegin(), other.rbegin() + 1, other.rend());
        ui_schdrec_plan_listed(ctx, copy(other), items, 0);
        drain();

        t0 = bench_ms();
        ui_grid_rebuild(ctx, 0);
        drain();
        rebuilt.push_back(bench_ms() - t0);
    }
    /* The listing: read whole, then known by its kept bytes. */
    std::vector<double> read_ms, kept_ms;
    veltrox_reply_seen_t seen = {};
    for (int run = 0; run < runs; run++) {
        for (bool keep : {false, true}) {
            if (!keep)
                veltrox_reply_seen_forget(&seen);
            veltrox_sched_item_t **got = NULL;
            int same = 0;
            const double t0 = bench_ms(CLOCK_THREAD_CPUTIME_ID);
            int n = veltrox_sched_item_list_seen((char *)url.c_str(), &seen, &got, &same);
            (keep ? kept_ms : read_ms).push_back(bench_ms(CLOCK_THREAD_CPUTIME_ID) - t0);
            if (n != items || same != keep) {
                fprintf(stderr, "schdrec_relist_bench: the listing gave %d items, same=%d\n", n,
                        same);
                return 1;
            }
            for (int i = 0; got && i < n; i++)
                free(got[i]);
            free(got);
        }
    }
    const size_t reply_bytes = seen.len;
    veltrox_reply_seen_forget(&seen);

    printf("relist unchanged items=%d ms=%.2f rows_written=%d\n", items, bench_median(unchanged),
           unchanged_rows);
    printf("relist one_moved items=%d ms=%.2f rows_written=%d\n", items, bench_median(moved),
           moved_rows);
    printf("relist rebuild items=%d ms=%.2f\n", items, bench_median(rebuilt));
    printf("listing read items=%d cpu_ms=%.2f reply_bytes=%zu\n", items, bench_median(read_ms),
           reply_bytes);
    printf("listing kept items=%d cpu_ms=%.2f\n", items, bench_median(kept_ms));
    gtk_widget_destroy(window);
    schdrec_release(ctx);
    return 0;
}
