#ifndef VELTROXBOX_UI_BUS_META_TREE_H
#define VELTROXBOX_UI_BUS_META_TREE_H

/* The metadata tree: an event's graphics templates (its assets text) with
 * the metadata pairs bound to each template occurrence, and the other pairs
 * as global variables, edited in a tree view and written back into the
 * event. A pair "NAME@T#n" belongs to the (n+1)-th template T of the assets.
 *
 *     ui_bus_meta_tree_t *ctx = g_new0(ui_bus_meta_tree_t, 1);
 *     ctx->lib_url = url;                  template and variable menus
 *     pack(ui_bus_meta_tree_create(ctx));
 *     ui_bus_meta_tree_set(ctx, e);        once, after the view is shown
 *     ...  ui_bus_meta_tree_get(ctx, &e);  on every OK
 *     ui_bus_meta_tree_destroy(ctx);  g_free(ctx);
 *
 * GTK thread only. The menus fetch their lists from the library server on
 * the GTK thread. */

#include <gtk/gtk.h>

#include "events/veltroxbox_event.h"

typedef enum metatree_types {
    METATREE_ASSETS = 0,
    METATREE_GLOBAL_VARS,
    METATREE_META_TEMPLATE,
    METATREE_META_GLOBAL,
    METATREE_TEMPLATE,
    METATREE_LAST
} metatree_types_t;

/* Store columns, in the order of metatree_plan. */
enum metatree_columns {
    METATREE_COLUMN_TYPE = 0, /* the node type's icon */
    METATREE_COLUMN_KEY,
    METATREE_COLUMN_VALUE,
    METATREE_COLUMN_IDX,
    METATREE_COLUMN_KEY_EDITABLE,
    METATREE_COLUMN_VALUE_EDITABLE,
    METATREE_COLUMN_DATA, /* the row's metatree_item_t */
    METATREE_COLUMN_BG_COLOR,
    METATREE_COLUMN_BG_COLOR_V,
    METATREE_COLUMN_FG_COLOR,
    METATREE_COLUMN_FG_COLOR_V,
    METATREE_COLUMN_LAST
};

typedef struct ui_bus_meta_tree_desc {
    char *lib_url; /* set by the owner */
    GtkWidget *view;
    GtkTreeModel *model;
    GtkTreeStore *store;
    GtkWidget *sw; /* the scrolled window around the view */
    GtkWidget *gr; /* the view again */
    veltroxbox_event_t *e; /* not used by the editor */
    GtkTreeIter iter[5];   /* 0: the ASSETS row, 1: the GLOBAL VARS row */
} ui_bus_meta_tree_t;

/* One row. The texts are as wide as the event's own, so an unedited pair
 * goes back whole: key holds a pair key (255 characters) or a template name
 * from the assets (259), val a value (4095). */
typedef struct metatree_item_desc {
    int type;
    ui_bus_meta_tree_t *ctx;
    veltroxbox_event_t *e; /* not used */
    int direction;         /* ASSETS row: 0 replace, 1 append, -1 prepend */
    char key[260];
    char val[4096];
} metatree_item_t;

/* Builds the view in its scrolled window and returns the scrolled window. */
GtkWidget *ui_bus_meta_tree_create(ui_bus_meta_tree_t *ctx);

/* Fills the tree from e and connects the context menus. Once per editor. */
void ui_bus_meta_tree_set(ui_bus_meta_tree_t *ctx, veltroxbox_event_t *e);

/* Writes the assets text and the pairs into *pe, replacing its pairs.
 * Returns 0. */
int ui_bus_meta_tree_get(ui_bus_meta_tree_t *ctx, veltroxbox_event_t **pe);

/* The rows whose stored texts are not UTF-8 (shown read as Latin-1). */
int ui_bus_meta_tree_latin1(ui_bus_meta_tree_t *ctx);

/* Removes every row and frees the items. Returns 0; the owner frees ctx. */
int ui_bus_meta_tree_destroy(ui_bus_meta_tree_t *ctx);

/* Row operations the context menus and the Delete key share. */

/* A new row of type under parent (NULL: top level), displayed. */
metatree_item_t *metatree_append(ui_bus_meta_tree_t *ctx, GtkTreeIter *parent, int type,
                                 const char *key, const char *val, GtkTreeIter *out);
/* The item of a row, NULL when it has none. */
metatree_item_t *metatree_item_at(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter);
/* Shows the item's texts, icon and editable flags in its row. */
void metatree_set_item(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter, metatree_item_t *item);
/* Removes the row with its children, freeing their items. */
void metatree_remove(ui_bus_meta_tree_t *ctx, GtkTreeIter *iter);
/* The label of an ASSETS direction. */
const char *metatree_direction_label(int direction);

#endif
