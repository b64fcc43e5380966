/* Figures of VeltroxIngestUI run in this process against simulated channels
 * (their threads are not counted):
 *   idle channels=N seconds=S polls_per_s=P clock_ticks_per_s=T cpu_percent=C
 *     the GTK thread (the 100 ms clocks included) and the status threads of
 *     N idle simple ingest channels with their coupler, as a share of one
 *     core, the polls each channel made per second and the clock's ticks.
 * Needs an X display. */

#include "client/veltrox.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "ingest/instance.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"

#include <pthread.h>
#include <stdio.h>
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

/* Counts the clock's redraws: every tick sets a new value. */
int clock_ticks = 0;

void on_clock_value(GtkWidget *, gpointer)
{
    clock_ticks++;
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
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        argv.push_back(NULL);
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

    /* CPU seconds of the GTK thread and the channels' status threads. */
    double program_cpu()
    {
        double s = clock_s(CLOCK_THREAD_CPUTIME_ID);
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

void bench_idle(int channels)
{
    program p(channels);
    if (!p.app->window)
        return;
    gui_pump(2000); /* first polls and drawing done */
    const double seconds = 10;
    size_t polls = p.polls();
    int ticks = clock_ticks;
    double cpu = p.program_cpu(), begin = clock_s(CLOCK_MONOTONIC);
    gui_pump((int)(seconds * 1000));
    double wall = clock_s(CLOCK_MONOTONIC) - begin;
    cpu = p.program_cpu() - cpu;
    polls = p.polls() - polls;
    ticks = clock_ticks - ticks;
    printf("idle channels=%d seconds=%.1f polls_per_s=%.1f clock_ticks_per_s=%.1f "
           "cpu_percent=%.2f\n",
           channels, wall, polls / wall / channels, ticks / wall, 100 * cpu / wall);
}

} // namespace

int main()
{
    gui_harness_init();
    ui_gtk_thread_init();
    tc_setmode(TC_PAL);
    char name[] = "ingest_idle_bench", version[] = "1";
    veltrox_init(name, version);
    /* The program's own lines would drown the figures. */
    if (!freopen("/dev/null", "w", stderr))
        return 1;
    for (int channels : {1, 8})
        bench_idle(channels);
    veltrox_release();
    return 0;
}
