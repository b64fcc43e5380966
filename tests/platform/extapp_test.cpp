/*
 * Tests the external-program runner by starting this same test binary as the child. A static
 * initializer checks the process's own command line for the marker and, when it is there, runs
 * child_main in the chosen mode and exits before any test starts. child_run wraps one create, exec
 * and destroy cycle. It collects stdout and stderr through collect into sinks and times
 * extapp_exec, and an optional helper thread gets the context during the run so it can stop it.
 * The tests cover argument passing, command-line text, exit codes and signals, draining of output,
 * time limits, stdin feeding, inherited descriptors, and stopping, both direct and through a
 * wrapper script.
 */
#include "platform/extapp.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_time.h"

namespace {

/* Started with this marker as its first argument, the test program is the
 * child of the runner's tests: "--extapp-child MODE ARGS...". */
const char child_marker[] = "--extapp-child";

// Loops because write may write only part of the data. A failed or zero-byte write ends the child
// with 90, a code no mode returns.
void write_all(int fd, const std::string &data)
{
    for (size_t done = 0; done < data.size();) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0)
            _exit(90);
        done += n;
    }
}

// readlink does not NUL-terminate, so the returned length bounds the string. A descriptor that is
// not open reads as "closed".
std::string fd_target(int fd)
{
    char link[64], target[4096];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof(target) - 1);
    return n < 0 ? std::string("closed") : std::string(target, n);
}

// a[0] selects the mode, and the returned value becomes the child's exit status. An unknown mode
// returns 99, which the exit-code test expects.
int child_main(const std::vector<std::string> &a)
{
    const std::string &mode = a.at(0);
    // NUL separators let empty arguments and embedded newlines come back intact.
    if (mode == "args") { /* each argument NUL-terminated on stdout */
        std::string out;
        for (size_t i = 1; i < a.size(); i++)
            out += a[i] + '\0';
        write_all(1, out);
        return 0;
    }
    if (mode == "argc")
        return (int)a.size() - 1;
    if (mode == "exit")
        return atoi(a.at(1).c_str());
    // If the signal does not end the process, control falls through the later checks to return 99.
    if (mode == "raise")
        raise(atoi(a.at(1).c_str()));
    if (mode == "spew") { /* n bytes to stderr */
        write_all(2, std::string(atol(a.at(1).c_str()), 'e'));
        return 0;
    }
    if (mode == "sleep-ms") {
        usleep(atoi(a.at(1).c_str()) * 1000);
        return 0;
    }
    if (mode == "up-sleep-ms") { /* says it runs, then sleeps */
        write_all(1, "up");
        usleep(atoi(a.at(1).c_str()) * 1000);
        return 0;
    }
    // "deaf" is written only after SIGTERM is ignored, so a reader that has seen the word knows a
    // TERM will not end the child.
    if (mode == "deaf") { /* ignores SIGTERM, and says so once it does */
        signal(SIGTERM, SIG_IGN);
        write_all(1, "deaf");
        sleep(30);
        return 0;
    }
    // Reads until end of input or an error, then prints the total byte count, so "0" means stdin
    // ended at once.
    if (mode == "count-stdin") {
        char buf[4096];
        long total = 0;
        for (ssize_t n; (n = read(0, buf, sizeof(buf))) > 0;)
            total += n;
        write_all(1, std::to_string(total));
        return 0;
    }
    // Skips "." and "..", and the descriptor opendir itself holds, so only inherited descriptors
    // are listed.
    if (mode == "fds") { /* open descriptors, then where 0-2 lead, on stderr */
        std::string out;
        DIR *d = opendir("/proc/self/fd");
        for (struct dirent *e; d && (e = readdir(d));)
            if (e->d_name[0] != '.' && atoi(e->d_name) != dirfd(d))
                out += std::string(e->d_name) + " ";
        if (d)
            closedir(d);
        out += "| " + fd_target(0) + " " + fd_target(1);
        write_all(2, out);
        return 0;
    }
    return 99;
}

/* Becomes the child before any test when started as one. */
std::vector<std::string> own_argv()
{
    // /proc/self/cmdline separates arguments with NULs, so getline with '\0' splits them exactly,
    // spaces and all.
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> argv;
    for (std::string arg; std::getline(f, arg, '\0');)
        argv.push_back(arg);
    return argv;
}

