/* What a long schedule plan costs the idle VeltroxIngestUI: two programs run
 * side by side as children with their real windows, each as scripts/run
 * sets it up (the library, two simple ingest channels and a scheduled
 * record sub-application), one against a schedule service that plans N
 * daily items (default 1000, as the simulator's `--sched-items`), the other
 * against one that plans B (default 3). The services are simulators in this
 * process (not counted) whose clock stands still, so nothing changes on
 * them: no recording starts, the plan and the log stay as they are.
 *
 *   schdrec_idle_bench [--items=N] [--base-items=B] [--pairs=P]
 *                      [--seconds=S] [--settle=S] [--program=PATH]
 *
 * prints, for each pair (both programs measured over the same S seconds,
 * once the settle time has passed and each service has answered the plan
 * listing of the program's start and two of its state thread's):
 *   pair K items=N cpu_percent=C base_items=B base_cpu_percent=D ratio=R
 * and then
 *   idle items=N base_items=B pairs=P seconds=S cpu_percent=C
 *        base_cpu_percent=D ratio_median=R ratio_min=L ratio_max=H
 *        plan_listings=A base_plan_listings=E
 * where C and D are a program's user and system time as a share of one
 * core, R = C / D (the medians over the pairs in the last line), and A and
 * E the plan listings each service answered over all the measured periods.
 * The default program is this build's; a build with sanitizers gives larger
 * figures than a plain one (scripts/run's build-run). Needs an X display. */

#include "bench/bench_figures.h"
#include "bench/bench_process.h"
#include "tests/sim/sim_server.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const char list_method[] = "VeltroxSched.SchedListItems";

/* One program with its two simulators: the first serves the library and
 * the schedule service, the second the scheduled record channel. */
struct program_run {
    sim::server lib, io;
    pid_t pid = -1;

    bool start(const std::string &program, int items)
    {
        if (!lib.start() || !io.start())
            return false;
        {
            auto w = lib.lock();
            w->schedule.fill(items, w->now());
        }
        std::vector<std::string> args = {program,
                                         "--lib=" + lib.hostport(),
                                         "--add-ingest=Ingest A",
                                         "--io=" + lib.hostport(),
                                         "--io-title=Channel A",
                                         "--add-ingest=Ingest B",
                                         "--io=" + io.hostport(),
                                         "--io-title=Channel B",
                                         "--add-schedule=Schedule",
                                         "--io=" + io.hostport(),
                                         "--service=" + lib.hostport()};
        pid = bench_spawn(args, "/dev/null");
        return pid > 0;
    }
    ~program_run() { bench_end(pid); }

    size_t listings() { return lib.calls(list_method).size(); }
};

} // namespace

int main(int argc, char **argv)
{
    double seconds = 30, settle = 8;
    int items = 1000, base_items = 3, pairs = 5;
    std::string program = INGEST_PROGRAM_EXE, v;
    for (int i = 1; i < argc; i++) {
        if (bench_arg_value(argv[i], "--seconds", v))
            seconds = atof(v.c_str());
        else if (bench_arg_value(argv[i], "--settle", v))
            settle = atof(v.c_str());
        else if (bench_arg_value(argv[i], "--items", v))
            items = atoi(v.c_str());
        else if (bench_arg_value(argv[i], "--base-items", v))
            base_items = atoi(v.c_str());
        else if (bench_arg_value(argv[i], "--pairs", v))
            pairs = atoi(v.c_str());
        else if (bench_arg_value(argv[i], "--program", v))
            program = v;
        else {
            fprintf(stderr, "schdrec_idle_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (seconds <= 0 || settle < 0 || items < 0 || base_items < 0 || pairs < 1 ||
        !getenv("DISPLAY")) {
        fprintf(stderr, "schdrec_idle_bench: needs a display, items >= 0, pairs >= 1, "
                        "seconds > 0\n");
        return 2;
    }
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    setenv("no_proxy", "127.0.0.1,localhost", 1);

    std::vector<double> cpu, base_cpu, ratios;
    size_t listed = 0, base_listed = 0;
    for (int k = 1; k <= pairs; k++) {
        program_run run, base;
        if (!run.start(program, items) || !base.start(program, base_items)) {
            fprintf(stderr, "schdrec_idle_bench: the simulators or programs did not start\n");
            return 1;
        }
        /* The window drawn, the plan shown and listed again: what is left
         * is the idle program. */
        const double begin = bench_ms();
        while ((bench_ms() - begin < settle * 1e3 || run.listings() < 3 || base.listings() < 3) &&
               bench_ms() - begin < (settle + 120) * 1e3)
            usleep(100000);
        const size_t l0 = run.listings(), b0 = base.listings();
        const double c0 = bench_process_cpu(run.pid), d0 = bench_process_cpu(base.pid);
        const double t0 = bench_ms();
        usleep((useconds_t)(seconds * 1e6));
        const double c1 = bench_process_cpu(run.pid), d1 = bench_process_cpu(base.pid);
        const double wall = (bench_ms() - t0) / 1e3;
        listed += run.listings() - l0;
        base_listed += base.listings() - b0;
        if (c0 < 0 || c1 < 0 || d0 < 0 || d1 < 0) {
            fprintf(stderr, "schdrec_idle_bench: a program ended early\n");
            return 1;
        }
        const double c = 100 * (c1 - c0) / wall, d = 100 * (d1 - d0) / wall;
        cpu.push_back(c);
        base_cpu.push_back(d);
        ratios.push_back(d > 0 ? c / d : 0);
        printf("pair %d items=%d cpu_percent=%.2f base_items=%d base_cpu_percent=%.2f "
               "ratio=%.2f\n",
               k, items, c, base_items, d, ratios.back());
        fflush(stdout);
    }
    printf("idle items=%d base_items=%d pairs=%d seconds=%.1f cpu_percent=%.2f "
           "base_cpu_percent=%.2f ratio_median=%.2f ratio_min=%.2f ratio_max=%.2f "
           "plan_listings=%zu base_plan_listings=%zu\n",
           items, base_items, pairs, seconds, bench_median(cpu), bench_median(base_cpu),
           bench_median(ratios), *std::min_element(ratios.begin(), ratios.end()),
           *std::max_element(ratios.begin(), ratios.end()), listed, base_listed);
    return 0;
}
