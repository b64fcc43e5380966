/*
 * Runs a child process with its standard output and error piped back, and lets a test program
 * rerun itself as the program under test. start builds argv and a merged environment before fork,
 * so the child only redirects and execs; a reader thread then drains both pipes into strings under
 * a mutex. running reaps without blocking and joins the reader once the child has ended, wait
 * polls running until a deadline, and kill sends SIGKILL and then waits. start_self packs its
 * arguments into one environment variable that child_process_main_if_asked unpacks in the new
 * process.
 */
#include "tests/support/child_process.h"

#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <map>

extern char **environ;

namespace {

/* The child's arguments travel in one variable, separated by a byte that no
 * argument holds. */
const char child_args_env[] = "VELTROX_TEST_CHILD_ARGS";
const char child_args_sep = '\x1f';

long long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

} // namespace

std::string child_process_self_exe()
{
    char path[4096];
    // readlink writes no terminator, so one byte is left for it; a failure yields an empty path.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n < 0)
        return std::string();
    path[n] = 0;
    return path;
}

namespace {

std::vector<std::string> merged_environment(const std::vector<std::string> &extra)
{
    std::map<std::string, std::string> vars;
    std::vector<std::string> order;
    // Entries are keyed by the text before '='; a later one replaces an earlier one of the same
    // name but keeps its first position, so PATH=/bin followed by PATH=/x leaves a single PATH=/x
    // where PATH was.
    auto put = [&](const std::string &entry) {
        std::string name = entry.substr(0, entry.find('='));
        if (!vars.count(name))
            order.push_back(name);
        vars[name] = entry;
    };
    for (char **e = environ; *e; e++)
        put(*e);
    for (const std::string &e : extra)
        put(e);
    std::vector<std::string> env;
    for (const std::string &name : order)
        env.push_back(vars[name]);
    return env;
}

std::vector<char *> c_list(std::vector<std::string> &strings)
{
    std::vector<char *> list;
    // The pointers point into the strings themselves, so the string vector must outlive the list
    // and not be resized; NULL ends it as execve and main expect.
    for (std::string &s : strings)
        list.push_back(&s[0]);
    list.push_back(NULL);
    return list;
}

} // namespace

namespace {

/* Becomes the program once every static object of the test program exists,
 * before the first test runs. */
class child_program : public ::testing::Environment {
public:
    child_program(int (*main_fn)(int, char **), std::vector<std::string> args)
        : main_fn_(main_fn), args_(std::move(args))
    {
    }

    void SetUp() override
    {
        std::vector<char *> argv = c_list(args_);
        // The program's result ends the process here, so none of the child's tests run.
        exit(main_fn_((int)args_.size(), argv.data()));
    }

private:
    int (*main_fn_)(int, char **);
    std::vector<std::string> args_;
};

} // namespace

int child_process_main_if_asked(int (*main_fn)(int argc, char **argv))
{
    const char *packed = getenv(child_args_env);
    if (!packed)
        return 0;
    std::vector<std::string> args;
    std::string arg;
    // Splits on the separator and keeps empty fields: two separators in a row give an empty
    // argument.
    for (const char *p = packed;; p++) {
        if (*p == child_args_sep || !*p) {
            args.push_back(arg);
            arg.clear();
            if (!*p)
                break;
        } else {
            arg += *p;
        }
    }
    /* Children of the program must not turn into it again. */
    unsetenv(child_args_env);
    ::testing::AddGlobalTestEnvironment(new child_program(main_fn, std::move(args)));
    return 1;
}

child_process::~child_process()
{
    kill();
}

bool child_process::start(const std::vector<std::string> &argv_in,
                          const std::vector<std::string> &env_in)
{
    // One child per object: a second start, or an empty argv, fails before anything is created.
    if (pid_ > 0 || argv_in.empty())
        return false;
    int out_pipe[2], err_pipe[2];
    // O_CLOEXEC keeps these pipes out of other children; the dup2 copies onto 1 and 2 do not carry
    // the flag, so they survive exec.
    if (pipe2(out_pipe, O_CLOEXEC))
        return false;
    if (pipe2(err_pipe, O_CLOEXEC)) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return false;
    }

    /* Everything the child needs is built before fork: it only execs. */
    std::vector<std::string> args = argv_in;
    std::vector<std::string> env = merged_environment(env_in);
    std::vector<char *> c_args = c_list(args);
    std::vector<char *> c_env = c_list(env);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        execve(c_args[0], c_args.data(), c_env.data());
        // Reached only when execve fails; _exit skips handlers and stdio buffers copied by fork,
        // and 127 is the shell's code for a command that could not run.
        _exit(127);
    }
    // The parent drops its write ends so the reader sees end of file once the child and any
    // children of its own have closed theirs.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (pid_ < 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        return false;
    }
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    reader_ = std::thread([this] { drain(); });
    return true;
}

bool child_process::start_self(const std::vector<std::string> &args,
                               const std::vector<std::string> &env,
                               const std::string &program_name, const std::string &exe)
{
    std::string packed = program_name;
    for (const std::string &a : args)
        packed += child_args_sep + a;
    std::vector<std::string> all_env = env;
    all_env.push_back(std::string(child_args_env) + "=" + packed);
    return start({exe.empty() ? child_process_self_exe() : exe, program_name}, all_env);
}

void child_process::drain()
{
    struct pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    int open_fds = 2;
    // POLLHUP and POLLERR count as readable so the remaining data and the final zero read are
    // still taken.
    while (open_fds > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof(buf));
            if (n > 0) {
                std::lock_guard<std::mutex> guard(lock_);
                (i == 0 ? out_ : err_).append(buf, n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_fds--;
            }
        }
    }
}

bool child_process::running()
{
    if (pid_ <= 0 || ended_)
        return false;
    int status;
    // With WNOHANG, waitpid returns 0 while the child lives, and that counts as running.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r != pid_)
        return true;
    // ended_ keeps later calls from waiting again on a pid already reaped.
    ended_ = true;
    if (WIFEXITED(status))
        exit_code_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        term_signal_ = WTERMSIG(status);
    /* The output ends with the process (or with its own children). */
    if (reader_.joinable())
        reader_.join();
    return false;
}

bool child_process::wait(int timeout_ms)
{
    // The deadline is scaled by test_ms, and the child is polled every 10 ms.
    long long deadline = now_ms() + test_ms(timeout_ms);
    while (running()) {
        if (now_ms() >= deadline)
            return false;
        usleep(10000);
    }
    // An object that never started a child reports false.
    return pid_ > 0;
}

std::string child_process::out()
{
    std::lock_guard<std::mutex> guard(lock_);
    return out_;
}

std::string child_process::err()
{
    std::lock_guard<std::mutex> guard(lock_);
    return err_;
}

void child_process::kill()
{
    if (running()) {
        ::kill(pid_, SIGKILL);
        // SIGKILL cannot be caught, so the wait normally reaps the child.
        wait(10000);
    }
    // Joined here as well so the destructor never leaves a joinable thread, which std::thread
    // would terminate on.
    if (reader_.joinable())
        reader_.join();
}
