/*
 * Builds the main window: on the left, the template list pane, the metadata pane and a logo; on
 * the right, a notebook above the timeline preview. Each button is made from the buttons table by
 * its id and stored in app->ui[id], and all buttons share tmpl_ui_buttons_cb, which finds the id
 * again by searching app->ui for the widget. Both lists are table-built tree views sorted on model
 * column 0 with single selection. Their key, press, activation and cell-edit signals lead to
 * tmpl_op_* and tmpl_op_metas_* calls. The tmpl_op_metas functions return -2 until
 * tmpl_ui_create_metalist_list has stored the metadata view in app->ui.
 */
#include "tmpl/tmpl_ui.h"

#include <gdk/gdkkeysyms.h>
#include <libintl.h>
#include <stdio.h>

#include <initializer_list>

#include "common/ui_tools.h"
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_op_metas.h"
#include "tmpl/ui_images.h"

#define _(text) gettext(text)

namespace {

// Looked up by id through ui_button_lookup; the all-zero row ends the table.
const ui_button_desc_t buttons[] = {
    {UI_BTN_TMPL_LIST_ADD, "Add template", "gtk-add", NULL, "tmpl_list_add_img", NULL},
    {UI_BTN_TMPL_LIST_DEL, "Delete template", "gtk-delete", NULL, "tmpl_list_del_img", NULL},
    {UI_BTN_TMPL_LIST_EDIT, "Edit template", "gtk-edit", NULL, "tmpl_list_edit_img", NULL},
    {UI_BTN_TMPL_LIST_CLONE, "Clone template", "gtk-revert-to-saved", NULL, "tmpl_list_clone_img",
     NULL},
    {UI_BTN_TMPL_LIST_REPLACE, "Replace template", "gtk-jump-to", NULL, "tmpl_list_replace_img",
     NULL},
    {UI_BTN_TMPL_LIST_RENAME, "RENAME template", "gtk-convert", NULL, "tmpl_list_rename_img", NULL},
    {UI_BTN_TMPL_LIST_RELOAD, "Reload templates list", "gtk-refresh", NULL, "tmpl_list_reload_img",
     NULL},
    {UI_BTN_TMPL_META_LIST_ADD, "Add metapair", "gtk-add", NULL, "tmpl_metalist_add_img", NULL},
    {UI_BTN_TMPL_META_LIST_DEL, "Delete metapair", "gtk-delete", NULL, "tmpl_metalist_del_img",
     NULL},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* Text columns, then the two colour pairs every table-built list carries. */
const ui_column_desc_t tmpl_list_columns[] = {
    {0, "NAME", G_TYPE_STRING},   {1, NULL, G_TYPE_BOOLEAN}, {2, NULL, G_TYPE_STRING},
    {3, NULL, G_TYPE_BOOLEAN},    {4, NULL, G_TYPE_STRING},  {-1, NULL, G_TYPE_NONE},
};

// Two editable text columns, followed by the same boolean/string pairs that the template list has
// at 1 to 4; the -1 row ends the table.
const ui_column_desc_t metalist_columns[] = {
    {TMPL_METAS_COLUMN_NAME, "NAME", G_TYPE_STRING},
    {TMPL_METAS_COLUMN_VALUE, "VALUE", G_TYPE_STRING},
    {2, NULL, G_TYPE_BOOLEAN},
    {3, NULL, G_TYPE_STRING},
    {4, NULL, G_TYPE_BOOLEAN},
    {5, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

// Storing the widget in app->ui[id] is what lets tmpl_ui_buttons_cb map a click back to its id.
GtkWidget *pack_button(instance_t *app, GtkWidget *box, int id)
{
    GtkWidget *button = ui_create_button(box, ui_button_lookup(buttons, id));
    app->ui[id] = button;
    g_signal_connect(button, "clicked", G_CALLBACK(tmpl_ui_buttons_cb), app);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    return button;
}

// An empty label that expands takes the spare width, so the button groups are spread out and
// separated.
void pack_spacer(GtkWidget *box)
{
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new(NULL), TRUE, TRUE, 0);
}

// Scrollbars appear in either direction only when the child is larger than the window.
GtkWidget *scrolled(GtkWidget *child)
{
    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroll), child);
    return scroll;
}

/* Sorted by its NAME column, single selection, presses and keys reported. */
void sorted_single(GtkWidget *view, GtkTreeIterCompareFunc sort, gpointer data)
{
    // Sort id 0 uses the given function, and the list starts sorted ascending on it; data reaches
    // the function but the comparison ignores it.
    GtkTreeSortable *store = GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
    gtk_tree_sortable_set_sort_func(store, 0, sort, data, NULL);
    gtk_tree_sortable_set_sort_column_id(store, 0, GTK_SORT_ASCENDING);
    // A click on the first column's header re-sorts by sort id 0.
    gtk_tree_view_column_set_sort_column_id(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0), 0);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)),
                                GTK_SELECTION_SINGLE);
    // Without these masks the view would not receive the button-press and key-press events
    // connected below.
    gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
}

