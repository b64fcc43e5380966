#include "common/ui_button_dumb.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "common/veltrox_io_preview/veltrox_io_preview_draw.h"
#include "common/veltrox_io_preview/veltrox_io_preview_priv.h"
#include "common/veltrox_io_preview/veltrox_io_preview_recv.h"
#include "tests/support/audio_capture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/ndi_fake_control.h"
#include "tests/support/screen_probe.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char channel_ip[] = "10.0.0.5";
const char channel_name[] = "CH1";
const uint32_t bgrx = NDIlib_FourCC_type_BGRX, bgra = NDIlib_FourCC_type_BGRA;
const uint32_t uyvy = NDI_LIB_FOURCC('U', 'Y', 'V', 'Y');

/* "NDI_RUNTIME_DIR_V3" as one test wants it, unset again afterwards. */
struct runtime_dir {
    explicit runtime_dir(const char *dir)
    {
        if (dir)
            setenv(PLATFORM_NDI_ENV, dir, 1);
        else
            unsetenv(PLATFORM_NDI_ENV);
    }
    ~runtime_dir() { unsetenv(PLATFORM_NDI_ENV); }
};

veltrox_io_preview_t *record_of(GtkWidget *preview)
{
    return (veltrox_io_preview_t *)g_object_get_data(G_OBJECT(preview), VELTROX_IO_PREVIEW_KEY);
}

int16_t full_scale(float v)
{
    return (int16_t)lrint(v * 32767.0);
}

TEST(VeltroxIoPreviewSource, MatchesTheChannelsAddressAndName)
{
    const struct {
        const char *ndi_name, *url;
        int match;
    } cases[] = {
        {"SERVER1 (CH1)", "10.0.0.5:5961", 1},
        {"CH1 SERVER (CH1)", "10.0.0.5:5961", 1},    /* name also in the host part */
        {"SERVER1 (CH1) (CH1)", "10.0.0.5:5961", 1}, /* ends the name */
        {"SERVER1 (CH1)", "10.0.0.50:5961", 0},      /* same leading digits */
        {"SERVER1 (CH1)", "10.0.0.5", 0},            /* no port */
        {"SERVER1 (CH1 backup)", "10.0.0.5:5961", 0},
        {"SERVER1 (xCH1)", "10.0.0.5:5961", 0},
        {"SERVER1 (CH1) old", "10.0.0.5:5961", 0},
        {"SERVER1 (CH1)x", "10.0.0.5:5961", 0},
        {"SERVER1 CH1", "10.0.0.5:5961", 0},
        {"SERVER1 (CH1)", "110.0.0.5:5961", 0},
    };
    stderr_capture quiet;
    for (const auto &c : cases) {
        NDIlib_source_t src = {c.ndi_name, c.url};
        EXPECT_EQ(veltrox_io_preview_source_match(channel_ip, channel_name, &src), c.match)
            << c.ndi_name << " at " << c.url;
    }
    NDIlib_source_t no_url = {"SERVER1 (CH1)", nullptr};
    EXPECT_EQ(veltrox_io_preview_source_match(channel_ip, channel_name, &no_url), 0);
}

TEST(VeltroxIoPreviewGeometry, FitsThePictureWithBands)
{
    const struct {
        int W, H, xres, yres;
        float aspect;
        double sx, sy;
        int x, y;
    } cases[] = {
        {480, 270, 1920, 1080, 16.0f / 9, 0.25, 0.25, 0, 0},    /* fills exactly */
        {480, 300, 1920, 1080, 16.0f / 9, 0.25, 0.25, 0, 15},   /* bands above and below */
        {480, 270, 1920, 1080, 0.0f, 0.25, 0.25, 0, 0},         /* 0: square pixels */
        {480, 270, 1920, 1080, 4.0f / 3, 0.1875, 0.25, 60, 0},  /* pillar-boxed */
        {400, 400, 720, 576, 4.0f / 3, 400.0 / 720, 400.0 / 768, 0, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.xres << "x" << c.yres << " a=" << c.aspect << " in "
                                        << c.W << "x" << c.H);
        veltrox_io_preview_geometry_t g;
        ASSERT_EQ(veltrox_io_preview_geometry(c.W, c.H, c.xres, c.yres, c.aspect, &g), 0);
        EXPECT_NEAR(g.sx, c.sx, 1e-6);
        EXPECT_NEAR(g.sy, c.sy, 1e-6);
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
    }
    const int empty[][4] = {{0, 270, 1920, 1080}, {480, 0, 1920, 1080}, {480, 270, 0, 1080},
                            {480, 270, 1920, 0}};
    for (const auto &e : empty) {
        veltrox_io_preview_geometry_t g;
        EXPECT_EQ(veltrox_io_preview_geometry(e[0], e[1], e[2], e[3], 1.0f, &g), -22);
    }
}

