#ifndef PLAYER2_UI_H
#define PLAYER2_UI_H

/* The main window of VeltroxPlayer2UI: a status column (clock, overall state,
 * one panel per channel), the toolbar, the playlist notebook, the transport
 * row with the library statistics, and the status line. The rows of the
 * playlist views are ui_playlist.h, the channel panels ui_channel.h. All on
 * the GTK thread unless said otherwise. */

#include <gtk/gtk.h>

#include "common/library/library.h"

struct instance_desc;

/* Builds the main window (not yet shown); it carries itself as object data
 * under "veltroxui_window". */
GtkWidget *ui_create(struct instance_desc *app);

/* Sets the program's icons on a window. */
void ui_window_set_icons_list(GtkWidget *wnd);

/* The status line; with lock set from a worker thread, which waits. */
void ui_set_status(struct instance_desc *app, const char *text, int lock);

/* The library statistics labels from a state (all empty without one). The
 * callback registered with the library runs it on the GTK thread, handing it
 * over and waiting when called from a worker. */
void _ui_library_stat_update(struct instance_desc *app, veltrox_lib_state_t *state);
void ui_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                            void *cookie, char *item);

/* The help window over the main window; returns 0. */
int ui_help_dialog(struct instance_desc *app);

#endif
