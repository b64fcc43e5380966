// The metadata tree under X: filling from an event, writing back, cell
// edits, the context menus against the simulator and the Delete key.
#include "events/ui_bus_meta_tree.h"
#include "client/strl.h"
#include "common/timecode.h"
#include "events/veltroxbox_event.h"
#include "tests/support/gui_harness.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using pairs_t = std::vector<std::pair<std::string, std::string>>;

// Builds a new event holding these assets and adds each pair in the given order through
// veltroxbox_event_add_meta, which receives the address of the event pointer; the caller owns the
// result and releases it with veltroxbox_event_destroy.
veltroxbox_event_t *make_event(const char *assets, const pairs_t &pairs)
{
    veltroxbox_event_t *e = veltroxbox_event_create();
    strlcpy(e->assets, assets, sizeof(e->assets));
    for (const auto &p : pairs)
        veltroxbox_event_add_meta(&e, p.first.c_str(), p.second.c_str());
    return e;
}

// Joins the stored pairs in stored order as key=val with single spaces, so pairs x/1 then z/3 give
// "x=1 z=3"; an event without pairs gives the empty string, which the tables use for nothing
// written back.
std::string pairs_of(const veltroxbox_event_t *e)
{
    std::string out;
    for (int i = 0; i < e->metadata_cnt; i++)
        out += std::string(out.empty() ? "" : " ") + e->metadata_pairs[i].key + "=" +
               e->metadata_pairs[i].val;
    return out;
}

/* A tree in a shown window over its own event. */
class MetaTree : public SimTest {
protected:
    // The PAL timecode mode fixes the frame rate the tables rely on: 250 frames show as
    // 00:00:10:00 and 00:00:01:00 writes back as 25.
    void SetUp() override
    {
        SimTest::SetUp();
        gui_harness_init();
        tc_setmode(TC_PAL);
    }
    // Table tests call TearDown and SetUp by hand between cases, and gtest calls TearDown once
    // more at the end, so each step is guarded and the context is reset only after its tree is
    // destroyed; the window goes before the context struct it was built from.
    void TearDown() override
    {
        if (ctx_) {
            ui_bus_meta_tree_destroy(ctx_.get());
            window_.reset();
            ctx_.reset();
        }
        if (e_)
            veltroxbox_event_destroy(&e_);
        SimTest::TearDown();
    }

    // Builds the event, a fresh context whose lib_url is the simulator's so the template menus
    // reach it, and a shown 500 by 600 window around the tree, then loads the event. Each test or
    // case opens once before TearDown, since a second call would overwrite e_ and ctx_ while the
    // first tree still exists.
    ui_bus_meta_tree_t *open(const char *assets, const pairs_t &pairs = {})
    {
        e_ = make_event(assets, pairs);
        ctx_.reset(new ui_bus_meta_tree_t());
        ctx_->lib_url = url();
        window_.reset(new gui_window(ui_bus_meta_tree_create(ctx_.get())));
        gtk_window_resize(GTK_WINDOW(window_->window), 500, 600);
        ui_bus_meta_tree_set(ctx_.get(), e_);
        GtkWidget *view = ctx_->view;
        // Waits up to 3000 ms for the view to be laid out taller than 400 pixels; right clicks and
        // cell editing need real cell areas, and the expectation is soft so a slow layout is
        // reported while the test goes on.
        EXPECT_TRUE(gui_pump_until([view] { return view->allocation.height > 400; }, 3000));
        gui_drain();
        return ctx_.get();
    }

    /* The rows as shown: "NAME=VALUE" (or "NAME" without a value), one ">"
     * per level of depth, joined by "; ". */
    std::string shown()
    {
        std::string out;
        dump(NULL, 0, out);
        return out;
    }
    // Walks the model depth first, each row before its children, so an asset row comes out as ">A;
    // >>x=1". The value follows "=" only when it is non-empty, so a pair added blank shows as ">"
    // alone.
    void dump(GtkTreeIter *parent, int depth, std::string &out)
    {
        GtkTreeIter it;
        if (!gtk_tree_model_iter_children(ctx_->model, &it, parent))
            return;
        do {
            gchar *key = NULL, *val = NULL;
            gtk_tree_model_get(ctx_->model, &it, METATREE_COLUMN_KEY, &key, METATREE_COLUMN_VALUE,
                               &val, -1);
            out += std::string(out.empty() ? "" : "; ") + std::string(depth, '>') + key +
                   (val && *val ? std::string("=") + val : "");
            g_free(key);
            g_free(val);
            dump(&it, depth + 1, out);
        } while (gtk_tree_model_iter_next(ctx_->model, &it));
    }

