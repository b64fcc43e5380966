/*
 * Builds GTK widgets from constant descriptor tables. Button tables end at id 0 and become flat,
 * unfocusable buttons with an image, a mnemonic label or both. Column tables end at idx -1 and
 * become a list or tree store typed from the table, with a multi-select view. That view's text
 * cells take their colours from the store's last four columns when those columns have the right
 * types. ui_hookup registers some of the built widgets on a top window under a name, so other code
 * can find them there. The label helpers add justification, alignment and updates that skip
 * unchanged text.
 */
#include "common/ui_tools.h"

#include <string.h>

#include <libintl.h>

#include <vector>

/* The last four store columns of a view table hold the text cells' colours. */
#define UI_COLOUR_COLUMNS 4

/* Translates a visible text; "" stays "" (gettext would give the catalogue
 * header). */
static const char *ui_tr(const char *text)
{
    return text && *text ? gettext(text) : text;
}

/* Registers w on top under name, holding a reference until top goes. */
static void ui_hookup(GtkWidget *top, const char *name, GtkWidget *w)
{
    // Nothing is registered when top or name is NULL. The added reference keeps the widget alive
    // while it is registered, even after it leaves its container.
    if (top && name)
        g_object_set_data_full(G_OBJECT(top), name, g_object_ref(w), g_object_unref);
}

const ui_button_desc_t *ui_button_lookup(const ui_button_desc_t *buttons, int id)
{
    // Linear scan up to the id-0 row; a NULL table or an absent id gives NULL, and id 0 itself can
    // never be found.
    for (; buttons && buttons->id; buttons++)
        if (buttons->id == id)
            return buttons;
    return NULL;
}

/* Stock image at menu size, else the compiled-in image, else NULL. */
static GtkWidget *ui_button_desc_image(const ui_button_desc_t *info)
{
    if (info->stock)
        return gtk_image_new_from_stock(info->stock, GTK_ICON_SIZE_MENU);
    if (!info->inline_data)
        return NULL;
    // Length -1 makes gdk-pixbuf take the size from the inline data's own header. FALSE uses the
    // static pixels in place instead of copying them.
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, info->inline_data, FALSE, NULL);
    if (!pixbuf)
        return NULL;
    GtkWidget *image = gtk_image_new_from_pixbuf(pixbuf);
    // The image holds its own reference, so ours is dropped.
    g_object_unref(pixbuf);
    return image;
}

GtkWidget *ui_create_image_inline(const guint8 *data)
{
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL);
    GtkWidget *image = gtk_image_new_from_pixbuf(pixbuf);
    // On failed decoding the image was made from NULL, so it is empty, and there is no pixbuf to
    // release.
    if (pixbuf)
        g_object_unref(pixbuf);
    return image;
}

/* A flat button that never takes the keyboard focus, around one child. */
static GtkWidget *ui_button_new_flat(GtkWidget *child)
{
    GtkWidget *button = gtk_button_new();
    // Clicking never moves the keyboard focus away from, for example, an entry being typed in; the
    // button can still be made the window's default.
    gtk_widget_set_can_focus(button, FALSE);
    gtk_widget_set_can_default(button, TRUE);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(button), child);
    gtk_widget_show(child);
    gtk_widget_show(button);
    return button;
}

GtkWidget *ui_create_button(GtkWidget *top, const ui_button_desc_t *info)
{
    GtkWidget *hbox = gtk_hbox_new(FALSE, 2);
    GtkWidget *alignment = gtk_alignment_new(0, 0.5, 0, 0);
    gtk_container_add(GTK_CONTAINER(alignment), hbox);
    gtk_widget_show(hbox);

    GtkWidget *image = ui_button_desc_image(info);
    if (image) {
        gtk_box_pack_start(GTK_BOX(hbox), image, FALSE, FALSE, 0);
        gtk_widget_show(image);
    }
    // Made empty and filled only for a non-empty label, so "" never reaches gettext.
    GtkWidget *label = gtk_label_new_with_mnemonic("");
    if (info->label && *info->label)
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label), ui_tr(info->label));
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_LEFT);
    gtk_box_pack_start(GTK_BOX(hbox), label, FALSE, FALSE, 0);
    gtk_widget_show(label);

    GtkWidget *button = ui_button_new_flat(alignment);
    // Kept under "label" so code holding only the button can reach its text.
    g_object_set_data(G_OBJECT(button), "label", label);
    if (info->tooltip)
        gtk_widget_set_tooltip_text(button, ui_tr(info->tooltip));
    ui_hookup(top, info->hookup, button);
    return button;
}

