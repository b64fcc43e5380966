#include "platform/extapp.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <vector>

extern char **environ;

#define EXTAPP_BLOCK 4096
#define EXTAPP_POLL_MS 40

namespace {

struct ext_app_stdio_ctx {
    int id; /* 0 standard input, 1 output, 2 error */
    extapp_stdio_proc proc;
    void *cookie;
    int fd_ours;   /* our end of the pipe, served by the thread; -1 none */
    int fd_child;  /* the child's end, closed here once it is started */
    pthread_t th;
    bool th_running;
    sem_t *ready;
};

long long monotonic_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

/* A child that ends early must fail our write, not end this process. */
void ignore_sigpipe(void)
{
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, [] {
        struct sigaction sa;
        if (sigaction(SIGPIPE, NULL, &sa) == 0 && sa.sa_handler == SIG_DFL) {
            sa.sa_handler = SIG_IGN;
            sigaction(SIGPIPE, &sa, NULL);
        }
    });
}

void close_fd(int *fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

/* Keeps a pipe end off 0-2, where the child's own dup would find it. */
int above_stdio(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

void *extapp_stdio_rw_proc(void *arg)
{
    ext_app_stdio_ctx *s = static_cast<ext_app_stdio_ctx *>(arg);
    char buffer[EXTAPP_BLOCK];
    sem_post(s->ready);

    if (s->id == 0) {
        for (;;) {
            int n = s->proc(s->cookie, EXTAPP_BLOCK, buffer);
            if (n <= 0)
                break;
            if (n > EXTAPP_BLOCK)
                n = EXTAPP_BLOCK;
            int done = 0;
            while (done < n) {
                ssize_t w = write(s->fd_ours, buffer + done, n - done);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    break;
                done += (int)w;
            }
            if (done < n)
                break;
        }
    } else {
        for (;;) {
            ssize_t n = read(s->fd_ours, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || s->proc(s->cookie, (int)n, buffer) < 0)
                break;
        }
    }
    close_fd(&s->fd_ours);
    return NULL;
}

} // namespace

struct ext_app_ctx {
    std::string program;            /* what is started */
    bool search_path;               /* program looked up in PATH */
    std::vector<std::string> argv;  /* given to it as it is */
    std::string cmdline;            /* for the log */
    std::mutex lock;                /* set-up and clean-up of a run */
    std::atomic<int> err{0};
    std::atomic<bool> running{false};
    std::atomic<bool> f_stop{false};
    std::atomic<int> stop_grace_ms{0};
    ext_app_stdio_ctx h_stdio[3];
};

namespace {

void append_cmdline_word(std::string &line, const char *word)
{
    bool quote = req_quote(word);
    if (quote)
        line += '"';
    line += word;
    if (quote)
        line += '"';
}

/* Opens the pipes of the redirected streams; a negated errno on failure
 * (whatever was opened stays in the records for the clean-up). */
int streams_open(ext_app_ctx *ctx)
{
    for (ext_app_stdio_ctx &s : ctx->h_stdio) {
        s.fd_ours = s.fd_child = -1;
        s.th_running = false;
        if (!s.proc || s.proc == extapp_stdio_null)
            continue;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) < 0)
            return -errno;
        int r = above_stdio(fds[0]), w = above_stdio(fds[1]);
        s.fd_ours = s.id == 0 ? w : r;
        s.fd_child = s.id == 0 ? r : w;
        if (s.fd_ours < 0 || s.fd_child < 0)
            return -EMFILE;
    }
    return 0;
}

/* Starts one thread per pipe and waits until each runs. */
int streams_start(ext_app_ctx *ctx, sem_t *ready)
{
    int started = 0, r = 0;
    for (ext_app_stdio_ctx &s : ctx->h_stdio) {
        if (s.fd_ours < 0)
            continue;
        s.ready = ready;
        int e = pthread_create(&s.th, NULL, extapp_stdio_rw_proc, &s);
        if (e) {
            r = -e;
            break;
        }
        s.th_running = true;
        started++;
    }
    while (started-- > 0)
        while (sem_wait(ready) < 0 && errno == EINTR)
            ;
    return r;
}

/* Closes the child's ends (so the threads see end of file once the child
 * has gone), joins the threads and closes what they did not. */
