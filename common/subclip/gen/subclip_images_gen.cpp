/* Draws the subclip editor's transport, mark and list buttons and writes
 * them as gdk-pixbuf inline data and PNG copies.
 *
 *   subclip_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"

#include <cairo.h>

#include <math.h>

namespace {

// Every image is 24 by 24 pixels, and the shapes below use fixed coordinates on that grid.
const int W = 24, H = 24;

// Dark ink for glyphs; bracket sets its own red, so callers set ink again after it before drawing
// arrows or bars.
void ink(cairo_t *cr) { cairo_set_source_rgb(cr, 0.15, 0.17, 0.20); }

/* A triangle pointing right (dir 1) or left (dir -1) from x. */
void arrow(cairo_t *cr, double x, double w, int dir)
{
    // The base runs from y 5 to y 19 with the tip at y 12; e.g. arrow(cr, 20, 9, -1) has its base
    // at x 20 and its tip at x 11.
    cairo_move_to(cr, x, 5);
    cairo_line_to(cr, x + dir * w, 12);
    cairo_line_to(cr, x, 19);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A 3 by 14 bar over the same rows as the arrows; pause draws two, at x 7 and x 14, which leaves a
// 4-pixel gap.
void bar(cairo_t *cr, double x) { cairo_rectangle(cr, x, 5, 3, 14); cairo_fill(cr); }

/* A mark bracket: "[" for in, "]" for out, in red. */
void bracket(cairo_t *cr, bool in)
{
    cairo_set_source_rgb(cr, 0.80, 0.10, 0.10);
    // In stands at x 7 with its arms reaching right to x 11, out at x 17 with its arms reaching
    // left to x 13, and both span y 4 to y 20.
    double x = in ? 7 : 17;
    double d = in ? 4 : -4;
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, x + d, 4);
    cairo_line_to(cr, x, 4);
    cairo_line_to(cr, x, 20);
    cairo_line_to(cr, x + d, 20);
    cairo_stroke(cr);
}

void text(cairo_t *cr, const char *s, double size)
{
    ink(cr);
    cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    // Centres the glyphs' ink box rather than the text's advance: the bearings shift the origin so
    // that the drawn extents sit in the middle of the image.
    cairo_move_to(cr, (W - e.width) / 2 - e.x_bearing, (H - e.height) / 2 - e.y_bearing);
    cairo_show_text(cr, s);
}

/* A sheet with a sign on it: the list buttons. */
void sheet(cairo_t *cr, const char *sign)
{
    // A pale 15 by 19 page is filled and then outlined along the path kept by fill_preserve; the
    // half-pixel offsets put the 1-pixel stroke on whole pixels.
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.90);
    cairo_rectangle(cr, 4.5, 2.5, 15, 19);
    cairo_fill_preserve(cr);
    ink(cr);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, sign, 12);
}

} // namespace

int main(int argc, char **argv)
{
    // Each entry pairs an output name with its size and a drawing callback; imagegen_main gets the
    // command line together with the whole list.
    return imagegen_main(
        argc, argv,
        {
            {"subclip_goto_markin", W, H,
             [](cairo_t *cr) { bracket(cr, true); ink(cr); arrow(cr, 20, 9, -1); }},
            {"subclip_goto_markout", W, H,
             [](cairo_t *cr) { bracket(cr, false); ink(cr); arrow(cr, 4, 9, 1); }},
            {"subclip_markin", W, H, [](cairo_t *cr) { bracket(cr, true); text(cr, "I", 11); }},
            {"subclip_markout", W, H, [](cairo_t *cr) { bracket(cr, false); text(cr, "O", 10); }},
            {"subclip_one_sec_minus", W, H, [](cairo_t *cr) { text(cr, "-1s", 10); }},
            {"subclip_one_sec_plus", W, H, [](cairo_t *cr) { text(cr, "+1s", 10); }},
            {"subclip_play", W, H, [](cairo_t *cr) { ink(cr); arrow(cr, 7, 12, 1); }},
            {"subclip_pause", W, H, [](cairo_t *cr) { ink(cr); bar(cr, 7); bar(cr, 14); }},
            {"subclip_speed_down", W, H,
             [](cairo_t *cr) { ink(cr); arrow(cr, 12, 8, -1); arrow(cr, 20, 8, -1); }},
            {"subclip_speed_up", W, H,
             [](cairo_t *cr) { ink(cr); arrow(cr, 4, 8, 1); arrow(cr, 12, 8, 1); }},
            {"subclip_step_back", W, H,
             [](cairo_t *cr) { ink(cr); bar(cr, 5); arrow(cr, 19, 10, -1); }},
            {"subclip_step_forward", W, H,
             [](cairo_t *cr) { ink(cr); arrow(cr, 5, 10, 1); bar(cr, 16); }},
            {"subclip_add_new", W, H, [](cairo_t *cr) { sheet(cr, "+"); }},
            {"subclip_save", W, H, [](cairo_t *cr) { sheet(cr, "S"); }},
            {"subclip_undo", W, H, [](cairo_t *cr) { sheet(cr, "U"); }},
            {"subclip_delete", W, H, [](cairo_t *cr) { sheet(cr, "x"); }},
        });
}
