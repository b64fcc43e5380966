/*
 * Tests the library pane's clip tree against a simulated server. The fixture fills the simulated
 * library, open() builds a window holding the tree view and initializes a library_t on it, and
 * close() releases both so that a test may open again. Rows are reached by full path, with a
 * subclip written as ITEM#title, and the row helpers expand and load folders on the way, so a test
 * sees the tree only as far as it has walked it. Listings and thumbnails arrive while the main
 * loop runs, so most checks pump the GTK loop until a condition holds or a timeout passes.
 */
#include "common/library/library.h"
#include "common/library/library_icons.h"

#include "common/timecode.h"
#include "tests/support/gui_harness.h"
#include "tests/support/library_rows.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"
#include "tests/sim/sim_png.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using sim::i8;
using sim::str;

// Timecode text of a frame count, as the DUR and TIMECODE cells are expected to show it;
// tc_frames2tc writes into the local buffer, and the result leaves as a std::string.
std::string tc_of_frames(int frames)
{
    char buf[TC_TEXT_MAX];
    return tc_frames2tc(frames, buf);
}

class LibraryTree : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // Pinning TZ to UTC fixes the DATE cells: news's 86400 + 3661 seconds reads 1970-01-02
        // 01:01:01 (one day plus 1 h 1 min 1 s), and radio's 0 reads 1970-01-01 00:00:00.
        setenv("TZ", "UTC", 1);
        tzset();
        gui_harness_init();

        auto w = sim().lock();
        // The number is the clip's length in seconds, as CellsPerRowKind reads it back through
        // tc_sec2frames(12.5).
        sim::lib_item &news = w->library.add_item("/clips/news.mxf", 12.5);
        news.meta["st_ctime"] = i8(86400 + 3661);
        // Each subclip is start frame, length in frames and title: outro shows TIMECODE
        // tc_of_frames(100) and DUR tc_of_frames(75).
        news.subclips = {{25, 50, "intro"}, {100, 75, "outro"}};
        sim::lib_item &radio = w->library.add_item("/clips/radio.wav", 3);
        // radio carries edge values: a zero width, a zero ctime and negative durations, which the
        // tree shows as an empty FRAME cell, the epoch date and an empty DUR cell.
        radio.meta["width"] = str("0");
        radio.meta["st_ctime"] = i8(0);
        radio.meta["duration_v"] = str("-5");
        radio.meta["duration"] = str("-5");
        // goal.mxf sits in a folder that stays collapsed until a test walks into it; /empty has no
        // children at all.
        w->library.add_folder("/clips/sport");
        w->library.add_item("/clips/sport/goal.mxf");
        w->library.add_folder("/empty");
    }

    void TearDown() override
    {
        // The pane is released before the base fixture tears down the simulated server it was
        // opened against.
        close();
        SimTest::TearDown();
    }

    /* The pane gone, ready for another open(). */
    void close()
    {
        // The icons are released even when init never succeeded, since open() loads them before
        // library_init.
        if (inited_)
            library_release(&lib_);
        inited_ = false;
        library_icons_release(&lib_);
        if (window_)
            gtk_widget_destroy(window_);
        window_ = NULL;
        // The main loop is drained before lib_ is zeroed, so the next open() starts from a blank
        // library_t.
        gui_drain();
        lib_ = {};
    }

    void open(bool no_thumbs = false)
    {
        // Builds a shown 600x400 window with the tree in a scrolled window, then fills lib_ before
        // library_init runs: server url, thumbnail option, icons, and the tree view in its
        // LIBRARY_UI_CLIPS_TREE slot.
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window_), 600, 400);
        GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
        gtk_container_add(GTK_CONTAINER(window_), scroll);
        view_ = ui_create_treeview_tree(window_, "treeview_library", library_columns);
        gtk_container_add(GTK_CONTAINER(scroll), view_);
        gtk_widget_show_all(window_);
        strlcpy(lib_.url, url(), sizeof(lib_.url));
        lib_.f_no_thumbs = no_thumbs;
        library_icons_load(&lib_);
        lib_.ui[LIBRARY_UI_CLIPS_TREE] = view_;
        // If library_init fails, the ASSERT returns from open() only; inited_ then stays false and
        // close() skips library_release.
        ASSERT_EQ(library_init(&lib_), 0);
        inited_ = true;
    }

    GtkTreeModel *model() { return gtk_tree_view_get_model(GTK_TREE_VIEW(view_)); }

    // True when a row has exactly one child and that child carries no dir, item or subclip record,
    // which is how an expanded folder looks before its listing has come back.
    bool placeholder_only(GtkTreeIter *row)
    {
        GtkTreeIter child;
        if (gtk_tree_model_iter_n_children(model(), row) != 1 ||
            !gtk_tree_model_iter_children(model(), &child, row))
            return false;
        gpointer a = NULL, b = NULL, c = NULL;
        gtk_tree_model_get(model(), &child, LIBRARY_COLUMN_DIR_DATA, &a, LIBRARY_COLUMN_ITEM_DATA,
                           &b, LIBRARY_COLUMN_SUBCLIP_DATA, &c, -1);
        return !a && !b && !c;
    }

    /* The row of a full path ("/" the root; a subclip as "ITEM#title"),
     * expanding and loading what lies on the way. */
    bool row(const std::string &full, GtkTreeIter *out)
    {
        return library_rows_find(GTK_TREE_VIEW(view_), full, out);
    }

    std::string row_full(GtkTreeIter *it)
    {
        return library_rows_full(model(), it);
    }

    void expand(GtkTreeIter *it)
    {
        EXPECT_TRUE(library_rows_expand(GTK_TREE_VIEW(view_), it));
    }

    void collapse(GtkTreeIter *it)
    {
        // Collapses through the tree view, as a user would.
        GtkTreePath *p = gtk_tree_model_get_path(model(), it);
        gtk_tree_view_collapse_row(GTK_TREE_VIEW(view_), p);
        gtk_tree_path_free(p);
    }

    std::vector<std::string> child_titles(GtkTreeIter *parent)
    {
        // Titles of the direct children in model order; a NULL title becomes an empty string.
        std::vector<std::string> titles;
        GtkTreeIter child;
        if (gtk_tree_model_iter_children(model(), &child, parent)) {
            do {
                gchar *t = NULL;
                gtk_tree_model_get(model(), &child, LIBRARY_COLUMN_TITLE, &t, -1);
                titles.push_back(t ? t : "");
                g_free(t);
            } while (gtk_tree_model_iter_next(model(), &child));
        }
        return titles;
    }

    /* The row shows a fetched thumbnail rather than the clip icon. */
    bool has_thumb(GtkTreeIter *it)
    {
        // gtk_tree_model_get hands back a new reference to the pixbuf, dropped after the pointer
        // comparison; any pixbuf other than the shared clip icon counts as fetched.
        GdkPixbuf *thumb = NULL;
        gtk_tree_model_get(model(), it, LIBRARY_COLUMN_THUMB, &thumb, -1);
        bool fetched = thumb && thumb != lib_.icons[LIBRARY_ICON_CLIP];
        if (thumb)
            g_object_unref(thumb);
        return fetched;
    }

    // A NULL cell reads as "(unset)", so it can be told apart from an empty string.
    std::string text_of(GtkTreeIter *it, int column)
    {
        gchar *t = NULL;
        gtk_tree_model_get(model(), it, column, &t, -1);
        std::string out = t ? t : "(unset)";
        g_free(t);
        return out;
    }

    std::string selected_full()
    {
        return library_rows_selected(GTK_TREE_VIEW(view_));
    }

    void select(const std::vector<std::string> &fulls)
    {
        ASSERT_TRUE(library_rows_select(GTK_TREE_VIEW(view_), fulls));
    }

    GtkWidget *window_ = nullptr;
    GtkWidget *view_ = nullptr;
    library_t lib_ = {};
    // Set only once library_init has succeeded; close() releases the library only then.
    bool inited_ = false;
};

