#ifndef VELTROX_TEST_CHILD_PROCESS_H
#define VELTROX_TEST_CHILD_PROCESS_H

/* Runs a program as a separate process for tests of exit statuses, start-up
 * and anything that ends the process. A test program can stand in for the
 * program itself: the child is the test program started again, which turns
 * into the program before any test runs.
 *
 *     static const int as_program = child_process_main_if_asked(player2_main);
 *     ...
 *     child_process p;
 *     ASSERT_TRUE(p.start_self({"--io=127.0.0.1:1"}, {"TC_MODE=bogus"}));
 *     ASSERT_TRUE(p.wait(10000));
 *     EXPECT_EQ(p.exit_code(), 1);
 */

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

/* When this process was started by child_process::start_self, arranges for
 * main_fn to run with the arguments it was given before any test (once all
 * static objects exist), ending the process with its result, and returns 1;
 * otherwise returns 0. Meant for a static initialiser of a test file. */
int child_process_main_if_asked(int (*main_fn)(int argc, char **argv));

/* The full path of this test program. */
std::string child_process_self_exe();

class child_process {
public:
    child_process() = default;
    ~child_process(); /* kills a child that still runs */
    child_process(const child_process &) = delete;
    child_process &operator=(const child_process &) = delete;

    /* Starts argv[0] (a path) with argv; env adds or replaces "NAME=value"
     * entries of this process's environment. Standard output and error are
     * collected. */
    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});

    /* Starts this test program as the program of child_process_main_if_asked,
     * with args after argv[0] (argv[0] is program_name). A copy of the test
     * program may be named in exe instead. */
    bool start_self(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                    const std::string &program_name = "program", const std::string &exe = "");

    pid_t pid() const { return pid_; }

    /* Waits up to timeout_ms for the end; true once it has ended. */
    bool wait(int timeout_ms);
    bool running();

    /* The exit status, or -1 when a signal ended it (or it has not ended). */
    int exit_code() const { return exit_code_; }
    int term_signal() const { return term_signal_; }

    /* What it wrote so far. */
    std::string out();
    std::string err();

    void kill();

private:
    void drain();

    pid_t pid_ = -1;
    int exit_code_ = -1;
    int term_signal_ = 0;
    bool ended_ = false;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::mutex lock_;
    std::string out_;
    std::string err_;
    std::thread reader_;
};

#endif
