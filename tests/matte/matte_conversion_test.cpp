/*
 * Runs the matte window against the real ffmpeg and ffprobe found on PATH. make_clip builds a
 * small QuickTime RLE clip whose left half is opaque and whose right half is transparent. The
 * first test converts it through the window, then checks the fill and key outputs with ffprobe and
 * with a raw decode of the first frame. Other tests feed a file that is not a movie, to see
 * ffmpeg's error in the failure dialog, and a FIFO that never delivers, so that Stop and closing
 * the window can be shown to end ffmpeg without a dialog; ffmpeg_children finds the live ffmpeg
 * children through /proc.
 */
#include "tests/matte/matte_fixture.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <sstream>

#include "platform/extapp.h"
#include "tests/support/screen_probe.h"

/* Real ffmpeg (and ffprobe) from PATH, on clips made for the test. */

namespace {

// Output callback for extapp: appends each chunk of size bytes to the std::string given as cookie,
// and returns 0 for every chunk.
int collect(void *cookie, int size, void *buffer)
{
    static_cast<std::string *>(cookie)->append(static_cast<char *>(buffer), size);
    return 0;
}

/* Runs a program of PATH; its standard output lands in *out. */
int run(const std::string &program, const std::vector<std::string> &args, std::string *out)
{
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    // The argument vector handed to extapp_create must end with NULL, as an exec-style argv does.
    argv.push_back(NULL);
    std::string err;
    // Standard input is extapp_stdio_null; standard output goes to *out and standard error to err,
    // both through collect.
    ext_app_ctx *ctx = extapp_create(program.c_str(), argv.data(), extapp_stdio_null, NULL,
                                     collect, out, collect, &err);
    int r = extapp_exec(ctx, 60);
    extapp_destroy(ctx);
    // Any nonzero result fails the test, with the program's collected standard error in the
    // message.
    if (r)
        ADD_FAILURE() << program << " failed (" << r << "): " << err;
    return r;
}

/* The stream's properties as ffprobe tells them. */
std::map<std::string, std::string> probe(const std::string &file)
{
    std::string out;
    // "default=nw=1" prints bare key=value lines with no section wrappers, which is what the
    // parser below expects.
    run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,pix_fmt,width,height", "-of", "default=nw=1", file},
        &out);
    std::map<std::string, std::string> props;
    std::istringstream lines(out);
    // Lines without '=' are skipped; the key ends at the first '=', so "pix_fmt=yuv422p" gives
    // props["pix_fmt"] == "yuv422p", and a value that holds '=' stays whole.
    for (std::string line; std::getline(lines, line);)
        if (line.find('=') != std::string::npos)
            props[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    return props;
}

/* The first frame decoded to raw pixels of pix_fmt. */
std::string first_frame(const std::string &file, const char *pix_fmt)
{
    std::string out;
    // With "-f rawvideo" and "-" as output, the frame's bytes go to standard output: one byte per
    // pixel for gray and three for rgb24.
    run("ffmpeg", {"-v", "error", "-i", file, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                   pix_fmt, "-"},
        &out);
    return out;
}

const int clip_w = 64, clip_h = 36;
// Colour of the opaque half, which the fill's mean channels must come back near.
const int colour_r = 0xC0, colour_g = 0x30, colour_b = 0x20;

/* Mean of one channel over the columns [x0, x1) of a packed frame. */
double mean(const std::string &frame, int channels, int channel, int x0, int x1)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < clip_h; y++)
        for (int x = x0; x < x1; x++, n++)
            sum += (unsigned char)frame.at((y * clip_w + x) * channels + channel);
    // -1 when the column range is empty.
    return n ? sum / n : -1;
}

