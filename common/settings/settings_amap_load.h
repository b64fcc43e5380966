#ifndef VELTROX_COMMON_SETTINGS_AMAP_LOAD_H
#define VELTROX_COMMON_SETTINGS_AMAP_LOAD_H

/* Tells the operator, once the main window is up, what the audio-map
 * presets file's load left out: the presets past the table, the lines it
 * skipped, a file it could not read. GTK thread, GDK lock held. */

#include <gtk/gtk.h>

/* Shows the load report in a warning box over window (may be NULL) when
 * there is one; 1 when it was shown, else 0. */
int settings_amap_load_tell(GtkWidget *window);

#endif
