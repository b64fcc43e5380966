#ifndef VELTROX_COMMON_SETTINGS_IMAGES_H
#define VELTROX_COMMON_SETTINGS_IMAGES_H

/* Button pictures of the settings panel and the audio-map editor, compiled
 * in as gdk-pixbuf inline data. */

#include <glib.h>

extern const guint8 settings_image_amap_presets[];
extern const guint8 settings_image_change_settings[];

#endif
