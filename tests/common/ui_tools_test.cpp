/*
 * Tests the ui_tools helpers that build GTK widgets from static tables: buttons from
 * ui_button_desc_t rows, list and tree views from ui_column_desc_t rows, aligned labels, a bold
 * notebook tab label, and a label setter that skips unchanged text. Each test builds a widget
 * through a helper and then reads it back with plain GTK getters. Several tests also check
 * ownership by destroying the window or view while a weak pointer watches the built object. The
 * fixture initialises the GUI harness before every test, and the click test shares a file-scope id
 * with its signal handler.
 */
#include "common/ui_tools.h"

#include "tests/support/glib_log_capture.h"
#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ids start at 1 because a row with id 0 ends the button table. BTN_STOP is therefore 2 and
// BTN_EJECT is 3.
enum { BTN_PLAY = 1, BTN_STOP, BTN_EJECT };

/* A 4x4 transparent image in gdk-pixbuf inline form (raw RGBA, 8 bits). */
const struct {
    // Each header field is four bytes, most significant first, so the total 24 + 64 = 88 sits in
    // the last byte of the length field.
    guint8 header[24];
    // 4 rows of 4 pixels at 4 bytes each make 64 bytes; the empty initialiser zeroes them all, so
    // every pixel is transparent.
    guint8 pixels[4 * 4 * 4];
} square = {
    {'G', 'd', 'k', 'P',     /* magic */
     0, 0, 0, 24 + 64,       /* length: header and pixels */
     0x01, 0x01, 0x00, 0x02, /* raw, 8 bits, RGBA */
     0, 0, 0, 16,            /* rowstride */
     0, 0, 0, 4,             /* width */
     0, 0, 0, 4},            /* height */
    {},
};
// The helpers read header and pixels as one byte run starting at the header.
const guint8 *const square_image = reinterpret_cast<const guint8 *>(&square);

// The three rows cover a full row (tooltip, stock image, mnemonic label, registration name), an
// empty tooltip with only an inline image, and a row with both a stock and an inline image but no
// label. The all-zero row ends the table.
const ui_button_desc_t buttons[] = {
    {BTN_PLAY, "Play the block", GTK_STOCK_MEDIA_PLAY, "_Play", "button_play", NULL},
    {BTN_STOP, "", NULL, "Stop", NULL, square_image},
    {BTN_EJECT, NULL, GTK_STOCK_MEDIA_PLAY, NULL, NULL, square_image},
    {0, NULL, NULL, NULL, NULL, NULL},
};

// Store column indices; COL_LAST is the count, 8.
enum {
    COL_THUMB,
    COL_NAME,
    COL_ON,
    COL_INDEX,
    COL_BG_SET,
    COL_BG,
    COL_FG_SET,
    COL_FG,
    COL_LAST
};

