/*
 * Builds the library pane: a show/hide switch, a toolbar of image buttons described by
 * library_ui_buttons, and a browser of tree, search entry and capacity gauge that other dialogs
 * reuse. Each placed widget is stored in a lib->ui slot, and later calls such as
 * library_ui_showhide and library_ui_set_capacity read it back from there. When top is given, each
 * button is also registered on top under its hookup name. The gauge shows one cell of a 10x10
 * picture sheet chosen from a percentage. Its tooltip is built on demand from the library's last
 * polled state, read under lib->lock.
 */
#include "common/library/library_ui.h"

#include "common/library/library_icons.h"

#include <libintl.h>
#include <stdio.h>

#include <initializer_list>

/* Generated at build time by library_ui_images_gen; kept in a namespace of
 * their own, as the pictures' names are short. */
namespace library_ui_images {
#include "library_ui_images/library_ui_images_pixdata.h"
}
using namespace library_ui_images;

// One row per button: id, text, hookup name and inline image. LIBRARY_BUTTON_TRANSCODER_SUBCLIP
// reuses the transcode item's hookup name and image, and the row with id 0 closes the table.
const ui_button_desc_t library_ui_buttons[] = {
    {LIBRARY_BUTTON_RENAME_ITEM, "Rename library item", NULL, NULL, "button_library_rename_item",
     library_rename_item_img},
    {LIBRARY_BUTTON_DELETE_ITEMS, "Delete library items", NULL, NULL,
     "button_library_delete_items", library_delete_items_img},
    {LIBRARY_BUTTON_MOVE_ITEMS, "Move items (F6)", NULL, NULL, "button_library_move_items",
     library_move_items_img},
    {LIBRARY_BUTTON_CREATE_DIR, "Create directory (F7)", NULL, NULL, "button_library_create_dir",
     library_create_dir_img},
    {LIBRARY_BUTTON_TRANSFER_LIST, "Show transfer list window", NULL, NULL,
     "button_library_transfer_list", transfer_list},
    {LIBRARY_BUTTON_TRANSFER_EXPORT, "Export selected items", NULL, NULL,
     "button_library_transfer_export", transfer_export},
    {LIBRARY_BUTTON_TRANSCODER_LIST, "Show transcoder list window", NULL, NULL,
     "button_library_transcoder_list", transcoder_list},
    {LIBRARY_BUTTON_TRANSCODER_ITEM, "Transcode selected items", NULL, NULL,
     "button_library_transcoder_item", transcoder_item},
    {LIBRARY_BUTTON_AUDIONORM_ITEM, "Normalize audio of selected items", NULL, NULL,
     "button_library_audionorm_item", audionorm_item},
    {LIBRARY_BUTTON_TRANSCODER_SUBCLIP, "Transcode subclip", NULL, NULL,
     "button_library_transcoder_item", transcoder_item},
    {LIBRARY_BUTTON_FIND, "Find item", NULL, NULL, "button_library_find", search_in_library},
    {LIBRARY_BUTTON_FIND_NEXT, "Find next item", NULL, NULL, "button_library_find_next",
     search_next},
    {LIBRARY_BUTTON_SUBCLIP, "Subclip", NULL, NULL, "subclip_new", subclip_new},
    {LIBRARY_BUTTON_SHOW, "Show Library", NULL, NULL, "library_show", library_show_img},
    {LIBRARY_BUTTON_HIDE, "Hide Library", NULL, NULL, "library_hide", library_hide_img},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* The widget slot of each placed button. */
static int button_slot(int id)
{
    // Translates a button id into the lib->ui index where place_button stores the widget; the two
    // enums differ, so LIBRARY_BUTTON_SUBCLIP, for example, goes to LIBRARY_UI_BUTTON_SUBCLIP_DLG.
    switch (id) {
    case LIBRARY_BUTTON_CREATE_DIR: return LIBRARY_UI_BUTTON_CREATE_DIR;
    case LIBRARY_BUTTON_MOVE_ITEMS: return LIBRARY_UI_BUTTON_MOVE_ITEMS;
    case LIBRARY_BUTTON_FIND: return LIBRARY_UI_BUTTON_FIND;
    case LIBRARY_BUTTON_FIND_NEXT: return LIBRARY_UI_BUTTON_FIND_NEXT;
    case LIBRARY_BUTTON_SUBCLIP: return LIBRARY_UI_BUTTON_SUBCLIP_DLG;
    case LIBRARY_BUTTON_TRANSFER_LIST: return LIBRARY_UI_BUTTON_TRANSFER_LIST;
    case LIBRARY_BUTTON_TRANSFER_EXPORT: return LIBRARY_UI_BUTTON_TRANSFER_EXPORT;
    case LIBRARY_BUTTON_TRANSCODER_LIST: return LIBRARY_UI_BUTTON_TRANSCODER_LIST;
    case LIBRARY_BUTTON_AUDIONORM_ITEM: return LIBRARY_UI_BUTTON_AUDIONORM_ITEM;
    case LIBRARY_BUTTON_TRANSCODER_ITEM: return LIBRARY_UI_BUTTON_TRANSCODER_ITEM;
    case LIBRARY_BUTTON_RENAME_ITEM: return LIBRARY_UI_BUTTON_RENAME_ITEM;
    case LIBRARY_BUTTON_DELETE_ITEMS: return LIBRARY_UI_BUTTON_DELETE_ITEMS;
    case LIBRARY_BUTTON_SHOW: return LIBRARY_UI_BUTTON_SHOW;
    case LIBRARY_BUTTON_HIDE: return LIBRARY_UI_BUTTON_HIDE;
    default: return 0;
    }
}

/* The button of an id into its slot, registered on top under its name. */
static GtkWidget *place_button(library_t *lib, GtkWidget *top, int id)
{
    const ui_button_desc_t *info = ui_button_lookup(library_ui_buttons, id);
    GtkWidget *button = ui_create_button_image(info);
    // With top given, top holds a reference of its own to the button under the hookup name,
    // dropped by g_object_unref when top is finalized or the key is set again; with top NULL only
    // the slot is filled.
    if (top && info->hookup)
        g_object_set_data_full(G_OBJECT(top), info->hookup, g_object_ref(button), g_object_unref);
    lib->ui[button_slot(id)] = button;
    return button;
}

static void pack(GtkWidget *box, GtkWidget *w, gboolean expand = FALSE, guint padding = 0)
{
    // expand drives both expand and fill, so a growing child also fills its extra space; each
    // child is shown on its own rather than through show_all.
    gtk_box_pack_start(GTK_BOX(box), w, expand, expand, padding);
    gtk_widget_show(w);
}

// An empty label padded by 4 pixels on each side, separating button groups in the toolbar.
static void spacer(GtkWidget *box) { pack(box, gtk_label_new(""), FALSE, 4); }

int library_ui_capacity_frame(int cap)
{
    /* Free space above the total gives a negative figure: the empty frame. */
    return cap < 0 ? 0 : cap > 99 ? 99 : cap;
}

void library_ui_set_capacity(library_t *lib, int cap)
{
    GdkPixbuf *src = (GdkPixbuf *)lib->ui[LIBRARY_UI_CAPACITY_SRC];
    GtkWidget *dst = lib->ui[LIBRARY_UI_CAPACITY_DST];
    // Both slots are NULL before the browser is built and after the gauge is destroyed, so a state
    // update arriving then does nothing.
    if (!src || !dst)
        return;
    int n = library_ui_capacity_frame(cap);
    // The sheet is a 10x10 grid of equal frames: for a 500x300 sheet each frame is 50x30, and cap
    // 37 picks column 7, row 3, the subpixbuf at (350, 90).
    int w = gdk_pixbuf_get_width(src) / 10, h = gdk_pixbuf_get_height(src) / 10;
    // The subpixbuf shares the sheet's pixels; the image takes its own reference, so the local one
    // is dropped right after setting it.
    GdkPixbuf *frame = gdk_pixbuf_new_subpixbuf(src, w * (n % 10), h * (n / 10), w, h);
    gtk_image_set_from_pixbuf(GTK_IMAGE(dst), frame);
    g_object_unref(frame);
}

static void table_row(GtkWidget *table, int row, const char *label, const char *value,
                      const char *unit)
{
    // Only the label is translated; value and unit are shown as given, and a NULL label leaves the
    // first cell empty so the percentage row sits under the free space in GB.
    GtkWidget *cells[3] = {gtk_label_new(label ? gettext(label) : ""), gtk_label_new(value),
                           gtk_label_new(unit)};
    gtk_misc_set_alignment(GTK_MISC(cells[0]), 0, 0.5);
    // Values are right-aligned so numbers of different widths line up against the unit column.
    gtk_misc_set_alignment(GTK_MISC(cells[1]), 1, 0.5);
    gtk_misc_set_alignment(GTK_MISC(cells[2]), 0, 0.5);
    for (int c = 0; c < 3; c++)
        gtk_table_attach(GTK_TABLE(table), cells[c], c, c + 1, row, row + 1, GTK_FILL, GTK_FILL,
                         4, 1);
}

/* Built from the last state the poller saw: asking the server here would
 * stall the GTK thread every time the pointer rests on the gauge. */
GtkWidget *library_ui_capacity_tooltip(library_t *lib)
{
    g_rec_mutex_lock(&lib->lock);
    // The whole state is copied under the recursive lock and formatted after unlocking, so the
    // poller is not held while GTK builds widgets.
    auto st = lib->last_state;
    g_rec_mutex_unlock(&lib->lock);
    if (!st.f_valid)
        return NULL;

    const double gb = 1024.0 * 1024.0 * 1024.0;
    char free_gb[32], free_p[32] = "", total_gb[32], items[16];
    snprintf(free_gb, sizeof(free_gb), "%.3f", st.free_space / gb);
    // With total_space 0 the percentage cell stays empty instead of dividing by zero; free_space
    // 2147483648 of total 4294967296 shows 2.000 GB, 50.000 % and 4.000 GB.
    if (st.total_space)
        snprintf(free_p, sizeof(free_p), "%.3f", st.free_space * 100.0 / st.total_space);
    snprintf(total_gb, sizeof(total_gb), "%.3f", st.total_space / gb);
    snprintf(items, sizeof(items), "%d", st.total_items);

    GtkWidget *frame = gtk_frame_new(gettext("library stat"));
    GtkWidget *table = gtk_table_new(4, 3, FALSE);
    table_row(table, 0, "Free space", free_gb, "GB");
    table_row(table, 1, NULL, free_p, "%");
    table_row(table, 2, "Total space", total_gb, "GB");
    table_row(table, 3, "Total items", items, "");
    gtk_container_add(GTK_CONTAINER(frame), table);
    gtk_widget_show_all(frame);
    return frame;
}

static gboolean library_capacity_query_tooltip_cb(GtkWidget *w, gint x, gint y, gboolean keyboard,
                                                  GtkTooltip *tooltip, gpointer data)
{
    // Returning FALSE while no state has been polled tells GTK to show no tooltip; TRUE shows the
    // frame just set.
    GtkWidget *frame = library_ui_capacity_tooltip((library_t *)data);
    if (!frame)
        return FALSE;
    gtk_tooltip_set_custom(tooltip, frame);
    return TRUE;
}

void library_ui_create_browser(library_t *lib, GtkWidget *top, GtkWidget **ptree,
                               GtkWidget **psearch_bar)
{
    library_icons_load(lib);

    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    GtkWidget *tree = ui_create_treeview_tree(top, "treeview_library", library_columns);
    gtk_container_add(GTK_CONTAINER(scroll), tree);
    gtk_widget_show(tree);
    lib->ui[LIBRARY_UI_CLIPS_TREE] = tree;

    GtkWidget *bar = gtk_hbox_new(FALSE, 2);
    GtkWidget *entry = gtk_entry_new();
    lib->ui[LIBRARY_UI_SEARCH] = entry;
    pack(bar, entry, TRUE);
    pack(bar, place_button(lib, top, LIBRARY_BUTTON_FIND));
    pack(bar, place_button(lib, top, LIBRARY_BUTTON_FIND_NEXT));

    /* The sheet lives as long as the gauge image. */
    GdkPixbuf *sheet = gdk_pixbuf_new_from_inline(-1, capacity_img, FALSE, NULL);
    GtkWidget *gauge = gtk_image_new();
    g_object_set_data_full(G_OBJECT(gauge), "library_capacity_src", sheet, g_object_unref);
    // The slot keeps a borrowed pointer, cast to GtkWidget* only so it fits the ui array;
    // library_ui_set_capacity casts it back to a pixbuf.
    lib->ui[LIBRARY_UI_CAPACITY_SRC] = (GtkWidget *)sheet;
    lib->ui[LIBRARY_UI_CAPACITY_DST] = gauge;
    library_ui_set_capacity(lib, 37); /* until the first state arrives */
    // has_tooltip must be set for GTK to emit query-tooltip on the gauge.
    gtk_widget_set_has_tooltip(gauge, TRUE);
    g_signal_connect(gauge, "query-tooltip", G_CALLBACK(library_capacity_query_tooltip_cb), lib);
    // The unary plus turns the capture-less lambda into a plain function pointer for G_CALLBACK;
    // clearing both slots on destroy keeps library_ui_set_capacity away from the released sheet.
    g_signal_connect(gauge, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer data) {
                         library_t *owner = (library_t *)data;
                         owner->ui[LIBRARY_UI_CAPACITY_SRC] = NULL;
                         owner->ui[LIBRARY_UI_CAPACITY_DST] = NULL;
                     }),
                     lib);
    pack(bar, gauge);

    *ptree = scroll;
    *psearch_bar = bar;
}

