/* Figures of VeltroxIngestUI run in this process against simulated channels
 * (their threads are not counted):
 *   idle channels=N seconds=S polls_per_s=P clock_ticks_per_s=T
 *        gtk_cpu_percent=G status_cpu_percent=S cpu_percent=C
 *     the GTK thread (the 100 ms clocks included), the status threads of N
 *     idle simple ingest channels with their coupler, and both, as shares
 *     of one core; the polls each channel made per second and the first
 *     clock's redraws per second.
 *   recording channels=N ...
 *     the same with every channel recording: its time and position move
 *     on at 25 frames a second, so every poll brings a new status to draw.
 *   poll pause_ms=P cpu_us=U connections=N
 *     the baseline: CPU time of one status call made on this thread, back
 *     to back and after 100 ms idle as the status threads make it, so
 *     status_cpu_percent can be read against polls x U; N the connections
 *     the simulator accepted (1: the connection is kept).
 * Needs an X display. */

#include "client/veltrox.h"
#include "client/veltrox_io.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "ingest/instance.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"

#include "bench/bench_figures.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

double clock_s(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* Counts the clock's redraws: every tick sets a new value. */
int clock_ticks = 0;

void on_clock_value(GtkWidget *, gpointer)
{
    clock_ticks++;
}

gboolean quit_main(gpointer)
{
    gtk_main_quit();
    return FALSE;
}

struct program {
    std::vector<std::unique_ptr<sim::server>> sims;
    instance_t *app = nullptr;

    explicit program(int channels)
    {
        std::vector<std::string> args = {"VeltroxIngestUI",
                                         "--window-title=bench " + std::to_string(getpid())};
        for (int i = 0; i < channels; i++) {
            sims.emplace_back(new sim::server());
            sims.back()->start();
            args.push_back("--add-ingest=CH" + std::to_string(i + 1));
            args.push_back("--io=" + sims.back()->hostport());
        }
        std::vector<char *> argv = bench_argv(args);
        app = instance_create((int)args.size(), argv.data());
        if (!app->window)
            return;
        gtk_widget_show(app->window);
        gui_pump_until([this] { return gtk_widget_get_mapped(app->window); }, 5000);
        instance_init(app);
        g_signal_connect(app->apps_ctx[0].base.clock, "expose-event", G_CALLBACK(on_clock_value),
                         NULL);
    }
    ~program()
    {
        if (app->window) {
            gui_close_main_window(app->window, 20000);
            instance_release(app);
        }
        instance_destroy(app);
    }

    /* CPU seconds of the channels' status threads. */
    double status_cpu()
    {
        double s = 0;
        for (int i = 0; i < app->apps_count; i++) {
            srv_t *srv = &app->apps_ctx[i].base.srv.ctx;
            clockid_t id;
            if (srv->f_th_running && pthread_getcpuclockid(srv->th, &id) == 0)
                s += clock_s(id);
        }
        return s;
    }

    size_t polls()
    {
        size_t n = 0;
        for (auto &s : sims)
            n += s->calls("VeltroxIO.GetStatus").size();
        return n;
    }
};

/* Every channel records, its clock moved on a frame every 40 ms. */
struct recording_clock {
    std::vector<std::unique_ptr<sim::server>> &sims;
    std::atomic<bool> running{true};
    std::thread th;

    explicit recording_clock(std::vector<std::unique_ptr<sim::server>> &s) : sims(s)
    {
        for (auto &srv : sims) {
            auto w = srv->lock();
            w->channel.status = -1;
            w->channel.speed = 1;
            w->channel.rec.name = "/bench/recording";
        }
        th = std::thread([this] {
            while (running) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                for (auto &srv : sims)
                    srv->advance(1);
            }
        });
    }
    ~recording_clock()
    {
        running = false;
        th.join();
    }
};

void bench_channels(int channels, bool recording)
{
    program p(channels);
    if (!p.app->window)
        return;
    std::unique_ptr<recording_clock> clock;
    if (recording)
        clock.reset(new recording_clock(p.sims));
    gui_pump(2000); /* first polls and drawing done */
    const double seconds = 10;
    size_t polls = p.polls();
    int ticks = clock_ticks;
    double gtk = clock_s(CLOCK_THREAD_CPUTIME_ID), status = p.status_cpu();
    double begin = clock_s(CLOCK_MONOTONIC);
    /* The program's own main loop: the harness's pump would wake it. */
    g_timeout_add((guint)(seconds * 1000), quit_main, NULL);
    gtk_main();
    double wall = clock_s(CLOCK_MONOTONIC) - begin;
    gtk = clock_s(CLOCK_THREAD_CPUTIME_ID) - gtk;
    status = p.status_cpu() - status;
    polls = p.polls() - polls;
    ticks = clock_ticks - ticks;
    printf("%s channels=%d seconds=%.1f polls_per_s=%.1f clock_ticks_per_s=%.1f "
           "gtk_cpu_percent=%.2f status_cpu_percent=%.2f cpu_percent=%.2f\n",
           recording ? "recording" : "idle", channels, wall, polls / wall / channels, ticks / wall, 100 * gtk / wall,
           100 * status / wall, 100 * (gtk + status) / wall);
}

void bench_poll()
{
    sim::server sim;
    sim.start();
    char url[300];
    snprintf(url, sizeof(url), "http://%s/RPC2", sim.hostport().c_str());
    veltrox_status_t status;
    if (veltrox_getstatus(url, &status) < 0) { /* connected */
        printf("poll: the simulator does not answer\n");
        exit(1);
    }
    for (int pause_ms : {0, 100}) {
        const int calls = pause_ms ? 50 : 500;
        double cpu = 0;
        for (int i = 0; i < calls; i++) {
            if (pause_ms)
                usleep(pause_ms * 1000);
            double t = clock_s(CLOCK_THREAD_CPUTIME_ID);
            int r = veltrox_getstatus(url, &status);
            cpu += clock_s(CLOCK_THREAD_CPUTIME_ID) - t;
            /* A failed poll costs less than an answered one: no figure then. */
            if (r < 0) {
                printf("poll: call %d failed (%d)\n", i, r);
                exit(1);
            }
        }
        printf("poll pause_ms=%d cpu_us=%.1f connections=%zu\n", pause_ms, cpu * 1e6 / calls,
               sim.connections());
    }
}

} // namespace

int main()
{
    gui_harness_init();
    ui_gtk_thread_init();
    tc_setmode(TC_PAL);
    char name[] = "ingest_idle_bench", version[] = "1";
    if (veltrox_init(name, version) < 0)
        return 1;
    /* The program's own lines would drown the figures. */
    if (!freopen("/dev/null", "w", stderr))
        return 1;
    bench_poll();
    for (bool recording : {false, true})
        for (int channels : {1, 8})
            bench_channels(channels, recording);
    veltrox_release();
    return 0;
}