// Compares model column 0: NULL names come first (NULL against "a" gives -1), and two names are
// ordered by g_utf8_collate.
gint compare_names(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b)
{
    gchar *na = NULL, *nb = NULL;
    gtk_tree_model_get(model, a, 0, &na, -1);
    gtk_tree_model_get(model, b, 0, &nb, -1);
    gint r = !na && !nb ? 0 : !na ? -1 : !nb ? 1 : g_utf8_collate(na, nb);
    g_free(na);
    g_free(nb);
    return r;
}

} // namespace

// Same comparison as the metadata list; data is unused.
gint tmpl_ui_sort_list(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data)
{
    return compare_names(model, a, b);
}

gint tmpl_ui_sort_metalist(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data)
{
    return compare_names(model, a, b);
}

/* Template list pane */

GtkWidget *tmpl_ui_create_buttons(instance_t *app)
{
    // Spacers at both ends and between the groups add/delete/edit, clone/replace/rename and
    // reload.
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    pack_spacer(row);
    for (int id : {UI_BTN_TMPL_LIST_ADD, UI_BTN_TMPL_LIST_DEL, UI_BTN_TMPL_LIST_EDIT})
        pack_button(app, row, id);
    pack_spacer(row);
    for (int id : {UI_BTN_TMPL_LIST_CLONE, UI_BTN_TMPL_LIST_REPLACE, UI_BTN_TMPL_LIST_RENAME})
        pack_button(app, row, id);
    pack_spacer(row);
    pack_button(app, row, UI_BTN_TMPL_LIST_RELOAD);
    pack_spacer(row);
    return row;
}

GtkWidget *tmpl_ui_create_list(instance_t *app)
{
    // Stored as UI_TMPL_LIST for code that reads the template selection from app->ui.
    GtkWidget *view = ui_create_treeview_list(NULL, "tmpl_list", tmpl_list_columns);
    app->ui[UI_TMPL_LIST] = view;
    sorted_single(view, tmpl_ui_sort_list, app);
    g_signal_connect(view, "row-activated", G_CALLBACK(tmpl_ui_activate_list), app);
    g_signal_connect(view, "key-press-event", G_CALLBACK(tmpl_ui_keypress_list), app);
    g_signal_connect(view, "button-press-event", G_CALLBACK(tmpl_ui_btnpress_list), app);
    return scrolled(view);
}

GtkWidget *tmpl_ui_create(instance_t *app)
{
    GtkWidget *pane = gtk_vbox_new(FALSE, 0);
    // Asks for a width of at least 320 pixels; the height is left free.
    gtk_widget_set_size_request(pane, 320, -1);
    // An empty label used as a top gap.
    gtk_box_pack_start(GTK_BOX(pane), gtk_label_new(NULL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pane), tmpl_ui_create_buttons(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pane), tmpl_ui_create_list(app), TRUE, TRUE, 0);
    return pane;
}

