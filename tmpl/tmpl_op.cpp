#include "tmpl/tmpl_op.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/strl.h"
#include "client/veltrox_tmpl.h"
#include "client/veltrox_strerror.h"
#include "common/srv/srv_result.h"
#include "common/srv/srv_silent.h"
#include "common/ui_dlg.h"
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_op_fonts.h"
#include "tmpl/tmpl_ui_body.h"

#define _(text) gettext(text)

static void free_list(char ***plist)
{
    for (char **p = *plist; p && *p; p++)
        free(*p);
    free(*plist);
    *plist = NULL;
}

/* The error box of a server refusal: `format` filled with the system's text
 * for the negated result. A request without an answer (`what` names it) may
 * have been carried out: it is told so, never as refused. */
static void show_refusal(const char *title, const char *format, int r, const char *what)
{
    if (srv_result_kind(r) == SRV_RESULT_UNANSWERED) {
        srv_result_tell(NULL, _(title), r, _(what),
                        _("Reload the templates list to see what the library holds."));
        return;
    }
    char message[260];
    snprintf(message, sizeof(message), _(format), veltrox_strerror(r));
    ui_show_error(NULL, _(title), message);
}

/* Tells the operator when the library gave no answer to the call that
 * returned r, also when the call was refused because the library is marked
 * as not answering; non-zero then. */
static int library_silent_at(instance_t *app, int r)
{
    if (!app->lib_host[0])
        return 0; /* no library was named: there is none to wait for */
    char name[300];
    snprintf(name, sizeof(name), "Library %s", app->lib_host);
    return srv_silent_check(app->ui[UI_WINDOW], name, r);
}

/* Template list */

int tmpl_op_list_reload(instance_t *app)
{
    char **names = NULL;
    int r = veltrox_lib_list_templates(app->lib_url, &names);
    library_silent_at(app, r);

    /* Off its view while it is refilled, so the view does not redraw per row. */
    GtkTreeView *view = GTK_TREE_VIEW(app->ui[UI_TMPL_LIST]);
    GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(view));
    g_object_ref(store);
    gtk_tree_view_set_model(view, NULL);
    gtk_list_store_clear(store);
    for (int i = 0; r >= 0 && names && names[i]; i++) {
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        gtk_list_store_set(store, &iter, 0, names[i], -1);
    }
    free_list(&names);
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
    g_object_unref(store);

    tmpl_op_fonts_free(&app->fonts);
    int fonts = tmpl_op_fonts_reload(app);
    if (fonts < 0) {
        /* The attribute editor then keeps each layer's family and says why. */
        fprintf(stderr, "%s: the font list could not be read (%d: %s)\n", __func__, fonts,
                veltrox_strerror(fonts));
        library_silent_at(app, fonts);
    }
    return 0;
}

/* The selected template's name (g_free it), or NULL. */
static gchar *selected_name(instance_t *app)
{
    GtkTreeSelection *selection =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(app->ui[UI_TMPL_LIST]));
    GtkTreeModel *model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return NULL;
    gchar *name = NULL;
    gtk_tree_model_get(model, &iter, 0, &name, -1);
    return name;
}

int tmpl_op_list_add(instance_t *app)
{
    char name[260] = "";
    if (!ui_dialog_input(_("Enter template name to create:"), 260, name, sizeof(name)) || !name[0])
        return 0;

    int r = veltrox_lib_tmpl_add(app->lib_url, name);
    if (r == 0)
        tmpl_op_list_reload(app);
    else
        show_refusal("Template Adding Error", "Error happens during template adding: %s", r,
                     "the template add request");
    return r;
}

int tmpl_op_list_del(instance_t *app)
{
    gchar *name = selected_name(app);
    if (!name)
        return -2;
    int r = veltrox_lib_tmpl_del(app->lib_url, name);
    g_free(name);
    if (r == 0)
        tmpl_op_list_reload(app);
    else
        show_refusal("Template Deletion Error", "Error happens during template deleting: %s", r,
                     "the template delete request");
    return r;
}

/* The dialog's starting text: the current name when it fits whole, else
 * none. Cut, it would be taken as typed on OK, and could be the name of
 * another template. */
