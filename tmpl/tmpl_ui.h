#ifndef TMPL_UI_H
#define TMPL_UI_H

/* The main window: the template list pane and the metadata pane on the
 * left, the template notebook on the right; the list handlers and the
 * button dispatch. GTK thread. */

#include <gtk/gtk.h>

#include "tmpl/instance.h"

GtkWidget *ui_create(instance_t *app);
/* The program's icons on a window (the shared dialogs call it too). */
void ui_window_set_icons_list(GtkWidget *window);

GtkWidget *tmpl_ui_create(instance_t *app);
GtkWidget *tmpl_ui_create_buttons(instance_t *app);
GtkWidget *tmpl_ui_create_list(instance_t *app);
GtkWidget *tmpl_ui_create_metalist(instance_t *app);
GtkWidget *tmpl_ui_create_metalist_buttons(instance_t *app);
GtkWidget *tmpl_ui_create_metalist_list(instance_t *app);

gboolean tmpl_ui_buttons_cb(GtkWidget *button, gpointer data);
gboolean tmpl_ui_keypress_list(GtkWidget *view, GdkEventKey *event, gpointer data);
gboolean tmpl_ui_btnpress_list(GtkWidget *view, GdkEventButton *event, gpointer data);
void tmpl_ui_activate_list(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column,
                           gpointer data);
gboolean tmpl_ui_keypress_metalist(GtkWidget *view, GdkEventKey *event, gpointer data);
gboolean tmpl_ui_btnpress_metalist(GtkWidget *view, GdkEventButton *event, gpointer data);
void tmpl_ui_activate_metalist(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column,
                               gpointer data);
void tmpl_ui_celledit_metalist(GtkCellRendererText *cell, gchar *path, gchar *text, gpointer data);

/* By name in the user's collation; a row without a name sorts first. */
gint tmpl_ui_sort_list(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data);
gint tmpl_ui_sort_metalist(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data);

#endif
