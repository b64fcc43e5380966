#ifndef TMPL_UI_ATTR_H
#define TMPL_UI_ATTR_H

/* The attribute editor of a template page: the selected layer's IN, OUT and
 * DUR, its alignment, and its text or resource attributes. Widgets are
 * written into the layer by "Save attributes"; the position buttons and the
 * pickers act at once. GTK thread only. */

#include <gtk/gtk.h>

#include "tmpl/instance.h"

GtkWidget *tmpl_ui_attr_create(tmpl_ctx_t *ctx);
void tmpl_ui_attr_reload(tmpl_ctx_t *ctx);
/* Writes the widgets into the selected layer (memory only): 0, or the
 * typed-number refusal (-EINVAL, -ERANGE) that left the layer untouched. */
int tmpl_ui_attr_save(tmpl_ctx_t *ctx);
gboolean tmpl_ui_attr_buttons_cb(GtkWidget *button, gpointer data);
void tmpl_ui_attr_family_combo_changed(GtkWidget *combo, gpointer data);
void tmpl_ui_attr_modified(GtkWidget *widget, gpointer data);
void tmpl_ui_attr_combo_changed(GtkWidget *widget, gpointer data);

/* "%d" of value into buf (at least 12 bytes); returns buf. */
char *int2str(int value, char *buf);

#endif