// The row with id -1 ends the table. The last four rows carry the background and foreground flags
// and colours that text cells read.
const ui_column_desc_t columns[] = {
    {COL_THUMB, "Thumb", G_TYPE_OBJECT},   {COL_NAME, "Name", G_TYPE_STRING},
    {COL_ON, "On", G_TYPE_BOOLEAN},        {COL_INDEX, NULL, G_TYPE_INT},
    {COL_BG_SET, NULL, G_TYPE_BOOLEAN},    {COL_BG, NULL, G_TYPE_STRING},
    {COL_FG_SET, NULL, G_TYPE_BOOLEAN},    {COL_FG, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

class UiTools : public ::testing::Test {
protected:
    void SetUp() override { gui_harness_init(); }
};

// Returns NULL for an empty container. Only the list is freed, because the container still owns
// its widgets.
GtkWidget *first_child(GtkWidget *container)
{
    GList *children = gtk_container_get_children(GTK_CONTAINER(container));
    GtkWidget *child = children ? GTK_WIDGET(children->data) : NULL;
    g_list_free(children);
    return child;
}

GtkCellRenderer *first_renderer(GtkTreeViewColumn *column)
{
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    GtkCellRenderer *r = cells ? GTK_CELL_RENDERER(cells->data) : NULL;
    g_list_free(cells);
    return r;
}

// 0 means no click seen yet; -1 means a clicked button had no row attached.
int clicked_id = 0;

// Reads the row pointer that the helper attaches to each button under the key "ui_button_desc_t".
void on_table_button_clicked(GtkButton *button, gpointer)
{
    const ui_button_desc_t *row =
        static_cast<const ui_button_desc_t *>(g_object_get_data(G_OBJECT(button), "ui_button_desc_t"));
    clicked_id = row ? row->id : -1;
}

} // namespace

// A lookup by id stops at the terminating row. Id 0 and the absent id 99 both give NULL, and so
// does a NULL table.
TEST_F(UiTools, ButtonLookup)
{
    const struct {
        int id;
        const ui_button_desc_t *row;
    } cases[] = {{BTN_PLAY, &buttons[0]}, {BTN_EJECT, &buttons[2]}, {0, NULL}, {99, NULL}};
    for (const auto &c : cases)
        EXPECT_EQ(c.row, ui_button_lookup(buttons, c.id)) << c.id;
    EXPECT_EQ(nullptr, ui_button_lookup(NULL, BTN_PLAY));
}

// Buttons built against top register themselves on it by their row's name; the stop row has no
// name, so it registers nothing.
TEST_F(UiTools, ButtonFromTableRow)
{
    GtkWidget *top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(top), box);
    GtkWidget *play = ui_create_button(top, &buttons[0]);
    GtkWidget *stop = ui_create_button(top, &buttons[1]);
    gtk_box_pack_start(GTK_BOX(box), play, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), stop, FALSE, FALSE, 0);

    EXPECT_TRUE(gtk_widget_get_visible(play));
    EXPECT_FALSE(gtk_widget_get_can_focus(play));
    EXPECT_TRUE(gtk_widget_get_can_default(play));
    EXPECT_EQ(GTK_RELIEF_NONE, gtk_button_get_relief(GTK_BUTTON(play)));
    EXPECT_EQ(play, g_object_get_data(G_OBJECT(top), "button_play"));

    GtkWidget *label = GTK_WIDGET(g_object_get_data(G_OBJECT(play), "label"));
    ASSERT_TRUE(GTK_IS_LABEL(label));
    EXPECT_STREQ("Play", gtk_label_get_text(GTK_LABEL(label)));
    // The underscore in "_Play" makes p the mnemonic key, while the shown text drops it.
    EXPECT_EQ((guint)GDK_KEY_p, gtk_label_get_mnemonic_keyval(GTK_LABEL(label)));
    gchar *tip = gtk_widget_get_tooltip_text(play);
    EXPECT_STREQ("Play the block", tip);
    g_free(tip);

    // A button with a label has its content aligned left (xalign 0) and centred vertically (yalign
    // 0.5).
    GtkWidget *alignment = first_child(play);
    ASSERT_TRUE(GTK_IS_ALIGNMENT(alignment));
    gfloat x, y;
    g_object_get(alignment, "xalign", &x, "yalign", &y, NULL);
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(0.5f, y);
    GtkWidget *image = gui_find_widget(play, GTK_TYPE_IMAGE);
    ASSERT_TRUE(image);
    EXPECT_EQ(GTK_IMAGE_STOCK, gtk_image_get_storage_type(GTK_IMAGE(image)));

    /* the inline image of a row without stock image */
    image = gui_find_widget(stop, GTK_TYPE_IMAGE);
    ASSERT_TRUE(image);
    GdkPixbuf *pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(image));
    ASSERT_TRUE(pixbuf);
    EXPECT_EQ(4, gdk_pixbuf_get_width(pixbuf));
    // An empty tooltip string leaves the button with no tooltip at all, so the getter returns
    // NULL.
    EXPECT_EQ(nullptr, gtk_widget_get_tooltip_text(stop));

    /* the window's registration holds the button until the window goes */
    gpointer weak = play;
    // The weak pointer becomes NULL only when play is finalised. Destroying top must therefore
    // drop every reference, including the window's registration.
    g_object_add_weak_pointer(G_OBJECT(play), &weak);
    gtk_widget_destroy(top);
    EXPECT_EQ(nullptr, weak);
}

