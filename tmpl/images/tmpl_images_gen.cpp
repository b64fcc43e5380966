/* Draws VeltroxTmplUI's logo and window icons and writes them as gdk-pixbuf
 * inline data and PNG copies for the pixmaps folder.
 *
 *   tmpl_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

using namespace imagegen;

namespace {

void logo(cairo_t *cr)
{
    logo_square(cr, 48);
    colour(cr, ink);
    text_at(cr, "Veltrox", 58, 22, 20, true);
    colour(cr, grey);
    text_at(cr, "Template builder", 58, 42, 14);
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv,
                         {
                             {"tmpl_image_logo", 240, 48, logo},
                             {"tmpl_image_icon_16", 16, 16, [](cairo_t *c) { logo_square(c, 16); }},
                             {"tmpl_image_icon_32", 32, 32, [](cairo_t *c) { logo_square(c, 32); }},
                             {"tmpl_image_icon_48", 48, 48, [](cairo_t *c) { logo_square(c, 48); }},
                         });
}
