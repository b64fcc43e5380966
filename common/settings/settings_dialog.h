#ifndef VELTROX_COMMON_SETTINGS_DIALOG_H
#define VELTROX_COMMON_SETTINGS_DIALOG_H

/* The modal "Channel settings" dialog: video mode, recording and playback
 * settings of one channel, written back on OK. GTK thread. */

#include <gtk/gtk.h>

#include "common/srv/srv.h"

/* Defined by each program: gives a window the program's icons. */
void ui_window_set_icons_list(GtkWidget *wnd);

enum {
    SETTINGS_DIALOG_CANCELLED = 0,
    SETTINGS_DIALOG_WRITTEN = 1,
};

/* Reads the channel's modes and settings (-14 when either fails: no dialog),
 * runs the dialog over parent (may be NULL) and on OK sends every value;
 * the writes that fail are named in one error box. */
int settings_dialog_run(GtkWidget *parent, srv_t *srv);

#endif
