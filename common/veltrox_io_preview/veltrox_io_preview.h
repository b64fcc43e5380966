#ifndef VELTROX_COMMON_VELTROX_IO_PREVIEW_H
#define VELTROX_COMMON_VELTROX_IO_PREVIEW_H

/* NDI preview of one channel: its picture scaled into a fixed area, eight
 * level meters, four pair buttons choosing the channel pair heard and a
 * volume slider. The NDI runtime is loaded once per program from the folder
 * in "NDI_RUNTIME_DIR_V3"; without it previews are still made, and stay dark
 * and silent. */

#include <gtk/gtk.h>

/* 0; -2 when the runtime is missing or cannot be loaded; -14 when it fails
 * to initialise. Called once by main before any preview is created. */
int veltrox_io_preview_init(void);

/* Unloads the runtime, after every preview is gone. Returns 0. */
int veltrox_io_preview_release(void);

/* Turns the debug lines on (f != 0) or off; returns f. */
int veltrox_io_preview_debug(int f);

/* The preview widget (a horizontal box) for the channel server at ip whose
 * NDI source is named `name`, its picture width by height. GTK thread. The
 * widget is freed with its parent. */
GtkWidget *veltrox_io_preview_create(const char *ip, const char *name, int width, int height);

/* Connects func with cookie to button presses on the picture. 0, or -22
 * when preview is not a preview widget. */
int veltrox_io_preview_button_press_event(GtkWidget *preview, GCallback func, void *cookie);

#endif
