/* Draws VeltroxSrvUI's pictures: sprite sheets for the sprite buttons (four
 * view columns: normal, hover, pressed outside, pressed inside; one row per
 * style), the empty thumbnail, the logo and the window icons.
 *
 *   srv_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <functional>

using namespace imagegen;

namespace {

const rgb dark = {0.25, 0.25, 0.25};
const rgb light = {0.85, 0.85, 0.85};

typedef std::function<void(cairo_t *, int style, double w, double h)> face_fn;

/* A sheet of `styles` rows of w x h tiles; the face is drawn on a button
 * body whose shade tells the view. */
imagegen_picture sheet(const char *name, int w, int h, int styles, face_fn face)
{
    // The sheet is four tiles wide and one tile per style tall: the 40 x 40 control sheet with 7
    // styles comes to 160 x 280. The drawing lambda copies w, h, styles and face because it runs
    // after sheet() has returned.
    return {name, w * 4, h * styles, [=](cairo_t *cr) {
                // Indexed by view column in the sheet's order: normal, hover, pressed outside,
                // pressed inside. Both pressed views are darker than normal, and hover is lighter.
                static const double shade[4] = {0.30, 0.40, 0.22, 0.16};
                for (int s = 0; s < styles; s++)
                    for (int v = 0; v < 4; v++) {
                        // Save and restore keep each tile's translation and colour from carrying
                        // over into the next tile.
                        cairo_save(cr);
                        cairo_translate(cr, v * w, s * h);
                        // Each tile gets a body inset one pixel inside its w x h cell, with a
                        // 3-unit corner, so neighbouring tiles do not touch; the column's shade
                        // tells the view.
                        rounded_rect(cr, 1, 1, w - 2, h - 2, 3);
                        cairo_set_source_rgb(cr, shade[v], shade[v], shade[v]);
                        cairo_fill(cr);
                        // Both pressed views draw the face one pixel down and right, so the button
                        // looks pushed in.
                        if (v >= 2)
                            cairo_translate(cr, 1, 1);
                        face(cr, s, w, h);
                        cairo_restore(cr);
                    }
            }};
}

void bar(cairo_t *cr, double x, double y, double w, double h)
{
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void play(cairo_t *cr, double w, double h, rgb c)
{
    colour(cr, c);
    triangle(cr, w / 2 - h / 4, h / 4, h / 2, h / 2);
}

// Two bars, each h/8 wide and h/2 tall, starting h/4 from the top. In a 40-high tile, the left bar
// starts 8 left of centre and the right one about 3.3 right of it, each 5 wide.
void pause_sign(cairo_t *cr, double w, double h, rgb c)
{
    colour(cr, c);
    bar(cr, w / 2 - h / 5, h / 4, h / 8, h / 2);
    bar(cr, w / 2 + h / 12, h / 4, h / 8, h / 2);
}

void word(cairo_t *cr, const char *text, double w, double h, rgb c, double size = 0)
{
    colour(cr, c);
    // A size of zero or less falls back to h/2.6, about 15.4 for a 40-high tile.
    text_centred(cr, text, w / 2, h / 2, size > 0 ? size : h / 2.6);
}

/* The row's control button: 0 CUE, 1 CUED, 2 LOADING, 3 STOP, 4 PLAY,
 * 5 PLAY_GREEN, 6 PAUSE. */
void control_face(cairo_t *cr, int s, double w, double h)
{
    // Styles 4 to 6 draw symbols, and every other style indexes the four-word table, so only 0 to
    // 6 are valid. Style 2 (LOADING) is written "LOAD", and only style 0 is light.
    switch (s) {
    case 4:
        play(cr, w, h, white);
        break;
    case 5:
        play(cr, w, h, green);
        break;
    case 6:
        pause_sign(cr, w, h, amber);
        break;
    default: {
        static const char *words[] = {"CUE", "CUED", "LOAD", "STOP"};
        word(cr, words[s], w, h, s == 0 ? light : grey);
    }
    }
}

/* A small two-style button: style 1 lit. */
face_fn lit(const char *text)
{
    // The text pointer is copied into the face, so it must outlive the picture list; the string
    // literals passed in do.
    return [=](cairo_t *cr, int s, double w, double h) {
        word(cr, text, w, h, s ? amber : grey, h / 2.2);
    };
}

void stop_mode_face(cairo_t *cr, int s, double w, double h)
{
    static const char *words[] = {"NO STOP", "STOP AT END", "LAST FRAME", "NEXT FIRST"};
    word(cr, words[s], w, h, s ? amber : grey, h / 2);
}

void route_face(cairo_t *cr, int s, double w, double h)
{
    static const char *words[] = {"CONT", "SINGLE", "LOOP"};
    // Styles come in pairs, one per word: s/2 picks the word and an odd s lights it green. For
    // example, s = 3 gives a green "SINGLE".
    word(cr, words[s / 2], w, h, s % 2 ? green : grey);
}

void empty_thumb(cairo_t *cr)
{
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_paint(cr);
    colour(cr, dark);
    cairo_set_line_width(cr, 2);
    // In the 80 x 48 picture this frame leaves a 4-pixel margin on every side (4 + 72 + 4 = 80),
    // and the text below sits at the centre, (40, 24).
    cairo_rectangle(cr, 4, 4, 72, 40);
    cairo_stroke(cr);
    colour(cr, grey);
    text_centred(cr, "no picture", 40, 24, 9, false);
}

void logo(cairo_t *cr)
{
    logo_square(cr, 40);
    colour(cr, white);
    // The text starts at x 46, to the right of the 40-unit logo square.
    text_at(cr, "Veltrox", 46, 18, 16, true);
    colour(cr, grey);
    text_at(cr, "Channel control", 46, 34, 11);
}

} // namespace

