#ifndef TMPL_TIMELINE_UI_H
#define TMPL_TIMELINE_UI_H

/* The live preview on the "--io" channel. The preview has one item there
 * (tmpl/preview_item.h): the preview clip carrying every open template as
 * an asset and the metadata pairs as variables, re-inserted whenever the
 * open templates or one of them change; other items on the channel are
 * left alone. Under the pages sits the preview panel:
 * position read-outs, the clip's timeline with the selected layer's IN and
 * OUT marks and keyframe markers, and the transport buttons.
 *
 * Channel calls are made on the GTK thread and block it for their exchange.
 * The read-outs show only the preview item's own position. The status callback runs on the channel's
 * status thread and takes the GDK lock for its widget updates. */

#include <gtk/gtk.h>

#include "tmpl/instance.h"

/* D: the preview clip's duration from "--media-dur", -1 without it. */
int timeline_ui_media_dur(const instance_t *app);

/* Writes in_frames, out_frames and every keyframe's pos_real of the layer. */
void timeline_ui_layer_timing(veltrox_lib_tmpl_layer_t *layer, int dur);

/* Builds the panel, registers the status callback on app->srv (whose locks
 * must exist) and prepares the channel. While the main window is built. */
GtkWidget *timeline_ui_create(GtkWidget *parent, instance_t *app);

/* Rebuilds the channel's preview item from the open pages and the metadata
 * pane, keeping the position; 0, -14 when the channel gave no answer, or
 * the channel's refusal of the insertion (the operator is told either way,
 * and the rest is not sent). */
int timeline_ui_reinsert(instance_t *app);

/* Lays the timeline out for the selected layer of the current page,
 * re-inserting first when f_reinsert is non-zero. */
void timeline_ui_relayout(instance_t *app, int f_reinsert);
/* The same for a page about to become current (the notebook reports a switch
 * before it makes it). */
void timeline_ui_relayout_page(instance_t *app, GtkWidget *page, int f_reinsert);

/* P, published by the channel's status thread; any thread. */
int timeline_ui_get_current_pos(instance_t *app);
void timeline_ui_publish_current_pos(instance_t *app, int pos);

/* Seeks the preview item to `frames`; refused (told) while the channel is
 * silent or not on it. GTK thread. */
int timeline_ui_set_current_pos(instance_t *app, int frames);

/* The channel's status callback (srv_status_cb); the cookie is the app. */
void timeline_ui_srv_status_received(srv_t *srv, veltrox_status_t *status, void *cookie,
                                     int f_new);

/* The timeline's and the buttons' handlers; data is the app. */
void timeline_ui_pos_modified(GtkWidget *timeline, gfloat pos, gpointer data);
void timeline_ui_key_selected1(GtkWidget *timeline, gpointer key, gpointer data);
void timeline_ui_key_selected2(GtkWidget *timeline, gpointer key, gpointer data);
gboolean timeline_ui_buttons_cb(GtkWidget *button, gpointer data);

#endif
