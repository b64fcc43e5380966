#ifndef VELTROX_TEST_OPTS_REFUSAL_H
#define VELTROX_TEST_OPTS_REFUSAL_H

/* Command lines a program refuses, each run as the program itself
 * (child_process::start_self, so the test file names the program's main
 * with child_process_main_if_asked): the exit status, and the reason
 * followed by the usage on standard error.
 *
 *     std::vector<opts_refusal_case> cases = {
 *         {"help", {"--help"}, 0, "ERROR: Incorrect argument!\n"},
 *         {"NUL line", {opts_nul_file(dir, "--io=127.0.0.1:1930", "7")}, 2, nul_reason},
 *     };
 *     expect_opts_refusals("VeltroxSrvUI", usage, cases);
 */

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct opts_refusal_case {
    const char *what;
    std::vector<std::string> args;
    int status;
    std::string reason; /* what stands right before the usage */
};

/* An option file in dir holding one line: head, a NUL byte, tail. */
std::string opts_nul_file(const temp_dir &dir, const std::string &head, const std::string &tail);

/* The line an option file with a NUL byte on its first line is refused with. */
std::string opts_nul_reason(const std::string &file);

/* Runs every case as program (env added to the environment) and checks it
 * ends with its status, the reason and the usage written. */
void expect_opts_refusals(const std::string &program, const std::string &usage,
                          const std::vector<opts_refusal_case> &cases,
                          const std::vector<std::string> &env = {});

#endif
