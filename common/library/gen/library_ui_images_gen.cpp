/* Draws the library pane's pictures: the fourteen toolbar buttons and the
 * capacity gauge's sheet of 10 x 10 frames (frame n shows n % used), written
 * as gdk-pixbuf inline data and PNG copies.
 *
 *   library_ui_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <math.h>
#include <stdio.h>

using namespace imagegen;

namespace {

// Toolbar buttons are S by S. The gauge sheet and the pane switch below use sizes of their own.
const int S = 24; /* toolbar buttons */

// The tab takes 45% of the width and 30% of the height at the top left. The body starts 18% down
// and fills the rest, so the tab shows above it. For example, create_dir's folder(1.5, 5.5, 18,
// 15) gives an 8.1 by 4.5 tab and a body from y 8.2 down to 20.5.
void folder(cairo_t *cr, double x, double y, double w, double h)
{
    rounded_rect(cr, x, y, w * 0.45, h * 0.3, 1.5);
    cairo_set_source_rgb(cr, 0.80, 0.62, 0.20);
    cairo_fill(cr);
    rounded_rect(cr, x, y + h * 0.18, w, h * 0.82, 1.5);
    cairo_set_source_rgb(cr, 0.96, 0.78, 0.30);
    cairo_fill_preserve(cr);
    stroke_round(cr, {0.55, 0.40, 0.10}, 1);
}

void arrow(cairo_t *cr, double x0, double y0, double x1, double y1, rgb c, double width)
{
    // The head is scaled from the line width. For width 2, head is 4.4, so the shaft stops 2.64
    // short of the tip and the head's sides are 6.16 long.
    double a = atan2(y1 - y0, x1 - x0), head = width * 2.2;
    cairo_move_to(cr, x0, y0);
    // Stopping the shaft short keeps its round cap under the head instead of past the tip.
    cairo_line_to(cr, x1 - cos(a) * head * 0.6, y1 - sin(a) * head * 0.6);
    stroke_round(cr, c, width);
    cairo_move_to(cr, x1, y1);
    // The two sides of the head lie 0.5 rad either side of the shaft's direction.
    cairo_line_to(cr, x1 - cos(a - 0.5) * head * 1.4, y1 - sin(a - 0.5) * head * 1.4);
    cairo_line_to(cr, x1 - cos(a + 0.5) * head * 1.4, y1 - sin(a + 0.5) * head * 1.4);
    cairo_close_path(cr);
    colour(cr, c);
    cairo_fill(cr);
}

void plus(cairo_t *cr, double cx, double cy, double r)
{
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    colour(cr, green);
    cairo_fill(cr);
    // The white arms reach 55% of the radius from the centre.
    cairo_move_to(cr, cx - r * 0.55, cy);
    cairo_line_to(cr, cx + r * 0.55, cy);
    cairo_move_to(cr, cx, cy - r * 0.55);
    cairo_line_to(cr, cx, cy + r * 0.55);
    stroke_round(cr, white, 1.6);
}

void list_lines(cairo_t *cr, double x, double y, double w)
{
    // The sheet is always 17 high, and its four lines lie 3.5 apart from y + 3.5 down to y + 14.
    rounded_rect(cr, x, y, w, 17, 1.5);
    colour(cr, white);
    cairo_fill_preserve(cr);
    stroke_round(cr, grey, 1);
    for (int k = 0; k < 4; k++) {
        cairo_move_to(cr, x + 3, y + 3.5 + k * 3.5);
        cairo_line_to(cr, x + w - 3, y + 3.5 + k * 3.5);
    }
    stroke_round(cr, ink, 1.2);
}

void film(cairo_t *cr, double x, double y, double w, double h)
{
    rounded_rect(cr, x, y, w, h, 1.5);
    colour(cr, ink);
    cairo_fill(cr);
    colour(cr, white);
    // A hole is drawn at every 4 units while it ends inside the strip. For film(1, 3, 12, 18),
    // holes sit at x 3 and 7 in both rows; 11 is left out because 11 + 2 is not below 13.
    for (double px = x + 2; px + 2 < x + w; px += 4) {
        cairo_rectangle(cr, px, y + 1.2, 2, 1.6);
        cairo_rectangle(cr, px, y + h - 2.8, 2, 1.6);
    }
    cairo_fill(cr);
    // The picture area stays 4 inside the top and bottom edges, clear of the holes.
    cairo_rectangle(cr, x + 1.5, y + 4, w - 3, h - 8);
    colour(cr, blue);
    cairo_fill(cr);
}

