/*
 * Builds the metadata tree, a GtkTreeStore with two top rows: ASSETS, whose children are templates
 * each holding their own pairs, and GLOBAL VARS, holding pairs no template claims.
 * ui_bus_meta_tree_set splits the event's '+'-separated assets text into templates and hands each
 * pair to the template whose "@name#n" suffix its key ends with. ui_bus_meta_tree_get walks the
 * rows back into the assets text and pairs. Every row's DATA column points to a heap
 * metatree_item_t that the tree frees in metatree_remove and ui_bus_meta_tree_destroy.
 * ui_bus_meta_tree_create must run first, and ctx->iter[0] and [1] are set by
 * ui_bus_meta_tree_set.
 */
#include "events/ui_bus_meta_tree.h"

#include <libintl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "common/timecode.h"
#include "common/typed_number.h"
#include "common/ui_entry_filter.h"
#include "common/ui_text_keep.h"
#include "common/ui_tools.h"
#include "events/ui_bus_images.h"
#include "events/ui_bus_meta_tree_menu.h"

#define _(text) gettext(text)

// The position of each entry gives its model column; the list ends with the -1 entry.
static const ui_column_desc_t metatree_plan[] = {
    {METATREE_COLUMN_TYPE, "TYPE", G_TYPE_OBJECT},
    {METATREE_COLUMN_KEY, "NAME", G_TYPE_STRING},
    {METATREE_COLUMN_VALUE, "VALUE", G_TYPE_STRING},
    {METATREE_COLUMN_IDX, NULL, G_TYPE_INT},
    {METATREE_COLUMN_KEY_EDITABLE, NULL, G_TYPE_BOOLEAN},
    {METATREE_COLUMN_VALUE_EDITABLE, NULL, G_TYPE_BOOLEAN},
    {METATREE_COLUMN_DATA, NULL, G_TYPE_POINTER},
    {METATREE_COLUMN_BG_COLOR, NULL, G_TYPE_BOOLEAN},
    {METATREE_COLUMN_BG_COLOR_V, NULL, G_TYPE_STRING},
    {METATREE_COLUMN_FG_COLOR, NULL, G_TYPE_BOOLEAN},
    {METATREE_COLUMN_FG_COLOR_V, NULL, G_TYPE_STRING},
    {-1, NULL, 0},
};

/* The model column that gives each view column's cells their "editable". */
static const int editable_idx[] = {-1, METATREE_COLUMN_KEY_EDITABLE,
                                   METATREE_COLUMN_VALUE_EDITABLE};

/* Made on first use and kept for the life of the program. */
static GdkPixbuf *metatree_type_pixbufs[METATREE_LAST];

// Icons are created on first request and never freed. The images array must follow the METATREE_*
// type order. An unknown type gets a NULL icon, and a failed load stays NULL and is retried on the
// next call.
static GdkPixbuf *metatree_type_pixbuf(int type)
{
    static const guint8 *const images[METATREE_LAST] = {
        metatree_image_assets, metatree_image_global_vars, metatree_image_meta_template,
        metatree_image_meta_global, metatree_image_template};
    if (type < 0 || type >= METATREE_LAST)
        return NULL;
    if (!metatree_type_pixbufs[type])
        metatree_type_pixbufs[type] = gdk_pixbuf_new_from_inline(-1, images[type], FALSE, NULL);
    return metatree_type_pixbufs[type];
}

/* Pairs with these names hold a frame count in the event and a timecode in
 * the editor. */
static bool metatree_is_tc_name(const char *name)
{
    // Matches exactly, case included.
    return !strcmp(name, "in") || !strcmp(name, "out") || !strcmp(name, "dur");
}

const char *metatree_direction_label(int direction)
{
    // A positive direction means assets text with a leading "+", a negative one a trailing "+",
    // and 0 none.
    return direction > 0 ? _("+append") : direction < 0 ? _("prepend+") : _("replace");
}

metatree_item_t *metatree_item_at(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter)
{
    gpointer item = NULL;
    // NULL once metatree_free_items has cleared the row.
    gtk_tree_model_get(ctx->model, iter, METATREE_COLUMN_DATA, &item, -1);
    return static_cast<metatree_item_t *>(item);
}

