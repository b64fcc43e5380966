#ifndef VELTROX_TESTS_GUI_DRAG_H
#define VELTROX_TESTS_GUI_DRAG_H

/* A drag and drop made with the pointer, as the operator makes it: the
 * button pressed on the source, the pointer moved past the drag threshold
 * and over the destination, the button released there. The events go
 * through GDK's queue as X would deliver them, so GTK's own drag machinery
 * (grab, XDND messages, the selection transfer) carries the drop. GTK
 * thread, GDK lock held (gui_harness). */

#include <gtk/gtk.h>

#include <functional>

/* Points in each widget's own coordinates. True once the drag has ended
 * (false after timeout_ms, or when no drag started). */
bool gui_drag(GtkWidget *source, int x, int y, GtkWidget *dest, int dx, int dy,
              int timeout_ms = 5000);

/* As gui_drag, resting on the way over (vx, vy) of via until arrived()
 * holds (a notebook turns to the page of a tab a drag rests on); dest is
 * found only then, so it may be a widget that arriving shows. */
bool gui_drag_via(GtkWidget *source, int x, int y, GtkWidget *via, int vx, int vy,
                  std::function<bool()> arrived, GtkWidget *dest, int dx, int dy,
                  int timeout_ms = 5000);

#endif
