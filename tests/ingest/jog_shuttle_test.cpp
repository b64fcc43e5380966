#include "ingest/jog_shuttle.h"

#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

namespace {

/* A 96-pixel picture, as the panel's knob. */
GdkPixbuf *knob_picture()
{
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 96, 96);
    gdk_pixbuf_fill(pb, 0x808080ff);
    return pb;
}

struct emitted {
    std::vector<double> rot;      /* rot_ratio at each rot_modified */
    std::vector<double> off;      /* shuttle_ratio at each shuttle_off */
    int on = 0;
};

void on_rot(GtkWidget *w, gpointer data)
{
    static_cast<emitted *>(data)->rot.push_back(JOG_SHUTTLE(w)->rot_ratio);
}

void on_on(GtkWidget *, gpointer data)
{
    static_cast<emitted *>(data)->on++;
}

void on_off(GtkWidget *w, gpointer data)
{
    static_cast<emitted *>(data)->off.push_back(JOG_SHUTTLE(w)->shuttle_ratio);
}

class JogShuttleTest : public ::testing::Test {
protected:
    GtkWidget *knob = nullptr;
    JogShuttle *js = nullptr;
    gui_window *window = nullptr;
    emitted got;

    void SetUp() override
    {
        gui_harness_init();
        knob = jog_shuttle_new(NULL);
        js = JOG_SHUTTLE(knob);
        /* The picture as jog_shuttle_new would take it from inline data. */
        js->img = knob_picture();
        js->pw = js->ph = 96;
        g_signal_connect(knob, "jog_shuttle_signal_rot_modified", G_CALLBACK(on_rot), &got);
        g_signal_connect(knob, "jog_shuttle_signal_shuttle_on", G_CALLBACK(on_on), &got);
        g_signal_connect(knob, "jog_shuttle_signal_shuttle_off", G_CALLBACK(on_off), &got);
        window = new gui_window(knob);
        ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_mapped(knob); }, 3000));
    }

    void TearDown() override { delete window; }
};

} // namespace

TEST(JogShuttlePolar, QuadrantsAndAxes)
{
    const double pi = 3.1415926;
    const struct {
        double x, y, angle;
    } cases[] = {
        {1, 0, 0},          {1, 1, pi / 4},      {-1, 1, 3 * pi / 4}, {-1, -1, 5 * pi / 4},
        {1, -1, 7 * pi / 4}, {0, 2, pi / 2},     {0, -2, 3 * pi / 2}, {0, 0, 0},
        {-1, 0, pi},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.angle, jog_shuttle_polar_ph(c.x, c.y), 1e-6) << c.x << "," << c.y;
}

TEST_F(JogShuttleTest, LeftDragTurnsTheKnobOnlyWhenPressedOnIt)
{
    /* Off the circle: the corner. */
    gui_send_pointer(knob, GDK_BUTTON_PRESS, 3, 3, 1);
    EXPECT_EQ(0, js->f_drag);
    gui_send_pointer(knob, GDK_MOTION_NOTIFY, 48, 88, 1);
    gui_send_pointer(knob, GDK_BUTTON_RELEASE, 48, 88, 1);
    EXPECT_TRUE(got.rot.empty());
    EXPECT_EQ(0, js->rot_ratio);

    /* On it, east of the centre, dragged a quarter turn to the south
     * (screen y grows downwards), then back past the start. */
    gui_send_pointer(knob, GDK_BUTTON_PRESS, 88, 48, 1);
    EXPECT_EQ(1, js->f_drag);
    gui_send_pointer(knob, GDK_MOTION_NOTIFY, 48, 88, 1);
    gui_send_pointer(knob, GDK_MOTION_NOTIFY, 88, 47, 1);
    gui_send_pointer(knob, GDK_BUTTON_RELEASE, 88, 47, 1);
    EXPECT_EQ(0, js->f_drag);
    ASSERT_EQ(2u, got.rot.size());
    EXPECT_NEAR(0.25, got.rot[0], 1e-6);
    /* Across the 0/2 pi seam the step is the short way round. */
    EXPECT_NEAR(-atan(1.0 / 40) / (2 * M_PI), got.rot[1], 1e-4);
    EXPECT_EQ(0, got.on);
}

TEST_F(JogShuttleTest, RightButtonAndWheelDeflectAgainstTheTurnUpToTheLimit)
{
    gui_send_pointer(knob, GDK_BUTTON_PRESS, 48, 48, 3);
    EXPECT_EQ(1, got.on);
    EXPECT_EQ(1, js->f_shuttle);
    for (int i = 0; i < 8; i++)
        gui_send_scroll(knob, GDK_SCROLL_UP, 48, 48);
    EXPECT_DOUBLE_EQ(-0.25, js->shuttle_ratio);
    EXPECT_DOUBLE_EQ(0.25, js->rot_ratio);
    EXPECT_EQ(8u, got.rot.size());

    /* At the limit the wheel does nothing more. */
    gui_send_scroll(knob, GDK_SCROLL_UP, 48, 48);
    gui_send_scroll(knob, GDK_SCROLL_UP, 48, 48);
    EXPECT_DOUBLE_EQ(-0.25, js->shuttle_ratio);
    EXPECT_DOUBLE_EQ(0.25, js->rot_ratio);
    EXPECT_EQ(8u, got.rot.size());

    /* Without the right button the wheel only turns the knob. */
    gui_send_pointer(knob, GDK_BUTTON_RELEASE, 48, 48, 3);
    js->shuttle_ratio = 0; /* no spring-back in the way */
    const double rot = js->rot_ratio;
    gui_send_scroll(knob, GDK_SCROLL_DOWN, 48, 48);
    EXPECT_DOUBLE_EQ(rot - 1.0 / 32, js->rot_ratio);
    EXPECT_EQ(0, js->shuttle_ratio);
}

TEST_F(JogShuttleTest, ReleasedShuttleSpringsBackInSteps)
{
    gui_send_pointer(knob, GDK_BUTTON_PRESS, 48, 48, 3);
    js->shuttle_ratio = 0.1; /* as a drag would leave it */
    const double rot0 = js->rot_ratio;
    gui_send_pointer(knob, GDK_BUTTON_RELEASE, 48, 48, 3);
    ASSERT_TRUE(gui_pump_until([&] { return js->shuttle_ratio == 0; }, 3000));
    gui_pump(3 * JOG_SHUTTLE_SPRING_MS);

    /* The release, then one shuttle_off a step. */
    const double expect[] = {0.1, 0.08, 0.06, 0.04, 0.02, 0};
    ASSERT_EQ(6u, got.off.size());
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(expect[i], got.off[i], 1e-9) << i;
    EXPECT_NEAR(rot0 + 0.1, js->rot_ratio, 1e-9);
    EXPECT_TRUE(got.rot.empty());
}

TEST_F(JogShuttleTest, DestroyStopsTheSpringBackTimer)
{
    guint timer = js->timer;
    ASSERT_NE(0u, timer);
    EXPECT_NE(nullptr, g_main_context_find_source_by_id(NULL, timer));
    g_object_ref(knob);
    gtk_widget_destroy(knob);
    EXPECT_EQ(0u, js->timer);
    EXPECT_EQ(nullptr, g_main_context_find_source_by_id(NULL, timer));
    g_object_unref(knob);
}
