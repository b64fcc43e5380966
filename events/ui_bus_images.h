#ifndef VELTROXBOX_UI_BUS_IMAGES_H
#define VELTROXBOX_UI_BUS_IMAGES_H

/* Pictures of the event item dialog and its metadata tree, compiled in as
 * gdk-pixbuf inline data. */

#include <glib.h>

extern const guint8 metatree_image_assets[];
extern const guint8 metatree_image_global_vars[];
extern const guint8 metatree_image_meta_template[];
extern const guint8 metatree_image_meta_global[];
extern const guint8 metatree_image_template[];
extern const guint8 ui_bus_image_amap[];
extern const guint8 ui_bus_image_aamp[];
extern const guint8 ui_bus_image_logo[];

#endif
