/*
 * Runs the player program as child processes of this test binary and checks their exit codes,
 * stderr and stdout text, and the windows they show. Each test starts a copy with start_self,
 * passing arguments and environment, then either waits for it to end or polls the window list for
 * its pid and title every 20 ms. Refused options are expected to end with status 2 followed by the
 * usage text, and help or a missing channel with 0. Window titles carry the test's pid, so that
 * windows from other runs never match.
 */
#include "player2/player2_main.h"
#include "tests/support/net_ports.h"
#include "platform/platform_window.h"
#include "tests/sim/sim_server.h"
#include "tests/support/child_process.h"
#include "tests/support/opts_refusal.h"
#include "tests/support/ndi_fake_control.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

/* Started by these tests, the test program is VeltroxPlayer2UI itself. */
const int as_program = child_process_main_if_asked(player2_main);

// The exact usage text. Tests compare the end of stderr against it, so any change to the program's
// usage lines has to be made here too.
const char usage[] = "Usage:\n"
                     "\t--lib=<HOST:PORT>  Library instance connection: Host:port\n"
                     "\t--io=<HOST:PORT>   Player instance connection: Host:port\n";

bool ends_with(const std::string &s, const std::string &tail)
{
    // The size check comes first so the subtraction cannot wrap. For example, s "abc" and tail
    // "bc" compare s from offset 1 for 2 bytes, giving 0 and so true.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Passed through the foreach cookie as a void pointer, so it must stay alive for the whole walk
// over the windows.
struct window_wanted {
    pid_t pid;
    // An empty title matches any window of the pid, which the single-instance test uses to catch a
    // window of any title.
    std::string title; /* empty: any */
};

bool has_window(window_wanted wanted)
{
    // Returns 1 for a window whose pid matches and whose title matches, or for any title if none
    // is wanted.
    auto match = [](const platform_window_info_t *w, void *cookie) -> int {
        window_wanted *want = static_cast<window_wanted *>(cookie);
        return w->pid == want->pid && (want->title.empty() || want->title == w->title);
    };
    // Found only when the foreach call returns exactly 1.
    return platform_window_foreach(match, &wanted) == 1;
}

bool wait_for_window(pid_t pid, const std::string &title, int timeout_ms)
{
    // Polls every 20 ms, so a 20000 ms timeout allows up to 1000 checks before giving up.
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (has_window({pid, title}))
            return true;
        usleep(20000);
    }
    return false;
}

// An unknown TC_MODE value has to end with status 1 and this one stderr line, before any
// connection to the given channel is made.
TEST(Player2Main, InvalidTimecodeModeEndsWithOne)
{
    child_process p;
    ASSERT_TRUE(p.start_self({"--io=127.0.0.1:1"}, {"TC_MODE=bogus"}, "VeltroxPlayer2UI"));
    ASSERT_TRUE(p.wait(20000));
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_EQ(p.err(), "Failed to set timecode mode\n");
}

// Only a library connection and no --io channel: the program prints the usage and ends with 0,
// with no ERROR line.
TEST(Player2Main, WithoutChannelPrintsUsageAndEndsWithZero)
{
    child_process p;
    ASSERT_TRUE(p.start_self({"--lib=127.0.0.1:1"}, {"TC_MODE=ntsc"}, "VeltroxPlayer2UI"));
    ASSERT_TRUE(p.wait(20000));
    EXPECT_EQ(p.exit_code(), 0) << p.err();
    EXPECT_TRUE(ends_with(p.err(), usage)) << p.err();
    EXPECT_EQ(p.err().find("ERROR"), std::string::npos);
    /* (The test program's own lines come first.) */
    EXPECT_TRUE(ends_with(p.out(), "\nVeltroxPlayer2UI-v1.2-343-g95bcf24\n")) << p.out();
    // The trailing ")" checks that each logged path ends right after its relative folder.
    EXPECT_NE(p.err().find("bindtextdomain("), std::string::npos);
    EXPECT_NE(p.err().find("/../share/locale/)"), std::string::npos);
    EXPECT_NE(p.err().find("/../share/VeltroxPlayer2UI/pixmaps/)"), std::string::npos);
}

/* A 253-byte host name and a port: its URL does not fit its 260-byte field. */
const std::string long_server = std::string(253, 'h') + ":19307";
// The address is 253 + 6 = 259 bytes, over the 247 allowed. The error quotes only its first 64
// bytes followed by "...".
const std::string server_refused = "ERROR: server address longer than 247 bytes [" +
                                   long_server.substr(0, 64) + "...]\n";

