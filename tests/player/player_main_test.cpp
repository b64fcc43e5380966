// VeltroxPlayerUI's main as a process: its banner, and the command line it
// refuses, the metadata lookup options of the sibling program among them.

#include "player/player_main.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/* Started by these tests, the test program is VeltroxPlayerUI itself. */
const int as_program = child_process_main_if_asked(player_main);

const char usage[] = "Usage:\n"
                     "\t--lib=<HOST:PORT>  Library instance connection: Host:port\n"
                     "\t--io=<HOST:PORT>   Player instance connection: Host:port\n";

bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(PlayerMain, RefusedOptionsPrintTheErrorThenTheUsage)
{
    const struct {
        std::vector<std::string> args;
        const char *error;
    } cases[] = {
        {{"--io=127.0.0.1:1", "--whois-method=2"}, "ERROR: Incorrect argument!\n"},
        {{"--io=127.0.0.1:1", "--whois-arg-0=x"}, "ERROR: Incorrect argument!\n"},
        {{"--lib=127.0.0.1:1"}, ""}, // no channel: the usage alone
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        child_process p;
        ASSERT_TRUE(p.start_self(c.args, {}, "VeltroxPlayerUI"));
        ASSERT_TRUE(p.wait(20000));
        EXPECT_EQ(p.exit_code(), 0) << p.err();
        EXPECT_TRUE(ends_with(p.err(), std::string(c.error) + usage)) << p.err();
        EXPECT_TRUE(ends_with(p.out(), "\nVeltroxPlayerUI-v1.2-343-g95bcf24\n")) << p.out();
        EXPECT_NE(p.err().find("/../share/VeltroxPlayerUI/pixmaps/)"), std::string::npos);
    }
}

} // namespace
