#ifndef TMPL_OP_H
#define TMPL_OP_H

/* What the main window's buttons and keys do to the library server's
 * template store and to the open templates. GTK thread, GDK lock held; every
 * server call blocks the window for its exchange, and every change of an
 * open template is stored on the server at once. */

#include "tmpl/instance.h"

/* The template list: refilled (with the fonts) at start-up, by its reload
 * button and after every successful add, delete, rename, clone or replace.
 * Server refusals reach the operator as error boxes. */
int tmpl_op_list_reload(instance_t *app);
int tmpl_op_list_add(instance_t *app);
int tmpl_op_list_del(instance_t *app);
int tmpl_op_list_rename(instance_t *app);
int tmpl_op_list_clone(instance_t *app);
int tmpl_op_list_replace(instance_t *app);

/* Opens the selected template in a new page; the server's layer count, -2
 * without a selected name. */
int tmpl_ui_load(instance_t *app);

/* Stores the page's whole template on the library server, once the library
 * is seen to hold what the page read or last stored. When another client
 * changed it meanwhile, the operator chooses: store over it, or drop the
 * page's change and show the library's version (1, nothing stored). A
 * refusal is told with the server's answer, a store without an answer as
 * of unknown outcome; the template in memory keeps its changes either way,
 * for the next store. The store's result. */
int tmpl_op_store(tmpl_ctx_t *ctx);

/* The selected row of the page's layer list, -1 when none. */
int tmpl_op_layer_selected(tmpl_ctx_t *ctx);
int tmpl_op_layer_new(tmpl_ctx_t *ctx, int is_text);
int tmpl_op_layer_rename(tmpl_ctx_t *ctx);
int tmpl_op_layer_del(tmpl_ctx_t *ctx);
int tmpl_op_layer_move(tmpl_ctx_t *ctx, int is_up);
int tmpl_op_layer_copy(tmpl_ctx_t *ctx);

/* The template notebook's handlers, connected before its own: each lays the
 * preview out again and re-inserts it when the set or order of the open
 * templates changed. Once the window is closed (f_exit 2) they do nothing:
 * the notebook reports every page removed while it is destroyed. */
gboolean tmpl_op_changed_current_page(GtkNotebook *notebook, gint offset, gpointer data);
void tmpl_op_removed_page(GtkNotebook *notebook, GtkWidget *child, guint page_num, gpointer data);
void tmpl_op_added_page(GtkNotebook *notebook, GtkWidget *child, guint page_num, gpointer data);
void tmpl_op_reordered_page(GtkNotebook *notebook, GtkWidget *child, guint page_num,
                            gpointer data);
gboolean tmpl_op_reorder_tab(GtkNotebook *notebook, GtkDirectionType direction,
                             gboolean move_to_last, gpointer data);
gboolean tmpl_op_select_page(GtkNotebook *notebook, gboolean move_focus, gpointer data);
void tmpl_op_switch_page(GtkNotebook *notebook, gpointer page, guint page_num, gpointer data);

#endif