void library_ui_showhide(library_t *lib, int f_show)
{
    // A library built only through library_ui_create_browser has no switch, area or paned in its
    // slots, so each widget is touched only when present.
    GtkWidget *show = lib->ui[LIBRARY_UI_BUTTON_SHOW], *hide = lib->ui[LIBRARY_UI_BUTTON_HIDE];
    GtkWidget *area = lib->ui[LIBRARY_UI_SHOWAREA], *size = lib->ui[LIBRARY_UI_SIZEAREA];
    // Showing swaps the switch to its hide button and reveals the area; the divider is left where
    // it was.
    if (f_show) {
        if (show)
            gtk_widget_hide(show);
        if (hide)
            gtk_widget_show(hide);
        if (area)
            gtk_widget_show(area);
        return;
    }
    /* The divider goes back to what the halves ask for, so the window
     * shrinks to the operating half. */
    if (size && GTK_IS_PANED(size))
        gtk_paned_set_position(GTK_PANED(size), -1);
    if (show)
        gtk_widget_show(show);
    if (hide)
        gtk_widget_hide(hide);
    if (area)
        gtk_widget_hide(area);
}

void library_show_cb(GtkWidget *button, gpointer data) { library_ui_showhide((library_t *)data, 1); }

void library_hide_cb(GtkWidget *button, gpointer data) { library_ui_showhide((library_t *)data, 0); }

