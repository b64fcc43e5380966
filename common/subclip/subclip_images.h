#ifndef VELTROX_COMMON_SUBCLIP_IMAGES_H
#define VELTROX_COMMON_SUBCLIP_IMAGES_H

/* The subclip editor's transport pictures (gdk-pixbuf inline data), which
 * the ingest program's VTR control panel shows too. */

#include <glib.h>

extern const guint8 subclip_goto_markin[], subclip_goto_markout[], subclip_markin[],
    subclip_markout[], subclip_play[], subclip_pause[], subclip_step_back[];

#endif
