#include "common/timeline_geom.h"
#include "common/timeline_subclip.h"
#include "tests/support/glib_log_capture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/screen_probe.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <vector>

namespace {

timeline_geom_t geom(int width, double length, double wa_begin = 0, double wa_end = 100)
{
    timeline_geom_t g;
    timeline_geom_init(&g, width, length, wa_begin, wa_end);
    return g;
}

} // namespace

/* Times and x map both ways across the usable width, clicks outside it are
 * limited to the clip, and a zoomed ruler maps its shown part. */
TEST(TimelineGeom, MapsTimesAcrossTheUsableWidth)
{
    const struct {
        double wa_begin, wa_end, t;
        double x;
    } to_x[] = {
        {0, 100, 0, 4}, {0, 100, 100, 804}, {0, 100, 50, 404},
        {25, 75, 25, 4}, {25, 75, 75, 804}, {25, 75, 0, -396},
        {0, 100, -5, 4},     /* negative: drawn at the start */
        {0, 100, 250, 804},  /* past the end: drawn at the end */
        {0, 100, NAN, 4},
    };
    for (const auto &c : to_x) {
        timeline_geom_t g = geom(808, 100, c.wa_begin, c.wa_end);
        EXPECT_DOUBLE_EQ(c.x, timeline_geom_time_to_x(&g, c.t))
            << c.t << " s shown " << c.wa_begin << ".." << c.wa_end;
    }

    const struct {
        double wa_begin, wa_end, x;
        double t;
    } to_t[] = {
        {0, 100, 4, 0}, {0, 100, 804, 100}, {0, 100, 404, 50},
        {0, 100, 0, 0}, {0, 100, -50, 0}, {0, 100, 807, 100}, {0, 100, 5000, 100},
        {50, 60, 4, 50}, {50, 60, 804, 60},
    };
    for (const auto &c : to_t) {
        timeline_geom_t g = geom(808, 100, c.wa_begin, c.wa_end);
        EXPECT_DOUBLE_EQ(c.t, timeline_geom_x_to_time(&g, c.x))
            << "x " << c.x << " shown " << c.wa_begin << ".." << c.wa_end;
    }
}

/* Nothing to map: no length, an empty or inverted shown part, a width with
 * no usable pixel. Every click is 0, nothing lands outside the margin, and no
 * scale is chosen, so the ruler stays empty. */
TEST(TimelineGeom, DegenerateRulersMapEverythingToZero)
{
    const struct {
        const char *what;
        int width;
        double length, wa_begin, wa_end;
    } cases[] = {
        {"no length", 808, 0, 0, 100},
        {"negative length", 808, -10, 0, 100},
        {"NaN length", 808, NAN, 0, 100},
        {"infinite length", 808, INFINITY, 0, 100},
        {"empty shown part", 808, 100, 40, 40},
        {"inverted shown part", 808, 100, 60, 40},
        {"allocation of 8", 8, 100, 0, 100},
        {"allocation under 8", 5, 100, 0, 100},
        {"no allocation", 1, 100, 0, 100},
    };
    for (const auto &c : cases) {
        timeline_geom_t g = geom(c.width, c.length, c.wa_begin, c.wa_end);
        EXPECT_FALSE(g.f_times) << c.what;
        for (double x : {-10.0, 4.0, 100.0, 1e9})
            EXPECT_EQ(0.0, timeline_geom_x_to_time(&g, x)) << c.what << " at x " << x;
        EXPECT_EQ(TIMELINE_MARGIN, timeline_geom_time_to_px(&g, 50)) << c.what;
        EXPECT_EQ(nullptr, timeline_geom_scale(&g, 40)) << c.what;
        const float key = 50;
        EXPECT_EQ(-1, timeline_geom_keyframe_at(&g, &key, 1, 4, 25)) << c.what;
    }

    /* NaN bounds of the shown part fall back to the whole clip. */
    timeline_geom_t g = geom(808, 100, NAN, NAN);
    EXPECT_TRUE(g.f_times);
    EXPECT_DOUBLE_EQ(100, timeline_geom_x_to_time(&g, 804));
    /* A position far off a deep zoom still converts to a pixel. */
    g = geom(808, 1e30, 0, 1e-20);
    EXPECT_GT(timeline_geom_time_to_px(&g, 1e30), 808);
}

