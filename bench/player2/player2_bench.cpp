/* Figures of VeltroxPlayer2UI run in this process against simulated
 * channels (their threads are not counted):
 *   idle channels=N seconds=S polls_per_s=P cpu_percent=C (gtk G, status threads T)
 *     the program's GTK thread (in its own main loop) and status threads
 *     with N idle channels, as a share of one core (and each part's share),
 *     and the polls each channel made per second.
 *   idle_library seconds=S lib_polls_per_s=P cpu_percent=C
 *                statistics_thread_cpu_percent=T baseline_cpu_percent=B
 *     the same with one channel and the library pane on a library of 200
 *     items (root and one folder expanded), its statistics thread counted;
 *     the baseline is one channel without a library, measured in this run.
 *   cue items=N gtk_cpu_ms=C wall_ms=W
 *     the cue of an N-item block: the GTK thread's CPU time (the inserts
 *     themselves are made on the busy worker), and the wall time with the
 *     N inserts sent to the simulator.
 *   delete items=N rows=100 gtk_cpu_ms=C
 *     deleting 100 rows inside that block.
 * Needs an X display. */

#include "common/library/library.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "player2/control.h"
#include "player2/instance.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_model.h"
#include "player2/ui_playlist_row.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"

#include "bench/bench_figures.h"

#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

