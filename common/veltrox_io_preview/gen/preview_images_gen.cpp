/* Draws the preview's pair buttons (one per listened channel pair, dark when
 * off, lit when heard, each with a pressed look) and writes them as
 * gdk-pixbuf inline data and PNG copies.
 *
 *   preview_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace {

// Every picture is 19 by 16 pixels. The outline rectangle is inset by half a pixel so that its
// 1-pixel stroke falls on whole pixels.
const int button_w = 19, button_h = 16;
const char *const labels[] = {"12", "34", "56", "78"};

void draw_button(cairo_t *cr, const char *label, bool lit, bool pressed)
{
    // The pressed look darkens only the fill, to three quarters: for example, the lit green 0.75
    // becomes 0.5625. The outline and label keep their colours.
    double shade = pressed ? 0.75 : 1.0;
    if (lit)
        cairo_set_source_rgb(cr, 0.20 * shade, 0.75 * shade, 0.30 * shade);
    else
        cairo_set_source_rgb(cr, 0.22 * shade, 0.22 * shade, 0.22 * shade);
    cairo_rectangle(cr, 0.5, 0.5, button_w - 1, button_h - 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 9);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, label, &ext);
    // Centres the label's ink box in the button; subtracting the bearings turns the box position
    // into the pen origin that cairo_move_to expects.
    cairo_move_to(cr, (button_w - ext.width) / 2 - ext.x_bearing,
                  (button_h - ext.height) / 2 - ext.y_bearing);
    cairo_set_source_rgb(cr, lit ? 0.05 : 0.70, lit ? 0.10 : 0.70, lit ? 0.05 : 0.70);
    cairo_show_text(cr, label);
}

// Builds 16 pictures, 4 pairs times dark/lit times plain/pressed, named like
// preview_pair_2_on_pressed. The plain look has no suffix.
std::vector<imagegen_picture> pair_pictures()
{
    std::vector<imagegen_picture> all;
    for (int n = 0; n < 4; n++) {
        for (int lit = 0; lit < 2; lit++) {
            for (int pressed = 0; pressed < 2; pressed++) {
                std::string name = std::string("preview_pair_") + std::to_string(n + 1) +
                                   (lit ? "_on" : "_off") + (pressed ? "_pressed" : "");
                const char *label = labels[n];
                // label, lit and pressed are captured by value because the loop variables change
                // before imagegen_main draws the pictures.
                all.push_back({name, button_w, button_h, [label, lit, pressed](cairo_t *cr) {
                                   draw_button(cr, label, lit, pressed);
                               }});
            }
        }
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv, pair_pictures());
}