// A NULL row gives no button. Image-only buttons have no label and centre their content (xalign
// 0.5).
TEST_F(UiTools, ImageButtonReportsItsRowOnClick)
{
    EXPECT_EQ(nullptr, ui_create_button_image(NULL));

    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    GtkWidget *eject = ui_create_button_image(&buttons[2]);
    GtkWidget *stop = ui_create_button_image(&buttons[1]);
    gtk_box_pack_start(GTK_BOX(box), eject, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), stop, FALSE, FALSE, 0);
    gui_window win(box);

    EXPECT_EQ(nullptr, gui_find_widget(eject, GTK_TYPE_LABEL));
    GtkWidget *image = gui_find_widget(eject, GTK_TYPE_IMAGE);
    ASSERT_TRUE(image);
    EXPECT_EQ(GTK_IMAGE_STOCK, gtk_image_get_storage_type(GTK_IMAGE(image)));
    gfloat x;
    g_object_get(first_child(eject), "xalign", &x, NULL);
    EXPECT_EQ(0.5f, x);

    g_signal_connect(eject, "clicked", G_CALLBACK(on_table_button_clicked), NULL);
    g_signal_connect(stop, "clicked", G_CALLBACK(on_table_button_clicked), NULL);
    // Reset before clicking, so an id left from an earlier click cannot pass.
    clicked_id = 0;
    gui_click(eject);
    EXPECT_EQ(BTN_EJECT, clicked_id);
    gui_click(stop);
    EXPECT_EQ(BTN_STOP, clicked_id);
}

// There is no window, so the name "unused" is registered nowhere.
TEST_F(UiTools, ListViewFromColumnTable)
{
    GtkWidget *view = ui_create_treeview_list(NULL, "unused", columns);
    // Sinks the floating reference so the view lives until the unref below, not just until
    // destroy.
    g_object_ref_sink(view);
    GtkTreeView *tv = GTK_TREE_VIEW(view);
    GtkTreeModel *model = gtk_tree_view_get_model(tv);

    ASSERT_TRUE(GTK_IS_LIST_STORE(model));
    EXPECT_TRUE(gtk_widget_get_visible(view));
    EXPECT_TRUE(gtk_tree_view_get_rules_hint(tv));
    EXPECT_EQ(GTK_TREE_VIEW_GRID_LINES_BOTH, gtk_tree_view_get_grid_lines(tv));
    EXPECT_EQ(GTK_SELECTION_MULTIPLE, gtk_tree_selection_get_mode(gtk_tree_view_get_selection(tv)));

    /* every row makes a store column, only titled rows a view column */
    ASSERT_EQ(COL_LAST, gtk_tree_model_get_n_columns(model));
    // The table asks for G_TYPE_OBJECT here, yet the store reports GDK_TYPE_PIXBUF for the thumb
    // column.
    EXPECT_EQ(GDK_TYPE_PIXBUF, gtk_tree_model_get_column_type(model, COL_THUMB));
    EXPECT_EQ(G_TYPE_INT, gtk_tree_model_get_column_type(model, COL_INDEX));
    const struct {
        const char *title;
        GType renderer;
    } view_columns[] = {{"Thumb", GTK_TYPE_CELL_RENDERER_PIXBUF},
                        {"Name", GTK_TYPE_CELL_RENDERER_TEXT},
                        {"On", GTK_TYPE_CELL_RENDERER_TOGGLE}};
    GList *cols = gtk_tree_view_get_columns(tv);
    ASSERT_EQ(3u, g_list_length(cols));
    int i = 0;
    for (GList *l = cols; l; l = l->next, i++) {
        GtkTreeViewColumn *col = GTK_TREE_VIEW_COLUMN(l->data);
        EXPECT_STREQ(view_columns[i].title, gtk_tree_view_column_get_title(col));
        EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(first_renderer(col), view_columns[i].renderer));
    }

    /* text cells take their colours from the last four columns */
    GtkTreeIter iter;
    gtk_list_store_append(GTK_LIST_STORE(model), &iter);
    gtk_list_store_set(GTK_LIST_STORE(model), &iter, COL_NAME, "clip", COL_ON, TRUE, COL_BG_SET,
                       TRUE, COL_BG, "#ff0000", COL_FG_SET, FALSE, COL_FG, "#00ff00", -1);
    GtkTreeViewColumn *name = GTK_TREE_VIEW_COLUMN(g_list_nth_data(cols, 1));
    // Loads the row into the column's renderers as drawing would, so their properties show the
    // bindings.
    gtk_tree_view_column_cell_set_cell_data(name, model, &iter, FALSE, FALSE);
    gchar *text = NULL;
    // Starting values are the opposite of the expected ones, so a getter that wrote nothing would
    // fail.
    gboolean bg_set = FALSE, fg_set = TRUE;
    GdkColor *bg = NULL;
    g_object_get(first_renderer(name), "text", &text, "background-set", &bg_set, "background-gdk",
                 &bg, "foreground-set", &fg_set, NULL);
    EXPECT_STREQ("clip", text);
    EXPECT_TRUE(bg_set);
    EXPECT_FALSE(fg_set);
    ASSERT_TRUE(bg);
    // "#ff0000" parses to 16-bit channels: ff becomes 0xffff red and 00 becomes 0 green.
    EXPECT_EQ(0xffff, bg->red);
    EXPECT_EQ(0, bg->green);
    g_free(text);
    gdk_color_free(bg);
    g_list_free(cols);

    /* the view holds the only reference to its store */
    gpointer weak = model;
    g_object_add_weak_pointer(G_OBJECT(model), &weak);
    gtk_widget_destroy(view);
    g_object_unref(view);
    EXPECT_EQ(nullptr, weak);
}

