/* Draws the icons of VeltroxMatteCreatorUI (16, 32 and 48 pixels) and writes
 * them as gdk-pixbuf inline data and as PNG copies for the pixmaps folder.
 *
 *   matte_images_gen SOURCE PNG_FOLDER
 *
 * The picture is what the program makes: a rounded tile whose left half is
 * the fill (a coloured disc) and whose right half is its key (the same disc
 * in white on black). Made from geometry only, so every build gives the
 * same pictures. */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <cairo.h>

#include <math.h>

namespace {

using namespace imagegen;

void icon(cairo_t *cr, int s)
{
    rounded_rect(cr, 0, 0, s, s, s * 0.18);
    cairo_clip(cr);

    /* Fill half: the picture on a blue ground. */
    colour(cr, blue);
    cairo_rectangle(cr, 0, 0, s / 2.0, s);
    cairo_fill(cr);
    /* Key half: black where the picture is transparent. */
    colour(cr, ink);
    cairo_rectangle(cr, s / 2.0, 0, s / 2.0, s);
    cairo_fill(cr);

    /* The same disc across both halves: orange in the fill, white in the key. */
    double cx = s / 2.0, cy = s / 2.0, r = s * 0.3;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, s / 2.0, s);
    cairo_clip(cr);
    colour(cr, amber);
    dot(cr, cx, cy, r);
    cairo_restore(cr);

    cairo_save(cr);
    cairo_rectangle(cr, s / 2.0, 0, s / 2.0, s);
    cairo_clip(cr);
    colour(cr, white);
    dot(cr, cx, cy, r);
    cairo_restore(cr);
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv,
                         {
                             {"matte_icon_16x16", 16, 16, [](cairo_t *c) { icon(c, 16); }},
                             {"matte_icon_32x32", 32, 32, [](cairo_t *c) { icon(c, 32); }},
                             {"matte_icon_48x48", 48, 48, [](cairo_t *c) { icon(c, 48); }},
                         });
}
