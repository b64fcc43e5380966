/* Draws the pictures of the ingest record list (toolbar buttons, the item
 * dialog's picture, the help window) and writes them as gdk-pixbuf inline
 * data and PNG copies for the pixmaps folder.
 *
 *   list_images_gen SOURCE PNG_FOLDER
 *
 * Made from geometry and the DejaVu fonts, so every build gives the same
 * pictures. */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <cairo.h>

#include <math.h>

namespace {

using namespace imagegen;

/* A toolbar button: a coloured plate with a short sign. */
void sign(cairo_t *cr, rgb c, const char *text)
{
    // The plate covers the 24-pixel image except a one-pixel margin (1 to 23), and the sign is
    // drawn in white, centred at 12,12 over it.
    colour(cr, c);
    rounded_rect(cr, 1, 1, 22, 22, 4);
    cairo_fill(cr);
    colour(cr, white);
    text_centred(cr, text, 12, 12, 14);
}

// The tab (y 5 to 8) and the body (from y 7) overlap by one pixel, so the single fill joins them
// into one shape in colour c.
void folder(cairo_t *cr, rgb c)
{
    colour(cr, c);
    cairo_rectangle(cr, 2, 5, 8, 3);
    rounded_rect(cr, 2, 7, 20, 13, 2);
    cairo_fill(cr);
}

// plus marks the save-as picture: a "+" in ink over the floppy, centred at 12,17 in its lower
// half.
void disk(cairo_t *cr, rgb c, bool plus)
{
    floppy(cr, c);
    if (plus) {
        colour(cr, ink);
        text_centred(cr, "+", 12, 17, 11);
    }
}

// A 16-pixel outlined box from 4 to 20; ticked adds a green check drawn as one open path of two
// strokes.
void check(cairo_t *cr, bool ticked)
{
    colour(cr, ink);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 4, 4, 16, 16);
    cairo_stroke(cr);
    if (ticked) {
        colour(cr, green);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, 7, 12);
        cairo_line_to(cr, 11, 17);
        cairo_line_to(cr, 18, 7);
        cairo_stroke(cr);
    }
}

// Everything scales with s: the body spans 20% to 80% of the height, with reels at 30% and 70%
// across, radius 12% of s; for s 24 the reels sit at x 7.2 and 16.8 with radius 2.88.
void tape(cairo_t *cr, int s)
{
    colour(cr, ink);
    rounded_rect(cr, 1, s * 0.2, s - 2, s * 0.6, 3);
    cairo_fill(cr);
    colour(cr, white);
    for (double cx : {s * 0.3, s * 0.7}) {
        dot(cr, cx, s * 0.5, s * 0.12);
    }
}

// A red dot of radius 3 at the centre, between the two reels of the 24-pixel tape.
void ingest(cairo_t *cr)
{
    tape(cr, 24);
    colour(cr, red);
    dot(cr, 12, 12, 3);
}

// The 48-pixel tape ends at y 38.4, so the blue label centred at 42 sits below the body.
void item_dialog(cairo_t *cr)
{
    tape(cr, 48);
    colour(cr, blue);
    text_centred(cr, "ID", 24, 42, 10);
}

// The white paint fills the whole 560 by 360 picture before the logo and title are drawn.
void help_window(cairo_t *cr)
{
    colour(cr, white);
    cairo_paint(cr);
    logo_square(cr, 40);
    colour(cr, ink);
    text_at(cr, "VeltroxIngestUI", 52, 28, 22, true);
    static const char *lines[] = {
        "Space             queue / unqueue the selected items",
        "E, Return         edit the selected item",
        "Insert / Delete   add an item / delete the selected items",
        "Ctrl+O, Ctrl+S    open, save the record list",
        "BackSpace         preview the selected recording",
        "Double click      edit the item",
        "",
        "Row colours: red  id refused, green  recorded with its",
        "duration, yellow  recorded, other length",
        "",
        "Click to close.",
    };
    // Baselines start at 80 and step 24, so the eleven lines end at 80 + 10 × 24 = 320, inside the
    // 360-pixel height.
    double y = 80;
    for (const char *line : lines) {
        // The font is set again on every line, and a monospaced face keeps the keys' column lined
        // up by the spaces in each string.
        cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 15);
        cairo_move_to(cr, 20, y);
        cairo_show_text(cr, line);
        y += 24;
    }
}

} // namespace

// Each entry gives a name, a width and height in pixels, and the drawing function; all but the
// item dialog's picture and the help window are 24 pixels square.
int main(int argc, char **argv)
{
    return imagegen_main(
        argc, argv,
        {
            {"list_open_image", 24, 24, [](cairo_t *c) { folder(c, amber); }},
            {"list_save_image", 24, 24, [](cairo_t *c) { disk(c, blue, false); }},
            {"list_saveas_image", 24, 24, [](cairo_t *c) { disk(c, blue, true); }},
            {"item_add_image", 24, 24, [](cairo_t *c) { sign(c, green, "+"); }},
            {"item_delete_image", 24, 24, [](cairo_t *c) { sign(c, red, "\xe2\x88\x92"); }},
            {"item_edit_image", 24, 24, [](cairo_t *c) { sign(c, blue, "E"); }},
            {"item_cleanup_image", 24, 24, [](cairo_t *c) { sign(c, amber, "\xc3\x97"); }},
            {"item_select_image", 24, 24, [](cairo_t *c) { check(c, true); }},
            {"item_unselect_image", 24, 24, [](cairo_t *c) { check(c, false); }},
            {"ingest_image", 24, 24, ingest},
            {"item_preview_image", 24, 24,
             [](cairo_t *c) {
                 // The preview sign is a bare green triangle, with no plate behind it.
                 colour(c, green);
                 triangle(c, 5, 4, 16, 16);
             }},
            {"help_button_image", 24, 24, [](cairo_t *c) { sign(c, grey, "?"); }},
            {"item_edit_dlg_image", 48, 48, item_dialog},
            {"list_help_image", 560, 360, help_window},
        });
}
