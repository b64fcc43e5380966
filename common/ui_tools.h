#ifndef VELTROX_COMMON_UI_TOOLS_H
#define VELTROX_COMMON_UI_TOOLS_H

/* Widgets built from constant tables: buttons, list and tree views, labels.
 * Runs on the GTK thread. The entry filters and the option file reader come
 * along, as every window builder uses them. */

#include <gtk/gtk.h>

#include "common/opts_file.h"
#include "common/ui_entry_filter.h"

/* One button of a window's table; a row with id 0 ends the table. */
typedef struct ui_button_desc {
    int id;
    const char *tooltip;
    const char *stock;              /* image; wins over inline_data */
    const char *label;
    const char *hookup;             /* name registered on the window */
    const guint8 *inline_data;      /* gdk-pixbuf inline image */
} ui_button_desc_t;

/* One store column; idx is its position, -1 ends the table. A NULL title
 * makes a store column without a view column. G_TYPE_OBJECT stands for a
 * pixbuf, G_TYPE_BOOLEAN gives a check box, other types show as text. The
 * last four columns of every table are the text cells' background-set
 * (boolean), background (string), foreground-set and foreground. */
typedef struct ui_column_desc {
    int idx;
    const char *title;
    GType type;
} ui_column_desc_t;

const ui_button_desc_t *ui_button_lookup(const ui_button_desc_t *buttons, int id);
GtkWidget *ui_create_button(GtkWidget *top, const ui_button_desc_t *info);
GtkWidget *ui_create_button_image(const ui_button_desc_t *info);

/* A hidden image of compiled-in gdk-pixbuf data (empty when the data does
 * not decode). */
GtkWidget *ui_create_image_inline(const guint8 *data);

GtkWidget *ui_create_treeview_list(GtkWidget *top, const char *name,
                                   const ui_column_desc_t *columns);
GtkWidget *ui_create_treeview_tree(GtkWidget *top, const char *name,
                                   const ui_column_desc_t *columns);

GtkWidget *ui_create_label(GtkWidget *top, const char *text, const char *reg,
                           GtkJustification jtype);
GtkWidget *ui_create_label_align(GtkWidget *top, const char *text, const char *reg,
                                 GtkJustification jtype, GtkWidget **plabel);
void ui_set_font_weight(GtkWidget *ui, int w);
/* Sets a label's text only when it differs: displays refreshed many times a
 * second then cost nothing while they show the same. */
void ui_label_set_text_if_changed(GtkWidget *label, const char *text);
GtkWidget *ui_notebook_label_large(const char *label);

#endif
