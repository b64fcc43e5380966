/* Draws the buttons of the channel settings panel and the audio-map editor
 * and writes them as gdk-pixbuf inline data and PNG copies.
 *
 *   settings_images_gen SOURCE PNG_FOLDER
 *
 * Made from geometry alone, so every build gives the same bytes. */

#include "tools/imagegen/imagegen.h"

#include <cairo.h>

#include <math.h>

namespace {

void ink(cairo_t *cr, double a = 1)
{
    cairo_set_source_rgba(cr, 0.15, 0.17, 0.20, a);
}

/* A cog: teeth around a ring with a hole. */
void cog(cairo_t *cr, double cx, double cy, double r)
{
    const int teeth = 8;
    cairo_new_path(cr);
    for (int i = 0; i < teeth * 2; i++) {
        double a = i * M_PI / teeth;
        double rr = i % 2 ? r * 0.72 : r;
        double half = M_PI / teeth / 2;
        cairo_line_to(cr, cx + rr * cos(a - half), cy + rr * sin(a - half));
        cairo_line_to(cr, cx + rr * cos(a + half), cy + rr * sin(a + half));
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r * 0.32, 0, -2 * M_PI);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

/* Audio-map presets: three list lines and a small cog. */
void draw_amap_presets(cairo_t *cr)
{
    ink(cr);
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 3; i++) {
        cairo_move_to(cr, 2, 4 + i * 5);
        cairo_line_to(cr, 10, 4 + i * 5);
    }
    cairo_stroke(cr);
    cog(cr, 11.5, 11.5, 4.5);
}

/* Change settings: a cog with a pencil stroke. */
void draw_change_settings(cairo_t *cr)
{
    ink(cr);
    cog(cr, 7, 7, 6);
    cairo_set_source_rgb(cr, 0.80, 0.45, 0.10);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, 9, 15);
    cairo_line_to(cr, 15, 9);
    cairo_stroke(cr);
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv,
                         {
                             {"settings_image_amap_presets", 16, 16, draw_amap_presets},
                             {"settings_image_change_settings", 16, 16, draw_change_settings},
                         });
}
