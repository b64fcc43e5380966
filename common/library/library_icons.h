#ifndef VELTROX_LIBRARY_ICONS_H
#define VELTROX_LIBRARY_ICONS_H

/* The row icons of the library tree, compiled in as inline images: folder
 * and clip 24 pixels square, subclip 32. */

#include "common/library/library.h"

/* Fills the empty icon slots of the browser; library_icons_release drops
 * every slot's reference. */
void library_icons_load(library_t *lib);
void library_icons_release(library_t *lib);

#endif
