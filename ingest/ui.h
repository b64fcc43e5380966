#ifndef INGEST_UI_H
#define INGEST_UI_H

/* The main window: the sub-application panels side by side (every one a
 * simple ingest channel, a record coupler below them) or as tabs, beside
 * the library pane. GTK thread. */

#include "ingest/instance.h"

GtkWidget *ui_create(instance_t *app);

/* The "System time" clock of a sub-application. */
GtkWidget *ui_create_clock(GtkWidget *top, app_base_t *ctx);

/* The head of a sub-application's status column: the clock, the record
 * labels and the channel panel, packed into column. */
void ui_status_column_head(GtkWidget *parent, GtkWidget *column, app_base_t *ctx);

/* The NDI preview of the sub-application's channel. */
GtkWidget *ui_preview_window(app_base_t *ctx, int width, int height);

/* The status column and settings area of an ingest sub-application. */
GtkWidget *ui_ingest_create(GtkWidget *parent, app_base_t *ctx);

/* The VTR control panel's ADD: the marked stretch of the tape becomes an
 * item, stored at once when tape, id, in and a duration are all given,
 * else the item dialog opens on it as a new item. A tape or id that does
 * not fit whole, or a mark-out before the mark-in, is refused with a
 * message box and nothing is added. */
void ui_ingest_vtr_control_button_add(GtkButton *button, gpointer data);

/* The NDI source name "VeltroxIO_<port>" of a channel "HOST:PORT" and its
 * host; no ":" gives an empty name. */
void ui_preview_source(const char *hostport, char *host, size_t host_size, char *name,
                       size_t name_size);

#endif
