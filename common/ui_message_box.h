#ifndef VELTROX_UI_MESSAGE_BOX_H
#define VELTROX_UI_MESSAGE_BOX_H

/* Message boxes that fit the screen whatever they say: the text wraps
 * between any two characters where it has no blank (a long file or path
 * name), and a text too long for the screen's height is shown in
 * UI_MESSAGE_BOX_CHARS characters, its start and its last
 * UI_MESSAGE_BOX_TAIL_CHARS around an ellipsis, so the reason a message
 * ends with is always shown; the whole of it goes to the log. Every message
 * box of the suite is made here. GTK thread. */

#include <gtk/gtk.h>

#include <string>

enum { UI_MESSAGE_BOX_CHARS = 2000, UI_MESSAGE_BOX_TAIL_CHARS = 200 };

/* gtk_message_dialog_new with message as plain text (never a format). */
GtkWidget *ui_message_box_new(GtkWindow *parent, GtkDialogFlags flags, GtkMessageType type,
                              GtkButtonsType buttons, const char *message);

/* Replaces the text of a box made above. */
void ui_message_box_set_text(GtkWidget *box, const char *message);

/* The text a box shows for message: valid UTF-8, at most
 * UI_MESSAGE_BOX_CHARS characters and an ellipsis between its start and
 * its end. */
std::string ui_message_box_text(const char *message);

#endif
