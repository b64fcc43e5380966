#ifndef PLAYER_PLAYLIST_INPUT_H
#define PLAYER_PLAYLIST_INPUT_H

/* The operator's input on the main window: the toolbar buttons by id, the
 * keys and double clicks on the playlist views. GTK thread. */

#include <gtk/gtk.h>

struct instance_desc;

/* Connects the buttons' clicks and the views' keys and clicks. */
void playlist_input_connect(struct instance_desc *app);

/* Runs the operation of button id; ids without one here do nothing. */
void instance_button_click(struct instance_desc *app, int id);

/* "clicked" of every button, with the record as data. */
gboolean on_button_click(GtkWidget *button, gpointer app);

/* The views' keys and double clicks, run by playlist/playlist_input.h. */
extern const struct playlist_input_desc playlist_input;

#endif