    /* Edits a cell as the operator does: the cell's entry opens with its
     * text, then holds text and is activated. The entry, held for the
     * caller to unref; NULL when the cell does not open one. */
    GtkWidget *edit_cell(const char *path, int column, const char *text)
    {
        // Opens the editor by setting the cursor on the column with start_editing TRUE once the
        // view has focus, then drains the main loop so the entry exists before it is searched for.
        // A column that opens no entry, such as a template pair's name, returns NULL and changes
        // nothing.
        GtkTreeView *view = GTK_TREE_VIEW(ctx_->view);
        GtkTreePath *p = gtk_tree_path_new_from_string(path);
        gtk_widget_grab_focus(ctx_->view);
        gtk_tree_view_set_cursor(view, p, gtk_tree_view_get_column(view, column), TRUE);
        gtk_tree_path_free(p);
        gui_drain();
        GtkWidget *entry = gui_find_widget(ctx_->view, GTK_TYPE_ENTRY);
        if (!entry)
            return NULL;
        opened_ = gtk_entry_get_text(GTK_ENTRY(entry));
        if (text)
            gtk_entry_set_text(GTK_ENTRY(entry), text);
        // The extra reference keeps the entry alive for the caller after activation commits the
        // edit and the view ends editing.
        g_object_ref(entry);
        gtk_widget_activate(entry);
        gui_drain();
        return entry;
    }
    std::string opened_; /* the text the last edited cell opened with */

    /* Writes the tree back into the event. */
    veltroxbox_event_t *written()
    {
        EXPECT_EQ(ui_bus_meta_tree_get(ctx_.get(), &e_), 0);
        return e_;
    }

