/* Figures of ".plt" text playlists of full length (1024 items, every field
 * set), the median of several runs:
 *   plt load items=N ms=M      reading the file into an empty playlist
 *   plt save items=N ms=M      writing it through a temporary file
 * Drawing the rows is the program's and is not counted here. */

#include "bench/bench_figures.h"
#include "common/timecode.h"
#include "playlist/playlist_plt_record.h"
#include "tests/playlist/flat_playlist_view.h"
#include "tests/support/temp_dir.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

int main()
{
    tc_setmode(TC_PAL);
    const int items = PLAYLIST_MAX_ITEMS, runs = 15;
    temp_dir dir("plt_bench");
    std::string file = dir.file("full.plt");

    flat_playlist source;
    for (int i = 0; i < items; i++) {
        playlist_plt_item_t *item = &source.app->playlist.item[i];
        snprintf(item->id, sizeof(item->id), "media/news/clip_%04d", i);
        snprintf(item->title, sizeof(item->title), "Evening news, part %d", i);
        snprintf(item->overlay.name, sizeof(item->overlay.name), "gfx/logo_%d", i % 7);
        snprintf(item->overlay.pos, sizeof(item->overlay.pos), "RB");
        snprintf(item->amap, sizeof(item->amap), "10234567");
        item->in = 25 * i;
        item->dur = 250 + i;
        item->timecode = 10 * 3600 * 25 + i;
        item->player = i % 4;
        item->type = PLAYLIST_ITEM_BLOCK_SINGLE;
    }
    source.app->playlist.count = items;

    char err[1024];
    std::vector<double> save_ms, load_ms;
    for (int r = 0; r < runs; r++) {
        double t0 = bench_ms();
        if (playlist_save_plt(source.app.get(), file.c_str(), err, sizeof(err))) {
            fprintf(stderr, "save failed: %s\n", err);
            return 1;
        }
        save_ms.push_back(bench_ms() - t0);

        flat_playlist target;
        t0 = bench_ms();
        if (playlist_load_plt(target.app.get(), file.c_str(), err, sizeof(err)) ||
            target.app->playlist.count != items) {
            fprintf(stderr, "load failed: %s\n", err);
            return 1;
        }
        load_ms.push_back(bench_ms() - t0);
    }
    printf("plt load items=%d ms=%.2f\n", items, bench_median(load_ms));
    printf("plt save items=%d ms=%.2f\n", items, bench_median(save_ms));
    return 0;
}