void streams_finish(ext_app_ctx *ctx)
{
    for (ext_app_stdio_ctx &s : ctx->h_stdio)
        close_fd(&s.fd_child);
    for (ext_app_stdio_ctx &s : ctx->h_stdio) {
        if (s.th_running) {
            pthread_join(s.th, NULL);
            s.th_running = false;
        } else {
            close_fd(&s.fd_ours);
        }
    }
}

int spawn(ext_app_ctx *ctx, pid_t *pid)
{
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);

    static const int null_flags[3] = {O_RDONLY, O_WRONLY, O_WRONLY};
    for (ext_app_stdio_ctx &s : ctx->h_stdio) {
        if (s.proc == extapp_stdio_null)
            posix_spawn_file_actions_addopen(&fa, s.id, "/dev/null", null_flags[s.id], 0);
        else if (s.fd_child >= 0)
            posix_spawn_file_actions_adddup2(&fa, s.fd_child, s.id);
    }
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);

    /* The child starts with what a program expects: SIGPIPE at its default
     * (we ignore it) and no signal blocked. */
    sigset_t none, pipe_only;
    sigemptyset(&none);
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipe_only);
    /* A group of its own: a program that is a wrapper starting the real one
     * is stopped with everything it started, which holds our pipes too. */
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char *> argv;
    for (std::string &a : ctx->argv)
        argv.push_back(&a[0]);
    argv.push_back(NULL);

    int e = ctx->search_path
                ? posix_spawnp(pid, ctx->program.c_str(), &fa, &attr, argv.data(), environ)
                : posix_spawn(pid, ctx->program.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return -e;
}

int exit_code(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return status;
}

void poll_pause(void)
{
    struct timespec pause = {0, EXTAPP_POLL_MS * 1000000L};
    nanosleep(&pause, NULL);
}

/* After a stop, what the child started may outlive it: the rest of its
 * group gets the rest of the grace time, then SIGKILL. Bounded, as a
 * member nobody reaps still counts as one. */
void stop_group_rest(ext_app_ctx *ctx, pid_t group, long long term_sent_ms)
{
    if (term_sent_ms < 0)
        kill(-group, SIGTERM);
    while (kill(-group, 0) == 0) {
        if (term_sent_ms >= 0 && monotonic_ms() - term_sent_ms >= ctx->stop_grace_ms) {
            kill(-group, SIGKILL);
            return;
        }
        if (term_sent_ms < 0)
            term_sent_ms = monotonic_ms();
        poll_pause();
    }
}

/* Polls for the end, applying the time limit and stop requests to the
 * child's whole process group. Returns the exit code; *limit_struck tells
 * whether the limit killed it. */
int wait_for_end(ext_app_ctx *ctx, pid_t pid, int limit, bool *limit_struck)
{
    long long start_sec = monotonic_ms() / 1000;
    long long term_sent_ms = -1;
    *limit_struck = false;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (*limit_struck)
                kill(-pid, SIGKILL);
            else if (ctx->f_stop)
                stop_group_rest(ctx, pid, term_sent_ms);
            return exit_code(status);
        }
        if (r < 0 && errno != EINTR)
            return -errno; /* reaped elsewhere: the code is lost */

        long long now = monotonic_ms();
        if (limit > 0 && now / 1000 > start_sec + limit) {
            kill(-pid, SIGKILL);
            *limit_struck = true;
        }
        if (ctx->f_stop) {
            if (term_sent_ms < 0) {
                kill(-pid, SIGTERM);
                term_sent_ms = now;
            } else if (now - term_sent_ms >= ctx->stop_grace_ms) {
                kill(-pid, SIGKILL);
            }
        }
        poll_pause();
    }
}

ext_app_ctx *ctx_new(void)
{
    ext_app_ctx *ctx = new (std::nothrow) ext_app_ctx();
    if (!ctx)
        return NULL;
    for (int i = 0; i < 3; i++) {
        ctx->h_stdio[i] = ext_app_stdio_ctx();
        ctx->h_stdio[i].id = i;
        ctx->h_stdio[i].fd_ours = ctx->h_stdio[i].fd_child = -1;
    }
    return ctx;
}

} // namespace

