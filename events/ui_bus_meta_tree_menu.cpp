/*
 * Builds the metadata tree's popup menus and handles its Delete key, choosing what is offered from
 * the type of the selected row. Each popup is built anew: metatree_popup destroys the previous
 * menu stored on the view under MENU_KEY, fills a fresh one by row type, attaches it and stores
 * it. Menu items carry their argument as object data, either a copied name or an integer. The
 * activate handlers read that argument back and call the shared row operations on the context's
 * iterators: iter[0] for ASSETS, iter[1] for GLOBAL VARS. Handlers read the current selection
 * again when they run, not when the menu was built.
 */
#include "events/ui_bus_meta_tree_menu.h"

#include <libintl.h>
#include <stdlib.h>
#include <string.h>

#include <gdk/gdkkeysyms.h>

#include <initializer_list>

#include "client/veltrox_tmpl.h"
#include "events/ui_bus_meta_tree.h"
#include "events/veltroxbox_event.h"

#define _(text) gettext(text)

// Object-data keys. MENU_KEY on the view holds the last popup; NAME_KEY and NUMBER_KEY on a menu
// item hold the argument its activate handler reads.
#define MENU_KEY "metatree_menu"
#define NAME_KEY "metatree_name"
#define NUMBER_KEY "metatree_number"

// Only library variables starting with this prefix are offered as metapairs. sizeof minus one, 13,
// is the prefix length without the terminating NUL.
static const char current_meta[] = "current.meta.";

/* The selected row and its item; NULL (with the log line) when no row is
 * selected. */
static metatree_item_t *metatree_selected(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter,
                                          const char *who)
{
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->view));
    if (!gtk_tree_selection_get_selected(sel, NULL, iter)) {
        g_warning("%s: gtk_tree_selection_get_selected return false", who);
        return NULL;
    }
    return metatree_item_at(ctx, iter);
}

// Expanding the whole tree after an append shows the new row at any depth.
static void metatree_expand(ui_bus_meta_tree_t *ctx)
{
    gtk_tree_view_expand_all(GTK_TREE_VIEW(ctx->view));
}

static const char *menu_item_name(GtkMenuItem *mi)
{
    return static_cast<const char *>(g_object_get_data(G_OBJECT(mi), NAME_KEY));
}

static int menu_item_number(GtkMenuItem *mi)
{
    // This reverses the GINT_TO_POINTER in add_numbered_item, so negative numbers such as -1 for
    // Prepend or Move UP come back intact. An item without the key reads as 0.
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(mi), NUMBER_KEY));
}

static void on_set_direction(GtkMenuItem *mi, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    // If the ASSETS row has no item, the direction is left unchanged.
    metatree_item_t *assets = metatree_item_at(ctx, &ctx->iter[0]);
    if (!assets)
        return;
    assets->direction = menu_item_number(mi);
    // Redraws the ASSETS row so the label it shows follows the new direction.
    metatree_set_item(ctx, &ctx->iter[0], assets);
}

static void on_add_template(GtkMenuItem *mi, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    // The new TEMPLATE row goes last under ASSETS, keyed by the template name copied onto the menu
    // item.
    metatree_append(ctx, &ctx->iter[0], METATREE_TEMPLATE, menu_item_name(mi), NULL, NULL);
    metatree_expand(ctx);
}

static void on_add_pair(GtkMenuItem *mi, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    // A new global pair goes under GLOBAL VARS with no key or value given.
    metatree_append(ctx, &ctx->iter[1], METATREE_META_GLOBAL, NULL, NULL, NULL);
    metatree_expand(ctx);
}

static void on_add_metapair(GtkMenuItem *mi, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    GtkTreeIter iter;
    metatree_item_t *item = metatree_selected(ctx, &iter, "on_add_metapair");
    // A metapair is added only under a selected TEMPLATE row, named after the activated menu item.
    if (!item || item->type != METATREE_TEMPLATE)
        return;
    metatree_append(ctx, &iter, METATREE_META_TEMPLATE, menu_item_name(mi), NULL, NULL);
    metatree_expand(ctx);
}

static void on_delete(GtkMenuItem *mi, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    GtkTreeIter iter;
    metatree_item_t *item = metatree_selected(ctx, &iter, "on_delete");
    // The ASSETS and GLOBAL VARS rows are never removed. Any other row goes with its children, for
    // example a template with its metapairs.
    if (item && item->type != METATREE_ASSETS && item->type != METATREE_GLOBAL_VARS)
        metatree_remove(ctx, &iter);
}

/* Swaps the selected template with its previous (dir < 0) or next sibling;
 * nothing at either end. */
