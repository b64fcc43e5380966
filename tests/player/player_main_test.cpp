// VeltroxPlayerUI's main as a process: its banner, and the command line it
// refuses, the metadata lookup options of the sibling program among them.

#include "player/player_main.h"
#include "tests/support/child_process.h"
#include "tests/support/opts_refusal.h"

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

/* A 253-byte host name and a port: its URL does not fit its 260-byte field. */
const std::string long_server = std::string(253, 'h') + ":19307";
const std::string server_refused = "ERROR: server address longer than 247 bytes [" +
                                   long_server.substr(0, 64) + "...]\n";

/* A refusal ends with a failing status; a command line that parses but
 * names no channel, or asks for the usage, with 0. */
TEST(PlayerMain, RefusedOptionsPrintTheErrorThenTheUsage)
{
    const std::string unfit = server_refused + "ERROR: Incorrect argument!\n";
    temp_dir dir("player-nul");
    const std::string nul = opts_nul_file(dir, "--io=127.0.0.1:1930", "7");
    const struct {
        std::vector<std::string> args;
        std::string error;
        int status;
    } cases[] = {
        {{"--io=127.0.0.1:1", "--whois-method=2"}, "ERROR: Incorrect argument!\n", 2},
        {{"--io=127.0.0.1:1", "--whois-arg-0=x"}, "ERROR: Incorrect argument!\n", 2},
        {{"--lib=127.0.0.1:1"}, "", 0}, // no channel: the usage alone
        {{"--io=127.0.0.1:1", "--help"}, "ERROR: Incorrect argument!\n", 0},
        {{"-h"}, "ERROR: Incorrect argument!\n", 0},
        /* A server address that would be cut into another. */
        {{"--io=" + long_server}, unfit, 2},
        {{"--io=127.0.0.1:1", "--lib=" + long_server}, unfit, 2},
        {{"--io=127.0.0.1:1", "--io-preview=" + long_server}, unfit, 2},
        {{nul}, opts_nul_reason(nul), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back().substr(0, 16));
        child_process p;
        ASSERT_TRUE(p.start_self(c.args, {}, "VeltroxPlayerUI"));
        ASSERT_TRUE(p.wait(20000));
        EXPECT_EQ(p.exit_code(), c.status) << p.err();
        EXPECT_TRUE(ends_with(p.err(), c.error + usage)) << p.err();
        EXPECT_TRUE(ends_with(p.out(), "\nVeltroxPlayerUI-v1.2-343-g95bcf24\n")) << p.out();
        EXPECT_NE(p.err().find("/../share/VeltroxPlayerUI/pixmaps/)"), std::string::npos);
    }
}

} // namespace