TEST(VeltroxIoPreviewRuntime, LoadsOrSaysWhyNot)
{
    gui_harness_init();
    ndi_fake().reset();
    const std::string long_dir(1100, 'd');
    const std::string fake = ndi_fake_dir(), twin = ndi_fake_noentry_dir();
    const struct {
        const char *what;
        const char *dir;
        bool init_fails;
        int rc;
        std::string line;
    } cases[] = {
        {"unset", nullptr, false, -2,
         "veltrox_io_preview_init: NDI runtime not installed, visit README.md"},
        {"empty", "", false, -2, "NDI runtime not installed"},
        {"too long", long_dir.c_str(), false, -2, "NDI runtime folder name too long"},
        {"no library", "/nonexistent", false, -2,
         "failed to load NDI runtime [/nonexistent/libndi.so.3]"},
        {"no entry point", twin.c_str(), false, -2,
         "no [NDIlib_v3_load] entrypoint in [" + twin + "/libndi.so.3]"},
        {"failing initialisation", fake.c_str(), true, -14,
         "veltrox_io_preview_init: NDIlib_initialize failed\n"},
        {"loaded", fake.c_str(), false, 0, "p_NDILib="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ndi_fake().reset();
        ndi_fake().fail_init(c.init_fails);
        runtime_dir env(c.dir);
        stderr_capture err;
        EXPECT_EQ(veltrox_io_preview_init(), c.rc);

        /* A preview is made and destroyed either way; only a loaded runtime
         * gets a receive thread. */
        {
            gui_window win(veltrox_io_preview_create(channel_ip, channel_name, 64, 36));
            gui_pump(20);
        }
        EXPECT_EQ(veltrox_io_preview_release(), 0);
        std::string text = err.take();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(ndi_fake().stats().finders_created, c.rc == 0 ? 1 : 0);
        EXPECT_EQ(ndi_fake().stats().destroyed, c.rc == 0 ? 1 : 0);
    }
}

class VeltroxIoPreview : public testing::Test {
protected:
    void SetUp() override
    {
        gui_harness_init();
        ndi_fake().reset();
        env.reset(new runtime_dir(ndi_fake_dir().c_str()));
        ASSERT_EQ(veltrox_io_preview_init(), 0);
    }

    void TearDown() override
    {
        close();
        veltrox_io_preview_release();
        ndi_fake().reset();
        env.reset();
    }

    void open(int width = 160, int height = 90)
    {
        preview = veltrox_io_preview_create(channel_ip, channel_name, width, height);
        win.reset(new gui_window(preview));
        ctx = record_of(preview);
    }

    void close()
    {
        win.reset();
        preview = nullptr;
        ctx = nullptr;
    }

    void connect()
    {
        ndi_fake().add_source("SERVER1 (CH1)", "10.0.0.5:5961");
        ASSERT_TRUE(pump_until([] { return ndi_fake().stats().receivers_created == 1; }));
    }

    static bool pump_until(std::function<bool()> cond, int ms = 5000)
    {
        return gui_pump_until(cond, ms);
    }

    static bool all_captured() { return ndi_fake().queued() == 0; }

    /* Plays one audio frame and returns the stereo samples it gave. */
    std::vector<int16_t> play(int channels, const std::vector<float> &values, int samples = 960)
    {
        size_t before = sink.samples().size();
        ndi_fake().push_audio(channels, samples, values.data(), 0);
        EXPECT_TRUE(pump_until([&] { return sink.samples().size() >= before + samples * 2; }));
        std::vector<int16_t> all = sink.samples();
        return std::vector<int16_t>(all.begin() + before, all.end());
    }

    /* The first audio frame opens the output and is not heard. */
    void open_output()
    {
        std::vector<float> zeros(2, 0.0f);
        ndi_fake().push_audio(2, 960, zeros.data(), 0);
        ASSERT_TRUE(pump_until([&] { return platform_audio_is_open(ctx->audio) != 0; }));
    }

    void set_volume(int value) { gtk_range_set_value(GTK_RANGE(ctx->volume_level), value); }

    std::unique_ptr<runtime_dir> env;
    audio_capture sink; /* before any preview: it is the outputs' sink */
    std::unique_ptr<gui_window> win;
    GtkWidget *preview = nullptr;
    veltrox_io_preview_t *ctx = nullptr;
};

TEST_F(VeltroxIoPreview, ConnectsToTheChannelsSourceOnly)
{
    open();
    ndi_fake().fail_receivers(1);
    ndi_fake().add_source("SERVER1 (CH1)", "10.0.0.50:5961");
    ndi_fake().add_source("SERVER1 (CH1 backup)", "10.0.0.5:5962");
    ndi_fake().add_source("SERVER1 (CH1)", "10.0.0.5:5961");

    /* The first receiver fails: searching goes on and the second is made. */
    ASSERT_TRUE(pump_until([] { return ndi_fake().stats().receivers_created == 1; }));
    ndi_fake_stats_t st = ndi_fake().stats();
    EXPECT_EQ(st.receiver_failures, 1);
    EXPECT_STREQ(st.connected_url, "10.0.0.5:5961");
    EXPECT_STREQ(st.extra_ips, channel_ip);
    EXPECT_EQ(st.color_format, NDIlib_recv_color_format_BGRX_BGRA);
    EXPECT_EQ(st.bandwidth, NDIlib_recv_bandwidth_highest);

    close();
    st = ndi_fake().stats();
    EXPECT_EQ(st.receivers_destroyed, 1);
    EXPECT_EQ(st.finders_destroyed, 1);
}

/* Frames go on screen scaled into the area with grey bands; each frame the
 * runtime handed out comes back exactly once, and only once it is off the
 * screen (the fake frees its pixels, so drawing a returned frame is a
 * use-after-free). */
TEST_F(VeltroxIoPreview, ShowsFramesAndGivesEachBackOnce)
{
    open(160, 120);
    connect();
    const struct {
        int xres, yres;
        uint32_t fourcc;
        int stride;
        uint32_t rgb;
        bool shown;
    } frames[] = {
        {64, 36, bgrx, 0, 0x3366CC, true},           /* stride 0: packed rows */
        {64, 36, bgra, 64 * 4 + 32, 0xCC6633, true}, /* padded rows */
        {64, 36, uyvy, 128, 0x00FF00, false},        /* not a format we draw */
        {0, 36, bgrx, 0, 0xFF00FF, false},           /* no picture */
    };
    for (const auto &f : frames) {
        SCOPED_TRACE(testing::Message() << std::hex << f.rgb);
        /* The screen runs two frames behind the receiver: a live source. */
        bool on_screen = screen_eventually(
            [&] {
                if (ndi_fake().queued() == 0)
                    ndi_fake().push_video(f.xres, f.yres, f.fourcc, 16.0f / 9, f.stride, f.rgb);
                pixbuf_ptr shot = screen_grab(ctx->ndi_window);
                return screen_rgb(shot.get(), 80, 60) == f.rgb;
            },
            f.shown ? 5000 : 500);
        EXPECT_EQ(on_screen, f.shown);
        ndi_fake_stats_t st = ndi_fake().stats();
        EXPECT_LE(st.video_out - st.video_freed, VIDEO_FRAME_LAST) << "held frames";
    }

    /* 16:9 in 160 by 120: 90 lines of picture between 15-line grey bands. */
    pixbuf_ptr shot = screen_grab(ctx->ndi_window);
    const guint32 band = screen_rgb(shot.get(), 80, 5);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR((band >> shift) & 0xFF, 0.278 * 255, 1.5) << std::hex << band;
    EXPECT_EQ(screen_rgb(shot.get(), 80, 14), band);
    EXPECT_EQ(screen_rgb(shot.get(), 80, 16), 0xCC6633u);
    EXPECT_EQ(screen_rgb(shot.get(), 80, 104), 0xCC6633u);
    EXPECT_EQ(screen_rgb(shot.get(), 80, 106), band);

    ASSERT_TRUE(pump_until(all_captured));
    close();
    ndi_fake_stats_t st = ndi_fake().stats();
    EXPECT_GT(st.video_out, 8);
    EXPECT_EQ(st.video_freed, st.video_out);
    EXPECT_EQ(st.video_double_freed, 0);
    EXPECT_EQ(st.video_foreign_freed, 0);
}

TEST_F(VeltroxIoPreview, PlaysTheChosenPairAtTheSetVolume)
{
    open();
    connect();
    open_output();
    set_volume(65535);

    std::vector<float> eight(8);
    for (int c = 0; c < 8; c++)
        eight[c] = 0.05f + 0.1f * c;
    const std::vector<float> stereo = {0.5f, -0.25f};

    const struct {
        const char *what;
        int click;  /* pair button clicked first, 0 none */
        int pair;   /* pair heard afterwards */
        int channels;
        int left, right; /* source channels expected, -1 silence */
    } steps[] = {
        {"pair 1 heard from the start", 0, 1, 8, 0, 1},
        {"pair 3 of eight channels", 3, 3, 8, 4, 5},
        {"a stereo source on pair 2", 2, 2, 2, -1, -1},
        {"the active pair clicked again", 2, 0, 8, -1, -1},
        {"pair 1 of a stereo source", 1, 1, 2, 0, 1},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.click)
            gui_click(ctx->track_buttons[s.click - 1]);
        ASSERT_TRUE(pump_until([&] { return ctx->track_state.load() == s.pair; }));
        for (int m = 1; m <= 4; m++)
            EXPECT_EQ(ui_button_dumb_get_style(ctx->track_buttons[m - 1]), s.pair == m ? m : 0);

        const std::vector<float> &values = s.channels == 8 ? eight : stereo;
        std::vector<int16_t> got = play(s.channels, values);
        ASSERT_GE(got.size(), 960u * 2);
        int16_t want_l = s.left < 0 ? 0 : full_scale(values[s.left]);
        int16_t want_r = s.right < 0 ? 0 : full_scale(values[s.right]);
        for (int i = 0; i < 960; i++) {
            ASSERT_EQ(got[i * 2], want_l) << "sample " << i;
            ASSERT_EQ(got[i * 2 + 1], want_r) << "sample " << i;
        }
    }

    std::vector<int16_t> full = play(2, stereo);
    set_volume(32768);
    std::vector<int16_t> half = play(2, stereo);
    for (int i = 0; i < 2; i++)
        EXPECT_NEAR(half[i], full[i] / 2.0, 1.0) << "half volume halves the samples";
    EXPECT_NE(full[0], 0);
}