TEST_F(LibraryTree, CellsPerRowKind)
{
    open();
    // Icons 0 and 1 are 24 pixels square and icon 2 is 32.
    const int icon_sizes[] = {24, 24, 32};
    for (int k = 0; k < 3; k++) {
        ASSERT_NE(lib_.icons[k], nullptr);
        EXPECT_EQ(gdk_pixbuf_get_width(lib_.icons[k]), icon_sizes[k]);
        EXPECT_EQ(gdk_pixbuf_get_height(lib_.icons[k]), icon_sizes[k]);
    }
    // 12.5 seconds converted to frames and then to timecode text, the way the DUR cell is expected
    // to be built.
    std::string news_dur = tc_of_frames(tc_sec2frames(12.5));
    // Per row, the icon it must show (-1 for a clip row, which must get a fetched thumbnail
    // instead) and its six text cells; the root shows "<dir>" in DUR and a folder its own name.
    struct {
        const char *row;
        int icon;
        std::string cells[6]; /* NAME DUR TIMECODE FRAME AUDIO DATE; "-" unset */
    } cases[] = {
        {"/", LIBRARY_ICON_DIR, {"LIBRARY", "<dir>", "-", "", "", "-"}},
        {"/clips/sport", LIBRARY_ICON_DIR, {"sport", "sport", "-", "", "", "-"}},
        {"/clips/news.mxf", -1,
         {"news.mxf", news_dur, "10:00:00:00", "1920x1080", "2 ch, 48000 hz", "1970-01-02 01:01:01"}},
        {"/clips/radio.wav", -1, {"radio.wav", "", "10:00:00:00", "", "2 ch, 48000 hz", "1970-01-01 00:00:00"}},
        {"/clips/news.mxf#outro", LIBRARY_ICON_SUBCLIP,
         {"outro", tc_of_frames(75), tc_of_frames(100), "", "", "-"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.row);
        GtkTreeIter it;
        ASSERT_TRUE(row(c.row, &it));
        const int columns[] = {LIBRARY_COLUMN_TITLE, LIBRARY_COLUMN_DUR, LIBRARY_COLUMN_TIMECODE,
                               LIBRARY_COLUMN_FRAME, LIBRARY_COLUMN_AUDIO, LIBRARY_COLUMN_DATE};
        for (int k = 0; k < 6; k++) {
            gchar *t = NULL;
            gtk_tree_model_get(model(), &it, columns[k], &t, -1);
            EXPECT_EQ(t ? std::string(t) : std::string("-"), c.cells[k]) << "column " << columns[k];
            g_free(t);
        }
        GdkPixbuf *thumb = NULL;
        gboolean bg = TRUE;
        gchar *bg_colour = NULL;
        gtk_tree_model_get(model(), &it, LIBRARY_COLUMN_THUMB, &thumb, LIBRARY_COLUMN_BG_COLOR, &bg,
                           LIBRARY_COLUMN_BG_COLOR_V, &bg_colour, -1);
        // Folder and subclip rows hold the shared icon itself, so the pointers compare equal.
        if (c.icon >= 0) {
            EXPECT_EQ(thumb, lib_.icons[c.icon]);
        } else {
            /* The rows come first, the thumbnail after them. */
            EXPECT_TRUE(gui_pump_until([&] { return has_thumb(&it); }, 10000));
            // The reference taken before the wait still points at what the cell held then; it is
            // dropped and the cell read again.
            if (thumb)
                g_object_unref(thumb);
            gtk_tree_model_get(model(), &it, LIBRARY_COLUMN_THUMB, &thumb, -1);
            EXPECT_TRUE(thumb && thumb != lib_.icons[LIBRARY_ICON_CLIP] &&
                        gdk_pixbuf_get_width(thumb) == 32);
        }
        // Every row kind has the background flag off and the colour column set to "red".
        EXPECT_FALSE(bg);
        EXPECT_STREQ(bg_colour, "red");
        if (thumb)
            g_object_unref(thumb);
        g_free(bg_colour);
    }
}

TEST_F(LibraryTree, FoldersStayFirstBothWaysAndAnEmptyFolderLosesItsExpander)
{
    {
        auto w = sim().lock();
        // Two root items whose names sort on either side of the folder names, so folders-first
        // order differs from plain alphabetical order.
        w->library.add_item("/alpha.mxf");
        w->library.add_item("/zz.mxf");
    }
    open();
    GtkTreeIter root;
    ASSERT_TRUE(row("/", &root));
    expand(&root);
    EXPECT_EQ(child_titles(&root), (std::vector<std::string>{"clips", "empty", "alpha.mxf", "zz.mxf"}));
    // Descending order reverses folders and items each within their own group, and folders still
    // come first: empty before clips, then zz.mxf before alpha.mxf.
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(model()), LIBRARY_COLUMN_TITLE,
                                         GTK_SORT_DESCENDING);
    // The root iterator is looked up again rather than reused across the re-sort.
    ASSERT_TRUE(row("/", &root));
    EXPECT_EQ(child_titles(&root), (std::vector<std::string>{"empty", "clips", "zz.mxf", "alpha.mxf"}));

    GtkTreeIter empty;
    ASSERT_TRUE(row("/empty", &empty));
    // Once the empty listing replaces the placeholder, the row has no child left and so shows no
    // expander.
    expand(&empty);
    EXPECT_FALSE(gtk_tree_model_iter_has_child(model(), &empty));
}

