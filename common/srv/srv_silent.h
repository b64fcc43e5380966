#ifndef VELTROX_SRV_SILENT_H
#define VELTROX_SRV_SILENT_H

/* Telling the operator that a server gave no answer, without making the
 * window wait: one box at a time, left open beside the window, saying
 * "<name> is not answering". GTK thread. */

#include <gtk/gtk.h>

/* Shows the box (its text replaced when it is already up) when the calling
 * thread's last server call got no answer; returns non-zero then, so a
 * sequence of calls can end there. r is the last call's result. */
int srv_silent_check(GtkWidget *window, const char *name, int r);

/* The same for the channel server at `host` ("HOST:PORT"), named
 * "Channel HOST:PORT". */
int srv_silent_check_channel(GtkWidget *window, const char *host, int r);

/* Shows the box whatever the last call did. */
void srv_silent_show(GtkWidget *window, const char *name);

/* The box's text for `name`, written into buf. */
void srv_silent_text(const char *name, char *buf, size_t size);

#endif
