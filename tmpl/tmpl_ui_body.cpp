/*
 * Builds one template page: a layer list column beside the attribute editor and keyframe panel, a
 * tab label with a close button, and the context that ties them together. Creation reads the
 * template from the given texts, packs the three columns, loads both editors and fills the list.
 * The context is then attached to the frame as object data and freed with it. Layer buttons
 * dispatch to tmpl_op calls, and a cursor move in the list reloads both editors for the newly
 * selected layer.
 */
#include "tmpl/tmpl_ui_body.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

#include "common/ui_tools.h"
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_op_store.h"
#include "tmpl/tmpl_ui_attr.h"
#include "tmpl/tmpl_ui_key.h"

#define _(text) gettext(text)

namespace {

// Descriptors found by id through ui_button_lookup; the last entry, with id 0, ends the table.
const ui_button_desc_t layer_buttons[] = {
    {UI_BTN_LAYER_LIST_ADD_TXT, "Add text layer", "gtk-add", "T", "layer_list_add_img", NULL},
    {UI_BTN_LAYER_LIST_ADD_RES, "Add resource layer", "gtk-add", "R", "layer_list_add_img", NULL},
    {UI_BTN_LAYER_LIST_RENAME, "Rename layer", "gtk-convert", NULL, "layer_list_rename_img", NULL},
    {UI_BTN_LAYER_LIST_DEL, "Delete layer", "gtk-delete", NULL, "layer_list_del_img", NULL},
    {UI_BTN_LAYER_LIST_UP, "UP layer", "gtk-go-up", NULL, "layer_list_up_img", NULL},
    {UI_BTN_LAYER_LIST_DOWN, "DOWN layer", "gtk-go-down", NULL, "layer_list_down_img", NULL},
    {UI_BTN_LAYER_LIST_COPY, "Copy layer", "gtk-copy", NULL, "layer_list_copy_img", NULL},
    {0, NULL, NULL, NULL, NULL, NULL},
};

// The order the buttons appear in the header, which differs from the descriptor table: Copy comes
// right after the two add buttons.
const int layer_buttons_order[] = {
    UI_BTN_LAYER_LIST_ADD_TXT, UI_BTN_LAYER_LIST_ADD_RES, UI_BTN_LAYER_LIST_COPY,
    UI_BTN_LAYER_LIST_RENAME,  UI_BTN_LAYER_LIST_DEL,     UI_BTN_LAYER_LIST_UP,
    UI_BTN_LAYER_LIST_DOWN,
};

// Column 0 holds the layer's type letter and column 1 its comment; the reload below fills only
// these two. The entry with index -1 ends the list.
const ui_column_desc_t layer_columns[] = {
    {0, "TYPE", G_TYPE_STRING},
    {1, "COMMENT", G_TYPE_STRING},
    {2, NULL, G_TYPE_BOOLEAN},
    {3, NULL, G_TYPE_STRING},
    {4, NULL, G_TYPE_BOOLEAN},
    {5, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

// A layer with both flags shows T, because the text flag is tested first; a layer with neither
// shows ?.
const char *layer_type(const veltrox_lib_tmpl_layer_t *layer)
{
    if (layer->flags & TMPL_LAYER_TEXT)
        return "T";
    if (layer->flags & TMPL_LAYER_RESOURCE)
        return "R";
    return "?";
}

// Each button is stored in ctx->ui under its id, which is how tmpl_ui_body_buttons_cb later tells
// the buttons apart.
GtkWidget *layer_column(tmpl_ctx_t *ctx)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);

    GtkWidget *head = gtk_hbox_new(FALSE, 0);
    GtkWidget *title = gtk_label_new(_("LAYERS"));
    ui_set_font_weight(title, PANGO_WEIGHT_BOLD);
    gtk_box_pack_start(GTK_BOX(head), title, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(head), gtk_label_new(NULL), TRUE, TRUE, 0);
    for (int id : layer_buttons_order) {
        GtkWidget *button = ui_create_button(column, ui_button_lookup(layer_buttons, id));
        ctx->ui[id] = button;
        g_signal_connect(button, "clicked", G_CALLBACK(tmpl_ui_body_buttons_cb), ctx);
        gtk_box_pack_start(GTK_BOX(head), button, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(column), head, FALSE, FALSE, 0);

    GtkWidget *list = ui_create_treeview_list(column, "layer_list", layer_columns);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)),
                                GTK_SELECTION_SINGLE);
    ctx->ui[UI_LAYER_LIST] = list;
    g_signal_connect(list, "cursor-changed", G_CALLBACK(tmpl_ui_body_layer_cursor_changed), ctx);
    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroll), list);
    gtk_box_pack_start(GTK_BOX(column), scroll, TRUE, TRUE, 0);
    gtk_widget_show_all(column);
    return column;
}

