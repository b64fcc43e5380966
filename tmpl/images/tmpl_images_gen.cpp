/* Draws VeltroxTmplUI's logo, window icons and preview transport buttons and
 * writes them as gdk-pixbuf inline data and PNG copies for the pixmaps
 * folder.
 *
 *   tmpl_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <iterator>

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

/* Transport glyphs on a 32 x 20 button face. */
constexpr int bw = 32, bh = 20;

// Fills a triangle spanning y 4 to bh-4 with its tip at mid-height; for example, (x=10, w=13,
// right) gives the points (10,4), (23,10) and (10,16), and right=false mirrors the tip to x.
void triangle(cairo_t *cr, double x, double w, bool right)
{
    cairo_move_to(cr, right ? x : x + w, 4);
    cairo_line_to(cr, right ? x + w : x, bh / 2.0);
    cairo_line_to(cr, right ? x : x + w, bh - 4);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void bar(cairo_t *cr, double x, double w = 3)
{
    // The bar runs from y 4 to 16, the same height as the triangles, so frame-step glyphs line up.
    cairo_rectangle(cr, x, 4, w, bh - 8);
    cairo_fill(cr);
}

/* A mark: a bracket opening right (IN) or left (OUT). */
void bracket(cairo_t *cr, double x, bool in)
{
    cairo_set_line_width(cr, 2.5);
    // The arms reach 5 px towards the tip side, so IN opens to the right of x and OUT to the left.
    double tip = in ? x + 5 : x - 5;
    cairo_move_to(cr, tip, 3);
    cairo_line_to(cr, x, 3);
    cairo_line_to(cr, x, bh - 3);
    cairo_line_to(cr, tip, bh - 3);
    cairo_stroke(cr);
}

void goto_mark(cairo_t *cr, bool in)
{
    colour(cr, amber);
    // The triangle points at the bracket: IN puts the bracket at 6 and the triangle over 12–24
    // pointing left, while OUT puts the bracket at 26 and the triangle over 8–20 pointing right.
    bracket(cr, in ? 6 : bw - 6, in);
    colour(cr, ink);
    triangle(cr, in ? 12 : 8, 12, !in);
}

void set_mark(cairo_t *cr, bool in)
{
    colour(cr, amber);
    bracket(cr, in ? 12 : bw - 12, in);
    colour(cr, ink);
    // The letter sits beyond the bracket's open side: IN has the bracket at 12 with arms to 17 and
    // "I" at 22, and OUT has the bracket at 20 with arms to 15 and "O" at 10.
    text_centred(cr, in ? "I" : "O", in ? 22 : 10, bh / 2.0, 11);
}

void one_second(cairo_t *cr, bool forward)
{
    colour(cr, ink);
    // Forward puts the triangle over 18–28 with the label at 10, and backward puts it over 4–14
    // with the label at 22.
    triangle(cr, forward ? 18 : 4, 10, forward);
    colour(cr, blue);
    text_centred(cr, "1s", forward ? 10 : 22, bh / 2.0, 10);
}

void one_frame(cairo_t *cr, bool forward)
{
    colour(cr, ink);
    // Forward draws the triangle over 10–19 and then the bar at 20–23; backward draws the bar at
    // 9–12 and then the triangle over 13–22.
    triangle(cr, forward ? 10 : 13, 9, forward);
    bar(cr, forward ? 20 : 9);
}

const imagegen_picture transport[] = {
    {"tmpl_image_subclip_goto_markin", bw, bh, [](cairo_t *c) { goto_mark(c, true); }},
    {"tmpl_image_subclip_goto_markout", bw, bh, [](cairo_t *c) { goto_mark(c, false); }},
    {"tmpl_image_subclip_markin", bw, bh, [](cairo_t *c) { set_mark(c, true); }},
    {"tmpl_image_subclip_markout", bw, bh, [](cairo_t *c) { set_mark(c, false); }},
    {"tmpl_image_subclip_one_sec_minus", bw, bh, [](cairo_t *c) { one_second(c, false); }},
    {"tmpl_image_subclip_one_sec_plus", bw, bh, [](cairo_t *c) { one_second(c, true); }},
    {"tmpl_image_subclip_play", bw, bh,
     [](cairo_t *c) {
         colour(c, green);
         triangle(c, 10, 13, true);
     }},
    {"tmpl_image_subclip_pause", bw, bh,
     [](cairo_t *c) {
         colour(c, ink);
         bar(c, 11, 4);
         bar(c, 18, 4);
     }},
    {"tmpl_image_subclip_step_back", bw, bh, [](cairo_t *c) { one_frame(c, false); }},
    {"tmpl_image_subclip_step_forward", bw, bh, [](cairo_t *c) { one_frame(c, true); }},
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<imagegen_picture> pictures = {
        {"tmpl_image_logo", 240, 48, logo},
        {"tmpl_image_icon_16", 16, 16, [](cairo_t *c) { logo_square(c, 16); }},
        {"tmpl_image_icon_32", 32, 32, [](cairo_t *c) { logo_square(c, 32); }},
        {"tmpl_image_icon_48", 48, 48, [](cairo_t *c) { logo_square(c, 48); }},
    };
    // The transport pictures follow the logo and icons in the list passed to imagegen_main.
    pictures.insert(pictures.end(), std::begin(transport), std::end(transport));
    return imagegen_main(argc, argv, pictures);
}