GtkWidget *ui_create_button_image(const ui_button_desc_t *info)
{
    if (!info)
        return NULL;
    // Centred at natural size, because scales of 0 stop the image from stretching.
    GtkWidget *alignment = gtk_alignment_new(0.5, 0.5, 0, 0);
    GtkWidget *image = ui_button_desc_image(info);
    if (image) {
        gtk_container_add(GTK_CONTAINER(alignment), image);
        gtk_widget_show(image);
    }
    GtkWidget *button = ui_button_new_flat(alignment);
    if (info->tooltip && *info->tooltip)
        gtk_widget_set_tooltip_text(button, ui_tr(info->tooltip));
    /* The click handler of a table-built window reads the id back from it. */
    g_object_set_data(G_OBJECT(button), "ui_button_desc_t", (gpointer)info);
    return button;
}

static std::vector<GType> ui_column_types(const ui_column_desc_t *columns)
{
    std::vector<GType> types;
    for (; columns->idx != -1; columns++)
        types.push_back(columns->type == G_TYPE_OBJECT ? GDK_TYPE_PIXBUF : columns->type);
    return types;
}

/* Whether the last four columns can colour text cells: flag, colour name,
 * flag, colour name. */
static bool ui_colour_columns_fit(const std::vector<GType> &types)
{
    size_t n = types.size();
    // Example: store types string, boolean, string, boolean, string fit, with the colour columns
    // at positions 1 to 4.
    return n >= UI_COLOUR_COLUMNS && types[n - 4] == G_TYPE_BOOLEAN &&
           types[n - 3] == G_TYPE_STRING && types[n - 2] == G_TYPE_BOOLEAN &&
           types[n - 1] == G_TYPE_STRING;
}

static GtkTreeViewColumn *ui_view_column(const char *title, GType type, int col,
                                         const std::vector<GType> &types)
{
    if (type == G_TYPE_OBJECT) {
        GtkCellRenderer *r = gtk_cell_renderer_pixbuf_new();
        g_object_set(r, "xpad", 0, "ypad", 0, NULL);
        return gtk_tree_view_column_new_with_attributes(title, r, "pixbuf", col, NULL);
    }
    if (type == G_TYPE_BOOLEAN)
        return gtk_tree_view_column_new_with_attributes(title, gtk_cell_renderer_toggle_new(),
                                                        "active", col, NULL);
    GtkCellRenderer *r = gtk_cell_renderer_text_new();
    // Without matching colour columns, a text cell gets only its text.
    if (!ui_colour_columns_fit(types))
        return gtk_tree_view_column_new_with_attributes(title, r, "text", col, NULL);
    // With 6 store columns, c = 2: background-set comes from column 2, background from 3,
    // foreground-set from 4 and foreground from 5.
    int c = (int)types.size() - UI_COLOUR_COLUMNS;
    return gtk_tree_view_column_new_with_attributes(title, r, "text", col, "background-set", c,
                                                    "background", c + 1, "foreground-set", c + 2,
                                                    "foreground", c + 3, NULL);
}

/* A view over model (whose reference it takes) with a column per titled
 * row of the table. */
static GtkWidget *ui_create_treeview(GtkTreeModel *model, const ui_column_desc_t *columns,
                                     const std::vector<GType> &types)
{
    GtkWidget *view = gtk_tree_view_new_with_model(model);
    // The view takes its own reference, so after this the store lives exactly as long as the view.
    g_object_unref(model);
    gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(view), TRUE);
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), GTK_TREE_VIEW_GRID_LINES_BOTH);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)),
                                GTK_SELECTION_MULTIPLE);
    // The store column number is the row's position in the table, not its idx field. Untitled rows
    // still occupy a store column but get no view column.
    for (int i = 0; i < (int)types.size(); i++) {
        if (!columns[i].title)
            continue;
        gtk_tree_view_append_column(
            GTK_TREE_VIEW(view), ui_view_column(ui_tr(columns[i].title), columns[i].type, i, types));
    }
    gtk_widget_show(view);
    return view;
}

