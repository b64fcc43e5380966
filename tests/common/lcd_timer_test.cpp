#include "common/lcd_timer.h"
#include "common/timecode.h"
#include "common/ui_lcd_images/ui_lcd_images.h"
#include "tests/support/gui_harness.h"
#include "tests/support/screen_probe.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

/* The picture of a character of a glyph set, decoded on its own. */
pixbuf_ptr glyph_of(const lcd_timer_font_t *font, char id)
{
    for (; font->id; font++)
        if (font->id == id)
            return pixbuf_ptr(gdk_pixbuf_new_from_inline(-1, font->inline_data, TRUE, NULL));
    return pixbuf_ptr();
}

int width_of(const lcd_timer_font_t *font, char id)
{
    return gdk_pixbuf_get_width(glyph_of(font, id).get());
}

/* Where "00:00:00:00" starts when centred in the timer's allocation. */
void timecode_origin(GtkWidget *timer, const lcd_timer_font_t *font, int *x, int *y)
{
    GtkAllocation a;
    gtk_widget_get_allocation(timer, &a);
    *x = (a.width - 8 * width_of(font, '0') - 3 * width_of(font, ':')) / 2;
    *y = (a.height - gdk_pixbuf_get_height(glyph_of(font, '0').get())) / 2;
}

/* The timer shows text glyph after glyph from (x, y). */
bool shows_text(GtkWidget *timer, const lcd_timer_font_t *font, const char *text, int x, int y)
{
    pixbuf_ptr shot = screen_widget_snapshot(timer);
    for (const char *c = text; *c; c++) {
        pixbuf_ptr glyph = glyph_of(font, *c);
        if (!screen_shows(shot.get(), x, y, glyph.get()))
            return false;
        x += gdk_pixbuf_get_width(glyph.get());
    }
    return true;
}

bool eventually_shows(GtkWidget *timer, const lcd_timer_font_t *font, const char *text, int x,
                      int y)
{
    return screen_eventually([&] { return shows_text(timer, font, text, x, y); });
}

/* A clear window shows its background colour everywhere. */
bool shows_nothing(GtkWidget *timer)
{
    pixbuf_ptr shot = screen_widget_snapshot(timer);
    return screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
}

class LcdTimerWidget : public ::testing::Test {
protected:
    void SetUp() override { gui_harness_init(); }
};

} // namespace

/* The request leaves room for "00:00:00:00" plus the margins, or is the
 * background image's size when the set has one. */
TEST_F(LcdTimerWidget, RequestsRoomForAFullTimecode)
{
    const lcd_timer_font_t with_background[] = {
        {'0', lcd1_images[0].inline_data}, {':', lcd1_images[10].inline_data},
        {'^', led1_images[8].inline_data}, {'\0', NULL}};
    const struct {
        const lcd_timer_font_t *font;
        int margin, width, height;
    } cases[] = {
        {lcd1_images, 10, 8 * 26 + 3 * 8 + 20, 43 + 20}, /* 252 x 63 */
        {led1_images, 0, 8 * 23 + 3 * 7, 40},
        {with_background, 10, 23, 40},
    };
    for (const auto &c : cases) {
        GtkWidget *timer = lcd_timer_new(c.margin, c.margin, 0, c.font);
        ASSERT_NE(nullptr, timer);
        g_object_ref_sink(timer);
        GtkRequisition req;
        gtk_widget_size_request(timer, &req);
        EXPECT_EQ(c.width, req.width) << "margin " << c.margin;
        EXPECT_EQ(c.height, req.height) << "margin " << c.margin;
        gtk_widget_destroy(timer);
        g_object_unref(timer);
    }
}

/* A timecode fills the field; a shorter text starts where the timecode
 * starts rather than being centred, characters without a glyph leave no gap,
 * and a text past the field's length does not spill over the record. */