gboolean tmpl_ui_keypress_list(GtkWidget *view, GdkEventKey *event, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    switch (event->keyval) {
    // Enter opens the selected template, as activating a row and the edit button do.
    case GDK_Return:
    case GDK_KP_Enter:
        tmpl_ui_load(app);
        return TRUE;
    // Returning TRUE keeps the view's own handling of the space key from running; the key only
    // logs.
    case GDK_space:
        g_log(NULL, G_LOG_LEVEL_DEBUG, "%s GDK_KEY_space", __func__);
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean tmpl_ui_btnpress_list(GtkWidget *view, GdkEventButton *event, gpointer data)
{
    // Only double presses of buttons 1 and 3 are taken; every other press returns FALSE so the
    // view handles it.
    if (event->type != GDK_2BUTTON_PRESS || (event->button != 1 && event->button != 3))
        return FALSE;
    g_log(NULL, G_LOG_LEVEL_DEBUG, "%s double click %s button", __func__,
          event->button == 1 ? "left" : "right");
    return TRUE;
}

void tmpl_ui_activate_list(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column,
                           gpointer data)
{
    tmpl_ui_load(static_cast<instance_t *>(data));
}

/* Metadata pane */

GtkWidget *tmpl_ui_create_metalist_buttons(instance_t *app)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    pack_spacer(row);
    pack_button(app, row, UI_BTN_TMPL_META_LIST_ADD);
    pack_button(app, row, UI_BTN_TMPL_META_LIST_DEL);
    return row;
}

GtkWidget *tmpl_ui_create_metalist_list(instance_t *app)
{
    // Stored as UI_TMPL_METALIST, which metas_store in tmpl_op_metas reads.
    GtkWidget *view = ui_create_treeview_list(NULL, "tmpl_meta)list", metalist_columns);
    app->ui[UI_TMPL_METALIST] = view;
    sorted_single(view, tmpl_ui_sort_metalist, app);
    // Makes the NAME and VALUE renderers editable, taking the view column at the same position as
    // the model column, and tags each renderer with its column number under "my_column_num" for
    // tmpl_ui_celledit_metalist.
    for (int column : {TMPL_METAS_COLUMN_NAME, TMPL_METAS_COLUMN_VALUE}) {
        GtkTreeViewColumn *c = gtk_tree_view_get_column(GTK_TREE_VIEW(view), column);
        GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(c));
        for (GList *l = cells; l; l = l->next) {
            g_object_set(l->data, "editable", TRUE, NULL);
            g_object_set_data(G_OBJECT(l->data), "my_column_num", GINT_TO_POINTER(column));
            g_signal_connect(l->data, "edited", G_CALLBACK(tmpl_ui_celledit_metalist), app);
        }
        // Frees only the list; the renderers still belong to the column.
        g_list_free(cells);
    }
    g_signal_connect(view, "row-activated", G_CALLBACK(tmpl_ui_activate_metalist), app);
    g_signal_connect(view, "key-press-event", G_CALLBACK(tmpl_ui_keypress_metalist), app);
    g_signal_connect(view, "button-press-event", G_CALLBACK(tmpl_ui_btnpress_metalist), app);
    return scrolled(view);
}

GtkWidget *tmpl_ui_create_metalist(instance_t *app)
{
    GtkWidget *pane = gtk_vbox_new(FALSE, 0);
    // Asks for a height of at least 200 pixels.
    gtk_widget_set_size_request(pane, -1, 200);
    gtk_box_pack_start(GTK_BOX(pane), gtk_label_new(NULL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pane), tmpl_ui_create_metalist_buttons(app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pane), tmpl_ui_create_metalist_list(app), TRUE, TRUE, 0);
    return pane;
}

gboolean tmpl_ui_keypress_metalist(GtkWidget *view, GdkEventKey *event, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    switch (event->keyval) {
    // Insert adds a "Foo"/"Bar" row and Delete removes the selected row; each then saves the file.
    case GDK_Insert:
    case GDK_KP_Insert:
        tmpl_op_metas_new(app);
        return TRUE;
    case GDK_Delete:
    case GDK_KP_Delete:
        tmpl_op_metas_drop(app);
        return TRUE;
    default:
        return FALSE;
    }
}

// All presses go on to the view's own handling.
gboolean tmpl_ui_btnpress_metalist(GtkWidget *view, GdkEventButton *event, gpointer data)
{
    return FALSE;
}

void tmpl_ui_activate_metalist(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column,
                               gpointer data)
{
    g_log(NULL, G_LOG_LEVEL_DEBUG, "%s:%d", __func__, __LINE__);
}

void tmpl_ui_celledit_metalist(GtkCellRendererText *cell, gchar *path, gchar *text, gpointer data)
{
    // Reads the column number tagged on this renderer when the view was built.
    int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), "my_column_num"));
    tmpl_op_metas_edited(static_cast<instance_t *>(data), path, column, text);
}

/* Button dispatch */

gboolean tmpl_ui_buttons_cb(GtkWidget *button, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    // Searches app->ui from index 1 and stops at the first match; id stays 0 when the widget is
    // not found.
    int id = 0;
    for (int i = 1; i < UI_LAST && !id; i++)
        if (app->ui[i] == button)
            id = i;

    switch (id) {
    case UI_BTN_TMPL_LIST_ADD:
        tmpl_op_list_add(app);
        return TRUE;
    case UI_BTN_TMPL_LIST_DEL:
        tmpl_op_list_del(app);
        return TRUE;
    case UI_BTN_TMPL_LIST_EDIT:
        tmpl_ui_load(app);
        return TRUE;
    case UI_BTN_TMPL_LIST_CLONE:
        tmpl_op_list_clone(app);
        return TRUE;
    case UI_BTN_TMPL_LIST_REPLACE:
        tmpl_op_list_replace(app);
        return TRUE;
    case UI_BTN_TMPL_LIST_RENAME:
        tmpl_op_list_rename(app);
        return TRUE;
    case UI_BTN_TMPL_LIST_RELOAD:
        tmpl_op_list_reload(app);
        return TRUE;
    case UI_BTN_TMPL_META_LIST_ADD:
        tmpl_op_metas_new(app);
        return TRUE;
    case UI_BTN_TMPL_META_LIST_DEL:
        tmpl_op_metas_drop(app);
        return TRUE;
    // The widget is not in app->ui at all.
    case 0:
        fprintf(stderr, "%s: not known button=%p\n", __func__, (void *)button);
        return FALSE;
    // The widget is in app->ui but is not one of the buttons handled above.
    default:
        fprintf(stderr, "%s: not handled button=%p\n", __func__, (void *)button);
        return FALSE;
    }
}

