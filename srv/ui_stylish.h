#ifndef SRV_UI_STYLISH_H
#define SRV_UI_STYLISH_H

/* Fonts and colours of the program's labels, frames and boxes. */

#include <gtk/gtk.h>

/* The font of `font`; a weight of 0 or more replaces the string's; a colour
 * (may be NULL) becomes the normal foreground. 0. */
int ui_stylish_label(const char *colour, const char *font, int weight, GtkWidget *label);
/* The same style for each label of a NULL-terminated list. */
int ui_stylish_labels(const char *colour, const char *font, int weight, GtkWidget *label, ...);
/* Normal foreground and background (each may be NULL), shadow out. 0. */
int ui_stylish_frame(const char *fg, const char *bg, GtkWidget *frame);
/* The normal background of a widget with a window of its own (event box). */
void ui_stylish_bg(GtkWidget *widget, const char *colour);

#endif
