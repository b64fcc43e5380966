#ifndef VELTROX_COMMON_LIBRARY_SUBCLIP_DIALOG_H
#define VELTROX_COMMON_LIBRARY_SUBCLIP_DIALOG_H

/* The library browser's subclip editor: the one selected clip (or the clip
 * of the one selected subclip) played on the preview channel, its subclips
 * rewritten on the library server when the operator saves. */

#include "common/library/library.h"

/* GTK thread, GDK lock held. 0, or -22 when the browser has no preview
 * host. All library calls of this flow go to the preview host. */
int library_subclip_dialog(library_t *lib);

#endif