/* The children of this process that run ffmpeg. */
int ffmpeg_children()
{
    int count = 0;
    DIR *d = opendir("/proc");
    // If /proc cannot be opened, d is null, the loop does not run and the count is 0.
    for (struct dirent *e; d && (e = readdir(d));) {
        // Only the numeric entries are process folders.
        if (!isdigit((unsigned char)e->d_name[0]))
            continue;
        std::string stat = matte_test::read_file(std::string("/proc/") + e->d_name + "/stat");
        // The stat line reads "pid (comm) state ppid ..."; taking the last ')' keeps a name that
        // itself holds ')' intact.
        size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        // close + 2 skips ") " so the stream starts at the state field, followed by the parent
        // pid.
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        int ppid = 0;
        rest >> state >> ppid;
        // Only direct children named exactly "ffmpeg" count; grandchildren have another parent
        // pid.
        if (ppid == getpid() && stat.substr(open + 1, close - open - 1) == "ffmpeg")
            count++;
    }
    if (d)
        closedir(d);
    return count;
}

// False when either picture is null or the sizes differ; otherwise every pixel is compared through
// screen_rgb.
bool same_picture(const GdkPixbuf *a, const GdkPixbuf *b)
{
    if (!a || !b || gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
        gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b))
        return false;
    for (int y = 0; y < gdk_pixbuf_get_height(a); y++)
        for (int x = 0; x < gdk_pixbuf_get_width(a); x++)
            if (screen_rgb(a, x, y) != screen_rgb(b, x, y))
                return false;
    return true;
}

class MatteConversion : public MatteWindowTest {
protected:
    temp_dir dir{"matte-real"};

    /* Five frames, left half opaque colour, right half fully transparent. */
    std::string make_clip()
    {
        char filter[256];
        // A 25 fps colour source converted to rgba; geq keeps the colour and sets alpha to 255 for
        // X < clip_w/2 (32) and to 0 elsewhere.
        snprintf(filter, sizeof(filter),
                 "color=c=0x%02X%02X%02X:s=%dx%d:r=25,format=rgba,"
                 "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,%d),255,0)'",
                 colour_r, colour_g, colour_b, clip_w, clip_h, clip_w / 2);
        std::string clip = dir.file("clip.mov");
        std::string out;
        // qtrle keeps the alpha channel in the .mov, so the window has something to extract the
        // key from.
        run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", filter, "-frames:v", "5", "-c:v",
                       "qtrle", clip},
            &out);
        return clip;
    }

    /* A source that never delivers: ffmpeg waits for it until ended. */
    std::string make_stalled_source()
    {
        std::string fifo = dir.file("stalled.mov");
        // A named pipe with no writer: reading from it blocks, so ffmpeg never gets data.
        if (mkfifo(fifo.c_str(), 0600) < 0)
            ADD_FAILURE() << "mkfifo " << fifo;
        return fifo;
    }

    // The progress bar's current picture on screen.
    pixbuf_ptr bar() { return screen_grab(ui(UI_PROGRESS)); }
};

TEST_F(MatteConversion, MakesFillAndKeyFromAMovieWithAlpha)
{
    std::string clip = make_clip();
    start();
    type_into(UI_ENTRY_INPUT, clip);
    press(UI_BTN_KEY_START);
    // While the run is under way, Start is greyed out and Stop is live.
    EXPECT_FALSE(sensitive(UI_BTN_KEY_START));
    EXPECT_TRUE(sensitive(UI_BTN_KEY_STOP));
    ASSERT_TRUE(wait_idle(60000));
    // After the run ends, the bar's fraction is back at 0.
    EXPECT_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(ui(UI_PROGRESS))), 0);

    // Both outputs are named after the source's stem and sit in its folder.
    for (const char *name : {"clip.fill.mp4", "clip.matte.mp4"}) {
        SCOPED_TRACE(name);
        std::map<std::string, std::string> props = probe(dir.file(name));
        EXPECT_EQ(props["codec_name"], "h264");
        EXPECT_EQ(props["pix_fmt"], "yuv422p");
        EXPECT_EQ(props["width"], std::to_string(clip_w));
        EXPECT_EQ(props["height"], std::to_string(clip_h));
    }

    /* Away from the edge, where the encoder blends the halves. */
    std::string key = first_frame(dir.file("clip.matte.mp4"), "gray");
    // One gray byte per pixel: 64*36 = 2304.
    ASSERT_EQ(key.size(), (size_t)(clip_w * clip_h));
    // Columns 0-27 must be near opaque white and columns 36-63 near black, leaving four columns on
    // either side of column 32.
    EXPECT_GT(mean(key, 1, 0, 0, clip_w / 2 - 4), 240);
    EXPECT_LT(mean(key, 1, 0, clip_w / 2 + 4, clip_w), 15);

    std::string fill = first_frame(dir.file("clip.fill.mp4"), "rgb24");
    ASSERT_EQ(fill.size(), (size_t)(clip_w * clip_h * 3));
    // Each channel of the opaque half must come back within 12 of the source colour.
    EXPECT_NEAR(mean(fill, 3, 0, 0, clip_w / 2 - 4), colour_r, 12);
    EXPECT_NEAR(mean(fill, 3, 1, 0, clip_w / 2 - 4), colour_g, 12);
    EXPECT_NEAR(mean(fill, 3, 2, 0, clip_w / 2 - 4), colour_b, 12);
}