TEST_F(LibraryTree, CollapseAndExpandShowTheServersChange)
{
    open();
    GtkTreeIter clips;
    ASSERT_TRUE(row("/clips", &clips));
    expand(&clips);
    EXPECT_EQ(child_titles(&clips), (std::vector<std::string>{"sport", "news.mxf", "radio.wav"}));
    // The server gains a clip after /clips was listed; the collapse and the next expansion list
    // /clips again, and late.mxf lands in sort order after the folder and before news.mxf.
    sim().lock()->library.add_item("/clips/late.mxf");
    collapse(&clips);
    ASSERT_TRUE(row("/clips", &clips));
    expand(&clips);
    EXPECT_EQ(child_titles(&clips),
              (std::vector<std::string>{"sport", "late.mxf", "news.mxf", "radio.wav"}));
}

TEST_F(LibraryTree, SelectAndDropWalkThePath)
{
    open();
    const struct {
        const char *path;
        const char *selected;
    } selects[] = {
        {"", "/"},
        {"/", "/"},
        {"//x", "/"},
        {"/clips/nope/news.mxf", "/clips"}, /* a stale middle name */
        {"/clips/sport/goal.mxf", "/clips/sport/goal.mxf"}, /* sport still collapsed */
        {"/clips/zzz", "/clips"},
        {"/clips/news.mxf", "/clips/news.mxf"},
    };
    for (const auto &c : selects) {
        // library_select_item walks down the path as far as rows exist and selects the last one
        // reached: an empty or unmatched path leaves the root, a stale middle name stops at
        // /clips, and goal.mxf is reached though sport was never expanded.
        EXPECT_EQ(library_select_item(&lib_, c.path), 0) << c.path;
        EXPECT_EQ(selected_full(), c.selected) << c.path;
    }

    const struct {
        const char *path;
        const char *watched;
        bool present;
    } drops[] = {
        {"/clips/sport/zzz", "/clips/sport/goal.mxf", true},
        {"/clips/sport/goal.mxf/x", "/clips/sport/goal.mxf", true},
        {"/clips/radio.wav", "/clips/radio.wav", false},
        {"/clips/sport", "/clips/sport", false},
    };
    for (const auto &c : drops) {
        // Each drop returns 0 whether or not the path names a row: a missing name, or a name under
        // an item, leaves goal.mxf in place, while a matching item or folder leaves the tree.
        EXPECT_EQ(library_drop_item(&lib_, c.path), 0);
        GtkTreeIter it;
        EXPECT_EQ(row(c.watched, &it), c.present) << c.path;
    }

    /* A collapsed parent is not looked into. */
    GtkTreeIter clips;
    ASSERT_TRUE(row("/clips", &clips));
    collapse(&clips);
    EXPECT_EQ(library_drop_item(&lib_, "/clips/news.mxf"), 0);
    ASSERT_TRUE(row("/clips/news.mxf", &clips));
}

