/* Draws the VTR panel's pictures (lamp dark and lit, eject button) and
 * writes them as gdk-pixbuf inline data and PNG copies.
 *
 *   ui_vtr_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"

#include <cairo.h>

#include <math.h>

namespace {

// Draws a lamp within 16 x 16: a disc of radius 6.5 at the centre, filled with a radial gradient
// whose bright centre is shifted up and left. The gradient is green when lit and grey when dark,
// followed by a thin dark outline.
void lamp(cairo_t *cr, bool lit)
{
    cairo_arc(cr, 8, 8, 6.5, 0, 2 * M_PI);
    cairo_pattern_t *p = cairo_pattern_create_radial(6, 6, 1, 8, 8, 7);
    if (lit) {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 1.0, 0.75);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.10, 0.70, 0.15);
    } else {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.47, 0.45);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.18, 0.20, 0.18);
    }
    cairo_set_source(cr, p);
    // fill_preserve keeps the circle path, so the outline below is stroked on the same shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Draws within 24 x 24 a filled triangle pointing up, with a bar under it.
void eject(cairo_t *cr)
{
    cairo_set_source_rgb(cr, 0.15, 0.17, 0.20);
    cairo_move_to(cr, 12, 4);
    cairo_line_to(cr, 20, 13);
    cairo_line_to(cr, 4, 13);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, 4, 16, 16, 3);
    cairo_fill(cr);
}

} // namespace

int main(int argc, char **argv)
{
    // Each entry gives the image's name, its width and height in pixels, and the function that
    // draws it.
    return imagegen_main(argc, argv,
                         {
                             {"vtr_status_0_image", 16, 16, [](cairo_t *cr) { lamp(cr, false); }},
                             {"vtr_status_1_image", 16, 16, [](cairo_t *cr) { lamp(cr, true); }},
                             {"vtr_eject_image", 24, 24, eject},
                         });
}