TEST_F(MatteConversion, UnreadableSourceShowsFfmpegsFailure)
{
    std::string source = dir.write("broken.mov", "this is not a movie\n");
    start();
    type_into(UI_ENTRY_INPUT, source);
    // The responder is armed before Start so that it answers OK to the dialog that appears during
    // the run.
    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 60000, false);
    press(UI_BTN_KEY_START);
    ASSERT_TRUE(gui_responder_wait(box, 60000));
    EXPECT_EQ(box->title, "Conversion failed");
    // The dialog holds ffmpeg's exit status and the line ffmpeg printed to standard error.
    EXPECT_NE(box->text.find("ffmpeg ended with exit code 1"), std::string::npos) << box->text;
    EXPECT_NE(box->text.find("Invalid data found when processing input"), std::string::npos)
        << box->text;
    EXPECT_TRUE(wait_idle());
}

/* A run that would not end by itself is ended by Stop or by closing the
 * window: ffmpeg is gone and no failure is reported. */
TEST_F(MatteConversion, StopAndCloseEndALongRun)
{
    // The same sequence runs twice, ended first by Stop and then by closing the window.
    for (bool by_close : {false, true}) {
        SCOPED_TRACE(by_close ? "close" : "stop");
        start();
        type_into(UI_ENTRY_INPUT, make_stalled_source());
        pixbuf_ptr before = bar();
        press(UI_BTN_KEY_START);
        // Exactly one ffmpeg child must be running before the bar is watched.
        ASSERT_TRUE(gui_pump_until([] { return ffmpeg_children() == 1; }, 20000));

        /* The bar moves while ffmpeg runs. */
        EXPECT_TRUE(screen_eventually([&] { return !same_picture(before.get(), bar().get()); }));
        pixbuf_ptr pulsing = bar();
        EXPECT_TRUE(screen_eventually([&] { return !same_picture(pulsing.get(), bar().get()); }));

        std::string failure;
        if (by_close) {
            close_and_wait();
            // After the close the expected state is f_exit == 2 with no conversion handle left.
            EXPECT_EQ(app_->f_exit, 2);
            EXPECT_EQ(app_->conv.ea, nullptr);
        } else {
            press(UI_BTN_KEY_STOP);
            ASSERT_TRUE(wait_idle(10000));
            /* No box: it was the operator's doing. */
            gui_pump(300);
            GList *tops = gtk_window_list_toplevels();
            for (GList *i = tops; i; i = i->next)
                if (GTK_IS_DIALOG(i->data) && gtk_widget_get_visible(GTK_WIDGET(i->data)))
                    failure = "a dialog is up";
            g_list_free(tops);
        }
        EXPECT_EQ(failure, "");
        EXPECT_EQ(ffmpeg_children(), 0);
        // Removing the FIFO lets the next round's mkfifo create the same name again.
        unlink(dir.file("stalled.mov").c_str());
        // The close round has already closed the window.
        if (!by_close)
            close_and_wait();
        // Releases and destroys the instance so that the next round's start() begins fresh.
        finish();
    }
}

} // namespace
