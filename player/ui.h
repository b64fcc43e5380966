#ifndef PLAYER_UI_H
#define PLAYER_UI_H

/* The main window of VeltroxPlayerUI: a status column (clock, overall state,
 * one panel per channel), the toolbar, the playlist notebook, the transport
 * row with the library statistics, the library pane and the status line.
 * The channel panels are playlist/ui_channel.h, the rows of the playlist
 * views ui_playlist.h. GTK thread unless said otherwise. */

#include <gtk/gtk.h>

#include "common/library/library.h"

struct instance_desc;

/* Builds the main window (not yet shown); it carries itself as object data
 * under "veltroxui_window". */
GtkWidget *ui_create(struct instance_desc *app);

/* Sets the program's icons on a window (its dialogs' too). */
void ui_window_set_icons_list(GtkWidget *wnd);

/* The status line; with lock set from a worker thread, which waits. */
void ui_set_status(struct instance_desc *app, const char *text, int lock);

/* The library's state callback: only the summary call (item NULL) fills
 * the statistics labels; the per-entry calls are not for them. */
void ui_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                            void *cookie, char *item);

/* The help window over the main window; returns 0. */
int ui_help_dialog(struct instance_desc *app);

#endif