static void prefill(char *dst, size_t size, const char *current)
{
    dst[0] = 0;
    if (strlen(current) < size)
        strlcpy(dst, current, size);
    else
        fprintf(stderr, "tmpl_op: [%s] is too long to start the dialog with\n", current);
}

typedef int (*two_names_call_t)(char *url, char *src, char *dst);

/* Rename, clone and replace: the selected name, a second one typed by the
 * operator, and only a negative result is a refusal. */
static int second_name_op(instance_t *app, const char *question, two_names_call_t call,
                          const char *title, const char *format, const char *what)
{
    gchar *src = selected_name(app);
    if (!src)
        return -2;
    char dst[260];
    prefill(dst, sizeof(dst), src);
    int r = 0;
    if (ui_dialog_input(_(question), 260, dst, sizeof(dst)) && dst[0]) {
        r = call(app->lib_url, src, dst);
        if (r < 0)
            show_refusal(title, format, r, what);
        else
            tmpl_op_list_reload(app);
    }
    g_free(src);
    return r;
}

int tmpl_op_list_rename(instance_t *app)
{
    return second_name_op(app, "Enter new template name:", veltrox_lib_tmpl_rename,
                          "Template Renaming Error", "Error happens during template renaming: %s",
                          "the template rename request");
}

int tmpl_op_list_clone(instance_t *app)
{
    return second_name_op(app, "Enter template's clone name:", veltrox_lib_tmpl_clone,
                          "Template Cloning Error", "Error happens during template cloning: %s",
                          "the template clone request");
}

int tmpl_op_list_replace(instance_t *app)
{
    return second_name_op(app, "Enter source template name to replace with:",
                          veltrox_lib_tmpl_replace, "Template Replacing Error",
                          "Error happens during template replacing: %s",
                          "the template replace request");
}

int tmpl_ui_load(instance_t *app)
{
    gchar *name = selected_name(app);
    if (!name || !name[0]) {
        g_free(name);
        return -2;
    }

    char **texts = NULL;
    int r = veltrox_lib_tmpl_get(app->lib_url, name, &texts);
    g_log(NULL, G_LOG_LEVEL_MESSAGE, "%s: veltrox_lib_tmpl_get(%s)=%d, list=%p", __func__, name,
          r, (void *)texts);
    const int silent = library_silent_at(app, r);

    if (r >= 0) {
        GtkWidget *page = tmpl_ui_body_create(app, name, texts);
        GtkNotebook *notebook = GTK_NOTEBOOK(app->ui[UI_NOTEBOOK]);
        int n = gtk_notebook_append_page(notebook, page, tmpl_ui_page_title(page));
        gtk_notebook_set_tab_reorderable(notebook, page, TRUE);
        gtk_notebook_set_current_page(notebook, n);
    } else if (!silent) {
        /* No page: an empty one would store its first edit over every layer.
         * A library that gave no answer has been told already. */
        show_refusal("Template Opening Error", "Error happens during template opening: %s", r,
                     "the template request");
    }
    free_list(&texts);
    g_free(name);
    /* Opened or not, the channel's item is rebuilt from the pages open now. */
    timeline_ui_relayout(app, 1);
    return r;
}

/* Layers */

int tmpl_op_layer_selected(tmpl_ctx_t *ctx)
{
    GtkTreeSelection *selection =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->ui[UI_LAYER_LIST]));
    GtkTreeModel *model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return -1;
    GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
    int idx = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return idx;
}

/* Stores the whole template. The layer list shows the page's template
 * whatever the store's outcome: a change not stored stays in memory for the
 * next save, and the rows must name the layers a press acts on. */
static int store(tmpl_ctx_t *ctx, int step)
{
    int r = tmpl_op_store(ctx);
    tmpl_ui_body_layers_reload(ctx, r == 1 ? 0 : step);
    return r;
}

/* The selected layer, or -2 when none is or the index is stale. */
static int selected_layer(tmpl_ctx_t *ctx)
{
    int idx = tmpl_op_layer_selected(ctx);
    return idx < 0 || idx >= ctx->runtime->cnt ? -2 : idx;
}