TEST_F(VeltroxIoPreview, MetersReadTheSoundAndDimThePairsNotHeard)
{
    open(160, 144); /* a meter area of 128 lines: one row per 4 lines = 1 dB */
    for (int j = 0; j < 8; j++)
        EXPECT_TRUE(isinf(ctx->qpm_levels[j].load())) << "meters start silent";
    connect();

    /* Each meter reads its own channel of the interleaved samples (rising
     * from silence, so the needles follow at once). */
    std::vector<float> steps(8);
    for (int j = 0; j < 8; j++)
        steps[j] = 0.1f * (j + 1);
    ndi_fake().push_audio(8, 4800, steps.data(), 0);
    auto reads_own_channel = [&](int j) {
        return fabs(ctx->qpm_levels[j].load() - 20 * log10(steps[j] * 466.0 / 467)) < 0.3;
    };
    EXPECT_TRUE(pump_until([&] {
        for (int j = 0; j < 8; j++)
            if (!reads_own_channel(j))
                return false;
        return true;
    })) << ctx->qpm_levels[0].load() << " " << ctx->qpm_levels[7].load();

    /* A full-scale sine reads about 0 dB on every channel. The receive
     * thread stores the eight levels one after another, so they are waited
     * for as a whole: the last meters may still read the frame before. */
    std::vector<float> ones(8, 1.0f);
    ndi_fake().push_audio(8, 48000, ones.data(), 1000.0);
    ASSERT_TRUE(pump_until([] { return ndi_fake().stats().converted == 2; }));
    auto reads_full_scale = [&](int j) {
        double db = ctx->qpm_levels[j].load();
        return db > -1.5 && db <= 0.1;
    };
    EXPECT_TRUE(pump_until([&] {
        for (int j = 0; j < 8; j++)
            if (!reads_full_scale(j))
                return false;
        return true;
    })) << ctx->qpm_levels[0].load() << " " << ctx->qpm_levels[7].load();

    /* The row of -19 dB: lit on every channel, pair 1 heard at full
     * brightness, the others at half. */
    const int y = 80, H = 128;
    ASSERT_EQ(ctx->qpm_window->allocation.height, H);
    /* Drawn into a picture of its own: another test's window on the shared
     * display may cover the meters on the screen. */
    auto cell = [&](int j) {
        pixbuf_ptr shot = screen_widget_snapshot(ctx->qpm_window);
        return screen_rgb(shot.get(), j * 8 + 3, y + 1);
    };
    auto halved = [](guint32 full, guint32 dim) {
        for (int shift : {16, 8, 0})
            if (abs((int)((full >> shift) & 0xFF) / 2 - (int)((dim >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    /* Waited for as a whole: a black cell is a meter not drawn yet. */
    guint32 c0 = 0, c1 = 0, c2 = 0, c7 = 0;
    ASSERT_TRUE(screen_eventually([&] {
        c0 = cell(0), c1 = cell(1), c2 = cell(2), c7 = cell(7);
        return c0 != 0 && halved(c0, c2) && c1 == c0 && c7 == c2;
    })) << std::hex << c0 << " " << c1 << " " << c2 << " " << c7;

    gui_click(ctx->track_buttons[0]); /* the active pair: nothing heard, all full */
    EXPECT_TRUE(screen_eventually([&] { return cell(2) == cell(0) && cell(7) == cell(0); }))
        << std::hex << cell(0) << " " << cell(2);

    /* Meters past a stereo frame's channels fall silent. */
    std::vector<float> two(2, 1.0f);
    ndi_fake().push_audio(2, 48000, two.data(), 0);
    ASSERT_TRUE(pump_until([] { return ndi_fake().stats().converted == 3; }));
    /* Before this frame both pairs fall alike; after it they part, every
     * meter past the second channel at once. */
    EXPECT_TRUE(pump_until([&] {
        double heard = ctx->qpm_levels[0].load();
        if (ctx->qpm_levels[1].load() <= -1)
            return false;
        for (int j = 2; j < 8; j++)
            if (ctx->qpm_levels[j].load() >= heard - 6)
                return false;
        return true;
    })) << ctx->qpm_levels[0].load() << " " << ctx->qpm_levels[2].load() << " "
        << ctx->qpm_levels[7].load();
}

TEST_F(VeltroxIoPreview, OddFramesAreDroppedOrSilent)
{
    open();
    connect();
    open_output();
    stderr_capture err;

    /* Too large for the conversion buffer: dropped, given back, unconverted. */
    const int converted = ndi_fake().stats().converted;
    std::vector<float> eight(8, 0.5f);
    ndi_fake().push_audio(8, VELTROX_IO_PREVIEW_AUDIO_BYTES / 16 + 1, eight.data(), 0);
    ASSERT_TRUE(pump_until(all_captured));
    /* No channels at all: silence on the output and the meters. */
    std::vector<int16_t> silence = play(0, {}, 960);
    ndi_fake().push_metadata("<ndi_tally on_program=\"true\"/>");
    ASSERT_TRUE(pump_until(all_captured));
    pump_until([] { return ndi_fake().stats().metadata_freed == 1; }, 1000);

    ndi_fake_stats_t st = ndi_fake().stats();
    EXPECT_EQ(st.converted, converted);
    EXPECT_EQ(st.audio_freed, st.audio_out);
    EXPECT_EQ(st.metadata_freed, 1);
    EXPECT_EQ(silence, std::vector<int16_t>(960 * 2, 0));
    for (int j = 0; j < 8; j++)
        EXPECT_TRUE(isinf(ctx->qpm_levels[j].load()) || ctx->qpm_levels[j].load() < -90) << j;
    EXPECT_NE(err.take().find("dropped (too large)"), std::string::npos);
}

TEST_F(VeltroxIoPreview, NothingHappensAfterRelease)
{
    open();
    connect();
    open_output();
    std::vector<float> two(2, 0.5f);
    play(2, two);
    close();

    EXPECT_EQ(sink.closes(), 1);
    const int writes = sink.writes();
    ndi_fake().push_audio(2, 960, two.data(), 0);
    ndi_fake().push_video(64, 36, bgrx, 0, 0, 0xFFFFFF);
    gui_pump(150);
    EXPECT_EQ(ndi_fake().queued(), 2) << "nobody captures";
    EXPECT_EQ(sink.writes(), writes);
    ndi_fake_stats_t st = ndi_fake().stats();
    EXPECT_EQ(st.receivers_destroyed, 1);
    EXPECT_EQ(st.finders_destroyed, 1);
}

TEST_F(VeltroxIoPreview, ButtonPressOnThePictureReachesTheCaller)
{
    open();
    int presses = 0;
    auto on_press = +[](GtkWidget *, GdkEventButton *, gpointer cookie) -> gboolean {
        ++*(int *)cookie;
        return TRUE;
    };
    GtkWidget *label = gtk_label_new("not a preview");
    g_object_ref_sink(label);
    EXPECT_EQ(veltrox_io_preview_button_press_event(label, G_CALLBACK(on_press), &presses), -22);
    g_object_unref(label);

    ASSERT_EQ(veltrox_io_preview_button_press_event(preview, G_CALLBACK(on_press), &presses), 0);
    gui_click(ctx->ndi_window);
    EXPECT_TRUE(pump_until([&] { return presses == 1; }, 3000));
}

} // namespace
