#ifndef VELTROX_TESTS_MATTE_FIXTURE_H
#define VELTROX_TESTS_MATTE_FIXTURE_H

/* VeltroxMatteCreatorUI run in the test process as main runs it:
 * instance_create, show, instance_init, the main loop, the two-staged
 * close, instance_release, instance_destroy. The test thread is the GTK
 * thread and holds the GDK lock between pumps.
 *
 *     TEST_F(MatteWindowTest, ...) {
 *         fake_ffmpeg ffmpeg;                 a recorder first on PATH
 *         start();
 *         type_into(UI_ENTRY_INPUT, source);
 *         press(UI_BTN_KEY_START);
 *         ASSERT_TRUE(wait_idle());
 *         EXPECT_EQ(ffmpeg.args().size(), 26u);
 *     }
 *
 * A fake ffmpeg is this test program under the name "ffmpeg" (a link in a
 * folder put first on PATH): started so, it records its arguments and where
 * its standard input leads, writes the text asked for to its standard error
 * and ends with the exit code asked for. */

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "common/ui_gtk_thread.h"
#include "matte/instance.h"
#include "tests/support/command_line.h"
#include "tests/support/child_process.h"
#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"
#include "tests/support/temp_dir.h"

namespace matte_test {

inline const char fake_dir_env[] = "MATTE_FAKE_FFMPEG_DIR";
inline const char fake_exit_env[] = "MATTE_FAKE_FFMPEG_EXIT";
inline const char fake_stderr_env[] = "MATTE_FAKE_FFMPEG_STDERR";
/* The argument positions (after the name, from 1) of the files it writes
 * "partial" into before it ends, as "15 26" (the KEY/MATTE and the FILL). */
inline const char fake_writes_env[] = "MATTE_FAKE_FFMPEG_WRITES";
/* Set: after writing, it notes "waiting" in its folder and runs until it
 * is ended, as a long run that the operator stops. */
inline const char fake_wait_env[] = "MATTE_FAKE_FFMPEG_WAIT";
/* Set: after writing, it notes "waiting" in its folder and ends (with the
 * exit code asked for) only once a file "go" is there: a test arranges what
 * it needs while the run is known to be under way. */
inline const char fake_hold_env[] = "MATTE_FAKE_FFMPEG_HOLD";

inline std::vector<std::string> read_nul_list(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> list;
    for (std::string item; std::getline(f, item, '\0');)
        list.push_back(item);
    return list;
}

inline std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

/* The fake ffmpeg's whole run, when this process was started as one. */
inline int fake_ffmpeg_main_if_asked(void)
{
    std::vector<std::string> argv = read_nul_list("/proc/self/cmdline");
    const char *dir = getenv(fake_dir_env);
    if (argv.empty() || argv[0] != "ffmpeg" || !dir)
        return 0;
    {
        std::ofstream args(std::string(dir) + "/args", std::ios::binary);
        for (size_t i = 1; i < argv.size(); i++)
            args << argv[i] << '\0';
        char target[4096];
        ssize_t n = readlink("/proc/self/fd/0", target, sizeof(target) - 1);
        std::ofstream(std::string(dir) + "/stdin") << std::string(target, n > 0 ? n : 0);
    }
    if (const char *writes = getenv(fake_writes_env)) {
        std::istringstream positions(writes);
        for (size_t pos; positions >> pos;)
            if (pos < argv.size())
                std::ofstream(argv[pos], std::ios::binary) << "partial";
    }
    const char *text = getenv(fake_stderr_env);
    if (text && write(2, text, strlen(text)) < 0)
        _exit(98);
    if (getenv(fake_wait_env)) {
        std::ofstream(std::string(dir) + "/waiting") << "";
        for (;;)
            pause();
    }
    if (getenv(fake_hold_env)) {
        std::ofstream(std::string(dir) + "/waiting") << "";
        while (access((std::string(dir) + "/go").c_str(), F_OK) != 0)
            usleep(10000);
    }
    const char *code = getenv(fake_exit_env);
    _exit(code ? atoi(code) : 0);
}

namespace {
[[maybe_unused]] const int as_fake_ffmpeg = fake_ffmpeg_main_if_asked();
}

/* Sets an environment variable for the life of the guard. */
class env_guard {
public:
    env_guard(const char *name, const std::string &value) : name_(name)
    {
        const char *old = getenv(name);
        had_ = old != NULL;
        old_ = old ? old : "";
        setenv(name, value.c_str(), 1);
    }
    ~env_guard()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    env_guard(const env_guard &) = delete;
    env_guard &operator=(const env_guard &) = delete;

private:
    const char *name_;
    bool had_;
    std::string old_;
};

/* PATH is only the folder: no program is found in it unless linked there. */
struct path_only {
    temp_dir dir{"matte-path"};
    env_guard path{"PATH", dir.path()};
};

/* The recording ffmpeg, first on PATH. */
struct fake_ffmpeg {
    temp_dir dir{"matte-fake"};
    env_guard path;
    env_guard log{fake_dir_env, dir.path()};
    env_guard code;
    env_guard text;
    env_guard writes;