/* A refusal ends with a failing status. */
TEST(Player2Main, RefusedOptionPrintsErrorThenUsage)
{
    // An oversized address yields two error lines, the length one and then the generic one, before
    // the usage.
    const std::string unfit = server_refused + "ERROR: Incorrect argument!\n";
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        /* A server address that would be cut into another. */
        {{"--io=" + long_server}, unfit},
        {{"--io=127.0.0.1:1", "--lib=" + long_server}, unfit},
        {{"--io=127.0.0.1:1", "--io-preview=" + long_server}, unfit},
        {{"--io=127.0.0.1:1", "--no-such-option"}, "ERROR: Incorrect argument!\n"},
        {{"--io=127.0.0.1:1", "--io=127.0.0.1:2", "--io=127.0.0.1:3", "--io=127.0.0.1:4",
          "--io=127.0.0.1:5"},
         "ERROR: too many --io options, at most 4 channels [127.0.0.1:5]\n"},
    };
    for (const auto &c : cases) {
        // Labels a failing case by the start of its expected error.
        SCOPED_TRACE(c.error.substr(0, 40));
        child_process p;
        ASSERT_TRUE(p.start_self(c.args, {}, "VeltroxPlayer2UI"));
        ASSERT_TRUE(p.wait(20000));
        // Every refusal in the table must end with status 2.
        EXPECT_EQ(p.exit_code(), 2) << p.err();
        // The error must sit directly before the usage, at the very end of stderr.
        EXPECT_TRUE(ends_with(p.err(), c.error + usage)) << p.err();
    }
}

/* "--io=HOST:PORT", NUL, "7" read up to its NUL would drive the server of
 * the cut port (stop, cue, play): the file is refused with the usage and a
 * failing status, and that server never hears from the program; the usage
 * asked for still ends with 0. */
TEST(Player2Main, OptionFileLineWithANulByteIsRefused)
{
    // A simulated server whose call log proves the program never reached it.
    sim::server cut;
    ASSERT_TRUE(cut.start());
    temp_dir dir("player2-nul");
    // A line holding "--io=HOST:PORT", a NUL byte, then "7".
    const std::string nul = opts_nul_file(dir, "--io=" + cut.hostport(), "7");
    const std::string io = dir.write("io.opts", "--io=" + cut.hostport() + "\n");
    // Each case gives a name, the arguments, the expected status and the expected error. The help
    // case still prints the generic error line, but ends with 0.
    expect_opts_refusals("VeltroxPlayer2UI", usage,
                         {
                             {"NUL line", {nul}, 2, opts_nul_reason(nul)},
                             {"NUL line after a good file", {io, nul}, 2, opts_nul_reason(nul)},
                             {"help", {"--io=" + cut.hostport(), "--help"}, 0,
                              "ERROR: Incorrect argument!\n"},
                         });
    // gtest streams the message only on failure, so front() is read only when the log is not
    // empty.
    EXPECT_TRUE(cut.calls().empty()) << cut.calls().size() << " calls, the first "
                                     << cut.calls().front().method;
}

/* The NDI runtime is optional: the program starts, shows its window and ends
 * cleanly with it and without it. */