    void select(const char *path)
    {
        GtkTreePath *p = gtk_tree_path_new_from_string(path);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(ctx_->view), p, NULL, FALSE);
        gtk_tree_path_free(p);
        gui_drain();
    }

    /* Right button on a row, then the item at the end of a path of labels,
     * activated as the keyboard would (the popup may not show while another
     * program holds the pointer). */
    void menu_pick(const char *row_path, const std::vector<std::string> &labels)
    {
        right_click(row_path);
        GtkWidget *menu = attached_menu(), *item = NULL;
        ASSERT_NE(menu, nullptr);
        for (size_t i = 0; i < labels.size(); i++) {
            item = item_labelled(menu, labels[i]);
            ASSERT_NE(item, nullptr) << labels[i] << " in " << menu_labels(menu);
            if (i + 1 < labels.size())
                menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
        }
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(attached_menu()));
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
        gui_drain();
    }
    // Clicks button 3 four pixels inside the row's cell in the view's second column, at its
    // vertical middle; the cell area is in bin window coordinates and is converted to the widget
    // coordinates gui_click_at takes.
    void right_click(const char *row_path)
    {
        GtkTreePath *p = gtk_tree_path_new_from_string(row_path);
        GdkRectangle rect;
        gtk_tree_view_get_cell_area(GTK_TREE_VIEW(ctx_->view), p,
                                    gtk_tree_view_get_column(GTK_TREE_VIEW(ctx_->view), 1), &rect);
        gtk_tree_path_free(p);
        int x, y;
        gtk_tree_view_convert_bin_window_to_widget_coords(
            GTK_TREE_VIEW(ctx_->view), rect.x + 4, rect.y + rect.height / 2, &x, &y);
        gui_click_at(ctx_->view, x, y, 3);
    }
    GtkWidget *attached_menu()
    {
        GList *menus = gtk_menu_get_for_attach_widget(ctx_->view);
        return menus ? GTK_WIDGET(g_list_last(menus)->data) : NULL;
    }
    /* The labels of a menu's items, "-" for a separator. */
    static std::string menu_labels(GtkWidget *menu)
    {
        // An item whose child is not a label, a separator included, counts as "-", so a metapair
        // submenu reads as "name title - in out dur".
        std::string out;
        GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList *l = items; l; l = l->next) {
            GtkWidget *child = gtk_bin_get_child(GTK_BIN(l->data));
            out += std::string(out.empty() ? "" : " ") +
                   (child && GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "-");
        }
        g_list_free(items);
        return out;
    }
    static GtkWidget *item_labelled(GtkWidget *menu, const std::string &label)
    {
        GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
        GtkWidget *found = NULL;
        for (GList *l = items; l && !found; l = l->next) {
            GtkWidget *child = gtk_bin_get_child(GTK_BIN(l->data));
            if (child && GTK_IS_LABEL(child) && label == gtk_label_get_text(GTK_LABEL(child)))
                found = GTK_WIDGET(l->data);
        }
        g_list_free(items);
        return found;
    }
    std::string top_labels(const char *row_path)
    {
        right_click(row_path);
        GtkWidget *menu = attached_menu();
        if (!menu)
            return "no menu";
        std::string out = menu_labels(menu);
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
        gui_drain();
        return out;
    }
    // A missing item gives "no item " followed by the top labels, so a failed comparison shows
    // what was offered; the popup is closed so the next right click starts without one open.
    std::string submenu_labels(const char *row_path, const char *label)
    {
        right_click(row_path);
        GtkWidget *menu = attached_menu();
        if (!menu)
            return "no menu";
        GtkWidget *item = item_labelled(menu, label);
        std::string out = item ? menu_labels(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)))
                               : "no item " + menu_labels(menu);
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
        gui_drain();
        return out;
    }

    // Stores a template with its variable names in the simulator's library; as
    // TemplateMenusComeFromTheServer shows, the Add metapair submenu offers only the current.meta
    // ones, by their last part.
    void add_template(const char *name, std::vector<std::string> vars)
    {
        sim::tmpl t;
        t.vars = std::move(vars);
        sim().lock()->templates.store[name] = t;
    }

    std::unique_ptr<ui_bus_meta_tree_t> ctx_;
    std::unique_ptr<gui_window> window_;
    veltroxbox_event_t *e_ = nullptr;
};

