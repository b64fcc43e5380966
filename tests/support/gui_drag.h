#ifndef VELTROX_TESTS_GUI_DRAG_H
#define VELTROX_TESTS_GUI_DRAG_H

/* A drag and drop made with the pointer, as the operator makes it: the
 * button pressed on the source, the pointer moved past the drag threshold
 * and over the destination, the button released there. The events go
 * through GDK's queue as X would deliver them, so GTK's own drag machinery
 * (grab, XDND messages, the selection transfer) carries the drop. GTK
 * thread, GDK lock held (gui_harness). */

#include <gtk/gtk.h>

/* Points in each widget's own coordinates. True once the drag has ended
 * (false after timeout_ms, or when no drag started). */
bool gui_drag(GtkWidget *source, int x, int y, GtkWidget *dest, int dx, int dy,
              int timeout_ms = 5000);

#endif