// The tree variant builds a tree store, and registers the view on the window under the given name.
TEST_F(UiTools, TreeViewIsRegisteredOnTheWindow)
{
    GtkWidget *top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *view = ui_create_treeview_tree(top, "treeview_library", columns);
    gtk_container_add(GTK_CONTAINER(top), view);
    EXPECT_TRUE(GTK_IS_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view))));
    EXPECT_EQ(view, g_object_get_data(G_OBJECT(top), "treeview_library"));
    gtk_widget_destroy(top);
}

/* Without the four colour columns a text column shows its text only, with
 * no complaint from GTK. */
TEST_F(UiTools, ListWithoutColourColumnsShowsPlainText)
{
    // Has no colour rows, so text cells must not bind to colour columns that do not exist.
    const ui_column_desc_t plain[] = {
        {0, "Name", G_TYPE_STRING}, {1, "Count", G_TYPE_INT}, {-1, NULL, G_TYPE_NONE}};
    // Collects GLib log messages; an empty log at the end means no binding warnings were emitted.
    glib_log_capture log;
    GtkWidget *view = ui_create_treeview_list(NULL, NULL, plain);
    g_object_ref_sink(view);
    GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, "clip", 1, 42, -1);
    GtkTreeViewColumn *count = gtk_tree_view_get_column(GTK_TREE_VIEW(view), 1);
    // The int 42 reaches the text renderer and is shown as "42".
    gtk_tree_view_column_cell_set_cell_data(count, GTK_TREE_MODEL(store), &iter, FALSE, FALSE);
    gchar *text = NULL;
    g_object_get(first_renderer(count), "text", &text, NULL);
    EXPECT_STREQ("42", text);
    g_free(text);
    EXPECT_TRUE(log.lines().empty());
    gtk_widget_destroy(view);
    g_object_unref(view);
}

