/* Draws the pictures of the event item dialog and its metadata tree (the
 * five node-type icons, the audio buttons and the dialog's logo) and writes
 * them as gdk-pixbuf inline data and PNG copies.
 *
 *   ui_bus_images_gen SOURCE PNG_FOLDER
 *
 * Made from geometry alone, so every build gives the same bytes. */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <cairo.h>

#include <math.h>

using namespace imagegen;

namespace {

/* A folder-like tab: the two top-level rows. */
void draw_folder(cairo_t *cr, rgb c)
{
    colour(cr, c);
    cairo_move_to(cr, 1, 4);
    cairo_line_to(cr, 6, 4);
    cairo_line_to(cr, 7.5, 2.5);
    cairo_line_to(cr, 15, 2.5);
    cairo_line_to(cr, 15, 14);
    cairo_line_to(cr, 1, 14);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void draw_assets(cairo_t *cr)
{
    draw_folder(cr, blue);
    colour(cr, white);
    text_centred(cr, "A", 8, 9, 9);
}

void draw_global_vars(cairo_t *cr)
{
    draw_folder(cr, green);
    colour(cr, white);
    text_centred(cr, "G", 8, 9, 9);
}

/* A template: a framed picture with a title bar. */
void draw_template(cairo_t *cr)
{
    colour(cr, ink);
    rounded_rect(cr, 1, 2, 14, 12, 2);
    cairo_fill(cr);
    colour(cr, amber);
    cairo_rectangle(cr, 3, 4, 10, 3);
    cairo_fill(cr);
    colour(cr, white);
    cairo_rectangle(cr, 3, 9, 10, 3);
    cairo_fill(cr);
}

/* A key/value pair: a key bow and a line of text. */
void draw_pair(cairo_t *cr, rgb c)
{
    colour(cr, c);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, 4.5, 8, 3, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 7.5, 8);
    cairo_line_to(cr, 15, 8);
    cairo_move_to(cr, 12.5, 8);
    cairo_line_to(cr, 12.5, 11);
    cairo_move_to(cr, 14.5, 8);
    cairo_line_to(cr, 14.5, 11);
    cairo_stroke(cr);
}

/* Audio mapping: two columns of dots joined across. */
void draw_amap(cairo_t *cr)
{
    colour(cr, ink);
    for (int i = 0; i < 3; i++) {
        dot(cr, 3, 3 + i * 5, 1.6);
        dot(cr, 13, 3 + i * 5, 1.6);
    }
    colour(cr, blue);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 3, 3);
    cairo_line_to(cr, 13, 13);
    cairo_move_to(cr, 3, 13);
    cairo_line_to(cr, 13, 3);
    cairo_move_to(cr, 3, 8);
    cairo_line_to(cr, 13, 8);
    cairo_stroke(cr);
}

/* Audio amplification: a loudspeaker and a rising wedge. */
void draw_aamp(cairo_t *cr)
{
    colour(cr, ink);
    cairo_move_to(cr, 1, 6);
    cairo_line_to(cr, 4, 6);
    cairo_line_to(cr, 8, 2);
    cairo_line_to(cr, 8, 14);
    cairo_line_to(cr, 4, 10);
    cairo_line_to(cr, 1, 10);
    cairo_close_path(cr);
    cairo_fill(cr);
    colour(cr, green);
    cairo_move_to(cr, 9.5, 12);
    cairo_line_to(cr, 15, 12);
    cairo_line_to(cr, 15, 4);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void draw_logo(cairo_t *cr)
{
    logo_square(cr, 64);
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv,
                         {
                             {"metatree_image_assets", 16, 16, draw_assets},
                             {"metatree_image_global_vars", 16, 16, draw_global_vars},
                             {"metatree_image_meta_template", 16, 16,
                              [](cairo_t *c) { draw_pair(c, amber); }},
                             {"metatree_image_meta_global", 16, 16,
                              [](cairo_t *c) { draw_pair(c, green); }},
                             {"metatree_image_template", 16, 16, draw_template},
                             {"ui_bus_image_amap", 16, 16, draw_amap},
                             {"ui_bus_image_aamp", 16, 16, draw_aamp},
                             {"ui_bus_image_logo", 64, 64, draw_logo},
                         });
}
