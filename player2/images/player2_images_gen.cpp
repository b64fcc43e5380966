/* Draws the pictures of VeltroxPlayer2UI's main window and writes them as
 * gdk-pixbuf inline data and PNG copies for the pixmaps folder.
 *
 *   player2_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen_playout.h"

int main(int argc, char **argv)
{
    return imagegen_main(argc, argv,
                         imagegen_playout_pictures({
                             "Return            cue the block around the selected row",
                             "Space             play the channels of the selected rows",
                             "Insert / Delete   add an item / delete the selected items",
                             "E                 edit the selected item",
                             "BackSpace         preview the selected item",
                             "Ctrl+C, X, V      copy, cut, paste",
                             "Ctrl+O, Ctrl+S    load, save the playlist",
                             "Ctrl+Up, Down     move the selected item",
                             "Double click      edit (left), preview (right)",
                             "",
                             "Click to close.",
                         }));
}