GtkWidget *ui_create_treeview_list(GtkWidget *top, const char *name, const ui_column_desc_t *columns)
{
    std::vector<GType> types = ui_column_types(columns);
    // Store columns follow the table's order, so the table's colour rows must come last for
    // ui_colour_columns_fit to see them.
    GtkListStore *store = gtk_list_store_newv((gint)types.size(), types.data());
    return ui_create_treeview(GTK_TREE_MODEL(store), columns, types);
}

GtkWidget *ui_create_treeview_tree(GtkWidget *top, const char *name, const ui_column_desc_t *columns)
{
    std::vector<GType> types = ui_column_types(columns);
    GtkTreeStore *store = gtk_tree_store_newv((gint)types.size(), types.data());
    GtkWidget *view = ui_create_treeview(GTK_TREE_MODEL(store), columns, types);
    // Only the tree variant registers its view on top under name.
    ui_hookup(top, name, view);
    return view;
}

GtkWidget *ui_create_label(GtkWidget *top, const char *text, const char *reg, GtkJustification jtype)
{
    GtkWidget *label = gtk_label_new(NULL);
    gtk_widget_show(label);
    // Left is GtkLabel's default justification, so only the others are set.
    if (jtype != GTK_JUSTIFY_LEFT)
        gtk_label_set_justify(GTK_LABEL(label), jtype);
    ui_hookup(top, reg, label);
    // A NULL text leaves the label empty.
    if (text)
        gtk_label_set_text(GTK_LABEL(label), text);
    return label;
}

GtkWidget *ui_create_label_align(GtkWidget *top, const char *text, const char *reg,
                                 GtkJustification jtype, GtkWidget **plabel)
{
    GtkWidget *label = ui_create_label(top, text, reg, jtype);
    // Left gives x 0, right gives 1, and centre or fill gives 0.5. Scales of 0 keep the label at
    // its natural size inside the alignment.
    gfloat x = jtype == GTK_JUSTIFY_LEFT ? 0 : jtype == GTK_JUSTIFY_RIGHT ? 1 : 0.5;
    GtkWidget *alignment = gtk_alignment_new(x, 0.5, 0, 0);
    gtk_container_add(GTK_CONTAINER(alignment), label);
    gtk_widget_show(alignment);
    if (plabel)
        *plabel = label;
    return alignment;
}

void ui_set_font_weight(GtkWidget *ui, int w)
{
    // Starts from the widget's current style font, so only the weight changes.
    PangoFontDescription *font = pango_font_description_copy(gtk_widget_get_style(ui)->font_desc);
    pango_font_description_set_weight(font, (PangoWeight)w);
    gtk_widget_modify_font(ui, font);
    pango_font_description_free(font);
}

GtkWidget *ui_notebook_label_large(const char *label)
{
    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    // 15-pixel padding above, below and at the sides makes a tab label larger than its bold text
    // alone.
    gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 15);
    GtkWidget *text = gtk_label_new(label);
    ui_set_font_weight(text, PANGO_WEIGHT_BOLD);
    gtk_box_pack_start(GTK_BOX(hbox), text, FALSE, FALSE, 15);
    gtk_widget_show_all(vbox);
    return vbox;
}

void ui_label_set_text_if_changed(GtkWidget *label, const char *text)
{
    g_return_if_fail(GTK_IS_LABEL(label));
    const char *shown = gtk_label_get_text(GTK_LABEL(label));
    // The label is set when its text reads as NULL or differs; a NULL text compares as "".
    if (!shown || strcmp(shown, text ? text : "") != 0)
        gtk_label_set_text(GTK_LABEL(label), text);
}
