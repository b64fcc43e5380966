#ifndef VELTROX_UI_BUTTON_DUMB_H
#define VELTROX_UI_BUTTON_DUMB_H

/* Sprite button: a drawing area that shows one tile of a picture chosen by
 * its style row and pointer state, with press, click and release callbacks.
 *
 * Each style row has four views (columns): 0 normal, 1 hover, 2 pressed with
 * the pointer outside, 3 pressed with the pointer inside. */

#include <gtk/gtk.h>
#include <stdint.h>

#define UI_BUTTON_DUMB_STYLES 9 /* style rows of a button built from single images */
#define UI_BUTTON_DUMB_VIEWS 4

/* Ends the image list of ui_button_dumb_create. A pointer, so that the list
 * is read as pointers to its end; NULL stays free to mean "no image". */
#define UI_BUTTON_DUMB_END ((const guint8 *)(intptr_t)-1)

/* Called with the area, the button event and the data given with it; the
 * result becomes the event handler's. */
typedef gboolean (*ui_button_dumb_cb_t)(GtkWidget *widget, GdkEventButton *event, gpointer data);

/* A button from single inline images: views 0 to 3 of style row 0, then of
 * row 1 and so on (at most UI_BUTTON_DUMB_STYLES rows), ended by
 * UI_BUTTON_DUMB_END. A NULL image leaves that view empty. The tile size is
 * that of the first image given. */
GtkWidget *ui_button_dumb_create(int style, ...);

/* A button from one inline sprite sheet of 4 view columns and `styles` style
 * rows. NULL (with a warning) for no sheet, a sheet that does not decode or
 * fewer than one style row. */
GtkWidget *ui_button_dumb_create_from_tile(int style, int styles, const guint8 *data);

/* Click: a release with the pointer inside. Not changed (answer 0) while the
 * button is blank. */
int ui_button_dumb_cb_click(GtkWidget *widget, ui_button_dumb_cb_t cb, gpointer data);
int ui_button_dumb_cb_press(GtkWidget *widget, ui_button_dumb_cb_t cb, gpointer data);
/* Release: a release with the pointer outside. */
int ui_button_dumb_cb_release(GtkWidget *widget, ui_button_dumb_cb_t cb, gpointer data);

/* -22 for a widget that is not a sprite button. A style row the button does
 * not have draws nothing. */
int ui_button_dumb_get_style(GtkWidget *widget);
int ui_button_dumb_set_style(GtkWidget *widget, int style);

/* Colour name painted under the image (copied), or none with NULL. */
int ui_button_dumb_bg_color(GtkWidget *widget, const char *color);

/* A blank button draws nothing and ignores every event. */
int ui_button_dumb_get_blank(GtkWidget *widget);
int ui_button_dumb_set_blank(GtkWidget *widget, int blank);

#endif