// Runs during static initialization, before main and gtest, so the child never runs tests. _exit
// skips atexit handlers and static destructors. At least three entries are needed: the program,
// the marker and a mode.
[[maybe_unused]] const int as_child = [] {
    std::vector<std::string> argv = own_argv();
    if (argv.size() < 3 || argv[1] != child_marker)
        return 0;
    _exit(child_main(std::vector<std::string>(argv.begin() + 2, argv.end())));
}();

/* What a stream callback is given; `any` tells other threads that
 * something came. */
struct sink {
    std::string text;
    std::atomic<bool> any{false};
};

// Appends each chunk the runner delivers and raises `any`, which other threads poll to learn that
// output has begun.
int collect(void *cookie, int size, void *buffer)
{
    sink *s = static_cast<sink *>(cookie);
    s->text.append(static_cast<char *>(buffer), size);
    s->any = true;
    return 0;
}

// A monotonic clock, so a change of the wall clock cannot skew the run times measured.
long long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

/* One run of this program as the child, with its stdout and stderr (when
 * asked) collected and stdin from stdin_proc. */
struct child_run {
    sink out_sink, err_sink;
    std::string out, err;
    int result = 0;
    long long ms = 0;

    // The marker is put first so the program runs as the child. A NULL stdin_proc, or pipe_stdout
    // set to false, leaves that stream to the child as ours, as the descriptor test shows. The
    // c_str pointers stay valid because args outlives the exec.
    child_run(std::vector<std::string> args, int limit = 0,
              extapp_stdio_proc stdin_proc = NULL, void *stdin_cookie = NULL,
              bool pipe_stdout = true,
              std::function<void(ext_app_ctx *, const sink &out)> during = {})
    {
        args.insert(args.begin(), child_marker);
        std::vector<const char *> argv;
        for (const std::string &s : args)
            argv.push_back(s.c_str());
        argv.push_back(NULL);
        std::string self = child_process_self_exe();
        ext_app_ctx *ctx = extapp_create(self.c_str(), argv.data(), stdin_proc, stdin_cookie,
                                         pipe_stdout ? collect : NULL, &out_sink, collect,
                                         &err_sink);
        std::thread helper;
        // The helper starts before extapp_exec so it can act during the run. It is joined before
        // extapp_destroy, so it never uses a destroyed context.
        if (during)
            helper = std::thread(during, ctx, std::cref(out_sink));
        long long begin = now_ms();
        result = extapp_exec(ctx, limit);
        ms = now_ms() - begin;
        if (helper.joinable())
            helper.join();
        extapp_destroy(ctx);
        out = out_sink.text;
        err = err_sink.text;
    }
};

// Only parts ended by a NUL are kept, and text after the last NUL is dropped. For example, "a\0\0"
// gives {"a", ""}.
std::vector<std::string> split_nul(const std::string &s)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = s.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(s.substr(start, end - start));
    return parts;
}

TEST(Extapp, ArgumentsReachTheChildExactlyAsGiven)
{
    // Shell quoting, substitutions, separators and globs must arrive as literal text, and the
    // empty argument must arrive as well. This shows that no shell reads them.
    std::vector<std::string> args = {"a b",   "\"quoted\"", "$(touch /tmp/extapp-x)", "x; y",
                                     "-i",    "",           "'single'",               "back\\slash",
                                     "*.mov", "new\nline"};
    std::vector<std::string> with_mode = args;
    with_mode.insert(with_mode.begin(), "args");
    child_run run(with_mode);
    EXPECT_EQ(run.result, 0) << run.err;
    EXPECT_EQ(split_nul(run.out), args);
}

// Only words with a space are quoted, and embedded quotes are not escaped. For example, {"say
// \"hi\"", "", "c:\\x"} after "my app" gives "\"my app\" \"say \"hi\"\"  c:\\x", where the empty
// argument leaves two spaces. A tab does not count, as req_quote shows.
TEST(Extapp, CommandLineTextQuotesOnlyWordsWithSpaces)
{
    const struct {
        const char *app;
        std::vector<const char *> args;
        const char *text;
    } cases[] = {
        {"ffmpeg.exe", {"-i", "a path", "-y"}, "ffmpeg.exe -i \"a path\" -y"},
        {"my app", {"say \"hi\"", "", "c:\\x"}, "\"my app\" \"say \"hi\"\"  c:\\x"},
        {"ffmpeg", {}, "ffmpeg"},
    };
    for (const auto &c : cases) {
        std::vector<const char *> argv = c.args;
        argv.push_back(NULL);
        ext_app_ctx *ctx = extapp_create(c.app, argv.data(), NULL, NULL, NULL, NULL, NULL, NULL);
        EXPECT_STREQ(extapp_cmdline(ctx), c.text);
        extapp_destroy(ctx);
    }
    EXPECT_EQ(req_quote("a b"), 1);
    EXPECT_EQ(req_quote("a\tb"), 0);
}

