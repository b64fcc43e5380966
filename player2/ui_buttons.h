#ifndef PLAYER2_UI_BUTTONS_H
#define PLAYER2_UI_BUTTONS_H

/* The clicks of the toolbar and transport buttons. The buttons are built
 * from their table by the main window and kept in the record's buttons at
 * their control_buttons id; a click runs the operation of that id. GTK
 * thread. */

#include <gtk/gtk.h>

struct instance_desc;
struct print2tape_desc;
struct print2tape_durations_desc;

/* Runs the operation of button id; ids without one do nothing. */
void instance_button_click(struct instance_desc *app, int id);

/* Opens the print-to-tape dialog on the "--p2t-port" VTR with this
 * program's buttons and delay; durations NULL for the real ones. */
struct print2tape_desc *instance_print2tape(struct instance_desc *app,
                                            const struct print2tape_durations_desc *durations);

/* "clicked" of every button, with the record as data. TRUE when the button
 * is one of the record's buttons. */
gboolean on_button_click(GtkWidget *button, gpointer app);

#endif