void metatree_set_item(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter, metatree_item_t *item)
{
    const char *key = item->key, *val = "";
    char tc[TC_TEXT_MAX];
    switch (item->type) {
    case METATREE_ASSETS:
        key = _("ASSETS");
        val = metatree_direction_label(item->direction);
        break;
    case METATREE_GLOBAL_VARS:
        key = _("GLOBAL VARS");
        break;
    case METATREE_META_TEMPLATE:
        val = item->val;
        /* A stored frame count shows as timecode; an empty value stays empty
         * rather than showing a time that would not be written, and one that
         * is not a whole frame count shows as it is stored. */
        if (metatree_is_tc_name(item->key) && *item->val && !strchr(item->val, ':')) {
            int frames = 0;
            if (typed_number_int(item->key, item->val, INT_MIN, INT_MAX, &frames, NULL, 0) == 0)
                val = tc_frames2tc(frames, tc);
        }
        break;
    case METATREE_META_GLOBAL:
        val = item->val;
        break;
    default:
        break;
    }
    /* Shown readably; the item keeps the stored bytes. */
    char *key_shown = ui_text_keep_shown(key, NULL);
    char *val_shown = ui_text_keep_shown(val, NULL);
    // Only global pairs have an editable name; template pairs and global pairs have an editable
    // value; the ASSETS, GLOBAL VARS and template rows are read-only. DATA keeps a plain pointer,
    // which the store does not free.
    gtk_tree_store_set(ctx->store, iter, METATREE_COLUMN_TYPE, metatree_type_pixbuf(item->type),
                       METATREE_COLUMN_KEY, key_shown, METATREE_COLUMN_VALUE, val_shown,
                       METATREE_COLUMN_IDX, item->type, METATREE_COLUMN_KEY_EDITABLE,
                       item->type == METATREE_META_GLOBAL, METATREE_COLUMN_VALUE_EDITABLE,
                       item->type == METATREE_META_GLOBAL || item->type == METATREE_META_TEMPLATE,
                       METATREE_COLUMN_DATA, item, -1);
    g_free(key_shown);
    g_free(val_shown);
}

metatree_item_t *metatree_append(ui_bus_meta_tree_t *ctx, GtkTreeIter *parent, int type,
                                 const char *key, const char *val, GtkTreeIter *out)
{
    // Zeroed, so direction starts at 0. Key and value are cut to their member sizes.
    metatree_item_t *item = g_new0(metatree_item_t, 1);
    item->type = type;
    item->ctx = ctx;
    strlcpy(item->key, key ? key : "", sizeof(item->key));
    strlcpy(item->val, val ? val : "", sizeof(item->val));
    GtkTreeIter iter;
    // With a NULL parent the row becomes a top-level row.
    gtk_tree_store_append(ctx->store, &iter, parent);
    metatree_set_item(ctx, &iter, item);
    if (out)
        *out = iter;
    return item;
}

/* Frees the items of iter's row and of every row below it. */
static void metatree_free_items(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter)
{
    GtkTreeIter child;
    // Children are freed before their parent's item, depth first.
    if (gtk_tree_model_iter_children(ctx->model, &child, iter)) {
        do
            metatree_free_items(ctx, &child);
        while (gtk_tree_model_iter_next(ctx->model, &child));
    }
    g_free(metatree_item_at(ctx, iter));
    // Cleared so any later lookup on this row gets NULL rather than freed memory.
    gtk_tree_store_set(ctx->store, iter, METATREE_COLUMN_DATA, NULL, -1);
}

void metatree_remove(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter)
{
    metatree_free_items(ctx, iter);
    gtk_tree_store_remove(ctx->store, iter);
}

static void metatree_cell_editing_started_callback(GtkCellRenderer *renderer,
                                                   GtkCellEditable *editable, gchar *path,
                                                   gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(ctx->model, &iter, path))
        return;
    metatree_item_t *item = metatree_item_at(ctx, &iter);
    // Timecode completion is attached only to template pairs named in, out or dur, and only when
    // the editor is an entry.
    if (item && item->type == METATREE_META_TEMPLATE && metatree_is_tc_name(item->key) &&
        GTK_IS_ENTRY(editable))
        ui_attach_tc_completition(GTK_WIDGET(editable));
}