// Destroy notify for the page's "ctx" data: it releases the template record, then the op store
// state, then the context itself.
void ctx_free(gpointer data)
{
    tmpl_ctx_t *ctx = static_cast<tmpl_ctx_t *>(data);
    veltrox_lib_tmpl_template_release(&ctx->runtime);
    tmpl_op_store_release(ctx);
    delete ctx;
}

} // namespace

GtkWidget *tmpl_ui_body_create(instance_t *app, const char *name, char **texts)
{
    tmpl_ctx_t *ctx = new tmpl_ctx_t();
    ctx->app = app;
    /* Before the template is read from them: the reading changes them. */
    tmpl_op_store_held_set(ctx, texts);
    // A null runtime is let through: the layer list and the tab title both check for it.
    ctx->runtime = veltrox_lib_tmpl_template_create(name, texts);
    if (ctx->runtime && ctx->runtime->rest_cnt)
        g_log(NULL, G_LOG_LEVEL_WARNING,
              "%s: template [%s] has %d layers past the %d shown; they are stored back unchanged",
              __func__, ctx->runtime->name, ctx->runtime->rest_cnt, TMPL_LAYERS_MAX);

    GtkWidget *frame = gtk_frame_new(NULL);
    GtkWidget *row = gtk_hbox_new(FALSE, 10);
    gtk_box_pack_start(GTK_BOX(row), layer_column(ctx), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), tmpl_ui_attr_create(ctx), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row), tmpl_ui_key_create(ctx), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(frame), row);
    gtk_widget_show_all(frame);
    tmpl_ui_attr_reload(ctx);
    tmpl_ui_key_reload(ctx);

    // With step 0 the cursor lands on the row that was already selected, or on row 0 when none
    // was.
    tmpl_ui_body_layers_reload(ctx, 0);
    /* The page owns its context: freed with the page, at close or at exit. */
    g_object_set_data_full(G_OBJECT(frame), "ctx", ctx, ctx_free);
    return frame;
}

tmpl_ctx_t *tmpl_ui_body_ctx(GtkWidget *page)
{
    return static_cast<tmpl_ctx_t *>(g_object_get_data(G_OBJECT(page), "ctx"));
}

// The tab label is the template name, or empty when the page has no context or no runtime. The
// close button is wired to the page itself, not to the context.
GtkWidget *tmpl_ui_page_title(GtkWidget *page)
{
    tmpl_ctx_t *ctx = tmpl_ui_body_ctx(page);
    GtkWidget *row = gtk_hbox_new(FALSE, 5);
    gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_stock("gtk-file", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new(ctx && ctx->runtime ? ctx->runtime->name : ""),
                       FALSE, FALSE, 0);
    GtkWidget *close = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(close),
                      gtk_image_new_from_stock("gtk-close", GTK_ICON_SIZE_MENU));
    g_signal_connect(close, "clicked", G_CALLBACK(tmpl_ui_page_close_cb), page);
    gtk_box_pack_start(GTK_BOX(row), close, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    return row;
}

// Removing the page drops the notebook's reference to the frame. Its "ctx" data, and so the
// context, is freed when the frame is finalized.
void tmpl_ui_page_close_cb(GtkWidget *button, gpointer data)
{
    GtkWidget *page = GTK_WIDGET(data);
    tmpl_ctx_t *ctx = tmpl_ui_body_ctx(page);
    if (!ctx)
        return;
    GtkNotebook *notebook = GTK_NOTEBOOK(ctx->app->ui[UI_NOTEBOOK]);
    int n = gtk_notebook_page_num(notebook, page);
    /* Every change was stored when it was made: closing stores nothing. The
     * context goes with the page. */
    if (n >= 0)
        gtk_notebook_remove_page(notebook, n);
}