int extapp_stdio_null(void *cookie, int size, void *buffer)
{
    return 0;
}

int req_quote(const char *str)
{
    return str && strchr(str, ' ') ? 1 : 0;
}

ext_app_ctx *extapp_create(const char *appname, const char *const *args,
                           extapp_stdio_proc stdin_proc, void *stdin_cookie,
                           extapp_stdio_proc stdout_proc, void *stdout_cookie,
                           extapp_stdio_proc stderr_proc, void *stderr_cookie)
{
    if (!appname)
        return NULL;
    ext_app_ctx *ctx = ctx_new();
    if (!ctx)
        return NULL;
    ctx->program = appname;
    ctx->search_path = true;
    ctx->argv.push_back(appname);
    append_cmdline_word(ctx->cmdline, appname);
    for (const char *const *a = args; a && *a; a++) {
        ctx->argv.push_back(*a);
        ctx->cmdline += ' ';
        append_cmdline_word(ctx->cmdline, *a);
    }
    extapp_stdio_proc procs[3] = {stdin_proc, stdout_proc, stderr_proc};
    void *cookies[3] = {stdin_cookie, stdout_cookie, stderr_cookie};
    for (int i = 0; i < 3; i++) {
        ctx->h_stdio[i].proc = procs[i];
        ctx->h_stdio[i].cookie = cookies[i];
    }
    return ctx;
}

namespace {

/* One run; *started tells a start failure from an exit code. */
int run_once(ext_app_ctx *ctx, int limit, bool *started)
{
    *started = false;
    if (ctx->running.exchange(true))
        return -EBUSY;
    ignore_sigpipe();

    pid_t pid = -1;
    {
        std::lock_guard<std::mutex> guard(ctx->lock);
        int r = ctx->f_stop ? -ECANCELED : streams_open(ctx);
        if (r == 0) {
            sem_t ready;
            sem_init(&ready, 0, 0);
            r = streams_start(ctx, &ready);
            if (r == 0)
                r = spawn(ctx, &pid);
            sem_destroy(&ready);
        }
        if (r < 0) {
            streams_finish(ctx);
            ctx->err = -r;
            ctx->running = false;
            return r;
        }
        /* Only the child holds its ends now: its exit ends our reads. */
        for (ext_app_stdio_ctx &s : ctx->h_stdio)
            close_fd(&s.fd_child);
    }

    *started = true;
    bool limit_struck = false;
    int code = wait_for_end(ctx, pid, limit, &limit_struck);

    std::lock_guard<std::mutex> guard(ctx->lock);
    ctx->err = code;
    streams_finish(ctx);
    ctx->running = false;
    return limit_struck ? -2 : code;
}

} // namespace

int extapp_exec(ext_app_ctx *ctx, int limit)
{
    if (!ctx)
        return -1;
    bool started;
    return run_once(ctx, limit, &started);
}

int extapp_stop(ext_app_ctx *ctx, int grace_ms)
{
    if (!ctx)
        return -1;
    ctx->stop_grace_ms = grace_ms < 0 ? 0 : grace_ms;
    ctx->f_stop = true;
    return 0;
}

const char *extapp_cmdline(const ext_app_ctx *ctx)
{
    return ctx ? ctx->cmdline.c_str() : "";
}

int extapp_err(const ext_app_ctx *ctx)
{
    return ctx ? ctx->err.load() : -1;
}

int extapp_destroy(ext_app_ctx *ctx)
{
    if (!ctx)
        return -1;
    delete ctx;
    return 0;
}

int extapp(const char *appname, const char *cmdline, int limit)
{
    gchar **words = NULL;
    if (!cmdline || !g_shell_parse_argv(cmdline, NULL, &words, NULL))
        return -1;
    ext_app_ctx *ctx = ctx_new();
    if (!ctx) {
        g_strfreev(words);
        return -1;
    }
    ctx->program = appname ? appname : words[0];
    ctx->search_path = !appname;
    for (gchar **w = words; *w; w++)
        ctx->argv.push_back(*w);
    ctx->cmdline = cmdline;
    g_strfreev(words);

    bool started;
    int r = run_once(ctx, limit, &started);
    extapp_destroy(ctx);
    return started ? r : -1;
}
