#ifndef COMMON_UI_TREE_PRESS_HOLD_H
#define COMMON_UI_TREE_PRESS_HOLD_H

/* A press of button 1 on a row of a multi-row selection would leave only
 * that row selected, and a drag started from it would carry that row alone.
 * With the hold attached the selection stays as it is until the button comes
 * up; then, when no drag started, the pressed row becomes the selection, as
 * a plain click makes it. Presses with Ctrl or Shift, on unselected rows,
 * on an expander arrow or with one row selected go to the view as they are.
 * GTK thread. */

#include <gtk/gtk.h>

/* Attaches the hold to view; it sets the view's selection function. */
void ui_tree_press_hold_attach(GtkTreeView *view);

#endif