TEST_F(MetaTree, ShowsAndWritesBack)
{
    // A pair keyed name@ASSET#n sits under the n-th occurrence of that asset counted from zero;
    // one whose asset or number names no occurrence stays under GLOBAL VARS. The ASSETS row shows
    // the direction: a leading "+" as +append, a trailing one as prepend+, none as replace.
    const struct {
        const char *assets;
        pairs_t pairs;
        const char *shown;
        const char *assets_out;
        const char *pairs_out;
    } cases[] = {
        {"+A+B", {{"x@A#0", "1"}, {"y@B#0", "2"}, {"z", "3"}},
         "ASSETS=+append; >A; >>x=1; >B; >>y=2; GLOBAL VARS; >z=3", "+A+B",
         "x@A#0=1 y@B#0=2 z=3"},
        // Two occurrences of one name, the pairs bound by position.
        {"A+A", {{"t@A#1", "2"}, {"t@A#0", "1"}},
         "ASSETS=replace; >A; >>t=1; >A; >>t=2; GLOBAL VARS", "A+A", "t@A#0=1 t@A#1=2"},
        {"", {{"z", "3"}}, "ASSETS=+append; GLOBAL VARS; >z=3", "", "z=3"},
        // An occurrence that is not in the assets stays a global pair.
        {"A", {{"x@D#0", "1"}, {"x@A#1", "2"}},
         "ASSETS=replace; >A; GLOBAL VARS; >x@D#0=1; >x@A#1=2", "A", "x@D#0=1 x@A#1=2"},
        {"A+B+", {}, "ASSETS=prepend+; >A; >B; GLOBAL VARS", "A+B+", ""},
        {"++", {}, "ASSETS=+append; GLOBAL VARS", "", ""},
        {"+", {}, "ASSETS=+append; GLOBAL VARS", "", ""},
        // Keys that name no occurrence; an empty variable name.
        {"T", {{"x@T#", "1"}, {"x@T#z", "2"}, {"@T#0", "3"}},
         "ASSETS=replace; >T; >>=3; GLOBAL VARS; >x@T#=1; >x@T#z=2", "T",
         "@T#0=3 x@T#=1 x@T#z=2"},
        // Timecode pairs: frame counts show as timecode; written as frames,
        // a text with ":" that is no timecode as 0.
        {"A", {{"in@A#0", "250"}, {"out@A#0", "xx:yy"}, {"dur@A#0", "00:00:01:00"}, {"inx@A#0", "7"}},
         "ASSETS=replace; >A; >>in=00:00:10:00; >>out=xx:yy; >>dur=00:00:01:00; >>inx=7; "
         "GLOBAL VARS",
         "A", "in@A#0=250 out@A#0=0 dur@A#0=25 inx@A#0=7"},
        // Not a whole frame count an int holds: shown as stored, never as
        // the timecode of a wrapped number, and written back as it was.
        {"A", {{"in@A#0", "99999999999"}, {"out@A#0", "12abc"}},
         "ASSETS=replace; >A; >>in=99999999999; >>out=12abc; GLOBAL VARS", "A",
         "in@A#0=99999999999 out@A#0=12abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.assets);
        open(c.assets, c.pairs);
        EXPECT_EQ(shown(), c.shown);
        // Write-back follows the rows, asset pairs first and global pairs after, so the reversed
        // input of the second case comes back as t@A#0=1 t@A#1=2.
        veltroxbox_event_t *e = written();
        EXPECT_STREQ(e->assets, c.assets_out);
        EXPECT_EQ(pairs_of(e), c.pairs_out);
        TearDown();
        SetUp();
    }
}

// A 255-character key and a 4003-character value ending in "end", to show the tail survives, come
// back whole; the asset pair is written first although it was added second.
TEST_F(MetaTree, LongPairsGoBackWhole)
{
    std::string key(255, 'k'), value(4000, 'v');
    value += "end";
    open("A", {{key, value}, {"t@A#0", value}});
    veltroxbox_event_t *e = written();
    ASSERT_EQ(e->metadata_cnt, 2);
    EXPECT_EQ(std::string(e->metadata_pairs[0].key), "t@A#0");
    EXPECT_EQ(std::string(e->metadata_pairs[0].val), value);
    EXPECT_EQ(std::string(e->metadata_pairs[1].key), key);
    EXPECT_EQ(std::string(e->metadata_pairs[1].val), value);
}

// Path "0:0:0" is the first pair of the first asset under ASSETS and "1:0" the first pair under
// GLOBAL VARS. Only the timecode value's entry carries the tc_completition_t data, and 00:00:20:00
// writes back as 500 frames.
TEST_F(MetaTree, EditsStoreTheTypedTexts)
{
    open("A", {{"in@A#0", "250"}, {"g", "1"}});
    auto edit = [&](const char *path, int column, const char *text) {
        return edit_cell(path, column, text);
    };
    // Editing the timecode pair's value: the entry completes timecodes.
    GtkWidget *entry = edit("0:0:0", METATREE_COLUMN_VALUE, "00:00:20:00");
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(g_object_get_data(G_OBJECT(entry), "tc_completition_t"), nullptr);
    g_object_unref(entry);

    // A global pair's name and value; the name of a template pair stays.
    entry = edit("1:0", METATREE_COLUMN_KEY, "name");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(g_object_get_data(G_OBJECT(entry), "tc_completition_t"), nullptr);
    g_object_unref(entry);
    g_object_unref(edit("1:0", METATREE_COLUMN_VALUE, "two"));
    EXPECT_EQ(edit("0:0:0", METATREE_COLUMN_KEY, "out"), nullptr) << "template pair names are fixed";

    EXPECT_EQ(shown(), "ASSETS=replace; >A; >>in=00:00:20:00; GLOBAL VARS; >name=two");
    EXPECT_EQ(pairs_of(written()), "in@A#0=500 name=two");
}

/* Texts that are not UTF-8 show as Latin-1; an edit committed as it opened
 * keeps the stored bytes, a changed one stores the text typed. */
TEST_F(MetaTree, Latin1TextsShownReadablyAndKeptUnlessChanged)
{
    // The Latin-1 bytes show as their UTF-8 form in the rows; ui_bus_meta_tree_latin1 reports 2,
    // which matches the two rows holding such text.
    ui_bus_meta_tree_t *ctx = open("A", {{"t@A#0", "caf\xE9"}, {"g\xE9", "Jos\xE9"}});
    EXPECT_EQ(shown(), "ASSETS=replace; >A; >>t=caf\xC3\xA9; GLOBAL VARS; >g\xC3\xA9=Jos\xC3\xA9");
    EXPECT_EQ(ui_bus_meta_tree_latin1(ctx), 2);

    const struct {
        const char *path;
        int column;
        const char *opens;
        const char *typed; /* NULL: committed as it opened */
    } edits[] = {
        {"0:0:0", METATREE_COLUMN_VALUE, "caf\xC3\xA9", NULL},
        {"1:0", METATREE_COLUMN_KEY, "g\xC3\xA9", NULL},
        {"1:0", METATREE_COLUMN_VALUE, "Jos\xC3\xA9", "Jos\xC3\xA9 II"},
    };
    // A NULL typed text commits the entry as it opened; opened_ shows the cell opened with the
    // UTF-8 form, not the stored bytes.
    for (const auto &e : edits) {
        SCOPED_TRACE(e.path);
        GtkWidget *entry = edit_cell(e.path, e.column, e.typed);
        ASSERT_NE(entry, nullptr);
        g_object_unref(entry);
        EXPECT_EQ(opened_, e.opens);
    }
    // The two edits committed unchanged keep their Latin-1 bytes, while the typed value is stored
    // as the UTF-8 text it was given.
    EXPECT_EQ(pairs_of(written()), "t@A#0=caf\xE9 g\xE9=Jos\xC3\xA9 II");
    // Rows: the global pair's name is still the stored Latin-1 one.
    EXPECT_EQ(ui_bus_meta_tree_latin1(ctx), 2);
}

// Templates are listed as Clock Lower, not in the order added. Adding Lower puts an expanded asset
// row at "0:2" whose pairs are added blank. Move UP and Move Down reorder asset rows, leaving the
// first or last in place, and pair keys are renumbered from the new order on write-back.
TEST_F(MetaTree, TemplateMenusComeFromTheServer)
{
    add_template("Lower", {"current.meta.name", "current.clip.ar", "current.meta.title"});
    add_template("Clock", {});
    open("A+A", {{"t@A#0", "1"}, {"t@A#1", "2"}});

    EXPECT_EQ(submenu_labels("0", "Add template"), "Clock Lower");
    menu_pick("0", {"Add template", "Lower"});
    EXPECT_EQ(submenu_labels("0:2", "Add metapair"), "name title - in out dur");
    menu_pick("0:2", {"Add metapair", "title"});
    menu_pick("0:2", {"Add metapair", "in"});
    EXPECT_EQ(top_labels("0:2:1"), "Delete");
    EXPECT_EQ(top_labels("0:2"), "Delete Move UP Move Down Add metapair");
    EXPECT_EQ(shown(), "ASSETS=replace; >A; >>t=1; >A; >>t=2; >Lower; >>title; >>in; GLOBAL VARS");
    GtkTreePath *lower = gtk_tree_path_new_from_string("0:2");
    EXPECT_TRUE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(ctx_->view), lower));
    gtk_tree_path_free(lower);

    // The second A moves up: its pairs are numbered by their new place.
    menu_pick("0:1", {"Move UP"});
    menu_pick("0:0", {"Move UP"}); // the first stays
    menu_pick("0", {"Set direction", "Prepend"});
    EXPECT_EQ(shown(), "ASSETS=prepend+; >A; >>t=2; >A; >>t=1; >Lower; >>title; >>in; GLOBAL VARS");
    stderr_capture err;
    veltroxbox_event_t *e = written();
    // Prepend puts the trailing "+" after every occurrence, the new Lower asset among them.
    EXPECT_STREQ(e->assets, "A+A+Lower+");
    EXPECT_EQ(pairs_of(e), "t@A#0=2 t@A#1=1");
    EXPECT_EQ(count_of(err.take(), "ASSERT("), 2) << "the empty new pairs are dropped";

    menu_pick("0", {"Set direction", "Append"});
    EXPECT_STREQ(written()->assets, "+A+A+Lower");
    menu_pick("0:2", {"Move Down"}); // the last stays
    menu_pick("0:0", {"Move Down"});
    EXPECT_EQ(pairs_of(written()), "t@A#0=1 t@A#1=2");
}

