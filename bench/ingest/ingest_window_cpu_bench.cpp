/* The CPU share of the whole VeltroxIngestUI program, run as a child with its
 * real window against the simulator (another child, not counted): N simple
 * ingest channels side by side, the record coupler and the library pane.
 *
 *   ingest_window_cpu_bench [--seconds=S] [--channels=N] [--settle=S]
 *                           [--program=PATH] [--sim=PATH]
 *
 * prints
 *   window channels=N seconds=S settle=S cpu_percent=C main_thread_percent=M
 *          other_threads_percent=O threads=T program=PATH
 * where C is the program's user and system time over the S seconds as a share
 * of one core, M that of its GTK thread, O the rest (its status, library and
 * preview threads) and T the threads it ran at the end. The period starts
 * after the settle time (the window drawn, the first polls done); the
 * channels are idle.
 *
 * The default program and simulator are those of this build; a build with
 * sanitizers gives larger figures than a plain one (scripts/run's
 * build-run). Needs an X display. */

#include "bench/bench_figures.h"
#include "bench/bench_process.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

/* A loopback port free a moment ago. */
int free_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    int port = -1;
    if (!bind(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) &&
        !getsockname(s, reinterpret_cast<sockaddr *>(&a), &len))
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool port_open(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)port);
    bool ok = !connect(s, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    close(s);
    return ok;
}

double now_s()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int thread_count(pid_t pid)
{
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    int n = 0;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            n++;
    closedir(d);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 30, settle = 5;
    int channels = 8;
    std::string program = INGEST_PROGRAM_EXE, sim = VELTROX_SIM_EXE, v;
    for (int i = 1; i < argc; i++) {
        if (bench_arg_value(argv[i], "--seconds", v))
            seconds = atof(v.c_str());
        else if (bench_arg_value(argv[i], "--settle", v))
            settle = atof(v.c_str());
        else if (bench_arg_value(argv[i], "--channels", v))
            channels = atoi(v.c_str());
        else if (bench_arg_value(argv[i], "--program", v))
            program = v;
        else if (bench_arg_value(argv[i], "--sim", v))
            sim = v;
        else {
            fprintf(stderr, "ingest_window_cpu_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (seconds <= 0 || channels < 1 || channels > 16 || !getenv("DISPLAY")) {
        fprintf(stderr, "ingest_window_cpu_bench: needs a display, 1-16 channels, seconds > 0\n");
        return 2;
    }
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    setenv("no_proxy", "127.0.0.1,localhost", 1);

    std::vector<int> ports;
    std::vector<std::string> sim_args = {sim};
    for (int i = 0; i < channels; i++) {
        ports.push_back(free_port());
        sim_args.push_back("--port");
        sim_args.push_back(std::to_string(ports.back()));
    }
    pid_t sim_pid = bench_spawn(sim_args, "/dev/null");
    bool up = false;
    for (int i = 0; i < 100 && !up; i++) {
        up = port_open(ports.back());
        if (!up)
            usleep(100000);
    }
    if (!up) {
        fprintf(stderr, "ingest_window_cpu_bench: the simulator did not start\n");
        bench_end(sim_pid);
        return 1;
    }

    std::vector<std::string> args = {program, "--lib=127.0.0.1:" + std::to_string(ports[0])};
    for (int i = 0; i < channels; i++) {
        args.push_back("--add-ingest=CH" + std::to_string(i + 1));
        args.push_back("--io=127.0.0.1:" + std::to_string(ports[i]));
    }
    pid_t pid = bench_spawn(args, "/dev/null");
    usleep((useconds_t)(settle * 1e6));
    double cpu0 = bench_process_cpu(pid), main0 = bench_main_thread_cpu(pid), t0 = now_s();
    usleep((useconds_t)(seconds * 1e6));
    double cpu1 = bench_process_cpu(pid), main1 = bench_main_thread_cpu(pid), wall = now_s() - t0;
    const int threads = thread_count(pid);
    bench_end(pid);
    bench_end(sim_pid);
    if (cpu0 < 0 || cpu1 < 0 || main0 < 0 || main1 < 0) {
        fprintf(stderr, "ingest_window_cpu_bench: the program ended early\n");
        return 1;
    }
    const double all = 100 * (cpu1 - cpu0) / wall, gtk = 100 * (main1 - main0) / wall;
    printf("window channels=%d seconds=%.1f settle=%.1f cpu_percent=%.2f "
           "main_thread_percent=%.2f other_threads_percent=%.2f threads=%d program=%s\n",
           channels, wall, settle, all, gtk, all - gtk, threads,
           program.c_str());
    return 0;
}
