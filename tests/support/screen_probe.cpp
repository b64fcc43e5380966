/*
 * Reads back the pixels a widget has drawn, either straight from its X window or from an offscreen
 * snapshot, as pixbufs owned by pixbuf_ptr. It also compares those pixels as 0xRRGGBB values.
 * screen_eventually lets redraws run before each check, and screen_save_beside_run writes a
 * picture out as PNG.
 */
#include "tests/support/screen_probe.h"

#include <stdio.h>

#include "tests/support/gui_harness.h"

pixbuf_ptr screen_grab(GtkWidget *w)
{
    if (!gtk_widget_is_drawable(w))
        return pixbuf_ptr();
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    /* A widget with a window of its own draws from that window's origin;
     * one without draws at its allocation in the parent's window. */
    int x = gtk_widget_get_has_window(w) ? 0 : a.x;
    int y = gtk_widget_get_has_window(w) ? 0 : a.y;
    // Flushes queued drawing to the X server so the grab sees it.
    gdk_display_sync(gtk_widget_get_display(w));
    return pixbuf_ptr(gdk_pixbuf_get_from_drawable(NULL, gtk_widget_get_window(w), NULL, x, y,
                                                   0, 0, a.width, a.height));
}

pixbuf_ptr screen_widget_snapshot(GtkWidget *w)
{
    if (!gtk_widget_is_drawable(w))
        return pixbuf_ptr();
    // Snapshots the widget itself, so the result covers only that widget, not its whole toplevel.
    return screen_window_snapshot(w);
}

pixbuf_ptr screen_window_snapshot(GtkWidget *window)
{
    GdkPixmap *pixmap = gtk_widget_get_snapshot(window, NULL);
    if (!pixmap)
        return pixbuf_ptr();
    int w, h;
    gdk_drawable_get_size(GDK_DRAWABLE(pixmap), &w, &h);
    GdkPixbuf *pb = gdk_pixbuf_get_from_drawable(NULL, GDK_DRAWABLE(pixmap), NULL, 0, 0, 0, 0, w, h);
    // The pixbuf holds its own copy of the pixels, so the pixmap can be released here.
    g_object_unref(pixmap);
    return pixbuf_ptr(pb);
}

guint32 screen_rgb(const GdkPixbuf *pb, int x, int y)
{
    // 0xFFFFFFFF is above any 0xRRGGBB value, so an out-of-range read never equals a real pixel.
    if (!pb || x < 0 || y < 0 || x >= gdk_pixbuf_get_width(pb) || y >= gdk_pixbuf_get_height(pb))
        return 0xFFFFFFFF;
    const guint8 *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                      x * gdk_pixbuf_get_n_channels(pb);
    // Only the first three bytes are read, so any alpha is ignored; bytes 0x12, 0x34, 0x56 give
    // 0x123456.
    return (guint32)p[0] << 16 | (guint32)p[1] << 8 | p[2];
}

bool screen_shows(const GdkPixbuf *shot, int x, int y, const GdkPixbuf *image)
{
    if (!shot || !image)
        return false;
    // Any part of image beyond shot's edge reads 0xFFFFFFFF in shot and so fails the match; an
    // image of 0 by 0 pixels matches anywhere.
    for (int j = 0; j < gdk_pixbuf_get_height(image); j++)
        for (int i = 0; i < gdk_pixbuf_get_width(image); i++)
            if (screen_rgb(shot, x + i, y + j) != screen_rgb(image, i, j))
                return false;
    return true;
}

bool screen_all(const GdkPixbuf *shot, guint32 rgb)
{
    if (!shot)
        return false;
    // A shot of 0 by 0 pixels counts as all rgb.
    for (int y = 0; y < gdk_pixbuf_get_height(shot); y++)
        for (int x = 0; x < gdk_pixbuf_get_width(shot); x++)
            if (screen_rgb(shot, x, y) != rgb)
                return false;
    return true;
}

bool screen_eventually(std::function<bool()> cond, int timeout_ms)
{
    return gui_pump_until(
        [&] {
            gui_drain();
            return cond();
        },
        timeout_ms);
}

std::string screen_save_beside_run(const GdkPixbuf *shot, const char *file_name)
{
    gchar *cwd = g_get_current_dir();
    std::string path = std::string(cwd) + "/" + file_name;
    g_free(cwd);
    // The cast only meets gdk_pixbuf_save's non-const parameter; a save error is reported by the
    // empty path alone.
    if (!gdk_pixbuf_save(const_cast<GdkPixbuf *>(shot), path.c_str(), "png", NULL, NULL))
        return std::string();
    printf("screenshot: %s\n", path.c_str());
    return path;
}
