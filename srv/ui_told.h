#ifndef SRV_UI_TOLD_H
#define SRV_UI_TOLD_H

/* Telling the operator what the channel did not do of a press (or of the
 * arranging behind it): the control thread's lines, in the shared words,
 * in one error box at a time. GTK thread. */

#include "srv/srvui_app.h"

/* The control thread's idle call (data: &playlist_srv.app1); FALSE. */
gboolean ui_told_callback(gpointer data);

#endif
