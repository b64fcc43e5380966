#ifndef VELTROX_LIBRARY_UI_H
#define VELTROX_LIBRARY_UI_H

/* The library pane: a show/hide switch, the toolbar, the library tree, the
 * search bar and the capacity gauge, built into a browser's widget slots.
 * GTK thread. */

#include "common/library/library.h"

/* Toolbar button ids; 15 is in the table but not placed in the pane. */
enum {
    LIBRARY_BUTTON_CREATE_DIR = 1,
    LIBRARY_BUTTON_MOVE_ITEMS = 2,
    LIBRARY_BUTTON_FIND = 3,
    LIBRARY_BUTTON_FIND_NEXT = 4,
    LIBRARY_BUTTON_SUBCLIP = 5,
    LIBRARY_BUTTON_TRANSFER_LIST = 6,
    LIBRARY_BUTTON_TRANSFER_EXPORT = 7,
    LIBRARY_BUTTON_TRANSCODER_LIST = 12,
    LIBRARY_BUTTON_AUDIONORM_ITEM = 13,
    LIBRARY_BUTTON_TRANSCODER_ITEM = 14,
    LIBRARY_BUTTON_TRANSCODER_SUBCLIP = 15,
    LIBRARY_BUTTON_RENAME_ITEM = 20,
    LIBRARY_BUTTON_DELETE_ITEMS = 21,
    LIBRARY_BUTTON_SHOW = 22,
    LIBRARY_BUTTON_HIDE = 23
};

extern const ui_button_desc_t library_ui_buttons[];

/* Builds the pane and returns its outer box, for the second half of the
 * GtkPaned top; btm, when given, goes at the bottom of the area. Then set
 * host and url and call library_init. */
GtkWidget *library_ui_create_main(GtkWidget *top, library_t *lib, int f_show, GtkWidget *btm);

void library_ui_showhide(library_t *lib, int f_show);
/* "clicked" of the show and hide buttons (connected by library_init). */
void library_show_cb(GtkWidget *button, gpointer data);
void library_hide_cb(GtkWidget *button, gpointer data);

/* Shows the gauge frame of a used-space percentage. */
void library_ui_set_capacity(library_t *lib, int cap);

/* The gauge frame (0-99) of a percentage: above 99 is 99, below 0 is 0;
 * frame n sits at column n % 10, row n / 10 of the sheet. */
int library_ui_capacity_frame(int cap);

/* The gauge's tooltip content: the "library stat" frame of the last state
 * polled, or NULL before the first. Never asks the server. */
GtkWidget *library_ui_capacity_tooltip(library_t *lib);

/* Loads the row icons and builds the tree, the search bar and the gauge into
 * the browser's slots (registered on top under their names when top is
 * given); returns the tree's scrolled window and the search bar through the
 * pointers. Shared by the pane and the select-item dialog. */
void library_ui_create_browser(library_t *lib, GtkWidget *top, GtkWidget **ptree,
                               GtkWidget **psearch_bar);

#endif
