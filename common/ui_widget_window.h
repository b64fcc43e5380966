#ifndef VELTROX_UI_WIDGET_WINDOW_H
#define VELTROX_UI_WIDGET_WINDOW_H

/* The own window of a custom widget that draws itself and takes the
 * pointer: a child window at the allocation that receives exposures,
 * pointer motion (with hints) and button presses and releases. */

#include <gtk/gtk.h>

/* The realize slot: creates the window with the widget's visual and
 * colormap and the style's normal background. */
void ui_widget_window_realize(GtkWidget *widget);

/* The size_allocate slot: stores the allocation and moves the window. */
void ui_widget_window_allocate(GtkWidget *widget, GtkAllocation *allocation);

#endif
