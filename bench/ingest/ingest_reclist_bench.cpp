/* Figures of loading a full record list (1024 items, half of them recorded
 * already) from a ".tfr" file against the simulator, the median of a few
 * runs:
 *   tfr load items=N ms=M          read, probe (two calls an item), store, one sort
 *   sort once ms=S                 the one sort at the end
 *   sort per item ms=P ratio=P/S   the baseline: sorting after every item
 * Drawing the rows is the window's and is not counted here. */

#include "bench/bench_figures.h"
#include "client/veltrox.h"
#include "common/timecode.h"
#include "ingest/ingest_list.h"
#include "platform/platform_mutex.h"
#include "tests/sim/sim_server.h"
#include "tests/support/temp_dir.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

int main()
{
    tc_setmode(TC_PAL);
    const int items = RECLIST_ITEMS_MAX, runs = 5;
    if (veltrox_init((char *)"ingest_reclist_bench", (char *)"1.0") < 0)
        return 1;
    sim::server srv;
    if (!srv.start())
        return 1;

    temp_dir dir("reclist_bench");
    std::string text;
    for (int i = 0; i < items; i++) {
        char id[64], tape[32], in[TC_TEXT_MAX];
        snprintf(id, sizeof(id), "NEWS%04d", i);
        snprintf(tape, sizeof(tape), "TAPE%02d", (i * 7) % 40);
        if (i % 2)
            srv.lock()->library.add_item(std::string("/") + id, 30);
        text += std::string(id) + "\n\t" + tape + "\n\t" + tc_frames2tc((items - i) * 100, in) +
                "\n\t\n\tHD\n\t\n";
    }
    std::string file = dir.write("full.tfr", text);

    auto app = std::make_unique<instance_t>();
    app_base_t *ctx = &app->apps_ctx[0].base;
    ctx->app = app.get();
    platform_mutex_init_recursive(&ctx->lock);
    snprintf(ctx->srv.ctx.url, sizeof(ctx->srv.ctx.url), "%s", srv.url().c_str());
    ingest_init(ctx);

    std::vector<double> load, once, per_item;
    auto copy = std::make_unique<reclist_t>();
    for (int run = 0; run < runs; run++) {
        ctx->reclist.count = 0;
        char err[260] = "";
        double t0 = bench_ms();
        if (ingest_load_tfr(ctx, file.c_str(), err, sizeof(err)) || ctx->reclist.count != items) {
            fprintf(stderr, "load failed: %s\n", err);
            return 1;
        }
        load.push_back(bench_ms() - t0);

        /* The same items in file order, sorted once and after every one. */
        *copy = ctx->reclist;
        std::reverse(copy->items, copy->items + items);
        reclist_t unsorted = *copy;
        t0 = bench_ms();
        reclist_sort(copy.get());
        once.push_back(bench_ms() - t0);
        copy->count = 0;
        t0 = bench_ms();
        for (int i = 0; i < items; i++) {
            reclist_item_t item = unsorted.items[i];
            item.idx = -1;
            reclist_store(copy.get(), &item);
            reclist_sort(copy.get());
        }
        per_item.push_back(bench_ms() - t0);
    }
    double s = bench_median(once), p = bench_median(per_item);
    printf("tfr load items=%d ms=%.1f\n", items, bench_median(load));
    printf("sort once ms=%.2f\n", s);
    printf("sort per item ms=%.1f ratio=%.0f\n", p, s > 0 ? p / s : 0);
    pthread_mutex_destroy(&ctx->lock);
    veltrox_release();
    return 0;
}
