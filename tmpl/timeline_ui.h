#ifndef TMPL_TIMELINE_UI_H
#define TMPL_TIMELINE_UI_H

/* The preview axis of a template page: the selected layer's IN, OUT and
 * keyframes placed on the frames of the preview clip, and the channel's
 * current position on it. */

#include "tmpl/instance.h"

/* D: the preview clip's duration from "--media-dur", -1 without it. */
int timeline_ui_media_dur(const instance_t *app);

/* Writes in_frames, out_frames and every keyframe's pos_real of the layer. */
void timeline_ui_layer_timing(veltrox_lib_tmpl_layer_t *layer, int dur);

/* P, published by the channel's status thread; any thread. */
int timeline_ui_get_current_pos(instance_t *app);
void timeline_ui_publish_current_pos(instance_t *app, int pos);

/* The channel status callback (srv_status_cb) that publishes P. */
void timeline_ui_status_cb(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new);

/* Seeks the preview channel; 0 or a negative error. GTK thread. */
int timeline_ui_set_current_pos(instance_t *app, int pos);

/* Lays the selected layer out again on the preview axis. */
void timeline_ui_relayout(tmpl_ctx_t *ctx, int f_reinsert);

#endif