void magnifier(cairo_t *cr, double cx, double cy, double r)
{
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.75, 0.88, 1.0, 0.8);
    cairo_fill_preserve(cr);
    stroke_round(cr, ink, 2);
    // The handle runs on the diagonal from 0.72 to 1.9 radii. For search_in_library, that is from
    // 13.82 to 20.9, inside the 24 wide button.
    cairo_move_to(cr, cx + r * 0.72, cy + r * 0.72);
    cairo_line_to(cr, cx + r * 1.9, cy + r * 1.9);
    stroke_round(cr, ink, 3);
}

void rename_item(cairo_t *cr)
{
    rounded_rect(cr, 1.5, 12.5, 21, 8, 1.5);
    colour(cr, white);
    cairo_fill_preserve(cr);
    stroke_round(cr, grey, 1);
    cairo_move_to(cr, 4, 16.5);
    cairo_line_to(cr, 10, 16.5);
    stroke_round(cr, ink, 1.5);
    /* The pencil. */
    cairo_move_to(cr, 8, 15);
    // The amber body runs up to (19, 4), and the red tip carries on past it.
    cairo_line_to(cr, 19, 4);
    stroke_round(cr, amber, 3.5);
    cairo_move_to(cr, 19, 4);
    cairo_line_to(cr, 21, 2);
    stroke_round(cr, red, 3.5);
}

void delete_items(cairo_t *cr)
{
    /* A bin with a red cross. */
    cairo_move_to(cr, 5, 7);
    cairo_line_to(cr, 7, 21);
    cairo_line_to(cr, 17, 21);
    cairo_line_to(cr, 19, 7);
    cairo_close_path(cr);
    colour(cr, grey);
    cairo_fill(cr);
    cairo_move_to(cr, 3, 5.5);
    cairo_line_to(cr, 21, 5.5);
    stroke_round(cr, ink, 2);
    cairo_move_to(cr, 9, 10);
    cairo_line_to(cr, 15, 18);
    cairo_move_to(cr, 15, 10);
    cairo_line_to(cr, 9, 18);
    stroke_round(cr, red, 2.2);
}

void move_items(cairo_t *cr)
{
    folder(cr, 8.5, 9.5, 14, 12);
    arrow(cr, 2, 4, 13, 13, blue, 2);
}

void create_dir(cairo_t *cr)
{
    folder(cr, 1.5, 5.5, 18, 15);
    plus(cr, 17, 17, 5.5);
}

void transfer_list(cairo_t *cr)
{
    list_lines(cr, 1.5, 1.5, 15);
    arrow(cr, 12, 20, 22, 20, green, 2);
}

void transfer_export(cairo_t *cr)
{
    rounded_rect(cr, 2.5, 8.5, 12, 13, 1.5);
    colour(cr, white);
    cairo_fill_preserve(cr);
    stroke_round(cr, grey, 1);
    arrow(cr, 8, 15, 21, 3, green, 2);
}

void gear_mark(cairo_t *cr, double cx, double cy, double r)
{
    // Eight spokes at 45 degree steps run from 0.6 to 1 radius. The disc of 0.62 radius drawn next
    // covers their inner ends, and the white hub leaves a hole in it.
    for (int k = 0; k < 8; k++) {
        double a = k * M_PI / 4;
        cairo_move_to(cr, cx + cos(a) * r * 0.6, cy + sin(a) * r * 0.6);
        cairo_line_to(cr, cx + cos(a) * r, cy + sin(a) * r);
    }
    stroke_round(cr, amber, 2);
    cairo_arc(cr, cx, cy, r * 0.62, 0, 2 * M_PI);
    colour(cr, amber);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r * 0.25, 0, 2 * M_PI);
    colour(cr, white);
    cairo_fill(cr);
}

void transcoder_list(cairo_t *cr)
{
    list_lines(cr, 1.5, 1.5, 15);
    gear_mark(cr, 17, 17, 6);
}

void transcoder_item(cairo_t *cr)
{
    film(cr, 1, 3, 12, 18);
    arrow(cr, 13, 12, 22, 12, amber, 2);
    gear_mark(cr, 18, 5, 4.5);
}

