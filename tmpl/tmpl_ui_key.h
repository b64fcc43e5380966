#ifndef TMPL_UI_KEY_H
#define TMPL_UI_KEY_H

/* The keyframe panel of a template page: shows and edits the current
 * keyframe of the selected layer, adds one at the preview position by
 * copying the nearest, deletes intermediate ones. GTK thread only. */

#include <gtk/gtk.h>

#include "tmpl/instance.h"

GtkWidget *tmpl_ui_key_create(tmpl_ctx_t *ctx);
void tmpl_ui_key_reload(tmpl_ctx_t *ctx);
/* Writes the entries into the current keyframe: 0, or the typed-number
 * refusal (-EINVAL, -ERANGE) that left it untouched. */
int tmpl_ui_key_save(tmpl_ctx_t *ctx);
/* A keyframe at the preview's position P in the selected layer: 0 (also
 * when P lies outside it), or the refusal when the channel gave no
 * position of the preview item (told; nothing added). */
int tmpl_ui_key_new(tmpl_ctx_t *ctx);
void tmpl_ui_key_del(tmpl_ctx_t *ctx);
gboolean tmpl_ui_key_buttons_cb(GtkWidget *button, gpointer data);
void tmpl_ui_key_modified(GtkWidget *entry, gpointer data);

/* Appends a keyframe at p copied from the nearest one (its anchor kept) to
 * a laid-out layer: the new index, -34 unless in_frames < p < out_frames,
 * -28 when the layer already holds its 64 intermediate keyframes. */
int tmpl_ui_key_add_at(veltrox_lib_tmpl_layer_t *layer, int p);

#endif