/* The ruler takes the first scale whose step exceeds the shown seconds per
 * label that fit, so the same clip gets a finer step when more labels fit. */
TEST(TimelineGeom, ChoosesTheScaleFromTheLabelsThatFit)
{
    const struct {
        int width;
        double shown, tw;
        int labels;
        double step;
        int subdivisions;
    } cases[] = {
        {808, 3 * 3600, 70, 7, 2000, 10}, /* a 3-hour clip: 1543 s per label */
        {808, 3 * 3600, 40, 13, 900, 5},  /* 831 s per label */
        {808, 10, 40, 13, 1, 50},         /* more than 10 labels fit: 1 s */
        {808, 10, 70, 7, 2, 2},           /* 7 labels: 1.43 s each */
        {808, 1, 40, 13, 0.2, 10},        /* finer than the finest step */
        {808, 1e7, 70, 7, 2000, 10},      /* coarser than the coarsest: the last */
        {808, 1200, 88, 6, 300, 10},      /* exactly 200 s per label: the next step */
    };
    for (const auto &c : cases) {
        timeline_geom_t g = geom(c.width, c.shown);
        EXPECT_EQ(c.labels, timeline_geom_label_count(&g, c.tw)) << c.shown << " s, tw " << c.tw;
        const timeline_scale_t *s = timeline_geom_scale(&g, c.tw);
        ASSERT_NE(nullptr, s) << c.shown << " s, tw " << c.tw;
        EXPECT_EQ(c.step, s->step) << c.shown << " s, tw " << c.tw;
        EXPECT_EQ(c.subdivisions, s->subdivisions) << c.shown << " s, tw " << c.tw;
    }

    /* No label fits: no scale. */
    timeline_geom_t narrow = geom(60, 100);
    EXPECT_EQ(0, timeline_geom_label_count(&narrow, 70));
    EXPECT_EQ(nullptr, timeline_geom_scale(&narrow, 70));
}

/* A press on the zoom bar's row is tested first (left handle, right handle,
 * bar), then the pointer, then the ruler. */
