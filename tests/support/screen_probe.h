#ifndef VELTROX_TESTS_SCREEN_PROBE_H
#define VELTROX_TESTS_SCREEN_PROBE_H

/* Reads back what a widget has drawn on the X server, for tests that check
 * pictures (custom widgets painting images with cairo). */

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

struct pixbuf_unref {
    void operator()(GdkPixbuf *pb) const { g_object_unref(pb); }
};
using pixbuf_ptr = std::unique_ptr<GdkPixbuf, pixbuf_unref>;

/* The widget's allocation as it is on the screen now (RGB); empty when the
 * widget is not drawable. */
pixbuf_ptr screen_grab(GtkWidget *w);

/* The whole window as it draws itself into a picture of its own, so windows
 * of other tests on the same display cannot cover it; empty when it cannot
 * be drawn. */
pixbuf_ptr screen_window_snapshot(GtkWidget *window);

/* The widget's allocation as it draws itself into a picture of its own
 * (RGB), so windows of other tests on the same display cannot cover it;
 * empty when it cannot be drawn. */
pixbuf_ptr screen_widget_snapshot(GtkWidget *w);

/* The pixel at (x, y) as 0xRRGGBB; 0xFFFFFFFF outside the picture. */
guint32 screen_rgb(const GdkPixbuf *pb, int x, int y);

/* True when every pixel of image (its alpha ignored) is at (x, y) in shot. */
bool screen_shows(const GdkPixbuf *shot, int x, int y, const GdkPixbuf *image);

/* True when every pixel of shot is rgb. */
bool screen_all(const GdkPixbuf *shot, guint32 rgb);

/* Pumps the main loop until cond holds or timeout_ms passes, letting every
 * pending redraw run before each check (a slow check, such as a screen grab,
 * would otherwise keep the idle redraws from their turn). */
bool screen_eventually(std::function<bool()> cond, int timeout_ms = 10000);

/* Saves a screenshot as file_name in the test's working folder (the build
 * tree under CTest, where CI collects it), prints and returns its path;
 * empty when it could not be written. */
std::string screen_save_beside_run(const GdkPixbuf *shot, const char *file_name);

#endif
