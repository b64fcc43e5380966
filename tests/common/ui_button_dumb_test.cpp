#include "common/ui_button_dumb.h"
#include "tests/support/gui_harness.h"
#include "tests/support/screen_probe.h"
#include "tests/support/stderr_capture.h"

#include <gdk-pixbuf/gdk-pixdata.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

const guint32 bg_rgb = 0x204060;
const char bg_name[] = "#204060";

/* Colour of tile (col, row) of the picture made with base. */
guint32 tile_rgb(int base, int col, int row)
{
    return (guint32)base << 16 | (guint32)(0x20 + 0x30 * col) << 8 | (guint32)(0x30 + 0x30 * row);
}

guint32 rgb_of(const GdkColor &c)
{
    return (guint32)(c.red >> 8) << 16 | (guint32)(c.green >> 8) << 8 | (guint32)(c.blue >> 8);
}

/* An inline image of cols x rows plain tiles of tw x th pixels. */
std::vector<guint8> inline_tiles(int cols, int rows, int tw, int th, int base)
{
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, cols * tw, rows * th);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            GdkPixbuf *tile = gdk_pixbuf_new_subpixbuf(pb, c * tw, r * th, tw, th);
            gdk_pixbuf_fill(tile, tile_rgb(base, c, r) << 8 | 0xff);
            g_object_unref(tile);
        }
    }
    GdkPixdata pixdata;
    g_free(gdk_pixdata_from_pixbuf(&pixdata, pb, FALSE));
    guint len = 0;
    guint8 *stream = gdk_pixdata_serialize(&pixdata, &len);
    std::vector<guint8> data(stream, stream + len);
    g_free(stream);
    g_object_unref(pb);
    return data;
}

/* The colour the button shows at (x, y) of its area. */
guint32 shown_at(GtkWidget *b, int x = 2, int y = 2)
{
    return screen_rgb(screen_grab(b).get(), x, y);
}

bool eventually_shows(GtkWidget *b, guint32 rgb, int x = 2, int y = 2)
{
    return screen_eventually([&] { return shown_at(b, x, y) == rgb; });
}

struct calls {
    int press = 0, click = 0, release = 0;
};

gboolean on_press(GtkWidget *, GdkEventButton *, gpointer data)
{
    static_cast<calls *>(data)->press++;
    return TRUE;
}

gboolean on_click(GtkWidget *, GdkEventButton *, gpointer data)
{
    static_cast<calls *>(data)->click++;
    return TRUE;
}

gboolean on_release(GtkWidget *, GdkEventButton *, gpointer data)
{
    static_cast<calls *>(data)->release++;
    return TRUE;
}

void count_calls(GtkWidget *b, calls *c)
{
    ASSERT_EQ(0, ui_button_dumb_cb_press(b, on_press, c));
    ASSERT_EQ(0, ui_button_dumb_cb_click(b, on_click, c));
    ASSERT_EQ(0, ui_button_dumb_cb_release(b, on_release, c));
}

class SpriteButton : public ::testing::Test {
protected:
    void SetUp() override { gui_harness_init(); }
};

} // namespace

/* Form 2: the tile at the style row and the view of the pointer state. */
TEST_F(SpriteButton, SheetShowsTheTileOfStyleAndPointerState)
{
    std::vector<guint8> sheet = inline_tiles(4, 3, 12, 10, 0x40);
    GtkWidget *b = ui_button_dumb_create_from_tile(1, 3, sheet.data());
    ASSERT_NE(nullptr, b);
    gui_window win(b);
    GtkRequisition req;
    gtk_widget_size_request(b, &req);
    EXPECT_EQ(12, req.width);
    EXPECT_EQ(10, req.height);

    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x40, 0, 1)));
    gui_click(b); /* the pointer stays inside: hover */
    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x40, 1, 1)));

    EXPECT_EQ(2, ui_button_dumb_set_style(b, 2));
    EXPECT_EQ(2, ui_button_dumb_get_style(b));
    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x40, 1, 2)));
    gui_send_pointer(b, GDK_BUTTON_PRESS, 2, 2);
    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x40, 3, 2)));
    gui_send_pointer(b, GDK_LEAVE_NOTIFY, 20, 20);
    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x40, 0, 2)));
}

/* Released inside it is a click; pressed, dragged off and released outside it
 * is a release, not a click. */
TEST_F(SpriteButton, ReleaseOutsideCallsTheReleaseCallbackNotTheClick)
{
    std::vector<guint8> sheet = inline_tiles(4, 1, 12, 10, 0x40);
    GtkWidget *b = ui_button_dumb_create_from_tile(0, 1, sheet.data());
    ASSERT_NE(nullptr, b);
    gui_window win(b);
    calls c;
    count_calls(b, &c);

    gui_click(b);
    EXPECT_EQ(1, c.press);
    EXPECT_EQ(1, c.click);
    EXPECT_EQ(0, c.release);

    gui_send_pointer(b, GDK_BUTTON_PRESS, 5, 5);
    gui_send_pointer(b, GDK_LEAVE_NOTIFY, 30, 30);
    gui_send_pointer(b, GDK_BUTTON_RELEASE, 30, 30);
    EXPECT_EQ(2, c.press);
    EXPECT_EQ(1, c.click);
    EXPECT_EQ(1, c.release);
}

/* An area larger than a tile shows only the tile over the background colour;
 * a style row the sheet does not have shows only the background. */