int tmpl_op_layer_new(tmpl_ctx_t *ctx, int is_text)
{
    char comment[260] = "";
    if (!ui_dialog_input(_("Enter layer comment:"), 260, comment, sizeof(comment)) || !comment[0])
        return 0;

    int r = veltrox_lib_tmpl_template_new_layer(ctx->runtime, comment, is_text);
    if (r < 0) {
        char message[260];
        snprintf(message, sizeof(message), _("Error: %s"), veltrox_strerror(r));
        ui_show_error(NULL, _("Failed to add layer"), message);
        return r;
    }
    return store(ctx, 0);
}

int tmpl_op_layer_rename(tmpl_ctx_t *ctx)
{
    int idx = selected_layer(ctx);
    if (idx < 0)
        return idx;
    veltrox_lib_tmpl_layer_t *layer = ctx->runtime->layers[idx];
    char comment[260];
    prefill(comment, sizeof(comment), layer->comment ? layer->comment : "");
    if (!ui_dialog_input(_("Enter new layer comment:"), 260, comment, sizeof(comment)) || !comment[0])
        return 0;

    free(layer->comment);
    layer->comment = strdup(comment);
    return store(ctx, 0);
}

int tmpl_op_layer_del(tmpl_ctx_t *ctx)
{
    int idx = selected_layer(ctx);
    if (idx < 0)
        return idx;
    veltrox_lib_tmpl_template_del_layer(ctx->runtime, idx);
    return store(ctx, 0);
}

int tmpl_op_layer_move(tmpl_ctx_t *ctx, int is_up)
{
    int idx = selected_layer(ctx);
    if (idx < 0)
        return idx;
    int other = is_up ? idx - 1 : idx + 1;
    if (other < 0 || other >= ctx->runtime->cnt)
        return -2;

    veltrox_lib_tmpl_layer_t **layers = ctx->runtime->layers;
    veltrox_lib_tmpl_layer_t *moved = layers[idx];
    layers[idx] = layers[other];
    layers[other] = moved;
    return store(ctx, is_up ? -1 : 1);
}

int tmpl_op_layer_copy(tmpl_ctx_t *ctx)
{
    int idx = selected_layer(ctx);
    if (idx < 0)
        return idx;
    int r = veltrox_lib_tmpl_template_copy_layer(ctx->runtime, idx);
    if (r < 0) {
        char message[260];
        snprintf(message, sizeof(message), _("Error: %s"), veltrox_strerror(r));
        ui_show_error(NULL, _("Failed to add-copy layer"), message);
        return r;
    }
    return store(ctx, 0);
}

/* Notebook */

static bool closed(instance_t *app, const char *func)
{
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s", func);
    return app->f_exit == 2;
}

gboolean tmpl_op_changed_current_page(GtkNotebook *notebook, gint offset, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (!closed(app, __func__))
        timeline_ui_relayout(app, 0);
    return TRUE;
}

void tmpl_op_removed_page(GtkNotebook *notebook, GtkWidget *child, guint page_num, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (!closed(app, __func__))
        timeline_ui_relayout(app, 1);
}

void tmpl_op_added_page(GtkNotebook *notebook, GtkWidget *child, guint page_num, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (!closed(app, __func__))
        timeline_ui_relayout(app, 1);
}

void tmpl_op_reordered_page(GtkNotebook *notebook, GtkWidget *child, guint page_num,
                            gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (!closed(app, __func__))
        timeline_ui_relayout(app, 1);
}

gboolean tmpl_op_reorder_tab(GtkNotebook *notebook, GtkDirectionType direction,
                             gboolean move_to_last, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (!closed(app, __func__))
        timeline_ui_relayout(app, 1);
    return TRUE;
}

gboolean tmpl_op_select_page(GtkNotebook *notebook, gboolean move_focus, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (!closed(app, __func__))
        timeline_ui_relayout(app, 0);
    return TRUE;
}

void tmpl_op_switch_page(GtkNotebook *notebook, gpointer page, guint page_num, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    /* Reported before the switch: the page coming is laid out, not the one
     * going. */
    if (!closed(app, __func__))
        timeline_ui_relayout_page(app, gtk_notebook_get_nth_page(notebook, page_num), 0);
}