// A normal exit gives its code. A death by signal gives 128 plus the signal number, as shells
// report it: SIGTERM is 15, so 143.
TEST(Extapp, ExitCodesAndStartFailures)
{
    const struct {
        std::vector<std::string> args;
        int result;
    } cases[] = {
        {{"exit", "0"}, 0},
        {{"exit", "3"}, 3},
        {{"raise", "15"}, 128 + 15},
        {{"no-such-mode"}, 99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(child_run(c.args).result, c.result);
    }

    const char *none[] = {NULL};
    ext_app_ctx *ctx = extapp_create("veltrox-no-such-program", none, NULL, NULL, NULL, NULL,
                                     NULL, NULL);
    // A program that cannot be started gives the negated errno, and extapp_err keeps the positive
    // value.
    EXPECT_EQ(extapp_exec(ctx, 0), -ENOENT);
    EXPECT_EQ(extapp_err(ctx), ENOENT);
    extapp_destroy(ctx);
    EXPECT_EQ(extapp_exec(NULL, 0), -1);
    EXPECT_EQ(extapp_destroy(NULL), -1);
}

TEST(Extapp, StandardErrorIsDrainedToTheEnd)
{
    const long mib = 1 << 20;
    // One MiB is more than a pipe usually buffers, so the child would block if stderr were not
    // read while the runner waits for it.
    child_run run({"spew", std::to_string(mib)});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ((long)run.err.size(), mib);
}

TEST(Extapp, TimeLimitKillsOnlyWhenGiven)
{
    /* Whole seconds: limit 1 strikes once the second after the next has
     * begun, so between 1 and 2 s (plus a poll). */
    child_run limited({"sleep-ms", "30000"}, 1);
    EXPECT_EQ(limited.result, -2);
    EXPECT_GE(limited.ms, 1000);
    EXPECT_LT(limited.ms, 2100 + test_ms(600));

    // A limit of 0 means none, so a 2.6 s child runs to its end.
    child_run unlimited({"sleep-ms", "2600"}, 0);
    EXPECT_EQ(unlimited.result, 0);
    EXPECT_GE(unlimited.ms, 2600);
}

/* Feeds a fixed number of bytes, then ends the input. */
struct feed {
    long left;
};

// Fills up to size bytes with 'i' and counts them off. Once nothing is left it returns 0, which
// ends the child's input.
int feed_proc(void *cookie, int size, void *buffer)
{
    feed *f = static_cast<feed *>(cookie);
    int n = f->left < size ? (int)f->left : size;
    memset(buffer, 'i', n);
    f->left -= n;
    return n;
}

TEST(Extapp, StandardInputEndsWhenTheCallbackGivesNothing)
{
    // With 0 bytes the child sees end of input at once and prints "0".
    for (long bytes : {0L, 10000L}) {
        feed f = {bytes};
        child_run run({"count-stdin"}, 0, feed_proc, &f);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.out, std::to_string(bytes));
    }
}

TEST(Extapp, ChildEndingBeforeItsInputDoesNotEndUs)
{
    /* The input never ends on its own: writes to the dead child fail. */
    feed endless = {1L << 60};
    // The child exits without reading. The test passes if this process survives and the run still
    // reports the child's exit code 0.
    child_run run({"exit", "0"}, 0, feed_proc, &endless);
    EXPECT_EQ(run.result, 0);
}

TEST(Extapp, ChildKeepsOnlyItsStandardStreams)
{
    /* A descriptor of ours without close-on-exec must not reach it. */
    int leaky = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);

    const struct {
        extapp_stdio_proc stdin_proc;
        bool pipe_stdout;
        std::string in, out;
    } cases[] = {
        {NULL, false, fd_target(0), fd_target(1)},
        {extapp_stdio_null, true, "/dev/null", "pipe:"},
    };
    for (const auto &c : cases) {
        child_run run({"fds"}, 0, c.stdin_proc, NULL, c.pipe_stdout);
        EXPECT_EQ(run.result, 0);
        std::string fds = run.err.substr(0, run.err.find('|'));
        // The child must have exactly descriptors 0, 1 and 2.
        EXPECT_EQ(fds, "0 1 2 ") << run.err;
        std::string links = run.err.substr(run.err.find('|') + 2);
        EXPECT_EQ(links.substr(0, c.in.size()), c.in) << links;
        EXPECT_NE(links.find(" " + c.out), std::string::npos) << links;
    }
    close(leaky);
}

