#ifndef VELTROX_BENCH_PROCESS_H
#define VELTROX_BENCH_PROCESS_H

/* A program of this build run as a child, and the CPU time the kernel
 * counts for it, for the benches that measure a whole program. */

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_figures.h"

/* Starts args[0] with the arguments after it, its output to `out` (the
 * program's own lines would drown the figures). */
inline pid_t bench_spawn(const std::vector<std::string> &args, const char *out)
{
    std::vector<char *> argv = bench_argv(args);
    pid_t pid = fork();
    if (pid)
        return pid;
    /* Only calls safe after a fork of a threaded process until the exec. */
    int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
        _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
}

/* Ends the child: SIGTERM, then SIGKILL after five seconds. */
inline void bench_end(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; i++) {
        if (waitpid(pid, NULL, WNOHANG) == pid)
            return;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

/* User plus system seconds from a /proc stat file (fields 14 and 15), -1
 * when it cannot be read (the process ended). */
inline double bench_stat_cpu(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char buf[1024];
    size_t n = fread(buf, 1, sizeof(buf) - 1, f);
    fclose(f);
    buf[n] = 0;
    const char *p = strrchr(buf, ')'); /* the name may hold spaces */
    if (!p)
        return -1;
    unsigned long utime = 0, stime = 0;
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) !=
        2)
        return -1;
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

/* The whole process's CPU seconds, and those of its main (GTK) thread. */
inline double bench_process_cpu(pid_t pid)
{
    return bench_stat_cpu("/proc/" + std::to_string(pid) + "/stat");
}

inline double bench_main_thread_cpu(pid_t pid)
{
    return bench_stat_cpu("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                          "/stat");
}

#endif
