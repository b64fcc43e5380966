#ifndef TMPL_UI_IMAGES_H
#define TMPL_UI_IMAGES_H

/* The program's pictures, compiled in as gdk-pixbuf inline data. */

#include <glib.h>

extern const guint8 tmpl_image_logo[], tmpl_image_icon_16[], tmpl_image_icon_32[],
    tmpl_image_icon_48[];

#endif