TEST(Extapp, StopEndsTheRunWithTermThenKill)
{
    // A sleeping child ends on SIGTERM (128+15). The deaf one outlasts it and ends only on SIGKILL
    // (128+9).
    const struct {
        const char *mode;
        bool wait_word;
        int result;
    } cases[] = {
        {"sleep-ms", false, 128 + SIGTERM},
        {"deaf", true, 128 + SIGKILL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        child_run run({c.mode, "30000"}, 0, NULL, NULL, true,
                      [&c](ext_app_ctx *ctx, const sink &out) {
                          /* The deaf one must have stopped listening first. */
                          for (int ms = 0; c.wait_word && !out.any && ms < 10000; ms += 10)
                              usleep(10000);
                          // A short pause so the child is inside its sleep when the stop arrives.
                          usleep(100000);
                          extapp_stop(ctx, 500);
                      });
        EXPECT_EQ(run.result, c.result);
        // Run time well below the child's 30 s shows the stop, not the sleep's end, finished the
        // run.
        EXPECT_LT(run.ms, test_ms(5000)) << "stopped, not run out";
    }
}

/* A wrapper script that starts the real program and waits for it: a stop
 * ends both, also one that ignores SIGTERM, so the pipes it holds close. */
TEST(Extapp, StopEndsWhatAWrapperStarted)
{
    temp_dir dir("extapp-wrap");
    for (const char *mode : {"up-sleep-ms", "deaf"}) {
        SCOPED_TRACE(mode);
        // The script runs through its shebang, with the child's path single-quoted, and it waits
        // for the child because the child is not exec'd in its place.
        std::string script = dir.write("wrapper", "#!/bin/sh\n'" + child_process_self_exe() +
                                                      "' " + child_marker + " " + mode +
                                                      " 30000\n");
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        sink out, err;
        // A NULL argument list is accepted, so the script runs with no arguments.
        ext_app_ctx *ctx = extapp_create(script.c_str(), NULL, extapp_stdio_null, NULL, collect,
                                         &out, collect, &err);
        std::atomic<long long> stopped_at{0};
        std::thread stopper([&] {
            for (int ms = 0; !out.any && ms < 10000; ms += 10)
                usleep(10000);
            // Taken just before the stop, so ms below measures from the stop to extapp_exec's
            // return.
            stopped_at = now_ms();
            extapp_stop(ctx, 500);
        });
        int result = extapp_exec(ctx, 0);
        long long ms = now_ms() - stopped_at;
        stopper.join();
        extapp_destroy(ctx);
        EXPECT_EQ(out.text, std::string(mode) == "deaf" ? "deaf" : "up");
        // Both modes report SIGTERM, the signal that ended the wrapper, even when the child
        // ignored it.
        EXPECT_EQ(result, 128 + SIGTERM);
        EXPECT_LT(ms, test_ms(5000)) << "stopped, not run out";
    }
}

TEST(Extapp, OneCallSplitsItsCommandLineWithoutAShell)
{
    std::string self = child_process_self_exe();
    std::string line = "'" + self + "' " + child_marker + " argc 'a b' \"c d\" ';' '$(x)' e\\ f";
    // Without an app, the first word of the line is the program. Quotes and a backslash group
    // words, and ';' and '$(x)' stay literal, which gives the five arguments counted.
    EXPECT_EQ(extapp(NULL, line.c_str(), 0), 5);
    // When an app is given, it is what runs: the first word "anything" does not stop the child
    // from exiting with 4.
    EXPECT_EQ(extapp(self.c_str(), ("anything " + std::string(child_marker) + " exit 4").c_str(),
                     0),
              4);
    // A missing program and an unbalanced quote both give -1.
    EXPECT_EQ(extapp(NULL, "veltrox-no-such-program", 0), -1);
    EXPECT_EQ(extapp(NULL, "'unbalanced", 0), -1);
}

} // namespace
