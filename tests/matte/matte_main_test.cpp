#include "matte/matte_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

/* Started by these tests, the test program is VeltroxMatteCreatorUI itself. */
[[maybe_unused]] const int as_program = child_process_main_if_asked(matte_main);

const char usage[] = "Usage:\n\t--hide-console\n--single-instance\n";

bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/* Options it does not take, and option files it cannot read, end it with
 * status 0 before any window, after the reason and the usage. */
TEST(MatteMain, RefusedCommandLinesPrintTheUsageAndEndWithZero)
{
    const struct {
        std::vector<std::string> args;
        const char *reason;
    } cases[] = {
        {{"-h"}, "ERROR: Incorrect argument!\n"},
        {{"--help"}, "ERROR: Incorrect argument!\n"},
        {{"--hide-console", "--io=127.0.0.1:1"}, "ERROR: Incorrect argument!\n"},
        {{"/nonexistent/matte.opts"}, "opts_from_file: failed to open [/nonexistent/matte.opts]\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        child_process p;
        ASSERT_TRUE(p.start_self(c.args, {}, "VeltroxMatteCreatorUI"));
        ASSERT_TRUE(p.wait(20000));
        EXPECT_EQ(p.exit_code(), 0) << p.err();
        EXPECT_TRUE(ends_with(p.err(), std::string(c.reason) + usage)) << p.err();
        EXPECT_TRUE(ends_with(p.out(), "\nVeltroxMatteCreatorUI-v1.2-343-g95bcf24\n")) << p.out();
        EXPECT_NE(p.err().find("/../share/VeltroxMatteCreatorUI/pixmaps/)"), std::string::npos);
    }
}

} // namespace