static void metatree_cell_edited_callback(GtkCellRendererText *renderer, gchar *path,
                                          gchar *new_text, gpointer data)
{
    ui_bus_meta_tree_t *ctx = static_cast<ui_bus_meta_tree_t *>(data);
    // The view column number was stored on the renderer by ui_bus_meta_tree_create.
    int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "my_column_num"));
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(ctx->model, &iter, path))
        return;
    metatree_item_t *item = metatree_item_at(ctx, &iter);
    if (!item)
        return;
    char *dst = NULL;
    size_t size = 0;
    // Only a template value, a global name or a global value is written; any other cell edit
    // leaves the item as it is. Either way the row is redrawn, so a frame count typed into "in"
    // shows as timecode at once.
    if (item->type == METATREE_META_TEMPLATE && column == METATREE_COLUMN_VALUE)
        dst = item->val, size = sizeof(item->val);
    else if (item->type == METATREE_META_GLOBAL && column == METATREE_COLUMN_KEY)
        dst = item->key, size = sizeof(item->key);
    else if (item->type == METATREE_META_GLOBAL && column == METATREE_COLUMN_VALUE)
        dst = item->val, size = sizeof(item->val);
    /* A text committed as it was shown keeps its stored bytes. */
    if (dst && ui_text_keep_pick(dst, new_text) != dst)
        strlcpy_utf8(dst, new_text, size);
    metatree_set_item(ctx, &iter, item);
}

GtkWidget *ui_bus_meta_tree_create(ui_bus_meta_tree_t *ctx)
{
    // The view and gr are the same widget.
    ctx->view = ctx->gr = ui_create_treeview_tree(NULL, NULL, metatree_plan);
    ctx->model = gtk_tree_view_get_model(GTK_TREE_VIEW(ctx->view));
    ctx->store = GTK_TREE_STORE(ctx->model);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->view)),
                                GTK_SELECTION_SINGLE);

    // Only the NAME and VALUE columns get edit handling; each renderer's "editable" follows the
    // row's flag column.
    for (int col = METATREE_COLUMN_KEY; col <= METATREE_COLUMN_VALUE; col++) {
        GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(ctx->view), col);
        GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        for (GList *l = cells; l; l = l->next) {
            GtkCellRenderer *r = GTK_CELL_RENDERER(l->data);
            gtk_tree_view_column_add_attribute(column, r, "editable", editable_idx[col]);
            g_object_set_data(G_OBJECT(r), "my_column_num", GINT_TO_POINTER(col));
            g_signal_connect(r, "edited", G_CALLBACK(metatree_cell_edited_callback), ctx);
            g_signal_connect(r, "editing-started",
                             G_CALLBACK(metatree_cell_editing_started_callback), ctx);
        }
        // Frees only the list, not the renderers it names.
        g_list_free(cells);
    }

    gtk_widget_add_events(ctx->view, GDK_KEY_PRESS_MASK);
    // The handler lives with the tree's menus and receives this context.
    g_signal_connect(ctx->view, "key-press-event", G_CALLBACK(metatree_grid_key_press_event),
                     ctx);

    ctx->sw = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(ctx->sw), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(ctx->sw), ctx->view);
    gtk_widget_show_all(ctx->sw);
    // The scrolled window is what the caller packs, already shown.
    return ctx->sw;
}

/* The template occurrence a pair key ends with: "@" T "#" n. */
static std::string metatree_suffix(const char *name, int n)
{
    // Example: name "logo" and n 1 give "@logo#1".
    return std::string("@") + name + "#" + std::to_string(n);
}

static bool metatree_ends_with(const char *key, const std::string &suffix)
{
    size_t len = strlen(key);
    // A byte-exact comparison against the end of the key.
    return len >= suffix.size() && !memcmp(key + len - suffix.size(), suffix.data(), suffix.size());
}