TEST_F(SpriteButton, PaintsNothingOutsideItsTileAndSheet)
{
    std::vector<guint8> sheet = inline_tiles(4, 2, 12, 10, 0x40);
    GtkWidget *b = ui_button_dumb_create_from_tile(0, 2, sheet.data());
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(0, ui_button_dumb_bg_color(b, bg_name));
    gui_window win(b);
    gtk_window_resize(GTK_WINDOW(win.window), 60, 50);
    ASSERT_TRUE(gui_pump_until([&] { return b->allocation.width >= 60; }, 3000));

    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x40, 0, 0)));
    EXPECT_EQ(bg_rgb, shown_at(b, 20, 5));  /* right of the tile: not the hover tile */
    EXPECT_EQ(bg_rgb, shown_at(b, 5, 15));  /* below it: not the next style row */

    for (int style : {2, -1, 1000}) {
        ui_button_dumb_set_style(b, style);
        EXPECT_TRUE(screen_eventually([&] { return screen_all(screen_grab(b).get(), bg_rgb); }))
            << "style " << style;
    }
}

/* Form 1: the images are read up to the end marker, an empty view draws
 * nothing and the tile size comes from the first image present. */
TEST_F(SpriteButton, ImageListFillsStyleRowsUpToTheEndMarker)
{
    std::vector<guint8> hover0 = inline_tiles(1, 1, 8, 6, 0x80);
    std::vector<guint8> normal1 = inline_tiles(1, 1, 8, 6, 0xC0);
    GtkWidget *b = ui_button_dumb_create(0, NULL, hover0.data(), NULL, NULL,
                                         normal1.data(), NULL, NULL, NULL, UI_BUTTON_DUMB_END);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(0, ui_button_dumb_bg_color(b, bg_name));
    gui_window win(b);
    GtkRequisition req;
    gtk_widget_size_request(b, &req);
    EXPECT_EQ(8, req.width);
    EXPECT_EQ(6, req.height);

    EXPECT_TRUE(eventually_shows(b, bg_rgb));
    ui_button_dumb_set_style(b, 1);
    EXPECT_TRUE(eventually_shows(b, tile_rgb(0xC0, 0, 0)));
    ui_button_dumb_set_style(b, 0);
    gui_click(b);
    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x80, 0, 0)));
    ui_button_dumb_set_style(b, UI_BUTTON_DUMB_STYLES);
    EXPECT_TRUE(eventually_shows(b, bg_rgb));
}

/* A blank button draws nothing, takes no input and keeps its click
 * callback; setting the blank state it already has does not redraw. */
TEST_F(SpriteButton, BlankButtonIgnoresAllInput)
{
    std::vector<guint8> sheet = inline_tiles(4, 1, 12, 10, 0x40);
    GtkWidget *b = ui_button_dumb_create_from_tile(0, 1, sheet.data());
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(0, ui_button_dumb_bg_color(b, bg_name));
    gui_window win(b);
    calls c, other;
    count_calls(b, &c);
    int exposes = 0;
    g_signal_connect(b, "expose-event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer n) {
                         ++*static_cast<int *>(n);
                         return FALSE;
                     }),
                     &exposes);
    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x40, 0, 0)));

    EXPECT_EQ(1, ui_button_dumb_set_blank(b, 1));
    EXPECT_EQ(1, ui_button_dumb_get_blank(b));
    guint32 window_rgb = rgb_of(gtk_widget_get_style(b)->bg[GTK_STATE_NORMAL]);
    EXPECT_TRUE(screen_eventually([&] { return screen_all(screen_grab(b).get(), window_rgb); }));

    gui_click(b);
    gui_send_pointer(b, GDK_BUTTON_PRESS, 5, 5);
    gui_send_pointer(b, GDK_LEAVE_NOTIFY, 30, 30);
    gui_send_pointer(b, GDK_BUTTON_RELEASE, 30, 30);
    EXPECT_EQ(0, c.press + c.click + c.release);
    EXPECT_EQ(0, ui_button_dumb_cb_click(b, on_click, &other));

    gui_drain();
    int before = exposes;
    EXPECT_EQ(1, ui_button_dumb_set_blank(b, 1));
    gui_drain();
    EXPECT_EQ(before, exposes);

    EXPECT_EQ(0, ui_button_dumb_set_blank(b, 0));
    EXPECT_TRUE(eventually_shows(b, tile_rgb(0x40, 0, 0))); /* the enter was ignored */
    gui_click(b);
    EXPECT_EQ(1, c.click);
    EXPECT_EQ(0, other.click);
}

/* Other widgets are answered with -22; a sheet without style rows or data is
 * refused. */
TEST_F(SpriteButton, RefusesWhatIsNotASpriteButton)
{
    GtkWidget *label = gtk_label_new("");
    g_object_ref_sink(label);
    EXPECT_EQ(-22, ui_button_dumb_get_style(label));
    EXPECT_EQ(-22, ui_button_dumb_set_style(label, 1));
    EXPECT_EQ(-22, ui_button_dumb_get_blank(label));
    EXPECT_EQ(-22, ui_button_dumb_set_blank(label, 1));
    EXPECT_EQ(-22, ui_button_dumb_bg_color(label, bg_name));
    EXPECT_EQ(-22, ui_button_dumb_cb_press(label, on_press, NULL));
    EXPECT_EQ(-22, ui_button_dumb_cb_click(label, on_click, NULL));
    EXPECT_EQ(-22, ui_button_dumb_cb_release(label, on_release, NULL));
    g_object_unref(label);

    std::vector<guint8> sheet = inline_tiles(4, 1, 12, 10, 0x40);
    stderr_capture err;
    EXPECT_EQ(nullptr, ui_button_dumb_create_from_tile(0, 0, sheet.data()));
    EXPECT_EQ(nullptr, ui_button_dumb_create_from_tile(0, 1, NULL));
    EXPECT_EQ(2, count_of(err.take(), "ui_button_dumb_create_from_tile: "));
}
