/* Draws the library tree's row icons (folder, clip, subclip) and writes them
 * as gdk-pixbuf inline data and PNG copies.
 *
 *   library_icons_gen SOURCE PNG_FOLDER
 *
 * Made from geometry alone, so every build gives the same bytes. */

#include "tools/imagegen/imagegen.h"

#include <cairo.h>

namespace {

void rounded_rect(cairo_t *cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -1.5708, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5708);
    cairo_arc(cr, x + r, y + h - r, r, 1.5708, 3.1416);
    cairo_arc(cr, x + r, y + r, r, 3.1416, 4.7124);
    cairo_close_path(cr);
}

void folder(cairo_t *cr)
{
    cairo_set_line_width(cr, 1);
    /* The tab, then the body over it. */
    rounded_rect(cr, 2.5, 5.5, 9, 5, 1.5);
    cairo_set_source_rgb(cr, 0.80, 0.62, 0.20);
    cairo_fill(cr);
    rounded_rect(cr, 2.5, 7.5, 19, 13, 1.5);
    cairo_set_source_rgb(cr, 0.96, 0.78, 0.30);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.40, 0.10);
    cairo_stroke(cr);
}

/* A strip of film: a dark band with sprocket holes along both edges. */
void film(cairo_t *cr, double w, double h, double r, double g, double b)
{
    rounded_rect(cr, 1, h * 0.2, w - 2, h * 0.6, 2);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.18);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    for (double x = 3; x + 2 < w - 2; x += 4) {
        cairo_rectangle(cr, x, h * 0.2 + 1.5, 2, 2);
        cairo_rectangle(cr, x, h * 0.8 - 3.5, 2, 2);
    }
    cairo_fill(cr);
    cairo_rectangle(cr, 3, h * 0.2 + 5, w - 6, h * 0.6 - 10);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv,
                         {
                             {"library_item_dir", 24, 24, folder},
                             {"library_item_clip", 24, 24,
                              [](cairo_t *cr) { film(cr, 24, 24, 0.35, 0.60, 0.90); }},
                             {"library_item_subclip", 32, 32,
                              [](cairo_t *cr) {
                                  film(cr, 32, 32, 0.45, 0.80, 0.45);
                                  /* The marked range. */
                                  cairo_set_source_rgb(cr, 0.95, 0.30, 0.20);
                                  cairo_rectangle(cr, 10, 26, 12, 3);
                                  cairo_fill(cr);
                              }},
                         });
}