void ui_bus_meta_tree_set(ui_bus_meta_tree_t *ctx, veltroxbox_event_t *e)
{
    // Rows from an earlier set are freed first; with an empty model this does nothing.
    ui_bus_meta_tree_destroy(ctx);
    metatree_item_t *assets =
        metatree_append(ctx, NULL, METATREE_ASSETS, NULL, NULL, &ctx->iter[0]);
    metatree_append(ctx, NULL, METATREE_GLOBAL_VARS, NULL, NULL, &ctx->iter[1]);

    // A NULL event gives empty assets and no pairs, hence a lone ASSETS row and an empty GLOBAL
    // VARS row.
    int cnt = e ? e->metadata_cnt : 0;
    // Marks pairs already given to a template, so each pair appears in exactly one row.
    std::vector<bool> taken(cnt > 0 ? cnt : 0, false);
    std::vector<std::string> seen;
    std::string text = e ? e->assets : "";
    size_t start = 0;
    for (;;) {
        size_t plus = text.find('+', start);
        std::string name = text.substr(start, plus == std::string::npos ? plus : plus - start);
        // An empty name marks where the "+" sits. "+a+b" (before any template) gives direction 1
        // and "a+b+" gives -1. An empty assets text also takes this path, which get then undoes
        // because it finds no templates.
        if (name.empty()) {
            assets->direction = seen.empty() ? 1 : -1;
            metatree_set_item(ctx, &ctx->iter[0], assets);
        } else {
            GtkTreeIter tmpl;
            metatree_append(ctx, &ctx->iter[0], METATREE_TEMPLATE, name.c_str(), NULL, &tmpl);
            // n counts earlier templates with the same name. For "logo+crawl+logo", the first logo
            // takes keys ending "@logo#0" and the second those ending "@logo#1".
            int n = 0;
            for (const std::string &s : seen)
                n += s == name;
            seen.push_back(name);
            std::string suffix = metatree_suffix(name.c_str(), n);
            for (int i = 0; i < cnt; i++) {
                const veltroxbox_event_meta_pair_t *pair = &e->metadata_pairs[i];
                if (taken[i] || !metatree_ends_with(pair->key, suffix))
                    continue;
                taken[i] = true;
                // The shown name is the key without its suffix: "x@logo#0" becomes "x".
                std::string var(pair->key, strlen(pair->key) - suffix.size());
                metatree_append(ctx, &tmpl, METATREE_META_TEMPLATE, var.c_str(), pair->val, NULL);
            }
        }
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }

    // Pairs that no template claimed keep their full keys under GLOBAL VARS.
    for (int i = 0; i < cnt; i++)
        if (!taken[i])
            metatree_append(ctx, &ctx->iter[1], METATREE_META_GLOBAL, e->metadata_pairs[i].key,
                            e->metadata_pairs[i].val, NULL);

    gtk_tree_view_expand_all(GTK_TREE_VIEW(ctx->view));
    // Row and menu handlers come from the tree's menu code and receive this context.
    g_signal_connect(ctx->view, "button-press-event", G_CALLBACK(metatree_grid_button_press),
                     ctx);
    g_signal_connect(ctx->view, "popup-menu", G_CALLBACK(metatree_popup_menu_key), ctx);
}

/* One template's pairs, keyed to occurrence n of its name. */
static void metatree_get_template(ui_bus_meta_tree_t *ctx, GtkTreeIter *tmpl, const char *name,
                                  int n, veltroxbox_event_t **pe)
{
    GtkTreeIter child;
    if (!gtk_tree_model_iter_children(ctx->model, &child, tmpl))
        return;
    do {
        metatree_item_t *item = metatree_item_at(ctx, &child);
        if (!item) {
            g_warning("%s:%d item==NULL", __func__, __LINE__);
            continue;
        }
        if (item->type != METATREE_META_TEMPLATE) {
            g_warning("%s:%d item->type != METATREE_META_TEMPLATE", __func__, __LINE__);
            continue;
        }
        // The name plus its suffix rebuilds the stored key, e.g. "x" and "@logo#1" give
        // "x@logo#1".
        std::string key = std::string(item->key) + metatree_suffix(name, n);
        const char *val = item->val;
        char frames[16];
        // Timecode typed for in, out or dur is stored as a frame count; a negative result is
        // written as 0. A plain number is stored as typed.
        if (metatree_is_tc_name(item->key) && strchr(item->val, ':')) {
            int f = tc_tc2frames(item->val);
            snprintf(frames, sizeof(frames), "%d", f < 0 ? 0 : f);
            g_warning("%s:%d TC [%s] => [%s]", __func__, __LINE__, item->val, frames);
            val = frames;
        }
        g_warning("%s:%d item->key=[%s], item->val=[%s]", __func__, __LINE__, key.c_str(), val);
        veltroxbox_event_add_meta(pe, key.c_str(), val);
    } while (gtk_tree_model_iter_next(ctx->model, &child));
}