// The faults are set after the tree is open and still take effect, so both submenus come from
// server calls made at each right click. Without the library the metapair submenu keeps only its
// separator and the timecode names and the template submenu is empty; once cleared, x returns.
TEST_F(MetaTree, FailingServerOffersTheTimecodePairsOnly)
{
    add_template("A", {"current.meta.x"});
    open("A");
    sim().fault("VeltroxLib.LibListTemplateVars", 1, "boom");
    sim().fault("VeltroxLib.LibListTemplates", 1, "boom");
    EXPECT_EQ(submenu_labels("0:0", "Add metapair"), "- in out dur");
    EXPECT_EQ(submenu_labels("0", "Add template"), "");
    sim().clear_overrides();
    EXPECT_EQ(submenu_labels("0:0", "Add metapair"), "x - in out dur");
}

// The GLOBAL VARS row offers only Add key/value pair and a global pair only Delete. The new pair
// is blank, so it shows as ">" and is dropped on write-back with one ASSERT line.
TEST_F(MetaTree, GlobalPairsAddedAndDropped)
{
    open("", {{"k", "v"}});
    EXPECT_EQ(top_labels("1"), "Add key/value pair");
    EXPECT_EQ(top_labels("1:0"), "Delete");
    EXPECT_EQ(top_labels("0"), "Set direction Add template");
    menu_pick("1", {"Add key/value pair"});
    EXPECT_EQ(shown(), "ASSETS=+append; GLOBAL VARS; >k=v; >");
    stderr_capture err;
    EXPECT_EQ(pairs_of(written()), "k=v");
    EXPECT_EQ(count_of(err.take(), "ASSERT("), 1);

    menu_pick("1:0", {"Delete"});
    EXPECT_EQ(shown(), "ASSETS=+append; GLOBAL VARS; >");
}

