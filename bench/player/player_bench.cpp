/* Figures of VeltroxPlayerUI run in this process against a simulated
 * channel and library, the median of several runs:
 *   load_draw items=N overlays=K ms=M cpu_ms=C
 *     loading an N-item ".plt" (every field set, K distinct overlays) into
 *     an empty playlist and drawing its rows, overlay thumbnails fetched
 *     from the library on the way (a cold cache each run);
 *   redraw items=N ms=M cpu_ms=C
 *     drawing the same rows again, the overlay thumbnails cached.
 * ms is wall time, cpu_ms the GTK thread's own CPU time (on a loaded
 * machine the wall time also counts waiting for a core). 
 * Needs an X display. */

#include "bench/bench_figures.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "player/instance.h"
#include "player/ui_playlist.h"
#include "playlist/ui_playlist.h"
#include "playlist/playlist_dialog.h"
#include "playlist/playlist_plt.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"
#include "tests/support/temp_dir.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int items = 1023;
const int overlays = 8;
const int runs = 5;

/* Wall and GTK-thread CPU milliseconds of one step. */
struct span {
    double wall0 = bench_ms(CLOCK_MONOTONIC), cpu0 = bench_ms(CLOCK_THREAD_CPUTIME_ID);
    void end(std::vector<double> &wall, std::vector<double> &cpu)
    {
        wall.push_back(bench_ms(CLOCK_MONOTONIC) - wall0);
        cpu.push_back(bench_ms(CLOCK_THREAD_CPUTIME_ID) - cpu0);
    }
};

/* A full playlist file: every field set, the overlays taken in turn. */
std::string write_playlist(temp_dir &dir)
{
    std::vector<playlist_plt_item_t> list(items);
    for (int i = 0; i < items; i++) {
        playlist_plt_item_t &it = list[i];
        memset(&it, 0, sizeof(it));
        snprintf(it.id, sizeof(it.id), "/clips/clip%04d.mxf", i);
        snprintf(it.title, sizeof(it.title), "Clip number %d of the day's rundown", i);
        it.in = i;
        it.dur = 250 + i;
        it.timecode = 10 * 3600 * 25 + i;
        it.player = 0;
        it.type = PLAYLIST_ITEM_BLOCK_SINGLE;
        snprintf(it.overlay.name, sizeof(it.overlay.name), "/logos/logo%d.png", i % overlays);
        snprintf(it.overlay.pos, sizeof(it.overlay.pos), "RT");
        snprintf(it.amap, sizeof(it.amap), "10325476");
    }
    std::string file = dir.file("full.plt");
    char err[256];
    if (playlist_plt_save(file.c_str(), list.data(), items, err, sizeof(err)))
        fprintf(stderr, "bench: %s\n", err);
    return file;
}

/* Empties the playlist and the overlay cache, keeping the position pictures. */
void reset(instance_t *app)
{
    app->playlist.count = 0;
    GdkPixbuf *pos[9];
    memcpy(pos, app->overlays_cache.pos_icons, sizeof(pos));
    memset(app->overlays_cache.pos_icons, 0, sizeof(pos));
    ui_playlist_overlays_release(app);
    memcpy(app->overlays_cache.pos_icons, pos, sizeof(pos));
    ui_playlist_draw(app);
}

} // namespace

int main()
{
    gui_harness_init();
    ui_gtk_thread_init();
    tc_setmode(TC_PAL);

    sim::server sim;
    if (!sim.start())
        return 1;
    {
        auto w = sim.lock();
        for (int i = 0; i < overlays; i++)
            w->library.overlays["/logos"].push_back({"logo" + std::to_string(i) + ".png", 4096});
    }
    std::vector<std::string> args = {"VeltroxPlayerUI", "--window-title=bench " + std::to_string(getpid()),
                                     "--lib=" + sim.hostport(), "--io=" + sim.hostport()};
    std::vector<char *> argv = bench_argv(args);
    instance_t *app = instance_create((int)args.size(), argv.data());
    if (!app->window)
        return 1;
    gtk_widget_show(app->window);
    gui_pump_until([app] { return gtk_widget_get_mapped(app->window); }, 5000);
    instance_init(app);

    temp_dir dir("player_bench");
    std::string file = write_playlist(dir);
    const ui_playlist_io_funcs *plt = &app->view->io[0];

    std::vector<double> load_draw, load_draw_cpu, redraw, redraw_cpu;
    for (int r = 0; r < runs; r++) {
        reset(app);
        char err[1024];
        span first;
        plt->load(app, file.c_str(), err, sizeof(err));
        ui_playlist_draw(app);
        gui_drain();
        first.end(load_draw, load_draw_cpu);
        if (app->playlist.count != items)
            fprintf(stderr, "bench: loaded %d items: %s\n", app->playlist.count, err);

        span again;
        ui_playlist_draw(app);
        gui_drain();
        again.end(redraw, redraw_cpu);
    }
    printf("load_draw items=%d overlays=%d ms=%.1f cpu_ms=%.1f\n", items, overlays,
           bench_median(load_draw), bench_median(load_draw_cpu));
    printf("redraw items=%d ms=%.1f cpu_ms=%.1f\n", items, bench_median(redraw),
           bench_median(redraw_cpu));

    gui_close_main_window(app->window, 20000);
    instance_release(app);
    instance_destroy(&app);
    return 0;
}