// Refills the store from ctx->runtime and then moves the cursor. Moving the cursor emits
// cursor-changed, which reloads the editors.
void tmpl_ui_body_layers_reload(tmpl_ctx_t *ctx, int step)
{
    GtkTreeView *view = GTK_TREE_VIEW(ctx->ui[UI_LAYER_LIST]);
    // This is read before the store is cleared, because clearing drops the selection.
    int a = tmpl_op_layer_selected(ctx);

    GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(view));
    // The view holds the store's reference, so the extra ref keeps the store alive while it is
    // detached. Detaching spares the view an update for every cleared and appended row.
    g_object_ref(store);
    gtk_tree_view_set_model(view, NULL);
    gtk_list_store_clear(store);
    const veltrox_lib_tmpl_template_t *t = ctx->runtime;
    for (int i = 0; t && i < t->cnt; i++) {
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        gtk_list_store_set(store, &iter, 0, layer_type(t->layers[i]), 1,
                           t->layers[i]->comment ? t->layers[i]->comment : "", -1);
    }
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
    g_object_unref(store);
    timeline_ui_relayout(ctx->app, 1);

    int count = t ? t->cnt : 0;
    // An empty list has no row to put the cursor on, so the editors are reloaded directly and show
    // no layer.
    if (!count) {
        tmpl_ui_body_layer_cursor_changed(view, ctx);
        return;
    }
    // Example with 4 rows: a = 1 and step 1 give row 2. a = 3 and step 1 give 4, which is not
    // below 4, so row 3 is chosen. With no prior selection, row 0 is chosen.
    int row = a == -1 ? 0 : a + step < count && a + step >= 0 ? a + step : count - 1;
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(view, path, NULL, FALSE);
    gtk_tree_path_free(path);
}

// Runs on every cursor move, and directly for an empty list. The keyframe entries are overwritten
// from the newly selected layer, so edits not yet saved there are lost.
void tmpl_ui_body_layer_cursor_changed(GtkTreeView *view, gpointer data)
{
    tmpl_ctx_t *ctx = static_cast<tmpl_ctx_t *>(data);
    g_log(NULL, G_LOG_LEVEL_DEBUG, "%s", __func__);
    timeline_ui_relayout(ctx->app, 0);
    tmpl_ui_attr_reload(ctx);
    tmpl_ui_key_reload(ctx);
}

// Finds the button's id by scanning ctx->ui for the widget pointer; 0 means no slot holds it. TRUE
// is returned once the matching tmpl_op call has run, whatever that call did.
gboolean tmpl_ui_body_buttons_cb(GtkWidget *button, gpointer data)
{
    tmpl_ctx_t *ctx = static_cast<tmpl_ctx_t *>(data);
    int id = 0;
    for (int i = 1; i < UI_LAST && !id; i++)
        if (ctx->ui[i] == button)
            id = i;

    switch (id) {
    case UI_BTN_LAYER_LIST_ADD_TXT:
        tmpl_op_layer_new(ctx, 1);
        return TRUE;
    case UI_BTN_LAYER_LIST_ADD_RES:
        tmpl_op_layer_new(ctx, 0);
        return TRUE;
    case UI_BTN_LAYER_LIST_RENAME:
        tmpl_op_layer_rename(ctx);
        return TRUE;
    case UI_BTN_LAYER_LIST_DEL:
        tmpl_op_layer_del(ctx);
        return TRUE;
    case UI_BTN_LAYER_LIST_UP:
        tmpl_op_layer_move(ctx, 1);
        return TRUE;
    case UI_BTN_LAYER_LIST_DOWN:
        tmpl_op_layer_move(ctx, 0);
        return TRUE;
    case UI_BTN_LAYER_LIST_COPY:
        tmpl_op_layer_copy(ctx);
        return TRUE;
    case 0:
        fprintf(stderr, "%s: not known button=%p\n", __func__, (void *)button);
        return FALSE;
    default:
        fprintf(stderr, "%s: not handled button=%p\n", __func__, (void *)button);
        return FALSE;
    }
}
