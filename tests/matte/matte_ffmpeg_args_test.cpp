/*
 * Checks, with the fixture's recording fake ffmpeg, the exact argument vector the window hands to
 * ffmpeg and the fact that its standard input leads to /dev/null. It also checks how relative
 * source paths that could read as options or protocols become absolute. Finally it checks what the
 * failure dialog shows for a nonzero exit, where it keeps only ffmpeg's last lines, and for an
 * ffmpeg that is not on PATH at all.
 */
#include "tests/matte/matte_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

using matte_test::fake_ffmpeg;
using matte_test::path_only;

namespace {

/* ffmpeg reads the source once and writes the key, then the fill. */
std::vector<std::string> expected_args(const std::string &source, const std::string &fill,
                                       const std::string &matte)
{
    // 26 entries: the source is at index 1, the key (made from the alpha by alphaextract) at index
    // 14, and the fill at index 25; later tests index into these positions.
    return {"-i",      source,    "-vf",     "format=yuva422p,alphaextract",
            "-an",     "-vcodec", "libx264", "-pix_fmt",
            "yuv422p", "-preset", "placebo", "-crf",
            "20",      "-y",      matte,     "-an",
            "-vcodec", "libx264", "-pix_fmt", "yuv422p",
            "-preset", "placebo", "-crf",    "20",
            "-y",      fill};
}

class MatteFfmpegArgs : public MatteWindowTest {
protected:
    /* Starts a conversion of source and waits for its end. */
    void convert(const std::string &source)
    {
        type_into(UI_ENTRY_INPUT, source);
        press(UI_BTN_KEY_START);
        // Waiting for idle means the fake run has ended and its record files are written.
        ASSERT_TRUE(wait_idle());
    }
};

TEST_F(MatteFfmpegArgs, TheWholeVectorReachesFfmpegWithoutInput)
{
    temp_dir dir("matte args");
    // A name with a space must reach ffmpeg as a single argument.
    std::string source = dir.write("logo sting.mov", "movie");
    fake_ffmpeg ffmpeg;
    start();
    convert(source);

    ASSERT_TRUE(ffmpeg.ran());
    EXPECT_EQ(ffmpeg.args(), expected_args(source, dir.file("logo sting.fill.mp4"),
                                           dir.file("logo sting.matte.mp4")));
    // The fake records where its file descriptor 0 links to.
    EXPECT_EQ(ffmpeg.stdin_target(), "/dev/null");
}

TEST_F(MatteFfmpegArgs, PathsThatLookLikeOptionsOrProtocolsGoAbsolute)
{
    temp_dir dir("matte-rel");
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    gchar *cwd = g_get_current_dir();
    // Relative sources resolve inside dir; the working directory is restored at the end.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    start();
    // A leading '-' and a "c:" prefix go absolute; "sub/a:b.mov" has a slash before its colon and
    // stays relative, as does a plain name, and the fill path follows the same form.
    const struct {
        const char *source;
        std::string arg, fill_arg;
    } cases[] = {
        {"-clip.mov", dir.file("-clip.mov"), dir.file("-clip.fill.mp4")},
        {"c:clip.mov", dir.file("c:clip.mov"), dir.file("c:clip.fill.mp4")},
        {"sub/a:b.mov", "sub/a:b.mov", "sub/a:b.fill.mp4"},
        {"clip.mov", "clip.mov", "clip.fill.mp4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        dir.write(c.source, "movie");
        fake_ffmpeg ffmpeg;
        convert(c.source);
        std::vector<std::string> args = ffmpeg.args();
        ASSERT_EQ(args.size(), 26u);
        EXPECT_EQ(args[1], c.arg);
        EXPECT_EQ(args[25], c.fill_arg);
    }
    EXPECT_EQ(chdir(cwd), 0);
    g_free(cwd);
}

TEST_F(MatteFfmpegArgs, FailureShowsTheExitCodeAndFfmpegsLastLines)
{
    temp_dir dir("matte-fail");
    std::string source = dir.write("clip.mov", "movie");
    std::string lines;
    for (int i = 1; i <= 9; i++)
        lines += "line " + std::to_string(i) + (i % 2 ? "\n" : "\r");
    fake_ffmpeg ffmpeg(3, lines);
    start();

    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 30000, false);
    convert(source);
    ASSERT_TRUE(gui_responder_wait(box));
    EXPECT_EQ(box->title, "Conversion failed");
    EXPECT_NE(box->text.find("ffmpeg ended with exit code 3"), std::string::npos) << box->text;
    EXPECT_NE(box->text.find("line 4\nline 5\nline 6\nline 7\nline 8\nline 9"), std::string::npos)
        << box->text;
    EXPECT_EQ(box->text.find("line 3"), std::string::npos) << box->text;
    EXPECT_TRUE(idle());
}

TEST_F(MatteFfmpegArgs, MissingFfmpegShowsTheStartError)
{
    temp_dir dir("matte-missing");
    std::string source = dir.write("clip.mov", "movie");
    // PATH becomes an empty folder, so starting ffmpeg fails.
    path_only empty_path;
    start();

    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 30000, false);
    convert(source);
    ASSERT_TRUE(gui_responder_wait(box));
    EXPECT_EQ(box->title, "Conversion failed");
    EXPECT_NE(box->text.find("Failed to start ffmpeg: No such file or directory"),
              std::string::npos)
        << box->text;
}

} // namespace