int main(int argc, char **argv)
{
    const int tb = 28; /* toolbar and status bar buttons */
    // Entries made with sheet() get button bodies and view columns; the brace-built entries are
    // single pictures drawn directly at their size, with no body.
    std::vector<imagegen_picture> pictures = {
        sheet("srv_image_item_control", 40, 40, 7, control_face),
        sheet("srv_image_item_loop", 40, 18, 2, lit("LOOP")),
        sheet("srv_image_item_cue_mode", 40, 18, 2, lit("KEEP")),
        sheet("srv_image_item_first_frame", 40, 18, 2, lit("|<")),
        sheet("srv_image_item_load", 40, 18, 2, lit("LOAD")),
        sheet("srv_image_item_unload", 40, 18, 2, lit("EJECT")),
        sheet("srv_image_item_on_air_paused", 40, 18, 2, lit("AIR")),
        sheet("srv_image_item_how_to_stop", 84, 16, 4, stop_mode_face),
        {"srv_image_item_empty_thumb", 80, 48, empty_thumb},
        sheet("srv_image_header_tc", 36, 22, 2,
              [](cairo_t *cr, int s, double w, double h) { word(cr, s ? "TC" : "DUR", w, h, light); }),
        sheet("srv_image_play_prev", 48, 36, 1,
              [](cairo_t *cr, int, double w, double h) {
                  colour(cr, light);
                  // Fixed coordinates for the 48 x 36 tile. The bar ends at x 18 and the
                  // left-pointing tip is at x 20; both span y 10 to 26, around the vertical centre
                  // 18.
                  bar(cr, 14, 10, 4, 16);
                  cairo_move_to(cr, 34, 10);
                  cairo_line_to(cr, 20, 18);
                  cairo_line_to(cr, 34, 26);
                  cairo_fill(cr);
              }),
        sheet("srv_image_play_start", 48, 36, 2,
              [](cairo_t *cr, int s, double w, double h) {
                  // Style 1 shows the amber pause sign, and style 0 the green play sign.
                  if (s)
                      pause_sign(cr, w, h, amber);
                  else
                      play(cr, w, h, green);
              }),
        sheet("srv_image_play_stop", 48, 36, 1,
              [](cairo_t *cr, int, double, double) {
                  colour(cr, red);
                  // This 16 x 16 square is centred in the 48 x 36 tile: (48 - 16) / 2 = 16 and (36
                  // - 16) / 2 = 10.
                  bar(cr, 16, 10, 16, 16);
              }),
        sheet("srv_image_play_next", 48, 36, 1,
              [](cairo_t *cr, int, double w, double h) {
                  // This mirrors the previous button: the triangle comes first and the bar sits at
                  // its right, at x 30.
                  colour(cr, light);
                  triangle(cr, 14, 10, 14, 16);
                  bar(cr, 30, 10, 4, 16);
              }),
        sheet("srv_image_route", 64, 28, 6, route_face),
        sheet("srv_image_settings", tb, tb, 1,
              [](cairo_t *cr, int, double w, double h) { word(cr, "S", w, h, light); }),
        sheet("srv_image_show_hide", tb, tb, 2,
              [](cairo_t *cr, int s, double w, double h) { word(cr, s ? "<" : ">", w, h, light); }),
        sheet("srv_image_toolbar_open", tb, tb, 1,
              [](cairo_t *cr, int, double w, double h) { word(cr, "O", w, h, light); }),
        sheet("srv_image_toolbar_save", tb, tb, 1,
              [](cairo_t *cr, int, double w, double h) { word(cr, "S", w, h, light); }),
        sheet("srv_image_toolbar_clear", tb, tb, 1,
              [](cairo_t *cr, int, double w, double h) { word(cr, "X", w, h, red); }),
        sheet("srv_image_toolbar_add_dir", tb, tb, 1,
              [](cairo_t *cr, int, double w, double h) { word(cr, "+D", w, h, green); }),
        sheet("srv_image_toolbar_add_item", tb, tb, 1,
              [](cairo_t *cr, int, double w, double h) { word(cr, "+", w, h, green); }),
        sheet("srv_image_align", tb, tb, 2,
              [](cairo_t *cr, int s, double w, double h) { word(cr, "A", w, h, s ? amber : grey); }),
        sheet("srv_image_about", tb, tb, 1,
              [](cairo_t *cr, int, double w, double h) { word(cr, "?", w, h, light); }),
        {"srv_image_logo", 140, 40, logo},
        {"srv_image_icon_16", 16, 16, [](cairo_t *c) { logo_square(c, 16); }},
        {"srv_image_icon_32", 32, 32, [](cairo_t *c) { logo_square(c, 32); }},
        {"srv_image_icon_48", 48, 48, [](cairo_t *c) { logo_square(c, 48); }},
    };
    // The command-line arguments and the picture list are handed over whole, and imagegen_main's
    // result becomes the exit status.
    return imagegen_main(argc, argv, pictures);
}
