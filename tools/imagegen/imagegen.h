#ifndef VELTROX_IMAGEGEN_H
#define VELTROX_IMAGEGEN_H

/* The shared end of the build-time picture generators: each draws its
 * pictures with cairo, and this writes them as gdk-pixbuf inline data (one
 * array per picture, in a C++ source the program compiles in) and as PNG
 * copies for the program's pixmaps folder. */

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

struct imagegen_picture {
    std::string name; /* array and PNG file name */
    int w, h;
    std::function<void(cairo_t *)> draw;
};

/* Writes every picture; the source replaces `source_path` only when all of
 * it and every PNG were written. Returns a process exit status. */
int imagegen_write(const char *generator, const char *source_path, const char *png_dir,
                   const std::vector<imagegen_picture> &pictures);

/* The generators' command line "GENERATOR SOURCE PNG_FOLDER". */
int imagegen_main(int argc, char **argv, const std::vector<imagegen_picture> &pictures);

#endif
