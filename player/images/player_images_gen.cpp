/* Draws the pictures of VeltroxPlayerUI's main window and dialogs (the
 * playout pictures, the overlay and audio-map buttons, the nine overlay
 * position pictures and the item dialog's picture) and writes them as
 * gdk-pixbuf inline data and PNG copies for the pixmaps folder.
 *
 *   player_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen_draw.h"
#include "tools/imagegen/imagegen_playout.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace {

using namespace imagegen;

/* A picture over a frame: the overlay button. */
void tool_overlay(cairo_t *cr)
{
    colour(cr, ink);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 2, 4, 20, 16);
    cairo_stroke(cr);
    colour(cr, amber);
    cairo_rectangle(cr, 12, 12, 8, 6);
    cairo_fill(cr);
}

/* Crossing lines between two rows of dots: the audio map. */
void tool_amap(cairo_t *cr)
{
    colour(cr, blue);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 5, 5);
    cairo_line_to(cr, 19, 19);
    cairo_move_to(cr, 19, 5);
    cairo_line_to(cr, 5, 19);
    cairo_move_to(cr, 12, 5);
    cairo_line_to(cr, 12, 19);
    cairo_stroke(cr);
    colour(cr, ink);
    for (int x : {5, 12, 19})
        for (int y : {4, 20}) {
            cairo_arc(cr, x, y, 2.5, 0, 6.3);
            cairo_fill(cr);
        }
}

/* A 16-pixel screen with a mark in the cell col, row of a 3 x 3 grid. */
void overlay_pos(cairo_t *cr, int col, int row)
{
    colour(cr, ink);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 2.5, 15, 11);
    cairo_stroke(cr);
    colour(cr, red);
    cairo_rectangle(cr, 2 + col * 4, 4 + row * 3, 4, 2.5);
    cairo_fill(cr);
}

/* The item dialog's picture: a clip strip with its marks. */
void item_edit_dlg(cairo_t *cr)
{
    colour(cr, ink);
    rounded_rect(cr, 4, 14, 56, 36, 4);
    cairo_fill(cr);
    colour(cr, white);
    for (int x = 8; x < 56; x += 8) {
        cairo_rectangle(cr, x, 17, 4, 4);
        cairo_rectangle(cr, x, 43, 4, 4);
    }
    cairo_fill(cr);
    colour(cr, green);
    triangle(cr, 24, 24, 16, 16);
}

std::vector<imagegen_picture> pictures()
{
    std::vector<imagegen_picture> all = imagegen_playout_pictures({
        "Return            cue the block around the selected row",
        "Space             play the channels of the selected rows",
        "Insert / Delete   add an item / delete the selected items",
        "E                 edit the selected item",
        "BackSpace         preview the selected item",
        "Ctrl+P            set the overlay of the selected items",
        "Ctrl+C, X, V      copy, cut, paste",
        "Ctrl+O, Ctrl+S    load, save the playlist",
        "Ctrl+Up, Down     move the selected item",
        "Double click      edit (left), preview (right)",
        "Click to close.",
    });
    all.push_back({"playlist_overlay_image", 24, 24, tool_overlay});
    all.push_back({"playlist_amap_image", 24, 24, tool_amap});
    all.push_back({"item_edit_dlg_image", 64, 64, item_edit_dlg});
    const char cols[] = "LCR", rows[] = "TMB";
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            all.push_back({std::string("inline_image_overlay_pos_") + cols[c] + rows[r], 16, 16,
                           [c, r](cairo_t *cr) { overlay_pos(cr, c, r); }});
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv, pictures());
}