TEST(Player2Main, RunsWithAndWithoutNdiRuntime)
{
    const struct {
        std::string dir;
        const char *line;
    } cases[] = {
        {ndi_fake_dir(), "p_NDILib="},
        {"", "veltrox_io_preview_init: NDI runtime not installed, visit README.md"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The second case sets the variable to an empty value rather than leaving it unset.
        const std::string env = "NDI_RUNTIME_DIR_V3=" + c.dir;
        // This local shadows the file-scope usage text inside the loop.
        child_process usage;
        ASSERT_TRUE(usage.start_self({"--lib=127.0.0.1:1"}, {env}, "VeltroxPlayer2UI"));
        ASSERT_TRUE(usage.wait(20000));
        EXPECT_EQ(usage.exit_code(), 0) << usage.err();
        EXPECT_NE(usage.err().find(c.line), std::string::npos) << usage.err();

        child_process windowed;
        const std::string title = "Player2 NDI " + std::to_string(getpid());
        // A closed port as the channel lets the window come up without a live server.
        ASSERT_TRUE(windowed.start_self({"--io=" + closed_hostport(), "--window-title=" + title},
                                        {env}, "VeltroxPlayer2UI"));
        EXPECT_TRUE(wait_for_window(windowed.pid(), title, 20000)) << windowed.err();
    }
}

TEST(Player2Main, StartsWithAudioMapPresetsAndLeavesTheFile)
{
    // mkstemp replaces the six X's and returns an open descriptor, which is closed once the text
    // is written.
    char path[] = "/tmp/veltrox-presets-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    /* Lines a rewrite would change: CRLF, no "/", an empty title. */
    const std::string text = "10234567/Swap left\r\nno slash\n\n76543210/\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    close(fd);

    const std::string title = "Player2 presets " + std::to_string(getpid());
    child_process p;
    ASSERT_TRUE(p.start_self({"--io=" + closed_hostport(), "--window-title=" + title,
                              std::string("--audio-map-presets=") + path},
                             {}, "VeltroxPlayer2UI"));
    EXPECT_TRUE(wait_for_window(p.pid(), title, 20000)) << p.err();
    /* The skipped line is told in a box over the window. */
    EXPECT_TRUE(wait_for_window(p.pid(), "Audio-map presets", 20000)) << p.err();
    const std::string named = "1 skipped, without a \"/\" between map and title: line 2";
    bool logged = false;
    // Stderr arrives while the copy runs, so it is polled every 20 ms for up to 20000 ms.
    for (int waited = 0; !logged && waited < 20000; waited += 20) {
        logged = p.err().find(named) != std::string::npos;
        if (!logged)
            usleep(20000);
    }
    EXPECT_TRUE(logged) << p.err();
    EXPECT_EQ(p.err().find("Incorrect argument"), std::string::npos) << p.err();
    // The copy is ended before the file is read back, so a rewrite made while it ran would already
    // be on disk.
    p.kill();

    char back[256] = "";
    FILE *f = fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is 255 bytes plus a NUL, far more than the 40-byte text, so a grown file would
    // also show up as a mismatch.
    size_t n = fread(back, 1, sizeof(back) - 1, f);
    fclose(f);
    unlink(path);
    // Byte for byte: the CRLF, the skipped line and the empty title must all survive.
    EXPECT_EQ(std::string(back, n), text);
}

/* Two copies side by side; the first one's title is unique to this test. */
class SingleInstance : public ::testing::Test {
protected:
    // The first copy must have shown its window before a test starts, so a second copy can find
    // it.
    void SetUp() override
    {
        title_ = "Player2 single " + std::to_string(getpid());
        io_ = "--io=" + closed_hostport();
        ASSERT_TRUE(first_.start_self({io_, "--window-title=" + title_}, {}, "VeltroxPlayer2UI"));
        ASSERT_TRUE(wait_for_window(first_.pid(), title_, 20000)) << first_.err();
    }

    std::string title_;
    // The same closed-port channel is reused by the second copy.
    std::string io_;
    child_process first_;
};

// Same title and --single-instance: the second copy hands over to the first, logs "Will switch!"
// and ends with 0 without ever showing a window.
TEST_F(SingleInstance, SecondCopyEndsWithoutShowingAWindow)
{
    child_process second;
    ASSERT_TRUE(second.start_self({io_, "--single-instance", "--window-title=" + title_}, {},
                                  "VeltroxPlayer2UI"));
    bool shown = false;
    // Checks every 10 ms while the copy runs, up to 20000 ms, so a window shown only briefly is
    // still caught.
    for (int waited = 0; second.running() && waited < 20000; waited += 10) {
        shown = shown || has_window({second.pid(), ""});
        usleep(10000);
    }
    // The loop can also end on its time limit, so the copy is given one more second to exit.
    ASSERT_TRUE(second.wait(1000));
    EXPECT_EQ(second.exit_code(), 0) << second.err();
    EXPECT_FALSE(shown);
    EXPECT_NE(second.err().find("Will switch!"), std::string::npos) << second.err();
    EXPECT_TRUE(first_.running());
}

TEST_F(SingleInstance, CopyWithAnotherTitleStarts)
{
    // A different title counts as a different instance, so this copy starts normally.
    std::string other = title_ + " B";
    child_process second;
    ASSERT_TRUE(second.start_self({io_, "--single-instance", "--window-title=" + other}, {},
                                  "VeltroxPlayer2UI"));
    EXPECT_TRUE(wait_for_window(second.pid(), other, 20000)) << second.err();
    EXPECT_TRUE(second.running());
    EXPECT_EQ(second.err().find("Will switch!"), std::string::npos);
}

} // namespace
