#include "matte/matte_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/opts_refusal.h"

namespace {

/* Started by these tests, the test program is VeltroxMatteCreatorUI itself. */
[[maybe_unused]] const int as_program = child_process_main_if_asked(matte_main);

const char usage[] = "Usage:\n\t--hide-console\n--single-instance\n";

bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/* Options it does not take, and option files it cannot read, end it before
 * any window, after the reason and the usage: with 0 when the usage was
 * asked for, else with a failing status. */
TEST(MatteMain, RefusedCommandLinesPrintTheUsageWithTheirStatus)
{
    temp_dir dir("matte-nul");
    const std::string nul = opts_nul_file(dir, "--hide-console", "x");
    const struct {
        std::vector<std::string> args;
        std::string reason;
        int status;
    } cases[] = {
        {{"-h"}, "ERROR: Incorrect argument!\n", 0},
        {{"--help"}, "ERROR: Incorrect argument!\n", 0},
        {{"--hide-console", "--io=127.0.0.1:1"}, "ERROR: Incorrect argument!\n", 2},
        {{"/nonexistent/matte.opts"}, "opts_from_file: failed to open [/nonexistent/matte.opts]\n",
         2},
        /* Read to its NUL, the line would be a switch the file does not hold. */
        {{nul}, opts_nul_reason(nul), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        child_process p;
        ASSERT_TRUE(p.start_self(c.args, {}, "VeltroxMatteCreatorUI"));
        ASSERT_TRUE(p.wait(20000));
        EXPECT_EQ(p.exit_code(), c.status) << p.err();
        EXPECT_TRUE(ends_with(p.err(), c.reason + usage)) << p.err();
        EXPECT_TRUE(ends_with(p.out(), "\nVeltroxMatteCreatorUI-v1.2-343-g95bcf24\n")) << p.out();
        EXPECT_NE(p.err().find("/../share/VeltroxMatteCreatorUI/pixmaps/)"), std::string::npos);
    }
}

} // namespace