TEST(TimelineGeom, PressesHitInOrder)
{
    /* Shown part 0..50 %: xl = 4, xr = 404; pointer drawn at x 10. */
    timeline_geom_t g = geom(808, 100, 0, 50);
    const int pointer_x = 10;
    const struct {
        int x, y, hit;
    } cases[] = {
        {4, 8, TIMELINE_HIT_LEFT},    {16, 4, TIMELINE_HIT_LEFT},  {10, 12, TIMELINE_HIT_LEFT},
        {404, 8, TIMELINE_HIT_RIGHT}, {392, 12, TIMELINE_HIT_RIGHT},
        {17, 8, TIMELINE_HIT_BAR},    {391, 8, TIMELINE_HIT_BAR},
        {500, 8, TIMELINE_HIT_NONE},  /* right of the bar, above the ruler */
        {10, 20, TIMELINE_HIT_POINTER}, {16, 32, TIMELINE_HIT_POINTER}, {4, 26, TIMELINE_HIT_POINTER},
        {17, 26, TIMELINE_HIT_RULER}, {10, 19, TIMELINE_HIT_RULER}, {600, 12, TIMELINE_HIT_RULER},
        {600, 32, TIMELINE_HIT_RULER},
        {10, 33, TIMELINE_HIT_NONE},  {600, 3, TIMELINE_HIT_NONE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.hit, timeline_geom_hit(&g, pointer_x, c.x, c.y)) << c.x << "," << c.y;

    /* Keyframes on the whole clip: the first within reach, only on the
     * markers' rows. */
    g = geom(808, 100);
    const float keys[] = {10, 11, 30};
    const struct {
        int x, y, index;
    } key_cases[] = {
        {84, 25, 0}, {90, 25, 0}, {97, 25, 1}, {244, 20, 2}, {244, 19, -1}, {250, 33, -1},
        {160, 25, -1},
    };
    for (const auto &c : key_cases)
        EXPECT_EQ(c.index, timeline_geom_keyframe_at(&g, keys, 3, c.x, c.y)) << c.x << "," << c.y;
}

/* The handles stay more than 26 pixels apart and at the edges; the bar moves
 * whole or not at all. */
TEST(TimelineGeom, DragsKeepTheZoomBarWhole)
{
    const int width = 808; /* 8 pixels a percent */

    /* The left handle walks right until one more pixel would bring it
     * within 26 pixels of the right one. */
    float b = 0, e = 50;
    for (int i = 0; i < 500; i++) {
        timeline_geom_t g = geom(width, 100, b, e);
        timeline_geom_drag(&g, TIMELINE_HIT_LEFT, 1, &b, &e);
    }
    timeline_geom_t g = geom(width, 100, b, e);
    double gap = timeline_geom_xr(&g) - timeline_geom_xl(&g);
    EXPECT_GT(gap, 26);
    EXPECT_LE(gap, 27.001);
    EXPECT_EQ(50, e);

    /* The right handle, mirrored. */
    b = 50, e = 100;
    for (int i = 0; i < 500; i++) {
        g = geom(width, 100, b, e);
        timeline_geom_drag(&g, TIMELINE_HIT_RIGHT, -1, &b, &e);
    }
    g = geom(width, 100, b, e);
    gap = timeline_geom_xr(&g) - timeline_geom_xl(&g);
    EXPECT_GT(gap, 26);
    EXPECT_LE(gap, 27.001);

    const struct {
        int target, dx;
        float b, e;          /* before */
        float want_b, want_e; /* after */
    } cases[] = {
        {TIMELINE_HIT_LEFT, -80, 5, 50, 0, 50},     /* past the left edge: 0 */
        {TIMELINE_HIT_LEFT, 16, 5, 50, 7, 50},
        {TIMELINE_HIT_RIGHT, 80, 10, 95, 10, 100},  /* past the right edge: 100 */
        {TIMELINE_HIT_RIGHT, -16, 10, 95, 10, 93},
        {TIMELINE_HIT_BAR, 80, 10, 50, 20, 60},
        {TIMELINE_HIT_BAR, -80, 5, 50, 5, 50},      /* would leave: stays */
        {TIMELINE_HIT_BAR, 80, 10, 95, 10, 95},
        {TIMELINE_HIT_POINTER, 80, 10, 50, 10, 50}, /* not a zoom grab */
    };
    for (const auto &c : cases) {
        b = c.b, e = c.e;
        g = geom(width, 100, b, e);
        timeline_geom_drag(&g, c.target, c.dx, &b, &e);
        EXPECT_FLOAT_EQ(c.want_b, b) << c.target << " by " << c.dx << " from " << c.b;
        EXPECT_FLOAT_EQ(c.want_e, e) << c.target << " by " << c.dx << " from " << c.b;
    }
}

/* ---- the widget under X ---- */

namespace {

struct recorder {
    std::vector<float> times;
    std::vector<void *> selected1, selected2;
};

void on_pos(TimelineSubclip *, gfloat t, gpointer data)
{
    static_cast<recorder *>(data)->times.push_back(t);
}

void on_key1(TimelineSubclip *, gpointer key, gpointer data)
{
    static_cast<recorder *>(data)->selected1.push_back(key);
}

void on_key2(TimelineSubclip *, gpointer key, gpointer data)
{
    static_cast<recorder *>(data)->selected2.push_back(key);
}

/* One timeline in a window of its own, its signals recorded. */
struct shown_timeline {
    GtkWidget *widget;
    TimelineSubclip *ts;
    recorder rec;
    gui_window win;

    explicit shown_timeline(GtkWidget *w)
        : widget(w), ts(TIMELINE_SUBCLIP(w)), win(w)
    {
        g_signal_connect(w, "timeline_subclip_signal_pos_modified", G_CALLBACK(on_pos), &rec);
        g_signal_connect(w, "timeline_subclip_signal_key_selected1", G_CALLBACK(on_key1), &rec);
        g_signal_connect(w, "timeline_subclip_signal_key_selected2", G_CALLBACK(on_key2), &rec);
    }

    void press(int x, int y, int button = 1) { gui_send_pointer(widget, GDK_BUTTON_PRESS, x, y, button); }
    void release(int x, int y, int button = 1) { gui_send_pointer(widget, GDK_BUTTON_RELEASE, x, y, button); }
    void move(int x, int y) { gui_send_pointer(widget, GDK_MOTION_NOTIFY, x, y); }
    void click(int x, int y) { press(x, y); release(x, y); }
    timeline_geom_t geometry() const
    {
        return geom(widget->allocation.width, ts->length, ts->wa_begin, ts->wa_end);
    }
};

class TimelineSubclipWidget : public ::testing::Test {
protected:
    void SetUp() override { gui_harness_init(); }
};

/* 100 s on a window of 808 pixels: 8 pixels a second. */
GtkWidget *hundred_seconds(int f_preview = 0)
{
    return timeline_subclip_new(808, 100, 90, 20, 40, 0, 100, f_preview);
}

/* rgb painted at alpha 0.5 over ground. */
guint32 half_over(guint32 rgb, guint32 ground)
{
    guint32 out = 0;
    for (int shift : {16, 8, 0})
        out |= ((((rgb >> shift) & 0xFF) + ((ground >> shift) & 0xFF)) / 2) << shift;
    return out;
}

/* Colours equal up to the rounding of a blend. */
bool rgb_near(guint32 a, guint32 b)
{
    for (int shift : {16, 8, 0})
        if (abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

bool same_float(float a, float b)
{
    return (isnan(a) && isnan(b)) || a == b;
}

} // namespace

/* A click on the ruler reports the time under it, limited to the clip, and
 * leaves the position to the owner. */
TEST_F(TimelineSubclipWidget, RulerClickReportsTheClampedTime)
{
    shown_timeline t(hundred_seconds());
    ASSERT_EQ(808, t.widget->allocation.width);
    ASSERT_EQ(36, t.widget->allocation.height);
    const struct {
        int x;
        float t;
    } cases[] = {{404, 50}, {84, 10}, {1, 0}, {807, 100}};
    for (const auto &c : cases) {
        t.rec.times.clear();
        t.click(c.x, 16);
        ASSERT_EQ(1u, t.rec.times.size()) << "x " << c.x;
        EXPECT_FLOAT_EQ(c.t, t.rec.times[0]) << "x " << c.x;
    }
    EXPECT_EQ(90, t.ts->pos);

    /* Above or below the ruler: nothing. */
    t.rec.times.clear();
    t.click(404, 34);
    t.click(600, 2);
    EXPECT_TRUE(t.rec.times.empty());
}

/* Dragging the pointer reports each new time once; the owner's position
 * stays, and nothing is reported after the release. */
TEST_F(TimelineSubclipWidget, PointerDragReportsEachChangedTimeOnce)
{
    shown_timeline t(hundred_seconds());
    const int x0 = 4 + 90 * 8; /* the pointer at 90 s */
    t.press(x0 + 3, 26);
    EXPECT_EQ(TIMELINE_HIT_POINTER, t.ts->drag_target);
    for (int x : {x0, x0 - 8, x0 - 8, x0 - 16, x0 - 16, x0 - 12, 900})
        t.move(x, 26);
    t.release(900, 26);
    t.move(100, 26);
    EXPECT_EQ((std::vector<float>{89, 88, 88.5f, 100}), t.rec.times);
    EXPECT_EQ(90, t.ts->pos);
    EXPECT_EQ(0, t.ts->drag_target);
}

/* Held past an edge, a pointer drag scrolls the shown part, keeping its
 * size, until the release. */
TEST_F(TimelineSubclipWidget, PointerDraggedPastAnEdgeScrolls)
{
    shown_timeline t(timeline_subclip_new(808, 100, 55, 0, 0, 50, 60, 1));
    t.press(404, 26);
    ASSERT_EQ(TIMELINE_HIT_POINTER, t.ts->drag_target);
    t.move(-20, 26);
    EXPECT_TRUE(gui_pump_until([&] { return t.ts->wa_begin < 49.5f; }, 5000)) << t.ts->wa_begin;
    EXPECT_NEAR(10, t.ts->wa_end - t.ts->wa_begin, 0.01);
    t.release(-20, 26);
    float stopped = t.ts->wa_begin;
    gui_pump(200);
    EXPECT_EQ(stopped, t.ts->wa_begin);

    /* Right edge, up to the end of the clip. */
    t.ts->wa_begin = 89.5f;
    t.ts->wa_end = 99.5f;
    timeline_subclip_set_pos(t.ts, 95);
    t.press(444, 26);
    ASSERT_EQ(TIMELINE_HIT_POINTER, t.ts->drag_target);
    t.move(812, 26);
    EXPECT_TRUE(gui_pump_until([&] { return t.ts->wa_end >= 100; }, 5000)) << t.ts->wa_end;
    gui_pump(100);
    EXPECT_FLOAT_EQ(100, t.ts->wa_end);
    EXPECT_FLOAT_EQ(90, t.ts->wa_begin);
    t.release(812, 26);
}

/* Dragging a zoom handle changes the shown part and the ruler under it. */
TEST_F(TimelineSubclipWidget, ZoomHandleDragChangesTheShownPart)
{
    shown_timeline t(hundred_seconds());
    t.press(8, 8);
    ASSERT_EQ(TIMELINE_HIT_LEFT, t.ts->drag_target);
    t.move(408, 8);
    t.release(408, 8);
    EXPECT_FLOAT_EQ(50, t.ts->wa_begin);
    t.rec.times.clear();
    t.click(4, 16);
    ASSERT_EQ(1u, t.rec.times.size());
    EXPECT_FLOAT_EQ(50, t.rec.times[0]);
}

/* A right double click on a keyframe selects it on each press and once more
 * as a double click; elsewhere it selects nothing. */
TEST_F(TimelineSubclipWidget, RightDoubleClickSelectsAKeyframe)
{
    shown_timeline t(hundred_seconds(1));
    int a = 1, b = 2;
    float pos[] = {10, 30};
    int flag[] = {0, 1};
    void *data[] = {&a, &b};
    timeline_subclip_set_layout(t.ts, 0, 0, 0, 0, 0, 2, pos, flag, data);
    /* The widget keeps its own copies. */
    pos[1] = 70;
    data[1] = NULL;

    const int x = 4 + 30 * 8 + 2;
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE, GDK_BUTTON_PRESS,
                              GDK_2BUTTON_PRESS, GDK_BUTTON_RELEASE})
        gui_send_pointer(t.widget, type, x, 25, 3);
    EXPECT_EQ((std::vector<void *>{&b, &b}), t.rec.selected1);
    EXPECT_EQ((std::vector<void *>{&b}), t.rec.selected2);

    t.rec.selected1.clear();
    t.press(4 + 50 * 8, 25, 3);
    t.press(4 + 10 * 8, 10, 3);
    EXPECT_TRUE(t.rec.selected1.empty());
    EXPECT_TRUE(t.rec.times.empty());
}

/* Keyframes are replaced by a count of 0 or more, kept by a negative one,
 * and kept with a warning when an array is missing. */
TEST_F(TimelineSubclipWidget, LayoutReplacesOrKeepsKeyframes)
{
    GtkWidget *w = hundred_seconds();
    g_object_ref_sink(w);
    TimelineSubclip *ts = TIMELINE_SUBCLIP(w);
    float pos[] = {1, 2, 3};
    int flag[] = {0, 1, 0};
    void *data[] = {pos, flag, NULL};

    const struct {
        int count;
        bool arrays;
        int kept, warnings;
        int f_preview;
    } steps[] = {
        {3, true, 3, 0, 0},
        {-1, true, 3, 0, 1},
        {2, false, 3, 1, 0},
        {1, true, 1, 0, 1},
        {0, false, 0, 0, 0},
    };
    for (const auto &s : steps) {
        glib_log_capture log;
        timeline_subclip_set_layout(ts, 1, 42, !s.f_preview, 5, 6, s.count, s.arrays ? pos : NULL,
                                    flag, s.arrays ? data : NULL);
        EXPECT_EQ(s.kept, ts->keyframes.cnt) << "count " << s.count;
        EXPECT_EQ(s.warnings, (int)log.lines().size()) << "count " << s.count;
        EXPECT_EQ(s.f_preview, ts->f_preview) << "count " << s.count;
        EXPECT_EQ(42, ts->pos);
        if (s.kept) {
            EXPECT_EQ(pos[s.kept - 1], ts->keyframes.pos[s.kept - 1]);
        }
    }
    EXPECT_EQ(5, ts->mark_in);
    EXPECT_EQ(6, ts->mark_out);

    GtkWidget *label = gtk_label_new("");
    g_object_ref_sink(label);
    glib_log_capture log;
    timeline_subclip_set_pos(NULL, 1);
    timeline_subclip_set_mark_in((TimelineSubclip *)label, 1);
    EXPECT_EQ(2u, log.lines().size());
    g_object_unref(label);
    gtk_widget_destroy(w);
    g_object_unref(w);
}

/* Marks draw a tinted range unless in preview mode; in preview mode a
 * click still reports its time. */
TEST_F(TimelineSubclipWidget, PreviewDrawsNoRangeButReportsClicks)
{
    /* Probed on the ruler's third line, above the labels and markers. */
    const int y = 14;
    const guint32 face = 0x9A9A9A, range = 0x738CCD; /* (154,154,154), (115,140,205) */
    for (int preview : {0, 1}) {
        shown_timeline t(hundred_seconds(preview));
        const int inside = 4 + 30 * 8, mark_in = 4 + 20 * 8, mark_out = 4 + 40 * 8,
                  outside = 4 + 60 * 8;
        guint32 in_range = 0, on_in = 0, on_out = 0;
        ASSERT_TRUE(screen_eventually([&] {
            pixbuf_ptr shot = screen_widget_snapshot(t.widget);
            if (!shot || screen_rgb(shot.get(), outside, y) != face)
                return false;
            in_range = screen_rgb(shot.get(), inside, y);
            on_in = screen_rgb(shot.get(), mark_in, y);
            on_out = screen_rgb(shot.get(), mark_out, y);
            /* Without preview, a picture taken before the marks were
             * drawn is an early frame, not the answer. */
            return preview || on_out != face;
        })) << "preview " << preview;
        if (preview) {
            EXPECT_EQ(face, in_range) << std::hex << in_range;
            EXPECT_EQ(face, on_in) << std::hex << on_in;
            EXPECT_EQ(face, on_out) << std::hex << on_out;
        } else {
            /* The range covers mark-in's black line and stops before mark-out's. */
            EXPECT_TRUE(rgb_near(half_over(range, face), in_range)) << std::hex << in_range;
            EXPECT_TRUE(rgb_near(half_over(range, 0), on_in)) << std::hex << on_in;
            EXPECT_EQ(0x000000u, on_out) << std::hex << on_out;
        }
        t.click(inside, 16);
        ASSERT_EQ(1u, t.rec.times.size());
        EXPECT_FLOAT_EQ(30, t.rec.times[0]);
    }
}

/* Degenerate and bad values draw the ruler's ground without a warning and
 * clicks report 0 where times cannot map; the stored values stay as set. */
TEST_F(TimelineSubclipWidget, DegenerateRulersDrawQuietly)
{
    const struct {
        const char *what;
        int want_width;
        float length, pos, mark_in, mark_out, wa_begin, wa_end;
        float click;
    } cases[] = {
        {"no length", 808, 0, 0, 0, 0, 0, 100, 0},
        {"empty shown part", 808, 100, 50, 10, 20, 40, 40, 0},
        {"inverted shown part", 808, 100, 50, 10, 20, 60, 40, 0},
        {"allocation under 8", 6, 100, 50, 10, 20, 0, 100, 0},
        {"NaN everywhere", 808, 100, NAN, NAN, NAN, NAN, NAN, 50},
        {"marks outside", 808, 100, -5, -30, 1e9, 0, 100, 50},
        {"huge clip", 808, 3e38f, 1e38f, 0, 3e38f, 0, 1e-30f, NAN}, /* any time */
    };
    for (const auto &c : cases) {
        glib_log_capture log;
        GtkWidget *w = timeline_subclip_new(c.want_width, c.length, c.pos, c.mark_in, c.mark_out,
                                            c.wa_begin, c.wa_end, 0);
        shown_timeline t(w);
        EXPECT_TRUE(screen_eventually([&] {
            pixbuf_ptr shot = screen_widget_snapshot(t.widget);
            return shot && screen_rgb(shot.get(), 0, 35) == 0xA6A6A6;
        })) << c.what;
        t.click(c.want_width / 2, 16);
        ASSERT_EQ(1u, t.rec.times.size()) << c.what;
        if (!isnan(c.click)) {
            EXPECT_FLOAT_EQ(c.click, t.rec.times[0]) << c.what;
        }
        EXPECT_EQ(0u, log.lines().size()) << c.what;
        EXPECT_TRUE(same_float(c.wa_begin, t.ts->wa_begin)) << c.what;
        EXPECT_TRUE(same_float(c.wa_end, t.ts->wa_end)) << c.what;
        EXPECT_TRUE(same_float(c.pos, t.ts->pos)) << c.what;
        EXPECT_TRUE(same_float(c.mark_out, t.ts->mark_out)) << c.what;
    }
}
