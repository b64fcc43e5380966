#ifndef PLAYER2_PLAYLIST_INPUT_H
#define PLAYER2_PLAYLIST_INPUT_H

/* Keys and mouse clicks on the playlist views. Connected to every view's
 * "key-press-event" and "button-press-event" with the record as data; each
 * returns TRUE when it handled the event, so the view does not see it. */

#include <gtk/gtk.h>

gboolean playlist_grid_key(GtkWidget *view, GdkEventKey *event, gpointer app);
gboolean playlist_grid_button(GtkWidget *view, GdkEventButton *event, gpointer app);

#endif