int ui_bus_meta_tree_get(ui_bus_meta_tree_t *ctx, veltroxbox_event_t **pe)
{
    veltroxbox_event_t *e = *pe;
    // Assets and pairs are rebuilt entirely from the rows, so a removed row drops its pair.
    e->assets[0] = 0;
    e->metadata_cnt = 0;

    metatree_item_t *assets = metatree_item_at(ctx, &ctx->iter[0]);
    int direction = assets ? assets->direction : 0;
    // The leading "+" is written before any name.
    if (direction == 1)
        strlcat(e->assets, "+", sizeof(e->assets));

    std::vector<std::string> seen;
    GtkTreeIter tmpl;
    if (gtk_tree_model_iter_children(ctx->model, &tmpl, &ctx->iter[0])) {
        do {
            metatree_item_t *item = metatree_item_at(ctx, &tmpl);
            if (!item) {
                g_warning("%s:%d asset_item==NULL", __func__, __LINE__);
                continue;
            }
            if (item->type != METATREE_TEMPLATE) {
                g_warning("%s:%d asset_item->type != METATREE_TEMPLATE", __func__, __LINE__);
                continue;
            }
            // A '+' separates names; strlcat cuts at the size of assets.
            if (!seen.empty())
                strlcat(e->assets, "+", sizeof(e->assets));
            strlcat(e->assets, item->key, sizeof(e->assets));
            // The same counting as in set, so each template reads back with the occurrence number
            // it was loaded with.
            int n = 0;
            for (const std::string &s : seen)
                n += s == item->key;
            seen.push_back(item->key);
            metatree_get_template(ctx, &tmpl, item->key, n, pe);
        } while (gtk_tree_model_iter_next(ctx->model, &tmpl));
    }

    GtkTreeIter global;
    // An empty GLOBAL VARS row adds no pairs.
    if (!gtk_tree_model_iter_children(ctx->model, &global, &ctx->iter[1])) {
        g_warning("%s:%d gtk_tree_model_iter_children(METATREE_GLOBAL_VARS) returned false",
                  __func__, __LINE__);
    } else {
        do {
            metatree_item_t *item = metatree_item_at(ctx, &global);
            if (!item || item->type != METATREE_META_GLOBAL) {
                g_warning("%s:%d asset_item->type != METATREE_META_GLOBAL", __func__, __LINE__);
                continue;
            }
            g_warning("%s:%d [%s]=[%s]", __func__, __LINE__, item->key, item->val);
            veltroxbox_event_add_meta(pe, item->key, item->val);
        } while (gtk_tree_model_iter_next(ctx->model, &global));
    }

    // The trailing "+" goes after the last name.
    if (direction == -1)
        strlcat(e->assets, "+", sizeof(e->assets));
    // With no templates, the assets text ends up empty, dropping any "+" marker.
    if (seen.empty())
        e->assets[0] = 0;
    return 0;
}

/* Rows below iter (and iter's own, when it has an item) whose texts are
 * not UTF-8. */
static int metatree_count_latin1(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter)
{
    int count = 0;
    if (iter) {
        metatree_item_t *item = metatree_item_at(ctx, iter);
        // Counts 1 for a row whose name or value is not valid UTF-8. A NULL iter, meaning the
        // root, counts nothing itself.
        count = item && (!g_utf8_validate(item->key, -1, NULL) ||
                         !g_utf8_validate(item->val, -1, NULL));
    }
    GtkTreeIter child;
    if (gtk_tree_model_iter_children(ctx->model, &child, iter)) {
        do
            count += metatree_count_latin1(ctx, &child);
        while (gtk_tree_model_iter_next(ctx->model, &child));
    }
    return count;
}

int ui_bus_meta_tree_latin1(ui_bus_meta_tree_t *ctx)
{
    // Returns 0 before ui_bus_meta_tree_create has made the model.
    return ctx->model ? metatree_count_latin1(ctx, NULL) : 0;
}

int ui_bus_meta_tree_destroy(ui_bus_meta_tree_t *ctx)
{
    if (!ctx->model)
        return 0;
    GtkTreeIter iter;
    // Removing a row invalidates the iter, so the first row is fetched again until none is left.
    // The model and view themselves stay.
    while (gtk_tree_model_get_iter_first(ctx->model, &iter))
        metatree_remove(ctx, &iter);
    return 0;
}
