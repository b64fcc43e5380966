#ifndef VELTROXBOX_UI_BUS_META_TREE_MENU_H
#define VELTROXBOX_UI_BUS_META_TREE_MENU_H

/* The metadata tree's context menus and its Delete key: what the operator
 * can add, move and remove depends on the selected row's type. The menu is
 * attached to the view (gtk_menu_get_for_attach_widget finds it) and made
 * afresh for each popup. GTK thread only. */

#include <gtk/gtk.h>

struct ui_bus_meta_tree_desc;

/* "button-press-event": the right button selects the row under the pointer
 * (unless several rows are selected) and pops the menu up. */
gboolean metatree_grid_button_press(GtkWidget *view, GdkEventButton *event, gpointer ctx);

/* "popup-menu" (the menu key): the menu of the selected row. */
gboolean metatree_popup_menu_key(GtkWidget *view, gpointer ctx);

/* "key-press-event": Delete removes the selected pair or template; consumed
 * whenever a row is selected. */
gboolean metatree_grid_key_press_event(GtkWidget *view, GdkEventKey *event, gpointer ctx);

#endif