void audionorm_item(cairo_t *cr)
{
    static const double bars[] = {5, 9, 14, 8, 17, 11, 6, 13, 9};
    for (int k = 0; k < 9; k++) {
        double h = bars[k];
        // The nine bars sit 2.25 apart, from x 3 to 21, each centred on y 12 at the height from
        // the table.
        cairo_move_to(cr, 3 + k * 2.25, 12 - h / 2);
        cairo_line_to(cr, 3 + k * 2.25, 12 + h / 2);
    }
    stroke_round(cr, blue, 1.4);
    /* The level it is brought to. */
    cairo_move_to(cr, 1.5, 4.5);
    cairo_line_to(cr, 22.5, 4.5);
    cairo_move_to(cr, 1.5, 19.5);
    cairo_line_to(cr, 22.5, 19.5);
    stroke_round(cr, red, 1.2);
}

void search_in_library(cairo_t *cr) { magnifier(cr, 9.5, 9.5, 6); }

void search_next(cairo_t *cr)
{
    magnifier(cr, 8.5, 8.5, 5.5);
    arrow(cr, 13, 20, 23, 20, green, 2);
}

void subclip_new(cairo_t *cr)
{
    film(cr, 1, 4, 22, 14);
    cairo_rectangle(cr, 7, 19.5, 9, 3);
    colour(cr, red);
    cairo_fill(cr);
    plus(cr, 18.5, 18.5, 4.5);
}

/* The switch at the pane's edge: chevrons pointing where the pane goes. */
void chevrons(cairo_t *cr, bool left)
{
    for (int k = 0; k < 2; k++) {
        // For the left switch, each tip is at x and its arms go 5 to the right. For example, tips
        // at 4 and 9. For the right switch, tips are at x + 5 (9 and 14) and the arms go left.
        double x = 4 + k * 5, dir = left ? 1 : -1, tip = left ? x : x + 5;
        cairo_move_to(cr, tip + dir * 5, 10);
        cairo_line_to(cr, tip, 16);
        cairo_line_to(cr, tip + dir * 5, 22);
    }
    stroke_round(cr, ink, 2);
}

/* Frame n of the gauge: a ring filled clockwise to n %, green, amber from
 * 70, red from 90, with the figure in the middle. */
void gauge_frame(cairo_t *cr, int n)
{
    // The ring's centre is at 28 and the line is 7 wide, so the ring reaches from 2.5 to 53.5
    // inside each 56 by 56 frame.
    const double c = 28, r = 22;
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    colour(cr, grey, 0.35);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    // At 0 % no coloured arc is drawn.
    if (n > 0) {
        // For example, 69 is green, 70 is amber and 90 is red.
        rgb level = n >= 90 ? red : n >= 70 ? amber : green;
        // The arc starts at the top and sweeps 2 pi n / 100 in cairo's positive direction, which
        // is clockwise with y pointing down. For example, n = 25 ends at three o'clock.
        cairo_arc(cr, c, c, r, -M_PI / 2, -M_PI / 2 + 2 * M_PI * n / 100.0);
        colour(cr, level);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
    }
    // The longest figure drawn is "99%", which needs 4 of the 8 bytes.
    char text[8];
    snprintf(text, sizeof(text), "%d%%", n);
    colour(cr, ink);
    text_centred(cr, text, c, c, 13);
}

void gauge_sheet(cairo_t *cr)
{
    // Frames 0 to 99 are drawn, row by row. For example, n = 37 is column 7, row 3, drawn at (392,
    // 168).
    for (int n = 0; n < 100; n++) {
        // Saving and restoring keeps each frame's translation from adding up over the following
        // frames.
        cairo_save(cr);
        cairo_translate(cr, (n % 10) * 56, (n / 10) * 56);
        gauge_frame(cr, n);
        cairo_restore(cr);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Each entry gives a name, a width, a height and the function that draws it. capacity_img is
    // 560 square because it holds 10 by 10 frames of 56.
    return imagegen_main(argc, argv,
                         {
                             {"library_rename_item_img", S, S, rename_item},
                             {"library_delete_items_img", S, S, delete_items},
                             {"library_move_items_img", S, S, move_items},
                             {"library_create_dir_img", S, S, create_dir},
                             {"transfer_list", S, S, transfer_list},
                             {"transfer_export", S, S, transfer_export},
                             {"transcoder_list", S, S, transcoder_list},
                             {"transcoder_item", S, S, transcoder_item},
                             {"audionorm_item", S, S, audionorm_item},
                             {"search_in_library", S, S, search_in_library},
                             {"search_next", S, S, search_next},
                             {"subclip_new", S, S, subclip_new},
                             {"library_show_img", 20, 32, [](cairo_t *cr) { chevrons(cr, true); }},
                             {"library_hide_img", 20, 32, [](cairo_t *cr) { chevrons(cr, false); }},
                             {"capacity_img", 560, 560, gauge_sheet},
                         });
}