// Justification maps to alignment: LEFT gives xalign 0, RIGHT gives 1, and CENTER and FILL both
// give 0.5.
TEST_F(UiTools, LabelsAndAlignments)
{
    GtkWidget *top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const struct {
        GtkJustification jtype;
        gfloat xalign;
    } cases[] = {{GTK_JUSTIFY_LEFT, 0.0f},
                 {GTK_JUSTIFY_RIGHT, 1.0f},
                 {GTK_JUSTIFY_CENTER, 0.5f},
                 {GTK_JUSTIFY_FILL, 0.5f}};
    for (const auto &c : cases) {
        GtkWidget *label = NULL;
        GtkWidget *alignment = ui_create_label_align(top, "Speed", "label_speed", c.jtype, &label);
        ASSERT_TRUE(GTK_IS_ALIGNMENT(alignment));
        EXPECT_EQ(label, first_child(alignment));
        EXPECT_EQ(label, g_object_get_data(G_OBJECT(top), "label_speed"));
        EXPECT_EQ(c.jtype, gtk_label_get_justify(GTK_LABEL(label)));
        EXPECT_STREQ("Speed", gtk_label_get_text(GTK_LABEL(label)));
        gfloat x;
        g_object_get(alignment, "xalign", &x, NULL);
        EXPECT_EQ(c.xalign, x) << c.jtype;
        // The alignment is never added to top, so sinking and unreffing it frees it each round.
        g_object_ref_sink(alignment);
        g_object_unref(alignment);
    }
    // NULL text gives a visible label with empty text.
    GtkWidget *empty = ui_create_label(NULL, NULL, NULL, GTK_JUSTIFY_LEFT);
    EXPECT_TRUE(gtk_widget_get_visible(empty));
    EXPECT_STREQ("", gtk_label_get_text(GTK_LABEL(empty)));
    g_object_ref_sink(empty);
    g_object_unref(empty);
    gtk_widget_destroy(top);
}

// The tab nests a label in an hbox inside the tab widget.
TEST_F(UiTools, LargeNotebookLabelIsBoldAndPadded)
{
    GtkWidget *tab = ui_notebook_label_large(" A ");
    g_object_ref_sink(tab);
    GtkWidget *hbox = first_child(tab);
    GtkWidget *label = first_child(hbox);
    ASSERT_TRUE(GTK_IS_LABEL(label));
    EXPECT_STREQ(" A ", gtk_label_get_text(GTK_LABEL(label)));
    EXPECT_TRUE(gtk_widget_get_visible(label));

    // Each child's padding is read from its own parent box; both the hbox and the label are packed
    // with 15.
    for (GtkWidget *child : {hbox, label}) {
        guint padding = 0;
        gtk_box_query_child_packing(GTK_BOX(gtk_widget_get_parent(child)), child, NULL, NULL,
                                    &padding, NULL);
        EXPECT_EQ(15u, padding);
    }
    GtkRcStyle *rc = gtk_widget_get_modifier_style(label);
    ASSERT_TRUE(rc->font_desc);
    EXPECT_EQ(PANGO_WEIGHT_BOLD, pango_font_description_get_weight(rc->font_desc));
    gtk_widget_destroy(tab);
    g_object_unref(tab);
}

/* A refreshed label is set only when its text changes, so an idle display
 * costs no relayout or redraw. */
TEST_F(UiTools, LabelIsSetOnlyWhenItsTextChanges)
{
    GtkWidget *label = gtk_label_new("12:00");
    g_object_ref_sink(label);
    int notified = 0;
    // The unary + turns the captureless lambda into a plain function pointer that G_CALLBACK can
    // cast.
    g_signal_connect(label, "notify::label",
                     G_CALLBACK(+[](GObject *, GParamSpec *, gpointer n) { ++*static_cast<int *>(n); }),
                     &notified);
    const struct {
        const char *text;
        int notified;
    } steps[] = {{"12:00", 0}, {"12:01", 1}, {"12:01", 1}, {"", 2}, {"", 2}, {"\u00e9", 3}};
    for (const auto &s : steps) {
        ui_label_set_text_if_changed(label, s.text);
        EXPECT_STREQ(s.text, gtk_label_get_text(GTK_LABEL(label)));
        EXPECT_EQ(s.notified, notified) << s.text;
    }
    g_object_unref(label);
}