static void on_move(GtkMenuItem *mi, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    GtkTreeIter iter;
    metatree_item_t *item = metatree_selected(ctx, &iter, "on_move");
    if (!item || item->type != METATREE_TEMPLATE)
        return;
    GtkTreePath *path = gtk_tree_model_get_path(ctx->model, &iter);
    // For Move UP, gtk_tree_path_prev returns false on the first sibling. For Move Down the path
    // is always advanced, and the last-row case is caught when gtk_tree_model_get_iter finds no
    // row. Example: with templates at 0:0 to 0:2, moving 0:2 down looks for 0:3, finds none, and
    // leaves the order as it was.
    bool moved = menu_item_number(mi) < 0 ? gtk_tree_path_prev(path)
                                          : (gtk_tree_path_next(path), true);
    GtkTreeIter other;
    if (moved && gtk_tree_model_get_iter(ctx->model, &other, path))
        gtk_tree_store_swap(ctx->store, &iter, &other);
    gtk_tree_path_free(path);
}

static GtkWidget *add_item(GtkWidget *menu, const char *label, GCallback cb, gpointer ctx)
{
    GtkWidget *mi = gtk_menu_item_new_with_label(label);
    if (cb)
        g_signal_connect(mi, "activate", cb, ctx);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), mi);
    return mi;
}

static GtkWidget *add_submenu(GtkWidget *menu, const char *label)
{
    GtkWidget *sub = gtk_menu_new();
    // The parent item gets no handler; it only opens sub.
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(add_item(menu, label, NULL, NULL)), sub);
    return sub;
}

static void add_named_item(GtkWidget *menu, const char *label, const char *name, GCallback cb,
                           gpointer ctx)
{
    GtkWidget *mi = add_item(menu, label, cb, ctx);
    // The name is copied and freed together with the item, so the caller's list can be freed as
    // soon as the menu is built.
    g_object_set_data_full(G_OBJECT(mi), NAME_KEY, g_strdup(name), g_free);
}

static void add_numbered_item(GtkWidget *menu, const char *label, int number, GCallback cb,
                              gpointer ctx)
{
    GtkWidget *mi = add_item(menu, label, cb, ctx);
    g_object_set_data(G_OBJECT(mi), NUMBER_KEY, GINT_TO_POINTER(number));
}

static void build_assets_menu(ui_bus_meta_tree_t *ctx, GtkWidget *menu)
{
    GtkWidget *direction = add_submenu(menu, _("Set direction"));
    add_numbered_item(direction, _("Replace"), 0, G_CALLBACK(on_set_direction), ctx);
    add_numbered_item(direction, _("Append"), 1, G_CALLBACK(on_set_direction), ctx);
    add_numbered_item(direction, _("Prepend"), -1, G_CALLBACK(on_set_direction), ctx);

    GtkWidget *templates = add_submenu(menu, _("Add template"));
    char **names = NULL;
    // With no lib_url, or when listing fails, the Add template submenu stays empty. The direction
    // submenu is always present.
    if (ctx->lib_url && veltrox_lib_list_templates(ctx->lib_url, &names) >= 0)
        for (int i = 0; names && names[i]; i++)
            add_named_item(templates, names[i], names[i], G_CALLBACK(on_add_template), ctx);
    veltroxbox_event_free_simple_list(&names);
}

static void build_template_menu(ui_bus_meta_tree_t *ctx, GtkWidget *menu, metatree_item_t *item)
{
    add_item(menu, _("Delete"), G_CALLBACK(on_delete), ctx);
    add_numbered_item(menu, _("Move UP"), -1, G_CALLBACK(on_move), ctx);
    add_numbered_item(menu, _("Move Down"), 1, G_CALLBACK(on_move), ctx);

    GtkWidget *pairs = add_submenu(menu, _("Add metapair"));
    char **vars = NULL;
    // The variables are listed for the selected template, whose key holds the template name.
    if (ctx->lib_url && veltrox_lib_list_template_vars(ctx->lib_url, item->key, &vars) >= 0) {
        for (int i = 0; vars && vars[i]; i++) {
            if (strncmp(vars[i], current_meta, sizeof(current_meta) - 1))
                continue;
            // The prefix is stripped for both label and name, so "current.meta.title" is offered
            // as "title".
            const char *name = vars[i] + sizeof(current_meta) - 1;
            add_named_item(pairs, name, name, G_CALLBACK(on_add_metapair), ctx);
        }
    }
    veltroxbox_event_free_simple_list(&vars);
    // The separator and the fixed names in, out and dur are added even when the library list is
    // empty or could not be fetched.
    gtk_menu_shell_append(GTK_MENU_SHELL(pairs), gtk_separator_menu_item_new());
    for (const char *name : {"in", "out", "dur"})
        add_named_item(pairs, name, name, G_CALLBACK(on_add_metapair), ctx);
}