/* The drag source's signals as GTK sends them during a drag. */
std::vector<char> drag_payload(GtkWidget *view, GdkDragContext *ctx)
{
    // Length starts at -1, so a handler that sets no data leaves it non-positive and the payload
    // comes back empty; data.data is freed whether or not the handler filled it.
    GtkSelectionData data = {};
    data.target = gdk_atom_intern(LIBRARY_ROWS_TARGET, FALSE);
    data.length = -1;
    g_signal_emit_by_name(view, "drag-data-get", ctx, &data, 0, 0);
    std::vector<char> bytes;
    if (data.length > 0)
        bytes.assign((char *)data.data, (char *)data.data + data.length);
    g_free(data.data);
    return bytes;
}

TEST_F(LibraryTree, DragPayloadHoldsTheSelectionAndOutlivesACollapse)
{
    open();
    GdkDragContext *ctx = gdk_drag_context_new();

    // With nothing selected, the payload is empty.
    library_unselect_all(&lib_);
    g_signal_emit_by_name(view_, "drag-begin", ctx);
    EXPECT_TRUE(drag_payload(view_, ctx).empty());
    g_signal_emit_by_name(view_, "drag-end", ctx);

    // A folder, an item and a subclip are selected, and the payload is expected to hold 3 x 24
    // bytes for them.
    select({"/clips/sport", "/clips/news.mxf", "/clips/news.mxf#intro"});
    g_signal_emit_by_name(view_, "drag-begin", ctx);
    GtkTreeIter clips;
    ASSERT_TRUE(row("/clips", &clips));
    collapse(&clips); /* frees the rows' own records */

    // The payload is read after the collapse, so it must rest on what drag-begin captured; the
    // checks follow pointers in it to the folder, the item and the subclip with its parent.
    std::vector<char> bytes = drag_payload(view_, ctx);
    ASSERT_EQ(bytes.size(), 3u * 24);
    const void *const *p = (const void *const *)bytes.data();
    ASSERT_NE(p[0], nullptr);
    EXPECT_STREQ(((const veltrox_lib_dir_t *)p[0])->full, "/clips/sport");
    EXPECT_EQ(p[1], nullptr);
    EXPECT_STREQ(((const veltrox_lib_item_t *)p[4])->full, "/clips/news.mxf");
    EXPECT_EQ(p[3], nullptr);
    const auto *sub = (const veltrox_lib_subclip_t *)p[8];
    EXPECT_STREQ(sub->title, "intro");
    EXPECT_STREQ(sub->parent->full, "/clips/news.mxf");
    g_signal_emit_by_name(view_, "drag-end", ctx);
    g_object_unref(ctx);
}