GtkWidget *library_ui_create_main(GtkWidget *top, library_t *lib, int f_show, GtkWidget *btm)
{
    // top doubles as the size area whose divider library_ui_showhide resets when it is a GtkPaned.
    lib->ui[LIBRARY_UI_SIZEAREA] = top;

    GtkWidget *outer = gtk_hbox_new(FALSE, 0);
    pack(outer, place_button(lib, top, LIBRARY_BUTTON_SHOW));
    pack(outer, place_button(lib, top, LIBRARY_BUTTON_HIDE));
    GtkWidget *area = gtk_vbox_new(FALSE, 2);
    // The area requests at least 450 pixels of width; its height is left to its contents.
    gtk_widget_set_size_request(area, 450, -1);
    gtk_box_pack_start(GTK_BOX(outer), area, TRUE, TRUE, 0);
    lib->ui[LIBRARY_UI_SHOWAREA] = area;

    GtkWidget *toolbar = gtk_hbox_new(FALSE, 0);
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_SUBCLIP));
    // An expanding empty label pushes the following buttons to the right, away from the subclip
    // button.
    pack(toolbar, gtk_label_new(""), TRUE, 10);
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_CREATE_DIR));
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_RENAME_ITEM));
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_MOVE_ITEMS));
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_DELETE_ITEMS));
    spacer(toolbar);
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_TRANSFER_LIST));
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_TRANSFER_EXPORT));
    spacer(toolbar);
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_TRANSCODER_LIST));
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_TRANSCODER_ITEM));
    spacer(toolbar);
    pack(toolbar, place_button(lib, top, LIBRARY_BUTTON_AUDIONORM_ITEM));
    pack(area, toolbar);

    GtkWidget *tree = NULL, *search_bar = NULL;
    library_ui_create_browser(lib, top, &tree, &search_bar);
    // Only the tree expands; the search bar and btm keep their natural height.
    pack(area, tree, TRUE);
    pack(area, search_bar);
    if (btm)
        pack(area, btm);

    /* The window's show_all must not undo the switch's state. */
    for (int slot : {LIBRARY_UI_BUTTON_SHOW, LIBRARY_UI_BUTTON_HIDE, LIBRARY_UI_SHOWAREA})
        gtk_widget_set_no_show_all(lib->ui[slot], TRUE);
    // outer is shown alone rather than with show_all, since pack already showed each child and the
    // switch's visibility is set next by library_ui_showhide.
    gtk_widget_show(outer);
    library_ui_showhide(lib, f_show);
    return outer;
}