static void destroy_menu(GtkWidget *view)
{
    GtkWidget *menu = GTK_WIDGET(g_object_get_data(G_OBJECT(view), MENU_KEY));
    if (menu) {
        // MENU_KEY is cleared before the menu is destroyed so no later lookup finds a stale
        // pointer.
        g_object_set_data(G_OBJECT(view), MENU_KEY, NULL);
        gtk_widget_destroy(menu);
    }
}

static void on_view_destroy(GtkWidget *view, gpointer data)
{
    destroy_menu(view);
}

static void metatree_popup(ui_bus_meta_tree_t *ctx, guint button, guint32 time)
{
    GtkTreeIter iter;
    metatree_item_t *item = metatree_selected(ctx, &iter, "metatree_popup");
    // No menu is shown unless the selected row has an item.
    if (!item) {
        g_warning("%s: item is NULL", "metatree_popup");
        return;
    }

    // Drops the previous popup so at most one menu per view exists.
    destroy_menu(ctx->view);
    GtkWidget *menu = gtk_menu_new();
    switch (item->type) {
    case METATREE_ASSETS:
        build_assets_menu(ctx, menu);
        break;
    case METATREE_GLOBAL_VARS:
        add_item(menu, _("Add key/value pair"), G_CALLBACK(on_add_pair), ctx);
        break;
    case METATREE_TEMPLATE:
        build_template_menu(ctx, menu, item);
        break;
    // Pair rows, and any type not listed above, get only Delete.
    default:
        add_item(menu, _("Delete"), G_CALLBACK(on_delete), ctx);
        break;
    }
    gtk_widget_show_all(menu);
    gtk_menu_attach_to_widget(GTK_MENU(menu), ctx->view, NULL);
    g_object_set_data(G_OBJECT(ctx->view), MENU_KEY, menu);
    /* The view's destruction takes the last menu with it. */
    if (!g_object_get_data(G_OBJECT(ctx->view), "metatree_menu_hooked")) {
        // The flag ensures the destroy handler is connected once per view, however many popups are
        // shown.
        g_object_set_data(G_OBJECT(ctx->view), "metatree_menu_hooked", GINT_TO_POINTER(1));
        g_signal_connect(ctx->view, "destroy", G_CALLBACK(on_view_destroy), NULL);
    }
    // From the menu key, button and time arrive as 0.
    gtk_menu_popup(GTK_MENU(menu), NULL, NULL, NULL, NULL, button, time);
}

gboolean metatree_grid_button_press(GtkWidget *view, GdkEventButton *event, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    // Only a single right-button press is handled; other buttons and double-click events go on to
    // the view.
    if (event->type != GDK_BUTTON_PRESS || event->button != 3)
        return FALSE;
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    // With two or more rows selected, the selection is kept. Otherwise the row under the pointer
    // becomes the only selected row; a click on empty space leaves the selection as it was.
    if (gtk_tree_selection_count_selected_rows(sel) < 2) {
        GtkTreePath *path = NULL;
        if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), (gint)event->x, (gint)event->y,
                                          &path, NULL, NULL, NULL)) {
            gtk_tree_selection_unselect_all(sel);
            gtk_tree_selection_select_path(sel, path);
            gtk_tree_path_free(path);
        }
    }
    metatree_popup(ctx, event->button, event->time);
    // Returning TRUE keeps the view's default press handler from running.
    return TRUE;
}

gboolean metatree_popup_menu_key(GtkWidget *view, gpointer data)
{
    metatree_popup(static_cast<ui_bus_meta_tree_t *>(data), 0, 0);
    return TRUE;
}

gboolean metatree_grid_key_press_event(GtkWidget *view, GdkEventKey *event, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    // Any other key goes on to the view.
    if (event->keyval != GDK_KEY_Delete)
        return FALSE;
    GtkTreeIter iter;
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    if (!gtk_tree_selection_get_selected(sel, NULL, &iter))
        return FALSE;
    metatree_item_t *item = metatree_item_at(ctx, &iter);
    // Rows that are ASSETS or GLOBAL VARS, or that have no item, are kept, but the key is still
    // consumed.
    if (item && (item->type == METATREE_META_TEMPLATE || item->type == METATREE_META_GLOBAL ||
                 item->type == METATREE_TEMPLATE))
        metatree_remove(ctx, &iter);
    return TRUE;
}
