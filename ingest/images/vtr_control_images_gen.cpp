/* Draws the VTR control panel's pictures (the jog/shuttle knob and the ADD
 * button) and writes them as gdk-pixbuf inline data and PNG copies.
 *
 *   vtr_control_images_gen SOURCE PNG_FOLDER
 *
 * The knob carries a finger dimple and a pointer line off its centre, so
 * its turning shows. */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <cairo.h>

#include <math.h>

namespace {

using namespace imagegen;

const int KNOB = 96;

void knob(cairo_t *cr)
{
    const double c = KNOB / 2.0;
    /* Knurled rim. */
    colour(cr, ink);
    dot(cr, c, c, c - 1);
    colour(cr, grey);
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 36; i++) {
        double a = i * M_PI / 18;
        cairo_move_to(cr, c + (c - 7) * cos(a), c + (c - 7) * sin(a));
        cairo_line_to(cr, c + (c - 2) * cos(a), c + (c - 2) * sin(a));
    }
    cairo_stroke(cr);
    /* Face. */
    cairo_pattern_t *p = cairo_pattern_create_radial(c - 10, c - 10, 4, c, c, c - 8);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.62, 0.64, 0.68);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.25, 0.27, 0.30);
    cairo_set_source(cr, p);
    dot(cr, c, c, c - 8);
    cairo_pattern_destroy(p);
    /* Pointer line and finger dimple. */
    colour(cr, white);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, c, c - 6);
    cairo_line_to(cr, c, 12);
    cairo_stroke(cr);
    colour(cr, ink);
    dot(cr, c + 20, c + 12, 8);
}

void add_item(cairo_t *cr)
{
    colour(cr, green);
    rounded_rect(cr, 1, 1, 22, 22, 4);
    cairo_fill(cr);
    colour(cr, white);
    cairo_rectangle(cr, 10, 5, 4, 14);
    cairo_rectangle(cr, 5, 10, 14, 4);
    cairo_fill(cr);
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv,
                         {
                             {"jog", KNOB, KNOB, knob},
                             {"button_add_ingest_item", 24, 24, add_item},
                         });
}