/* Window */

void ui_window_set_icons_list(GtkWidget *window)
{
    // Static: the icon list is built on the first call and reused on every later call; images that
    // fail to load are left out.
    static GList *icons = NULL;
    if (!icons)
        for (const guint8 *data : {tmpl_image_icon_16, tmpl_image_icon_32, tmpl_image_icon_48})
            if (GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL))
                icons = g_list_append(icons, pixbuf);
    gtk_window_set_icon_list(GTK_WINDOW(window), icons);
}

GtkWidget *ui_create(instance_t *app)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_set_data(G_OBJECT(window), "veltroxui_window", window);
    gtk_window_set_title(GTK_WINDOW(window), INSTANCE_APP_NAME);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    ui_window_set_icons_list(window);
    app->ui[UI_WINDOW] = window;

    GtkWidget *paned = gtk_hpaned_new();
    // The divider starts 300 pixels from the left.
    gtk_paned_set_position(GTK_PANED(paned), 300);

    GtkWidget *left = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), tmpl_ui_create(app), TRUE, TRUE, 0);
    // The metadata pane does not expand, so the template list takes the spare height.
    gtk_box_pack_start(GTK_BOX(left), tmpl_ui_create_metalist(app), FALSE, FALSE, 0);
    // gtk_image_new_from_pixbuf takes its own reference, so the unref below drops only this
    // function's reference; with a NULL logo the image is empty.
    GdkPixbuf *logo = gdk_pixbuf_new_from_inline(-1, tmpl_image_logo, FALSE, NULL);
    gtk_box_pack_start(GTK_BOX(left), gtk_image_new_from_pixbuf(logo), FALSE, FALSE, 20);
    if (logo)
        g_object_unref(logo);
    // With resize FALSE here and TRUE for the right side, a change in window width goes to the
    // notebook side.
    gtk_paned_pack1(GTK_PANED(paned), left, FALSE, FALSE);

    GtkWidget *right = gtk_vbox_new(FALSE, 0);
    GtkWidget *notebook = gtk_notebook_new();
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), GTK_POS_TOP);
    gtk_notebook_popup_enable(GTK_NOTEBOOK(notebook));
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
    // Stored so that tmpl_op code can reach the notebook; each of its signals below is passed to a
    // tmpl_op handler.
    app->ui[UI_NOTEBOOK] = notebook;
    g_signal_connect(notebook, "change-current-page", G_CALLBACK(tmpl_op_changed_current_page),
                     app);
    g_signal_connect(notebook, "page-removed", G_CALLBACK(tmpl_op_removed_page), app);
    g_signal_connect(notebook, "page-added", G_CALLBACK(tmpl_op_added_page), app);
    g_signal_connect(notebook, "page-reordered", G_CALLBACK(tmpl_op_reordered_page), app);
    g_signal_connect(notebook, "reorder-tab", G_CALLBACK(tmpl_op_reorder_tab), app);
    g_signal_connect(notebook, "select-page", G_CALLBACK(tmpl_op_select_page), app);
    g_signal_connect(notebook, "switch-page", G_CALLBACK(tmpl_op_switch_page), app);
    gtk_box_pack_start(GTK_BOX(right), notebook, TRUE, TRUE, 0);
    // timeline_ui_create is given the right-hand box as well as app; the widget it returns is then
    // packed under the notebook.
    GtkWidget *preview = timeline_ui_create(right, app);
    gtk_container_set_border_width(GTK_CONTAINER(preview), 10);
    gtk_box_pack_start(GTK_BOX(right), preview, FALSE, FALSE, 0);
    gtk_paned_pack2(GTK_PANED(paned), right, TRUE, FALSE);

    gtk_container_add(GTK_CONTAINER(window), paned);
    // Only the paned and its children are shown here; the window is returned without being shown.
    gtk_widget_show_all(paned);
    return window;
}