TEST_F(LcdTimerWidget, TextIsLaidOutFromTheTimecodeField)
{
    ASSERT_EQ(0, tc_setmode(TC_PAL));
    GtkWidget *timer = lcd_timer_new(10, 10, 0, lcd1_images);
    ASSERT_NE(nullptr, timer);
    gui_window win(timer);
    ASSERT_EQ(252, timer->allocation.width);
    ASSERT_EQ(63, timer->allocation.height);
    int x, y;
    timecode_origin(timer, lcd1_images, &x, &y);
    ASSERT_EQ(10, x);
    ASSERT_EQ(10, y);

    const char timecode[] = "12:34:56:07";
    lcd_timer_set_value(timer, tc_hmsf2frames(12, 34, 56, 7));
    EXPECT_TRUE(eventually_shows(timer, lcd1_images, timecode, x, y));

    const struct {
        const char *text, *shown;
    } cases[] = {
        {"12", "12"},
        {"1?2", "12"},
        {"?:?", ":"},
        {"98:76:54:32-and-a-tail-longer-than-the-field", "98:76:54:32"},
    };
    for (const auto &c : cases) {
        lcd_timer_set_text(timer, c.text);
        EXPECT_TRUE(eventually_shows(timer, lcd1_images, c.shown, x, y))
            << c.text;
    }

    /* Back to the frame count once the text is emptied. */
    lcd_timer_set_text(timer, "");
    EXPECT_TRUE(eventually_shows(timer, lcd1_images, timecode, x, y));
}

/* Pixels of two grabs of the same size that differ. */
static int pixels_differing(const GdkPixbuf *a, const GdkPixbuf *b)
{
    int n = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(a); y++)
        for (int x = 0; x < gdk_pixbuf_get_width(a); x++)
            n += screen_rgb(a, x, y) != screen_rgb(b, x, y);
    return n;
}

/* The drawing really happens: a timecode changes a good part of the
 * picture of an empty timer. */
TEST_F(LcdTimerWidget, TimecodeOnScreenDiffersFromAnEmptyTimer)
{
    ASSERT_EQ(0, tc_setmode(TC_PAL));
    GtkWidget *timer = lcd_timer_new(10, 10, -1, lcd1_images);
    ASSERT_NE(nullptr, timer);
    gui_window win(timer);
    ASSERT_TRUE(screen_eventually([&] { return shows_nothing(timer); }));
    pixbuf_ptr empty = screen_widget_snapshot(timer);
    ASSERT_TRUE(empty);

    lcd_timer_set_value(timer, tc_hmsf2frames(12, 34, 56, 7));
    int differing = 0;
    EXPECT_TRUE(screen_eventually([&] {
        pixbuf_ptr shot = screen_widget_snapshot(timer);
        differing = shot ? pixels_differing(empty.get(), shot.get()) : 0;
        return differing > 252 * 63 / 20;
    })) << differing << " pixels changed";
}

/* The area a change asked to draw again, taken from the window right after
 * the change (no event has been handled since) and handed back, so the
 * redraw still comes. Exposes that X sends for other windows on the same
 * display never enter it. */
GdkRectangle pending_area(GtkWidget *widget)
{
    GdkRectangle r = {0, 0, 0, 0};
    GdkWindow *window = gtk_widget_get_window(widget);
    GdkRegion *pending = gdk_window_get_update_area(window);
    if (pending) {
        gdk_region_get_clipbox(pending, &r);
        gdk_window_invalidate_region(window, pending, FALSE);
        gdk_region_destroy(pending);
    }
    return r;
}