// Delete removes a pair, or an asset with its pairs; on the ASSETS and GLOBAL VARS rows it removes
// nothing yet still takes the key, and only with no row selected does the key pass on.
TEST_F(MetaTree, DeleteKeyByRowType)
{
    const struct {
        const char *row;
        const char *left;
        bool consumed;
    } cases[] = {
        {"0:0:0", "ASSETS=replace; >A; >>y=2; >B; GLOBAL VARS; >g=3", true},
        {"1:0", "ASSETS=replace; >A; >>x=1; >>y=2; >B; GLOBAL VARS", true},
        {"0:0", "ASSETS=replace; >B; GLOBAL VARS; >g=3", true},
        {"0", "ASSETS=replace; >A; >>x=1; >>y=2; >B; GLOBAL VARS; >g=3", true},
        {"1", "ASSETS=replace; >A; >>x=1; >>y=2; >B; GLOBAL VARS; >g=3", true},
        {NULL, "ASSETS=replace; >A; >>x=1; >>y=2; >B; GLOBAL VARS; >g=3", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row ? c.row : "no selection");
        open("A+B", {{"x@A#0", "1"}, {"y@A#0", "2"}, {"g", "3"}});
        int passed = 0;
        // Connected after the view's handlers, so it counts a press only when no earlier handler
        // stopped the emission by returning TRUE. The unary + turns the captureless lambda into
        // the plain function pointer G_CALLBACK takes.
        g_signal_connect_after(ctx_->view, "key-press-event",
                               G_CALLBACK(+[](GtkWidget *, GdkEventKey *, int *n) {
                                   ++*n;
                                   return TRUE;
                               }),
                               &passed);
        if (c.row)
            select(c.row);
        else
            gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx_->view)));
        gui_send_key(ctx_->view, GDK_KEY_Delete);
        gui_drain();
        EXPECT_EQ(shown(), c.left);
        EXPECT_EQ(passed, c.consumed ? 0 : 1);
        TearDown();
        SetUp();
    }
}

} // namespace
