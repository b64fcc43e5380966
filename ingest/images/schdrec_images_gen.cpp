/* Draws the pictures of the scheduled record panel (toolbar, the schedule
 * control buttons, the column's logo; the list's pictures serve the rest
 * of the toolbar) and writes them as gdk-pixbuf inline
 * data and PNG copies for the pixmaps folder.
 *
 *   schdrec_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <cairo.h>

#include <math.h>

namespace {

using namespace imagegen;

/* A 32-pixel rounded face with a white sign drawn on it. */
void face(cairo_t *cr, rgb c)
{
    colour(cr, c);
    rounded_rect(cr, 1, 1, 30, 30, 5);
    cairo_fill(cr);
    colour(cr, white);
}

void sign_text(cairo_t *cr, rgb c, const char *text)
{
    face(cr, c);
    text_centred(cr, text, 16, 16, text[1] ? 12 : 20);
}

void stop_square(cairo_t *cr, rgb c)
{
    face(cr, c);
    cairo_rectangle(cr, 10, 10, 12, 12);
    cairo_fill(cr);
}

void logo(cairo_t *cr)
{
    logo_square(cr, 64);
    colour(cr, red);
    dot(cr, 52, 52, 9);
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(
        argc, argv,
        {
            {"schdrec_channel_stop_image", 32, 32, [](cairo_t *c) { stop_square(c, ink); }},
            {"button_schd_ctl_trim_m_image", 32, 32, [](cairo_t *c) { sign_text(c, amber, "-15"); }},
            {"button_schd_ctl_trim_p_image", 32, 32, [](cairo_t *c) { sign_text(c, green, "+15"); }},
            {"button_schd_ctl_stop_image", 32, 32, [](cairo_t *c) { stop_square(c, red); }},
            {"schdrec_logo_image", 64, 64, logo},
        });
}
