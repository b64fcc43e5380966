#ifndef TMPL_UI_BODY_H
#define TMPL_UI_BODY_H

/* One template page of the notebook: its layer column (the attribute editor
 * and the keyframe panel sit beside it), its tab label, its close. The page
 * owns its context (object data "ctx") and its template record. */

#include <gtk/gtk.h>

#include "tmpl/instance.h"

GtkWidget *tmpl_ui_body_create(instance_t *app, const char *name, char **texts);
GtkWidget *tmpl_ui_page_title(GtkWidget *page);
tmpl_ctx_t *tmpl_ui_body_ctx(GtkWidget *page);

/* Refills the layer list and selects row a + step (a: the row selected
 * before; row 0 when none was, the last row past the end). */
void tmpl_ui_body_layers_reload(tmpl_ctx_t *ctx, int step);

void tmpl_ui_body_layer_cursor_changed(GtkTreeView *view, gpointer data);
gboolean tmpl_ui_body_buttons_cb(GtkWidget *button, gpointer data);
void tmpl_ui_page_close_cb(GtkWidget *button, gpointer data);

#endif
