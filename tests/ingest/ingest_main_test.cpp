/*
 * These tests start the ingest program as a child of the test binary itself, running as
 * VeltroxIngestUI under a fake NDI runtime. The child's program_main registers one fake preview
 * source for each --io option, then hands the untouched argv to ingest_main. The parent waits for
 * the child's window, matched by pid and exact title, and reads its stderr to check three things:
 * the debug preview lines, the report of presets past the table, and the exit status of refused
 * command lines.
 */
#include "ingest/ingest_main.h"
#include "platform/platform_window.h"
#include "tests/support/child_process.h"
#include "tests/support/opts_refusal.h"
#include "tests/support/ndi_fake_control.h"
#include "tests/support/net_ports.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

/* Started by these tests, the test program is VeltroxIngestUI itself, the
 * fake NDI runtime offering the preview source of every "--io" channel. */
int program_main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const size_t colon = a.rfind(':');
        if (a.rfind("--io=", 0) != 0 || colon == std::string::npos)
            continue;
        const std::string host = a.substr(5, colon - 5), port = a.substr(colon + 1);
        ndi_fake().add_source(("FAKE (VeltroxIO_" + port + ")").c_str(), (host + ":5961").c_str());
    }
    return ingest_main(argc, argv);
}

// This is evaluated during static initialisation, before gtest runs any test.
const int as_program = child_process_main_if_asked(program_main);

struct window_wanted {
    pid_t pid;
    std::string title;
};

bool has_window(window_wanted wanted)
{
    // The callback returns 1 only for a window of the wanted pid whose title matches exactly, and
    // has_window is true only when platform_window_foreach returns 1.
    auto match = [](const platform_window_info_t *w, void *cookie) -> int {
        window_wanted *want = static_cast<window_wanted *>(cookie);
        return w->pid == want->pid && want->title == w->title;
    };
    return platform_window_foreach(match, &wanted) == 1;
}

template <typename F> bool wait_until(F done, int timeout_ms)
{
    // Polls every 20 ms. A 20000 ms timeout gives up to 1000 polls plus one final check, so a
    // condition met during the last sleep still counts.
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (done())
            return true;
        usleep(20000);
    }
    return done();
}

/* The preview's receiver loop writes its lines only in debug mode. */
const char preview_debug_line[] = "capture_loop:";

struct program {
    child_process p;
    std::string title;

    explicit program(std::vector<std::string> more)
    {
        // The title carries this test process's pid and the count of extra arguments. The
        // "--debug" program and the quiet one of one test therefore end in "1" and "0", and
        // neither matches the other's window.
        title = "Ingest main " + std::to_string(getpid()) + " " + std::to_string(more.size());
        std::vector<std::string> args = {"--add-ingest=A", "--io=" + closed_hostport(),
                                         "--window-title=" + title};
        args.insert(args.end(), more.begin(), more.end());
        // The environment points the child's NDI runtime lookup at the fake directory.
        p.start_self(args, {"NDI_RUNTIME_DIR_V3=" + ndi_fake_dir()}, "VeltroxIngestUI");
    }
    bool shown() { return wait_until([this] { return has_window({p.pid(), title}); }, 20000); }
};

TEST(IngestMain, DebugTurnsThePreviewLinesOn)
{
    program debug({"--debug"});
    ASSERT_TRUE(debug.shown()) << debug.p.err();
    EXPECT_TRUE(wait_until(
        [&] { return debug.p.err().find(preview_debug_line) != std::string::npos; }, 20000))
        << debug.p.err();

    /* Without it the receiver captures as well and stays quiet. */
    program quiet({});
    ASSERT_TRUE(quiet.shown()) << quiet.p.err();
    ASSERT_TRUE(wait_until(
        [&] { return quiet.p.err().find("name match") != std::string::npos; }, 20000))
        << quiet.p.err();
    // Without this pause, checking right after "name match" could pass before the receiver had
    // captured anything.
    usleep(300000); /* some 50 ms captures */
    EXPECT_EQ(quiet.p.err().find(preview_debug_line), std::string::npos) << quiet.p.err();
}

/* A presets file past the table: the presets left out are named in a box
 * over the window at start, and the file stays as it was. */
TEST(IngestMain, PresetsPastTheTableAreToldAtStart)
{
    temp_dir dir;
    std::string text;
    for (int i = 0; i < 128; i++)
        text += "76543210/p" + std::to_string(i) + "\n";
    const std::string path = dir.write("presets.txt", text);
    ASSERT_FALSE(path.empty());

    program p({"--audio-map-presets=" + path});
    ASSERT_TRUE(p.shown()) << p.p.err();
    EXPECT_TRUE(wait_until([&] { return has_window({p.p.pid(), "Audio-map presets"}); }, 20000))
        << p.p.err();
    EXPECT_TRUE(wait_until(
        [&] {
            return p.p.err().find("2 past the table's 126 presets, not loaded but kept in the "
                                  "file: line 127 (p126), line 128 (p127)") != std::string::npos;
        },
        20000))
        << p.p.err();
    // The child is killed before the file is read, so the comparison sees the file after the
    // program can no longer write it.
    p.p.kill();
    EXPECT_EQ(dir.read("presets.txt"), text);
}

/* A refusal fails; help, and a command line that adds no sub-application,
 * end with 0. No window either way. */
TEST(IngestMain, RefusalEndsWithAFailingStatusAndNoWindow)
{
    temp_dir dir("ingest-nul");
    const std::string nul = opts_nul_file(dir, "--io=127.0.0.1:1930", "7");
    const std::string adds = dir.write("adds.opts", "--add-ingest=A\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string reason;
    } cases[] = {
        {{"--add-ingest=A", "--bogus"}, 2, "ERROR: Incorrect argument!\n"},
        {{"--add-ingest=A", "--help"}, 0, "ERROR: Incorrect argument!\n"},
        {{"--lib=127.0.0.1:1"}, 0, ""},
        {{adds, nul}, 2, opts_nul_reason(nul)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        child_process p;
        ASSERT_TRUE(p.start_self(c.args, {}, "VeltroxIngestUI"));
        ASSERT_TRUE(p.wait(20000));
        EXPECT_EQ(p.exit_code(), c.status) << p.err();
        // Every case must print its reason directly followed by the usage text. The "--lib" case
        // has an empty reason, so only "Usage:\n" is required.
        EXPECT_NE(p.err().find(c.reason + "Usage:\n"), std::string::npos) << p.err();
        EXPECT_EQ(p.err().find("=> main:main:100"), std::string::npos) << p.err();
    }
}

} // namespace
