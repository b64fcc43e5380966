/* Draws the seven-segment glyphs of the LCD and LED time displays and writes
 * them twice: as gdk-pixbuf inline data in a C++ header (compiled into the
 * programs) and as PNG files (installed into the programs' pixmaps folders).
 *
 *   lcd_images_gen SOURCE PNG_FOLDER
 *
 * The pictures are made from geometry alone, so every build gives the same
 * bytes. */

#include "tools/imagegen/imagegen.h"

#include <cairo.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct rgb {
    double r, g, b;
};

struct glyph_set {
    const char *name;   /* prefix of the arrays and files */
    int digit_w;        /* width of a digit, " " and "-" */
    int colon_w;
    int h;
    const char *chars;  /* the characters the set draws */
    rgb bg, lit, unlit;
};

/* Green LCD for the clocks, red LED for the deck timecode. */
const glyph_set sets[] = {
    {"lcd1", 26, 8, 43, "0123456789:",
     {0.03, 0.06, 0.04}, {0.40, 1.00, 0.55}, {0.07, 0.17, 0.10}},
    {"led1", 23, 7, 40, "0123456789: -",
     {0.06, 0.03, 0.03}, {1.00, 0.25, 0.13}, {0.20, 0.06, 0.05}},
};

/* Segment bits a..g, clockwise from the top, g in the middle. */
enum { SA = 1, SB = 2, SC = 4, SD = 8, SE = 16, SF = 32, SG = 64 };

int segments_of(char c)
{
    switch (c) {
    case '0': return SA | SB | SC | SD | SE | SF;
    case '1': return SB | SC;
    case '2': return SA | SB | SG | SE | SD;
    case '3': return SA | SB | SG | SC | SD;
    case '4': return SF | SG | SB | SC;
    case '5': return SA | SF | SG | SC | SD;
    case '6': return SA | SF | SG | SE | SC | SD;
    case '7': return SA | SB | SC;
    case '8': return SA | SB | SC | SD | SE | SF | SG;
    case '9': return SA | SB | SC | SD | SF | SG;
    case '-': return SG;
    default: return 0; /* " ": every segment dark */
    }
}

/* A bar with pointed ends from (x0, y0) to (x1, y1), horizontal or vertical. */
void bar(cairo_t *cr, double x0, double y0, double x1, double y1, double t)
{
    double k = t / 2;
    if (y0 == y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 + k, y0 - k);
        cairo_line_to(cr, x1 - k, y0 - k);
        cairo_line_to(cr, x1, y0);
        cairo_line_to(cr, x1 - k, y0 + k);
        cairo_line_to(cr, x0 + k, y0 + k);
    } else {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 + k, y0 + k);
        cairo_line_to(cr, x0 + k, y1 - k);
        cairo_line_to(cr, x0, y1);
        cairo_line_to(cr, x0 - k, y1 - k);
        cairo_line_to(cr, x0 - k, y0 + k);
    }
    cairo_close_path(cr);
}

void set_colour(cairo_t *cr, const rgb &c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void draw_digit(cairo_t *cr, const glyph_set &s, char c)
{
    const double w = s.digit_w, h = s.h;
    const double t = w * 0.17;          /* segment thickness */
    const double gap = 1.0;             /* dark seam between segments */
    const double l = w * 0.16 + t / 2, r = w - w * 0.16 - t / 2;
    const double top = h * 0.08 + t / 2, mid = h / 2, bot = h - h * 0.08 - t / 2;

    const int lit = segments_of(c);
    const struct {
        int bit;
        double x0, y0, x1, y1;
    } segs[] = {
        {SA, l + gap, top, r - gap, top}, {SB, r, top + gap, r, mid - gap},
        {SC, r, mid + gap, r, bot - gap}, {SD, l + gap, bot, r - gap, bot},
        {SE, l, mid + gap, l, bot - gap}, {SF, l, top + gap, l, mid - gap},
        {SG, l + gap, mid, r - gap, mid},
    };
    for (const auto &sg : segs) {
        bar(cr, sg.x0, sg.y0, sg.x1, sg.y1, t);
        set_colour(cr, lit & sg.bit ? s.lit : s.unlit);
        cairo_fill(cr);
    }
}

void draw_colon(cairo_t *cr, const glyph_set &s)
{
    const double d = s.colon_w * 0.5, x = (s.colon_w - d) / 2;
    set_colour(cr, s.lit);
    cairo_rectangle(cr, x, s.h * 0.33 - d / 2, d, d);
    cairo_rectangle(cr, x, s.h * 0.67 - d / 2, d, d);
    cairo_fill(cr);
}

/* File and array name part of a character. */
std::string label_of(char c)
{
    switch (c) {
    case ':': return "colon";
    case ' ': return "space";
    case '-': return "minus";
    default: return std::string(1, c);
    }
}

/* One picture per character of every set. */
std::vector<imagegen_picture> glyph_pictures()
{
    std::vector<imagegen_picture> all;
    for (const glyph_set &set : sets) {
        const glyph_set *s = &set;
        for (const char *c = s->chars; *c; c++) {
            const char ch = *c;
            const int w = ch == ':' ? s->colon_w : s->digit_w;
            all.push_back({std::string(s->name) + "_" + label_of(ch), w, s->h, [s, ch](cairo_t *cr) {
                               set_colour(cr, s->bg);
                               cairo_paint(cr);
                               if (ch == ':')
                                   draw_colon(cr, *s);
                               else
                                   draw_digit(cr, *s, ch);
                           }});
        }
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv, glyph_pictures());
}
