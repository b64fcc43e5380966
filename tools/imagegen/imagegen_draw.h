#ifndef VELTROX_IMAGEGEN_DRAW_H
#define VELTROX_IMAGEGEN_DRAW_H

/* The drawing pieces the picture generators share: the suite's colours,
 * shapes, texts in the DejaVu fonts and the family logo. */

#include <cairo.h>

namespace imagegen {

struct rgb {
    double r, g, b;
};

extern const rgb ink, green, red, amber, blue, grey, white;

void colour(cairo_t *cr, rgb c, double a = 1);
void rounded_rect(cairo_t *cr, double x, double y, double w, double h, double r);
/* A filled triangle in the box x, y, w, h pointing right: the play sign. */
void triangle(cairo_t *cr, double x, double y, double w, double h);
void text_centred(cairo_t *cr, const char *text, double cx, double cy, double size,
                  bool bold = true);
void text_at(cairo_t *cr, const char *text, double x, double y, double size, bool bold = false);

/* A filled circle. */
void dot(cairo_t *cr, double cx, double cy, double r);
/* Strokes the path in c, width wide, with round caps and joins. */
void stroke_round(cairo_t *cr, rgb c, double width);
/* An s-pixel round button face in c; white is left set for its sign. */
void plate(cairo_t *cr, rgb c, int s);
/* A 24-pixel status lamp: a ring of ink around a light of c. */
void lamp(cairo_t *cr, rgb c);
/* A 24-pixel floppy disk in c, its label and shutter white: saving. */
void floppy(cairo_t *cr, rgb c);

/* The suite's square "V" logo, s pixels wide: window icons and logos. */
void logo_square(cairo_t *cr, int s);

} // namespace imagegen

#endif
