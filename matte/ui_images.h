#ifndef MATTE_UI_IMAGES_H
#define MATTE_UI_IMAGES_H

/* The window's icons, compiled in as gdk-pixbuf inline data. */

#include <glib.h>

extern const guint8 matte_icon_16x16[], matte_icon_32x32[], matte_icon_48x48[];

#endif