TEST_F(LibraryTree, SelectionCopiesCarryTheirOwnParent)
{
    open();
    select({"/clips/news.mxf#outro", "/clips/news.mxf#intro"});
    int n = 0;
    // The array is taken before the collapse and freed with free(); its subclips keep a parent
    // whose path is still readable afterwards, and they come in tree order, intro first, though
    // outro was selected first.
    veltrox_lib_subclip_t *subs = library_get_selected_subclips(&lib_, &n);
    GtkTreeIter clips;
    ASSERT_TRUE(row("/clips", &clips));
    collapse(&clips);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(subs[0].title, "intro"); /* tree order */
    EXPECT_STREQ(subs[1].parent->full, "/clips/news.mxf");
    free(subs);

    // none starts at -1 so the call is seen to write 0 when no item is selected.
    int none = -1;
    EXPECT_EQ(library_get_selected_items(&lib_, &none), nullptr);
    EXPECT_EQ(none, 0);
}

// Records the arguments of the last row-activated callback and how many times it ran.
struct activation {
    veltrox_lib_item_t *item;
    veltrox_lib_subclip_t *sub;
    int calls;
};

TEST_F(LibraryTree, ActivationHandsTheItemOrTheSubclip)
{
    open();
    activation got = {};
    // A captureless lambda converts to the plain function pointer the callback slot takes; data
    // carries the activation record.
    lib_.row_activated_cb.proc = [](library_t *, veltrox_lib_item_t *item,
                                    veltrox_lib_subclip_t *sub, void *data) {
        auto *a = (activation *)data;
        a->item = item;
        a->sub = sub;
        a->calls++;
    };
    lib_.row_activated_cb.data = &got;

    GtkTreeIter it;
    // Finding the subclip first expands news.mxf, so the item activated next is a row with
    // children, yet the callback still gets the item.
    ASSERT_TRUE(row("/clips/news.mxf#outro", &it));
    ASSERT_TRUE(row("/clips/news.mxf", &it));
    GtkTreePath *p = gtk_tree_model_get_path(model(), &it);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(view_), p, NULL);
    gtk_tree_path_free(p);
    ASSERT_EQ(got.calls, 1);
    EXPECT_STREQ(got.item->full, "/clips/news.mxf");
    EXPECT_EQ(got.sub, nullptr);

    ASSERT_TRUE(row("/clips/news.mxf#outro", &it));
    p = gtk_tree_model_get_path(model(), &it);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(view_), p, NULL);
    gtk_tree_path_free(p);
    ASSERT_EQ(got.calls, 2);
    EXPECT_EQ(got.item, nullptr);
    EXPECT_STREQ(got.sub->title, "outro");
    EXPECT_STREQ(got.sub->parent->full, "/clips/news.mxf");

    /* A folder toggles instead. */
    ASSERT_TRUE(row("/clips/sport", &it));
    p = gtk_tree_model_get_path(model(), &it);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(view_), p, NULL);
    EXPECT_TRUE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(view_), p));
    gtk_tree_path_free(p);
    // The count is unchanged: the folder was expanded and no callback ran.
    EXPECT_EQ(got.calls, 2);
}

TEST_F(LibraryTree, ThumbnailsFollowTheOption)
{
    // open(true) sets f_no_thumbs: no thumbnail request reaches the server and the cell keeps the
    // clip icon.
    open(true);
    GtkTreeIter it;
    ASSERT_TRUE(row("/clips/news.mxf", &it));
    EXPECT_TRUE(sim().calls("VeltroxLib.LibThumbItem").empty());
    GdkPixbuf *thumb = NULL;
    gtk_tree_model_get(model(), &it, LIBRARY_COLUMN_THUMB, &thumb, -1);
    EXPECT_EQ(thumb, lib_.icons[LIBRARY_ICON_CLIP]);
    g_object_unref(thumb);
}

/* A row whose path does not fit asks for no thumbnail (a cut or empty path
 * would fetch another clip's picture) and keeps the clip icon; its
 * neighbours get theirs. "z" is loaded after it, so by the time z's picture
 * is shown any fetch for it would have been made. */