double clock_s(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct program {
    std::vector<std::unique_ptr<sim::server>> sims;
    instance_t *app = nullptr;

    std::unique_ptr<sim::server> library;

    explicit program(int channels, bool with_library = false)
    {
        std::vector<std::string> args = {"VeltroxPlayer2UI",
                                         "--window-title=bench " + std::to_string(getpid())};
        for (int i = 0; i < channels; i++) {
            sims.emplace_back(new sim::server());
            sims.back()->start();
            args.push_back("--io=" + sims.back()->hostport());
        }
        if (with_library) {
            library.reset(new sim::server());
            library->start();
            {
                auto w = library->lock();
                for (int i = 0; i < 200; i++)
                    w->library.add_item("/clips/clip" + std::to_string(i) + ".mxf", 10 + i);
                for (int i = 0; i < 20; i++)
                    w->library.add_folder("/folder" + std::to_string(i));
            }
            args.push_back("--lib=" + library->hostport());
        }
        std::vector<char *> argv = bench_argv(args);
        app = instance_create((int)args.size(), argv.data());
        if (!app || !app->window)
            return;
        gtk_widget_show(app->window);
        gui_pump_until([this] { return gtk_widget_get_mapped(app->window); }, 5000);
        instance_init(app);
    }
    ~program()
    {
        if (!app)
            return;
        gui_close_main_window(app->window, 20000);
        instance_release(app);
        instance_destroy(&app);
    }

    /* CPU seconds of the library statistics thread alone. */
    double library_cpu()
    {
        clockid_t id;
        if (app->lib_stat_notify_th.f_started &&
            pthread_getcpuclockid(app->lib_stat_notify_th.th, &id) == 0)
            return clock_s(id);
        return 0;
    }

    /* CPU seconds of the status threads; the GTK thread's is
     * CLOCK_THREAD_CPUTIME_ID of this one. */
    double status_cpu()
    {
        double s = 0;
        for (int i = 0; i < app->players.count; i++) {
            clockid_t id;
            if (pthread_getcpuclockid(app->players.item[i].srv.th, &id) == 0)
                s += clock_s(id);
        }
        return s;
    }

    /* CPU seconds of the GTK thread, the status threads and the library's. */
    double program_cpu() { return clock_s(CLOCK_THREAD_CPUTIME_ID) + status_cpu() + library_cpu(); }

    size_t polls()
    {
        size_t n = 0;
        for (auto &s : sims)
            n += s->calls("VeltroxIO.GetStatus").size();
        return n;
    }
};

gboolean quit_main_loop(gpointer)
{
    gtk_main_quit();
    return FALSE;
}

/* The program's own main loop for ms: the harness's pump wakes every 5 ms,
 * which would be counted as the program's work. */
void run_main_loop(int ms)
{
    g_timeout_add(ms, quit_main_loop, NULL);
    gtk_main();
}

void bench_idle(int channels)
{
    program p(channels);
    if (!p.app)
        return;
    gui_pump(2000); /* first polls and drawing done */
    const double seconds = 10;
    size_t polls = p.polls();
    double gtk = clock_s(CLOCK_THREAD_CPUTIME_ID), status = p.status_cpu();
    double begin = clock_s(CLOCK_MONOTONIC);
    run_main_loop((int)(seconds * 1000));
    double wall = clock_s(CLOCK_MONOTONIC) - begin;
    gtk = clock_s(CLOCK_THREAD_CPUTIME_ID) - gtk;
    status = p.status_cpu() - status;
    polls = p.polls() - polls;
    printf("idle channels=%d seconds=%.1f polls_per_s=%.1f cpu_percent=%.2f (gtk %.2f, status "
           "threads %.2f)\n",
           channels, wall, polls / wall / channels, 100 * (gtk + status) / wall, 100 * gtk / wall,
           100 * status / wall);
}

/* CPU share of one core of the idle program over `seconds`. */
double idle_cpu_percent(program &p, double seconds, double *wall_out)
{
    double cpu = p.program_cpu(), begin = clock_s(CLOCK_MONOTONIC);
    run_main_loop((int)(seconds * 1000));
    double wall = clock_s(CLOCK_MONOTONIC) - begin;
    *wall_out = wall;
    return 100 * (p.program_cpu() - cpu) / wall;
}

void bench_idle_library()
{
    double baseline = 0, wall = 0;
    {
        program p(1);
        if (!p.app)
            return;
        gui_pump(2000);
        baseline = idle_cpu_percent(p, 10, &wall);
    }
    program p(1, true);
    if (!p.app)
        return;
    GtkTreeView *tree = GTK_TREE_VIEW(p.app->lib.ui[LIBRARY_UI_CLIPS_TREE]);
    /* The root, then its folders once loaded. */
    gtk_tree_view_expand_all(tree);
    gui_pump(2000);
    gtk_tree_view_expand_all(tree);
    gui_pump(3000);
    size_t polls = p.library->calls("VeltroxLib.LibState").size();
    double lib_cpu = p.library_cpu();
    double cpu = idle_cpu_percent(p, 10, &wall);
    lib_cpu = 100 * (p.library_cpu() - lib_cpu) / wall;
    polls = p.library->calls("VeltroxLib.LibState").size() - polls;
    printf("idle_library seconds=%.1f lib_polls_per_s=%.1f cpu_percent=%.2f "
           "statistics_thread_cpu_percent=%.2f baseline_cpu_percent=%.2f\n",
           wall, polls / wall, cpu, lib_cpu, baseline);
}

void bench_cue(int items)
{
    program p(1);
    if (!p.app)
        return;
    {
        playlist_lock_guard lock(p.app, false);
        for (int i = 0; i < items; i++) {
            veltroxbox_event_t *e = veltroxbox_event_create();
            e->start_type = i == 0 ? '[' : i == items - 1 ? ']' : '-';
            snprintf(e->title, sizeof(e->title), "item %d", i);
            snprintf(e->media_id, sizeof(e->media_id), "clip%d", i);
            snprintf(e->duration, sizeof(e->duration), "00:00:10:00");
            snprintf(e->dst, sizeof(e->dst), "A");
            p.app->playlist.item[p.app->playlist.count++] = playlist_item_t{e, 0, 0, 0};
        }
    }
    ui_playlist_draw(p.app);
    ui_playlist_select_item(p.app, 0);
    gui_drain();

    double cpu = clock_s(CLOCK_THREAD_CPUTIME_ID), wall = clock_s(CLOCK_MONOTONIC);
    int r = control_route(p.app, BUTTON_PLAYER_CUE);
    cpu = clock_s(CLOCK_THREAD_CPUTIME_ID) - cpu;
    wall = clock_s(CLOCK_MONOTONIC) - wall;
    printf("cue items=%d result=%d gtk_cpu_ms=%.1f wall_ms=%.1f\n", items, r, cpu * 1e3,
           wall * 1e3);
    gui_drain();

    std::vector<int> rows;
    for (int i = 0; i < 100; i++)
        rows.push_back(items / 2 - 50 + i);
    cpu = clock_s(CLOCK_THREAD_CPUTIME_ID);
    playlist_delete_items(p.app, rows.data(), (int)rows.size(), 0);
    cpu = clock_s(CLOCK_THREAD_CPUTIME_ID) - cpu;
    printf("delete items=%d rows=100 gtk_cpu_ms=%.1f\n", items, cpu * 1e3);
    gui_drain();
}

} // namespace

/* With the argument "idle_library", that figure alone. */
int main(int argc, char **argv)
{
    gui_harness_init();
    ui_gtk_thread_init();
    tc_setmode(TC_PAL);
    /* The program's own lines would drown the figures. */
    if (!freopen("/dev/null", "w", stderr))
        return 1;
    if (argc > 1 && !strcmp(argv[1], "idle_library")) {
        bench_idle_library();
        return 0;
    }
    for (int items : {256, 512, 1024})
        bench_cue(items);
    for (int channels : {1, 4})
        bench_idle(channels);
    bench_idle_library();
    return 0;
}
