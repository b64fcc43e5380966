#ifndef SRV_UI_SILENT_H
#define SRV_UI_SILENT_H

/* Telling the operator "Channel HOST:PORT is not answering": at a press
 * made while the channel is known to be silent (the press is refused), and
 * when the control thread refused a request because its refresh got no
 * answer. The status display says it too while the channel is silent.
 * GTK thread. */

#include "srv/srvui_app.h"

/* "Channel HOST:PORT is not answering", written into buf. */
void ui_silent_text(instance_t *app, char *buf, size_t size);

/* At a press: 1, told, when the channel is known not to answer, so the
 * caller raises nothing; 0 otherwise. */
int ui_silent_refuses(instance_t *app);

/* The control thread's idle call (data: &playlist_srv.app1); FALSE. */
gboolean ui_silent_callback(gpointer data);

#endif