TEST_F(LibraryTree, ARowWhosePathDoesNotFitAsksForNoThumbnail)
{
    // The folder path is 241 characters and at_limit 259; the _DELETE_ME name makes 269, over the
    // limit, while 259 is within it.
    const std::string folder = "/" + std::string(240, 'f');
    const std::string at_limit = folder + "/keep_this_clip_ok";
    {
        auto w = sim().lock();
        w->library.add_item(at_limit, 1);
        w->library.add_item(at_limit + "_DELETE_ME", 1);
        w->library.add_item(folder + "/z", 1);
    }
    open();
    GtkTreeIter deep, fits, last;
    ASSERT_TRUE(row(folder, &deep));
    expand(&deep);
    // The over-long row keeps its place in sort order, its title marked " (path too long)".
    ASSERT_EQ(child_titles(&deep),
              (std::vector<std::string>{"keep_this_clip_ok",
                                        "keep_this_clip_ok_DELETE_ME (path too long)", "z"}));
    ASSERT_TRUE(row(at_limit, &fits));
    ASSERT_TRUE(row(folder + "/z", &last));
    EXPECT_TRUE(gui_pump_until([&] { return has_thumb(&fits) && has_thumb(&last); }, 10000));

    // The server's record of thumbnail requests is sorted, as their order is not checked, and must
    // name only the two paths that fit.
    std::vector<std::string> asked;
    for (const sim::call &c : sim().calls("VeltroxLib.LibThumbItem"))
        asked.push_back(c.params.at(0).s);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{at_limit, folder + "/z"}));
    GtkTreeIter over;
    // Child 1 is the over-long row.
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(model(), &over, &deep, 1));
    EXPECT_FALSE(has_thumb(&over));

    /* Asked for no path at all, the library's fetch sends nothing. */
    sim().clear_calls();
    GdkPixbuf *pixbuf = NULL;
    stderr_capture err;
    EXPECT_EQ(library_thumb_item(&lib_, (char *)"", (char *)"c", 32, 32, &pixbuf), -1);
    EXPECT_EQ(pixbuf, nullptr);
    EXPECT_TRUE(sim().calls("VeltroxLib.LibThumbItem").empty());
    // The refusal is reported as one stderr line naming the function.
    EXPECT_EQ(err.take(), "library_thumb_item: no path, no thumbnail\n");
}

TEST_F(LibraryTree, AThumbnailThatCannotBeShownLeavesTheClipIconWithItsLine)
{
    const struct {
        const char *what;
        std::string picture;
        const char *line; /* the decoder's own, before the usual failed-thumbnail line */
    } cases[] = {
        {"not a picture", "not a picture", "library_thumb_from_data: gdk_pixbuf_loader_"},
        {"a small file declaring 8000 x 8000", sim::png_solid(8000, 8000, 0, 0, 0),
         "library_thumb_from_data: picture of 8000x8000 refused\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case makes the server answer thumbnail requests with result 0 and the given bytes
        // in base64.
        sim().reply_with("VeltroxLib.LibThumbItem",
                         sim::st({{"result", sim::i4(0)}, {"thumb", sim::b64(c.picture)}}));
        /* Caught from before the pane opens: its thumbnails may be read at once. */
        stderr_capture err;
        open();
        GtkTreeIter it;
        ASSERT_TRUE(row("/clips/news.mxf", &it));
        std::string text;
        // take() hands over only what is new, so text is gathered across polls until the
        // failed-thumbnail line for news.mxf appears.
        EXPECT_TRUE(gui_pump_until([&] {
            text += err.take();
            return text.find("library_thumb_item: library_thumb_from_data failed, r=-1, "
                             "src=[/clips/news.mxf]") != std::string::npos;
        }, 10000)) << text;
        // A short extra pump lets anything after the failure settle before the cell is checked.
        gui_pump(100);
        GdkPixbuf *thumb = NULL;
        gtk_tree_model_get(model(), &it, LIBRARY_COLUMN_THUMB, &thumb, -1);
        EXPECT_EQ(thumb, lib_.icons[LIBRARY_ICON_CLIP]);
        g_object_unref(thumb);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // Closing at the end of each case lets the next one open a new pane against its own reply.
        close();
    }
}

/* Pictures larger than the box asked for arrive scaled into it, aspect kept;
 * smaller ones as they are. */
TEST(LibraryThumb, APictureIsDecodedNoLargerThanAsked)
{
    // 400x200 into a 32x32 box scales by 32/400 to 32x16; 20x10 already fits and is kept; a 0x0
    // box leaves 4096x4096 unscaled; 4097 in either dimension is refused, whatever the box.
    const struct {
        int w, h, box_w, box_h, want_w, want_h;
    } cases[] = {
        {400, 200, 32, 32, 32, 16},
        {200, 400, 32, 32, 16, 32},
        {20, 10, 32, 32, 20, 10},
        {4096, 4096, 0, 0, 4096, 4096},
        {4097, 1, 32, 32, 0, 0},
        {1, 4097, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        std::string png = sim::png_solid(c.w, c.h, 0, 0, 0);
        GdkPixbuf *pixbuf = NULL;
        int r = library_thumb_decode(png.data(), (int)png.size(), c.box_w, c.box_h, &pixbuf);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // A want_w of 0 marks a picture that must be refused: -1 and no pixbuf.
        if (!c.want_w) {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(pixbuf, nullptr);
            continue;
        }
        ASSERT_EQ(r, 0);
        ASSERT_NE(pixbuf, nullptr);
        EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), c.want_w);
        EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), c.want_h);
        g_object_unref(pixbuf);
    }
}

