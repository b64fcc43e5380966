#ifndef MATTE_UI_H
#define MATTE_UI_H

/* The window of VeltroxMatteCreatorUI: the source with Browse, the FILL and
 * KEY/MATTE names, Start, the pulsing bar and Stop. On the GTK thread. */

#include <gtk/gtk.h>

#include <string>

struct instance_desc;

/* Builds the window (not yet shown) and fills app->ui; it carries itself
 * as object data under "veltroxui_window". */
GtkWidget *ui_create(struct instance_desc *app);

/* Sets the program's icons on a window. */
void ui_window_set_icons_list(GtkWidget *wnd);

/* The output names proposed for a source: its text up to and including the
 * last "." of the file name (the whole text when the name has none),
 * followed by "fill.mp4" and "matte.mp4". */
void ui_output_names(const char *source, std::string *fill, std::string *matte);

/* The widgets that a running conversion disables (0-terminated ids). */
extern const int conv_start_dis[];

#endif
