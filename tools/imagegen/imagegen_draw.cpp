/*
 * A shared palette and cairo helpers for the picture generators. Helpers that take an rgb set it
 * as the source. triangle, dot, lamp and floppy fill at once, while rounded_rect only adds a path
 * for the caller to fill or stroke, and plate leaves white set for the sign drawn next. lamp and
 * floppy use fixed coordinates, so they expect a 24-pixel picture.
 */
#include "tools/imagegen/imagegen_draw.h"

#include <math.h>

namespace imagegen {

const rgb ink = {0.15, 0.17, 0.20};
const rgb green = {0.16, 0.62, 0.25};
const rgb red = {0.80, 0.16, 0.14};
const rgb amber = {0.93, 0.62, 0.08};
const rgb blue = {0.16, 0.38, 0.72};
const rgb grey = {0.55, 0.57, 0.60};
const rgb white = {1, 1, 1};

void colour(cairo_t *cr, rgb c, double a)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

void rounded_rect(cairo_t *cr, double x, double y, double w, double h, double r)
{
    // The new sub-path keeps the first arc from being joined by a line to any current point. The
    // four corner arcs run clockwise from the top right, so r should be at most half of w and h.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void triangle(cairo_t *cr, double x, double y, double w, double h)
{
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
}

static void select_font(cairo_t *cr, double size, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

void text_centred(cairo_t *cr, const char *text, double cx, double cy, double size, bool bold)
{
    select_font(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // This centres the ink box rather than the text origin: the bearings lead from the origin to
    // the glyphs' top-left corner, so subtracting them places that box around (cx, cy).
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, text);
}

void text_at(cairo_t *cr, const char *text, double x, double y, double size, bool bold)
{
    select_font(cr, size, bold);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

void dot(cairo_t *cr, double cx, double cy, double r)
{
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
}

void stroke_round(cairo_t *cr, rgb c, double width)
{
    colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void plate(cairo_t *cr, rgb c, int s)
{
    colour(cr, c);
    // The 1-pixel inset keeps the antialiased edge inside the picture: s = 40 gives a circle of
    // radius 19 about (20, 20).
    dot(cr, s / 2.0, s / 2.0, s / 2.0 - 1);
    colour(cr, white);
}

void lamp(cairo_t *cr, rgb c)
{
    colour(cr, ink);
    dot(cr, 12, 12, 11);
    colour(cr, c);
    // The radii 11 and 8 leave a 3-pixel ink ring around the light.
    dot(cr, 12, 12, 8);
}

void floppy(cairo_t *cr, rgb c)
{
    colour(cr, c);
    rounded_rect(cr, 3, 3, 18, 18, 2);
    cairo_fill(cr);
    colour(cr, white);
    cairo_rectangle(cr, 7, 3, 10, 6);
    cairo_rectangle(cr, 6, 13, 12, 8);
    cairo_fill(cr);
}

void logo_square(cairo_t *cr, int s)
{
    colour(cr, blue);
    // The corner radius and letter size scale with s: s = 16 gives a 2.88-pixel corner and a
    // 12-point "V".
    rounded_rect(cr, 0, 0, s, s, s * 0.18);
    cairo_fill(cr);
    colour(cr, white);
    text_centred(cr, "V", s / 2.0, s / 2.0, s * 0.75);
}

} // namespace imagegen