TEST_F(LibraryTree, TheWindowStaysLiveWhileAFolderLoads)
{
    open();
    // The listing reply is held back 1000 ms while a 10 ms timer counts main-loop ticks.
    sim().delay("VeltroxLib.LibListItems", 1000);
    int ticks = 0;
    guint timer = g_timeout_add(10, [](gpointer data) -> gboolean {
        ++*(int *)data;
        return TRUE;
    }, &ticks);

    GtkTreeIter root;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(model(), &root));
    GtkTreePath *p = gtk_tree_model_get_path(model(), &root);
    // Expanding the root row through the view starts its listing.
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view_), p, FALSE);
    gtk_tree_path_free(p);
    EXPECT_TRUE(gui_pump_until([&] { return !sim().calls("VeltroxLib.LibListItems").empty(); }, 5000));
    // Ticks count from the moment the call reached the server, so only time spent waiting for its
    // answer counts.
    int at_call = ticks;
    EXPECT_TRUE(gui_pump_until([&] { return !placeholder_only(&root); }, 10000));
    g_source_remove(timer);
    /* A stalled main loop would have fired it at most once or twice. */
    EXPECT_GE(ticks - at_call, 20);
    EXPECT_EQ(child_titles(&root), (std::vector<std::string>{"clips", "empty"}));
}

/* A folder far larger than the view: its rows come with every text cell
 * while the server still holds the first thumbnail; the thumbnails then
 * come for the rows in view first, each fetched once. */
TEST_F(LibraryTree, RowsComeBeforeTheirThumbnailsAndTheVisibleOnesFetchFirst)
{
    // 300 clips, clip_000 to clip_299, zero-padded so string order matches numeric order, with
    // lengths of 1 to 300 seconds.
    const int n = 300;
    {
        auto w = sim().lock();
        for (int k = 0; k < n; k++) {
            char full[64];
            snprintf(full, sizeof(full), "/big/clip_%03d.mxf", k);
            w->library.add_item(full, 1 + k);
        }
    }
    const char *thumb_call = "VeltroxLib.LibThumbItem";
    // Thumbnail requests are held at the server, so the text cells can be checked while no
    // thumbnail has arrived.
    sim().hold(thumb_call);
    open();
    GtkTreeIter big;
    ASSERT_TRUE(row("/big", &big));
    ASSERT_TRUE(library_rows_expand(GTK_TREE_VIEW(view_), &big));
    ASSERT_EQ(gtk_tree_model_iter_n_children(model(), &big), n);
    EXPECT_TRUE(sim().wait_calls(thumb_call, 1, 10000));
    // Exactly one request is held at this point: the first thumbnail.
    EXPECT_TRUE(gui_pump_until([&] { return sim().held(thumb_call) == 1; }, 5000))
        << "the first thumbnail is still on its way";

    GtkTreeIter child;
    ASSERT_TRUE(gtk_tree_model_iter_children(model(), &child, &big));
    for (int k = 0; k < n; k++, gtk_tree_model_iter_next(model(), &child)) {
        char name[32];
        snprintf(name, sizeof(name), "clip_%03d.mxf", k);
        ASSERT_EQ(text_of(&child, LIBRARY_COLUMN_TITLE), name);
        EXPECT_EQ(text_of(&child, LIBRARY_COLUMN_DUR), tc_of_frames(tc_sec2frames(1 + k))) << name;
        EXPECT_EQ(text_of(&child, LIBRARY_COLUMN_TIMECODE), "10:00:00:00") << name;
        EXPECT_EQ(text_of(&child, LIBRARY_COLUMN_FRAME), "1920x1080") << name;
        EXPECT_EQ(text_of(&child, LIBRARY_COLUMN_AUDIO), "2 ch, 48000 hz") << name;
        EXPECT_NE(text_of(&child, LIBRARY_COLUMN_DATE), "(unset)") << name;
        EXPECT_FALSE(has_thumb(&child)) << name;
    }

    /* The operator scrolls to the middle before the first answer comes. */
    GtkTreePath *middle = gtk_tree_model_get_path(model(), &big);
    gtk_tree_path_append_index(middle, 150);
    // Scrolls row 150 of /big to the top of the view, row_align 0 with use_align set.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view_), middle, NULL, TRUE, 0, 0);
    gtk_tree_path_free(middle);
    std::vector<std::string> in_view;
    // Polls the visible range, collecting only rows under /big, until it starts at clip_149 or
    // later by string comparison, which the zero padding makes numeric: "/big/clip_149.mxf" sorts
    // before "/big/clip_150.mxf".
    ASSERT_TRUE(gui_pump_until([&] {
        GtkTreePath *start = NULL, *end = NULL;
        in_view.clear();
        if (!gtk_tree_view_get_visible_range(GTK_TREE_VIEW(view_), &start, &end))
            return false;
        GtkTreeIter it;
        for (GtkTreePath *p = gtk_tree_path_copy(start);
             gtk_tree_path_compare(p, end) <= 0 && gtk_tree_model_get_iter(model(), &it, p);
             gtk_tree_path_next(p)) {
            std::string full = row_full(&it);
            if (full.compare(0, 5, "/big/") == 0)
                in_view.push_back(full);
            if (gtk_tree_path_compare(p, end) == 0) {
                gtk_tree_path_free(p);
                break;
            }
        }
        gtk_tree_path_free(start);
        gtk_tree_path_free(end);
        /* The row above may still show in part. */
        return !in_view.empty() && in_view.front() >= "/big/clip_149.mxf";
    }, 5000)) << (in_view.empty() ? "(none)" : in_view.front());
    // At least five clip rows in view, so the order check below covers several rows.
    ASSERT_GE(in_view.size(), 5u);

    // Once released, the held request and all that follow are answered; the wait lasts until each
    // of the 300 rows shows a thumbnail.
    sim().release(thumb_call);
    ASSERT_TRUE(gui_pump_until([&] {
        GtkTreeIter it;
        bool all = gtk_tree_model_iter_children(model(), &it, &big);
        for (; all; all = gtk_tree_model_iter_next(model(), &it))
            if (!has_thumb(&it))
                return false;
        return true;
    }, 60000));
    std::vector<sim::call> calls = sim().calls(thumb_call);
    // One request per row: no thumbnail was fetched twice.
    ASSERT_EQ(calls.size(), (size_t)n) << "one call per row";
    std::vector<std::string> next;
    // calls[0] is the request that was held; calls[1] onward must be the visible rows, top to
    // bottom.
    for (size_t k = 1; k <= in_view.size(); k++)
        next.push_back(calls[k].params.at(0).s);
    EXPECT_EQ(next, in_view) << "after the call in flight, the rows in view";
}

