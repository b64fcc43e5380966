/*
 * Helpers for tests that run a program as a child of itself and check that it refuses a command
 * line with the expected status and message.
 */
#include "tests/support/opts_refusal.h"

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

std::string opts_nul_file(const temp_dir &dir, const std::string &head, const std::string &tail)
{
    return dir.write("nul.opts", head + std::string(1, '\0') + tail + "\n");
}

std::string opts_nul_reason(const std::string &file)
{
    return "opts_from_file: NUL byte in line 1 of [" + file + "]\n";
}

void expect_opts_refusals(const std::string &program, const std::string &usage,
                          const std::vector<opts_refusal_case> &cases,
                          const std::vector<std::string> &env)
{
    for (const opts_refusal_case &c : cases) {
        SCOPED_TRACE(c.what);
        child_process p;
        // An ASSERT failure returns from this function, so later cases are not run.
        ASSERT_TRUE(p.start_self(c.args, env, program));
        ASSERT_TRUE(p.wait(30000)) << "still running: " << p.err();
        EXPECT_EQ(p.exit_code(), c.status) << p.err();
        // Matching reason and usage as one string also checks that the reason comes directly
        // before the usage.
        EXPECT_NE(p.err().find(c.reason + usage), std::string::npos) << p.err();
    }
}