bool same_area(const GdkRectangle &a, const GdkRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

/* A change is drawn through the widget's expose at the next redraw, not
 * at once, and only over the characters that changed; setting what is
 * shown again draws nothing. */
TEST_F(LcdTimerWidget, RedrawsOnlyTheCharactersThatChanged)
{
    ASSERT_EQ(0, tc_setmode(TC_PAL));
    GtkWidget *timer = lcd_timer_new(10, 10, 0, lcd1_images);
    ASSERT_NE(nullptr, timer);
    gui_window win(timer);
    int x, y;
    timecode_origin(timer, lcd1_images, &x, &y);
    lcd_timer_set_value(timer, tc_hmsf2frames(12, 34, 56, 7));
    ASSERT_TRUE(eventually_shows(timer, lcd1_images, "12:34:56:07", x, y));
    gui_drain();

    int exposes = 0;
    gulong handler = g_signal_connect_swapped(timer, "expose-event", G_CALLBACK(+[](int *n) {
                                                  ++*n;
                                                  return FALSE;
                                              }),
                                              &exposes);
    const int digit = width_of(lcd1_images, '0'), colon = width_of(lcd1_images, ':');
    const int height = gdk_pixbuf_get_height(glyph_of(lcd1_images, '0').get());
    const struct {
        const char *what;
        std::function<void()> set;
        const char *shown;
        GdkRectangle area; /* what is drawn again; empty: nothing */
    } cases[] = {
        {"the last digit", [&] { lcd_timer_set_value(timer, tc_hmsf2frames(12, 34, 56, 8)); },
         "12:34:56:08", {x + 7 * digit + 3 * colon, y, digit, height}},
        {"the same value", [&] { lcd_timer_set_value(timer, tc_hmsf2frames(12, 34, 56, 8)); },
         "12:34:56:08", {0, 0, 0, 0}},
        {"the same as text", [&] { lcd_timer_set_text(timer, "12:34:56:08"); }, "12:34:56:08",
         {0, 0, 0, 0}},
        {"seconds and frames", [&] { lcd_timer_set_text(timer, "12:34:57:10"); }, "12:34:57:10",
         {x + 5 * digit + 2 * colon, y, 3 * digit + colon, height}},
        {"a shorter text", [&] { lcd_timer_set_text(timer, "12"); }, "12",
         {x + 2 * digit, y, 6 * digit + 3 * colon, height}},
    };
    for (const auto &c : cases) {
        gui_drain();
        exposes = 0;
        c.set();
        EXPECT_EQ(0, exposes) << c.what << ": not drawn at once";
        GdkRectangle area = pending_area(timer);
        EXPECT_TRUE(same_area(c.area, area))
            << c.what << ": " << area.x << "," << area.y << " " << area.width << "x" << area.height;
        EXPECT_TRUE(eventually_shows(timer, lcd1_images, c.shown, x, y)) << c.what;
    }
    g_signal_handler_disconnect(timer, handler);
}

/* A negative frame count clears the display. */
TEST_F(LcdTimerWidget, NegativeValueShowsNothing)
{
    GtkWidget *timer = lcd_timer_new(0, 0, 0, led1_images);
    ASSERT_NE(nullptr, timer);
    gui_window win(timer);
    int x, y;
    timecode_origin(timer, led1_images, &x, &y);
    EXPECT_TRUE(eventually_shows(timer, led1_images, "00:00:00:00", x, y));

    lcd_timer_set_value(timer, -1);
    EXPECT_TRUE(screen_eventually([&] { return shows_nothing(timer); }));
}

/* The widget's table holds 15 pairs and an empty one; a larger set, or one
 * whose image does not decode, is refused with a warning. A set without "0"
 * or ":" is drawn with what it has. */
TEST_F(LcdTimerWidget, RefusesGlyphSetsItCannotHold)
{
    static const guint8 not_an_image[] = "GdkP";
    auto set_of = [](const char *ids) {
        std::vector<lcd_timer_font_t> font;
        for (const char *c = ids; *c; c++)
            font.push_back({*c, *c == '!' ? not_an_image : lcd1_images[0].inline_data});
        font.push_back({'\0', NULL});
        return font;
    };
    const struct {
        const char *ids;
        bool accepted;
    } cases[] = {
        {"0123456789:abcd", true},   /* 15 pairs */
        {"0123456789:abcde", false}, /* 16 pairs */
        {"123456789:", true},        /* no "0" */
        {"0123456789", true},        /* no ":" */
        {"12", true},
        {"01!", false},              /* an image that does not decode */
    };
    for (const auto &c : cases) {
        std::vector<lcd_timer_font_t> font = set_of(c.ids);
        stderr_capture err;
        GtkWidget *timer = lcd_timer_new(0, 0, 0, font.data());
        std::string lines = err.take();
        EXPECT_EQ(c.accepted, timer != nullptr) << c.ids;
        EXPECT_EQ(c.accepted ? 0 : 1, count_of(lines, "lcd_timer_new: ")) << lines;
        if (timer) {
            gui_window win(timer);
            EXPECT_TRUE(gtk_widget_is_drawable(timer)) << c.ids;
            lcd_timer_set_text(timer, "12:34");
            gui_drain();
        }
    }
}

/* The setters name the failed check when given no timer or another widget. */
TEST_F(LcdTimerWidget, SettersCheckTheirWidget)
{
    GtkWidget *label = gtk_label_new("");
    g_object_ref_sink(label);
    stderr_capture err;
    lcd_timer_set_value(NULL, 0);
    lcd_timer_set_text(label, "12");
    std::string lines = err.take();
    EXPECT_EQ(1, count_of(lines, "ts != NULL")) << lines;
    EXPECT_EQ(1, count_of(lines, "IS_LCD_TIMER(ts)")) << lines;
    g_object_unref(label);
}
