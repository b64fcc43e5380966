#ifndef SRV_UI_H
#define SRV_UI_H

/* VeltroxSrvUI's main window: the channel's NDI preview with the clip names,
 * the timeline slider, the timing displays, the transport and route
 * buttons on the left; the toolbar and the column of slot rows on the
 * right. Its controls raise requests for the control thread. GTK thread. */

#include "srv/srvui_app.h"

/* The main window (not shown); also hooks the control thread's and the slot
 * table's notifications to it. */
GtkWidget *ui_create(instance_t *app);
void ui_window_set_icons_list(GtkWidget *window);
int ui_stylish(instance_t *app);
/* Shows the widgets of mode 1 (play) or 2 (record); other values keep the
 * mode in force. 0. */
int ui_show_mode(instance_t *app, int mode);
/* The top-left display: the timecode or the playlist duration. 0. */
int ui_show_mode_playback_tc(instance_t *app);

/* The close: asks "Are you sure to quit application?" and, on OK, starts
 * the stop thread; refused while it runs. */
gboolean on_main_window_delete_event(GtkWidget *window, GdkEvent *event, gpointer app);
/* The stop thread: joins the control and thumbnail threads, then destroys
 * the window on the GTK thread. */
void *instance_stop_wait(void *app);

/* The controls' handlers, for tests that drive them as GTK would. */
gboolean _control_playlist_play(GtkWidget *button, GdkEventButton *event, gpointer app);
gboolean _control_playlist_route(GtkWidget *button, GdkEventButton *event, gpointer app);
gboolean _toolbar_button_clicked(GtkWidget *button, GdkEventButton *event, gpointer app);

#endif
