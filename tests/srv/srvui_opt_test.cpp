#include "srv/instance_opt.h"
#include "srv/srvui_main.h"

#include "tests/sim/sim_server.h"
#include "tests/support/command_line.h"
#include "tests/support/child_process.h"
#include "tests/support/opts_refusal.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

/* Started by these tests, the test program is VeltroxSrvUI itself. */
const int as_program = child_process_main_if_asked(srvui_main);

const char usage[] = "Usage:\n\t--io=<HOST:PORT>   Player instance connection: Host:port\n";

int parse(instance_t *app, std::vector<std::string> args)
{
    command_line cl("VeltroxSrvUI", std::move(args));
    stderr_capture quiet;
    return instance_opt(cl.argc(), cl.argv(), app);
}

TEST(SrvuiOptions, IoGivesTheUrlAndThePreviewSource)
{
    instance_t app = {};
    ASSERT_EQ(parse(&app, {"--io=10.0.0.5:9100", "--title", "Studio 1", "--show-console"}), 0);
    EXPECT_STREQ(app.srv.host, "10.0.0.5:9100");
    EXPECT_STREQ(app.srv.url, "http://10.0.0.5:9100/RPC2");
    EXPECT_STREQ(app.title, "Studio 1");
    EXPECT_EQ(app.f_show_console, 1);
    EXPECT_EQ(app.preview.host[0], 0);

    static const struct {
        const char *io, *host, *name;
    } cases[] = {
        {"10.0.0.5:9100", "10.0.0.5", "VeltroxIO_9100"},
        {"studio", "studio", ""}, /* no port: no source name */
        {"", "", ""},
    };
    for (const auto &c : cases) {
        char host[260], name[128];
        instance_preview_source(c.io, host, sizeof(host), name, sizeof(name));
        EXPECT_STREQ(host, c.host) << c.io;
        EXPECT_STREQ(name, c.name) << c.io;
    }
}

TEST(SrvuiOptions, OptionFileSetsThePreviewChannel)
{
    std::string file = testing::TempDir() + "srvui_opts_" + std::to_string(getpid());
    std::ofstream(file) << "# trimming\n--io-preview=10.0.0.6:9200\n";
    instance_t app = {};
    EXPECT_EQ(parse(&app, {"--io=10.0.0.5:9100", file}), 0);
    EXPECT_STREQ(app.preview.host, "10.0.0.6:9200");
    EXPECT_STREQ(app.preview.url, "http://10.0.0.6:9200/RPC2");
    EXPECT_STREQ(app.srv.url, "http://10.0.0.5:9100/RPC2");

    instance_t bad = {};
    EXPECT_NE(parse(&bad, {file + ".missing"}), 0);
    EXPECT_NE(parse(&bad, {"--bogus"}), 0);
    unlink(file.c_str());
}

/* A 253-byte host name and a port: its URL does not fit its 260-byte field. */
const std::string long_server = std::string(253, 'h') + ":19307";
const std::string server_refused = "ERROR: server address longer than 247 bytes [" +
                                   long_server.substr(0, 64) + "...]\n";

/* Help, an unknown option, and a server address that would be cut into
 * another: the usage; help ends with 0, a refusal with a failing status. */
TEST(SrvuiOptions, HelpAndRefusalsPrintTheUsageWithTheirStatus)
{
    const struct {
        std::string arg, error;
        int status;
    } cases[] = {
        {"-h", "", 0},
        {"--help", "", 0},
        {"--unknown", "", 2},
        {"--io=" + long_server, server_refused, 2},
        {"--io-preview=" + long_server, server_refused, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg.substr(0, 12));
        child_process p;
        ASSERT_TRUE(p.start_self({c.arg}, {"ASAN_OPTIONS=detect_leaks=0"}));
        ASSERT_TRUE(p.wait(20000));
        EXPECT_EQ(p.exit_code(), c.status);
        std::string err = p.err();
        EXPECT_NE(err.find(c.error + "ERROR: Incorrect argument!\n" + usage), std::string::npos)
            << err;
    }
}

/* "--io=HOST:PORT", NUL, "7" read up to its NUL would drive the server of
 * the cut port: the file is refused with the usage and a failing status,
 * and that server never hears from the program. */
TEST(SrvuiOptions, OptionFileLineWithANulByteIsRefused)
{
    sim::server cut;
    ASSERT_TRUE(cut.start());
    temp_dir dir("srvui-nul");
    const std::string nul = opts_nul_file(dir, "--io=" + cut.hostport(), "7");
    const std::string good = dir.write("good.opts", "--title=Studio\n");
    expect_opts_refusals("VeltroxSrvUI", usage,
                         {
                             {"NUL line", {nul}, 2, opts_nul_reason(nul)},
                             {"NUL line after a good file", {good, nul}, 2, opts_nul_reason(nul)},
                             {"missing file", {dir.file("none.opts")}, 2,
                              "opts_from_file: failed to open [" + dir.file("none.opts") + "]\n"},
                         },
                         {"ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_TRUE(cut.calls().empty()) << cut.calls().size() << " calls, the first "
                                     << cut.calls().front().method;
}

TEST(SrvuiOptions, InvalidTimecodeModeEndsWithOne)
{
    child_process p;
    ASSERT_TRUE(p.start_self({"--io=127.0.0.1:1"}, {"TC_MODE=bogus"}));
    ASSERT_TRUE(p.wait(20000));
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_NE(p.err().find("Failed to set timecode mode"), std::string::npos);
}

} // namespace