    explicit fake_ffmpeg(int exit_code = 0, const std::string &stderr_text = "",
                         const std::string &written = "")
        : path("PATH", dir.path() + ":" + (getenv("PATH") ? getenv("PATH") : "")),
          code(fake_exit_env, std::to_string(exit_code)), text(fake_stderr_env, stderr_text),
          writes(fake_writes_env, written)
    {
        if (symlink(child_process_self_exe().c_str(), dir.file("ffmpeg").c_str()) < 0)
            ADD_FAILURE() << "fake ffmpeg: cannot link " << dir.file("ffmpeg");
    }

    bool ran() const { return access(dir.file("args").c_str(), F_OK) == 0; }
    bool waiting() const { return access(dir.file("waiting").c_str(), F_OK) == 0; }
    /* Lets a held run end. */
    void go() const { std::ofstream(dir.file("go")) << ""; }
    std::vector<std::string> args() const { return read_nul_list(dir.file("args")); }
    std::string stdin_target() const { return read_file(dir.file("stdin")); }
};

} // namespace matte_test

class MatteWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_harness_init();
        ui_gtk_thread_init();
    }

    void TearDown() override
    {
        if (app_ && app_->ui[UI_WINDOW] && app_->f_exit == 0)
            close_and_wait();
        finish();
    }

    /* Creates, shows and initialises the program with args after argv[0]. */
    void start(const std::vector<std::string> &args = {})
    {
        command_line cl("VeltroxMatteCreatorUI", args);
        app_ = instance_create(cl.argc(), cl.argv());
        ASSERT_NE(app_, nullptr);
        ASSERT_NE(app_->ui[UI_WINDOW], nullptr);
        gtk_widget_show(app_->ui[UI_WINDOW]);
        ASSERT_TRUE(gui_pump_until(
            [this] {
                GtkWidget *w = app_->ui[UI_WINDOW];
                return gtk_widget_get_mapped(w) && gdk_window_is_viewable(w->window);
            },
            5000));
        instance_init(app_);
        initialised_ = true;
    }

    GtkWidget *ui(int id) { return app_->ui[id]; }
    std::string text(int id) { return gtk_entry_get_text(GTK_ENTRY(ui(id))); }
    bool sensitive(int id) { return gtk_widget_get_sensitive(ui(id)); }

    /* Empties an entry and types text into it as the operator would. */
    void type_into(int id, const std::string &s)
    {
        gtk_entry_set_text(GTK_ENTRY(ui(id)), "");
        gui_type_text(ui(id), s.c_str());
    }

    void press(int id) { gui_click(ui(id)); }

    bool idle()
    {
        return !app_->conv.f_running && sensitive(UI_BTN_KEY_START) &&
               sensitive(UI_ENTRY_INPUT) && !sensitive(UI_BTN_KEY_STOP);
    }

    bool wait_idle(int timeout_ms = 30000)
    {
        return gui_pump_until([this] { return idle(); }, timeout_ms);
    }

    /* Requests the close and runs the main loop as main does until the
     * window's destruction ends it; returns the milliseconds that took. */
    long close_and_wait(int requests = 1)
    {
        gint64 begin = g_get_monotonic_time();
        for (int i = 0; i < requests; i++)
            gui_request_close(app_->ui[UI_WINDOW]);
        hang_guard guard("closing the matte window", 15000);
        gtk_main();
        return (long)((g_get_monotonic_time() - begin) / 1000);
    }

    void finish()
    {
        if (!app_)
            return;
        if (initialised_)
            instance_release(app_);
        instance_destroy(&app_);
        initialised_ = false;
    }

    instance_t *app_ = nullptr;
    bool initialised_ = false;
};

#endif