TEST_F(LibraryTree, AStaleAnswerIsDropped)
{
    open();
    GtkTreeIter clips;
    ASSERT_TRUE(row("/clips", &clips));
    // Listings are delayed 300 ms, so the collapse and the second expansion both happen before any
    // answer comes.
    sim().delay("VeltroxLib.LibListItems", 300);

    /* Expanded, collapsed before the answer, expanded again: only the
     * second answer lands, once. */
    GtkTreePath *p = gtk_tree_model_get_path(model(), &clips);
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view_), p, FALSE);
    gtk_tree_view_collapse_row(GTK_TREE_VIEW(view_), p);
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view_), p, FALSE);
    gtk_tree_path_free(p);
    // Counts listing requests for /clips only; listings of other folders are ignored.
    auto clips_listings = [&] {
        size_t n = 0;
        for (const sim::call &c : sim().calls("VeltroxLib.LibListItems"))
            n += c.params.at(0).s == "/clips";
        return n;
    };
    EXPECT_TRUE(gui_pump_until([&] { return !placeholder_only(&clips); }, 5000));
    gui_pump(400); /* time for the first answer to arrive as well */
    // Each child appears once: the first expansion's answer, if it came, added nothing.
    EXPECT_EQ(child_titles(&clips), (std::vector<std::string>{"sport", "news.mxf", "radio.wav"}));
    /* The first load stopped at the collapse, before or after its call. */
    EXPECT_GE(clips_listings(), 1u);
    EXPECT_LE(clips_listings(), 2u);
}

TEST_F(LibraryTree, KeysAndTheSubclipButton)
{
    open();
    GtkWidget *button = gtk_button_new_with_label("subclip");
    // The subclip button is put in its ui slot so the library updates its sensitivity as the
    // cursor moves.
    lib_.ui[LIBRARY_UI_BUTTON_SUBCLIP_DLG] = button;
    // The window is shown so the key events below reach the tree.
    ASSERT_TRUE(gui_show_window(window_));

    const struct {
        const char *row;
        gboolean sensitive;
    } cursors[] = {{"/clips/news.mxf", TRUE}, {"/clips/sport", FALSE}, {"/clips/news.mxf#intro", TRUE}};
    for (const auto &c : cursors) {
        GtkTreeIter it;
        ASSERT_TRUE(row(c.row, &it));
        GtkTreePath *p = gtk_tree_model_get_path(model(), &it);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(view_), p, NULL, FALSE);
        gtk_tree_path_free(p);
        // Enabled on an item or a subclip, disabled on a folder.
        EXPECT_EQ(gtk_widget_get_sensitive(button), c.sensitive) << c.row;
    }

    /* BackSpace would move the cursor to the parent row: the tree keeps it. */
    for (guint key : {GDK_BackSpace, GDK_Delete, GDK_Insert}) {
        gui_send_key(view_, key);
        gui_drain();
        EXPECT_EQ(selected_full(), "/clips/news.mxf#intro") << key;
    }
    // Cleared from the slot before the button is destroyed, so lib_ holds no pointer to a
    // destroyed widget when the pane closes.
    lib_.ui[LIBRARY_UI_BUTTON_SUBCLIP_DLG] = NULL;
    gtk_widget_destroy(button);
}

} // namespace
