/*
 * Tests the library pane's operations against a simulated library server: parsing the search key,
 * cleaning names and building paths, and the toolbar's create, rename, move, delete, find and
 * find-next presses. The LibraryOps fixture fills the simulated library in SetUp. open() then
 * builds a window holding the toolbar buttons, the search entry and the tree view, stores them in
 * lib_.ui and calls library_init, so each test calls open() before it presses anything. Presses
 * are real clicks, and their dialogs are answered by responders. sent() reads back what reached
 * the server as strings of parameters. LibraryTooLong and LibraryLongPress reuse the fixture for
 * paths that do not fit a record and for a server that answers slowly.
 */
#include "common/library/library_ops.h"
#include "common/library/library_icons.h"
#include "common/library/library_stat.h"
#include "common/library/library_ui_select_item_dialog.h"

#include "common/timecode.h"
#include "tests/support/call_timeout.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_input.h"
#include "tests/support/hang_guard.h"
#include "tests/support/library_rows.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stall_meter.h"
#include "tests/support/long_press_watch.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <string>
#include <vector>

namespace {

// A key shaped like a timecode returns 1 and fills a lower and an upper bound; any other key
// returns 0 and is a name search. In the cases, "#" ends the typed digits: the lower bound pads
// them with zeros, and the upper bound raises the last typed digit by one. So "01:0#" gives
// 01:00:00:00 to 01:10:00:00, and "9#" carries into a third hour digit, giving 100:00:00:00.
TEST(LibrarySearchKey, TimecodeShapeGivesBoundsElseName)
{
    const struct {
        const char *key;
        int duration;
        const char *lower, *upper;
    } cases[] = {
        {"01:02:03:04", 1, "01:02:03:04", "01:02:03:05"},
        {"00:00:00:19", 1, "00:00:00:19", "00:00:00:20"},
        {"01:0#", 1, "01:00:00:00", "01:10:00:00"},
        {"00:01#", 1, "00:01:00:00", "00:02:00:00"},
        {"01:*", 1, "01:00:00:00", "02:00:00:00"},
        {"#", 1, "00:00:00:00", "00:00:00:00"},
        {"9#", 1, "90:00:00:00", "100:00:00:00"},
        {"01:02:03:04 and more", 1, "01:02:03:04", "01:02:03:05"}, /* past the 11th: unread */
        {"01:02", 0, "", ""},
        {"01-02-03-04", 0, "", ""},
        {"01:02:03:0", 0, "", ""},
        {"01#", 1, "01:00:00:00", "02:00:00:00"},
        {"00:00:12#", 1, "00:00:12:00", "00:00:13:00"},
        {"news", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Both buffers start empty and are compared only when a duration came back, so a key that
        // fails to parse needs no particular contents in them.
        char lower[LIBRARY_SEARCH_TC_MAX] = "", upper[LIBRARY_SEARCH_TC_MAX] = "";
        ASSERT_EQ(library_search_key(c.key, lower, upper), c.duration);
        if (c.duration) {
            EXPECT_STREQ(lower, c.lower);
            EXPECT_STREQ(upper, c.upper);
        }
    }
}

TEST(LibraryPaths, NamesAndDestinations)
{
    const struct {
        const char *typed, *cleaned;
        bool usable;
    } names[] = {
        {"a/b", "a_b", true},
        {"x\\y\"z\r\n\t", "x_y_z___", true},
        {"..", "..", false},
        {".", ".", false},
        {"", "", false},
        {"/", "_", true},
        {"...", "...", true},
    };
    // Each name is cleaned in place: in these cases a slash, backslash, double quote, carriage
    // return, newline or tab each becomes one underscore. Only the empty name, "." and ".." are
    // judged unusable; "..." and the cleaned "/" pass.
    for (const auto &n : names) {
        SCOPED_TRACE(n.typed);
        char buf[260];
        strlcpy(buf, n.typed, sizeof(buf));
        EXPECT_STREQ(_fix_chars_paths(buf), n.cleaned);
        EXPECT_EQ(library_name_usable(buf), n.usable);
    }

    // deep leaves room for 8 more bytes: "/" plus "New Folder" makes 261 bytes, over the 259 a
    // 260-byte buffer holds, so the join returns -36, while "12345678" makes exactly 259. The
    // renames work the same way: fits plus a 258-byte name is 259 bytes, and deep plus "/" plus 10
    // bytes is 261.
    std::string deep = "/" + std::string(249, 'd'); /* 250 bytes */
    std::string fits = "/" + std::string(250, 'e');  /* 251 bytes */
    const struct {
        const char *what;
        bool join; /* else replace the last component */
        std::string base, name;
        // The root "/" has no last component to replace, so the rename returns -22 and leaves dst
        // empty.
        int r;
        const char *dst;
    } paths[] = {
        {"beside an item", false, "/news/clip.mxf", "x", 0, "/news/x"},
        {"name longer than the path", false, "/a", "longer name", 0, "/longer name"},
        {"rename in the root", false, "/clip.mxf", "new", 0, "/new"},
        {"the root has no name", false, "/", "x", -22, ""},
        {"inside the root", true, "/", "x", 0, "//x"},
        {"inside a folder", true, "/news", "x", 0, "/news/x"},
        {"over-long join", true, deep, "New Folder", -36, ""},
        {"join that just fits", true, deep, "12345678", 0, nullptr},
        {"over-long rename", false, deep + "/a", std::string(10, 'n'), -36, ""},
        {"rename that just fits", false, fits, std::string(258, 'r'), 0, nullptr},
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.what);
        // dst starts empty, so the failing cases expect it to stay empty.
        char dst[260] = "";
        int r = p.join ? library_path_join(p.base.c_str(), p.name.c_str(), dst, sizeof(dst))
                       : library_path_replace_name(p.base.c_str(), p.name.c_str(), dst, sizeof(dst));
        EXPECT_EQ(r, p.r);
        // A null dst marks the cases that just fit; they are checked by length alone, 259 bytes
        // plus the terminator filling all 260.
        if (p.dst)
            EXPECT_STREQ(dst, p.dst);
        else
            EXPECT_EQ(strlen(dst), 259u);
    }
}

/* Counts the dialogs that show up while it lives, cancelling each. */
class dialog_watch {
public:
    // The check runs every 20 ms from the main loop, so dialogs are counted only while something
    // runs that loop, such as gui_pump or a dialog's own run.
    dialog_watch() { id_ = g_timeout_add(20, tick, this); }
    ~dialog_watch() { g_source_remove(id_); }
    int seen = 0;

private:
    static gboolean tick(gpointer data)
    {
        dialog_watch *w = (dialog_watch *)data;
        GList *tops = gtk_window_list_toplevels();
        for (GList *t = tops; t; t = t->next)
            if (GTK_IS_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data))) {
                w->seen++;
                // Cancelling ends the dialog's own run, so a press that asks a question when none
                // is expected does not block the test.
                gtk_dialog_response(GTK_DIALOG(t->data), GTK_RESPONSE_CANCEL);
            }
        g_list_free(tops);
        // Returning TRUE keeps the timeout alive until the destructor removes it.
        return TRUE;
    }
    guint id_;
};

class LibraryOps : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        gui_harness_init();
        // Every change to the simulated world goes through this lock. news.mxf gets four subclips
        // titled a to d whose second field, the duration (as a later test sets it), is 25 each;
        // radio.wav gets one.
        auto w = sim().lock();
        sim::lib_item &news = w->library.add_item("/clips/news.mxf", 12.5);
        news.subclips = {{0, 25, "a"}, {25, 25, "b"}, {50, 25, "c"}, {75, 25, "d"}};
        sim::lib_item &radio = w->library.add_item("/clips/radio.wav", 3);
        radio.subclips = {{0, 10, "r"}};
        w->library.add_folder("/clips/sport");
        w->library.add_item("/clips/sport/goal.mxf", 40);
        w->library.add_folder("/empty");
        // A 250-byte folder name: within a 259-byte path it leaves room for only 8 more bytes
        // after its slash, which the path-length tests rely on.
        w->library.add_folder("/" + std::string(249, 'd'));
    }

    void TearDown() override
    {
        // library_release only follows a library_init that succeeded; the icons are released in
        // any case, because open() loads them before it calls init.
        if (inited_)
            library_release(&lib_);
        library_icons_release(&lib_);
        if (window_)
            gtk_widget_destroy(window_);
        gui_drain();
        SimTest::TearDown();
    }

    // Every widget the pane uses is put into lib_.ui, and the server URL into lib_.url, before
    // library_init runs; init has to return 0 and the window has to show before the test goes on.
    void open()
    {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window_), 700, 500);
        GtkWidget *box = gtk_vbox_new(FALSE, 0);
        gtk_container_add(GTK_CONTAINER(window_), box);
        GtkWidget *bar = gtk_hbox_new(FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        for (int slot : {LIBRARY_UI_BUTTON_CREATE_DIR, LIBRARY_UI_BUTTON_RENAME_ITEM,
                         LIBRARY_UI_BUTTON_MOVE_ITEMS, LIBRARY_UI_BUTTON_DELETE_ITEMS,
                         LIBRARY_UI_BUTTON_FIND, LIBRARY_UI_BUTTON_FIND_NEXT}) {
            // Each button's label is only its slot number; tests reach the buttons through
            // lib_.ui, never by their labels.
            lib_.ui[slot] = gtk_button_new_with_label(std::to_string(slot).c_str());
            gtk_box_pack_start(GTK_BOX(bar), lib_.ui[slot], FALSE, FALSE, 0);
        }
        lib_.ui[LIBRARY_UI_SEARCH] = gtk_entry_new();
        gtk_box_pack_start(GTK_BOX(bar), lib_.ui[LIBRARY_UI_SEARCH], TRUE, TRUE, 0);
        GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
        gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
        view_ = ui_create_treeview_tree(window_, "treeview_library", library_columns);
        gtk_container_add(GTK_CONTAINER(scroll), view_);
        strlcpy(lib_.url, url(), sizeof(lib_.url));
        lib_.f_no_thumbs = 1;
        library_icons_load(&lib_);
        // The tree view goes into its slot after the icons are loaded and before init.
        lib_.ui[LIBRARY_UI_CLIPS_TREE] = view_;
        ASSERT_EQ(library_init(&lib_), 0);
        inited_ = true;
        ASSERT_TRUE(gui_show_window(window_));
    }

    GtkTreeView *view() { return GTK_TREE_VIEW(view_); }
    GtkTreeModel *model() { return gtk_tree_view_get_model(view()); }

    void select(const std::vector<std::string> &fulls)
    {
        // Replaces the selection by full paths and fails the test if any path is not found.
        ASSERT_TRUE(library_rows_select(view(), fulls));
    }

    std::vector<std::string> children(const std::string &full)
    {
        GtkTreeIter it;
        // Returns a marker string instead of failing, so a comparison that expects real children
        // shows the row was missing.
        if (!library_rows_find(view(), full, &it))
            return {"(missing)"};
        return library_rows_children(view(), &it);
    }

    void click(int slot)
    {
        // A handler that waited for ever would hang the whole run; the guard bounds each click at
        // 20 seconds.
        hang_guard guard("a library toolbar handler", 20000);
        gui_click(lib_.ui[slot]);
    }

    /* Clicks a button whose handler asks one question: act answers it. */
    std::shared_ptr<gui_responder> click_answering(int slot, std::function<void(GtkDialog *)> act,
                                                   gint response)
    {
        // The responder is armed before the click because the handler runs its dialog inside the
        // click and returns only once it has been answered.
        auto r = gui_respond_to_next_dialog(std::move(act), response);
        click(slot);
        // An EXPECT rather than an ASSERT, so the caller still gets the responder and can inspect
        // what the dialog showed.
        EXPECT_TRUE(gui_responder_wait(r));
        return r;
    }

    /* Each call of `method` as its parameters' repr. */
    std::vector<std::string> sent(const std::string &method)
    {
        std::vector<std::string> out;
        for (const sim::call &c : calls(method)) {
            // Joins the parameters with single spaces in their repr form, such as
            // string:"/clips/x" or i4:3, which is the form the expectations are written in.
            std::string line;
            for (const sim::value &v : c.params)
                line += (line.empty() ? "" : " ") + v.repr();
            out.push_back(line);
        }
        return out;
    }

    GtkWidget *window_ = nullptr;
    GtkWidget *view_ = nullptr;
    library_t lib_ = {};
    bool inited_ = false;
};

// Create asks nothing when two rows, a subclip or nothing is selected: in each case no dialog
// appears and no create call is sent.
TEST_F(LibraryOps, CreateAsksOnlyAboutOneItemOrOneFolder)
{
    open();
    const std::vector<std::vector<std::string>> selections = {
        {"/clips/news.mxf", "/clips/radio.wav"},
        {"/clips/news.mxf", "/clips/sport"},
        {"/clips/news.mxf#a"},
        {},
    };
    for (const auto &s : selections) {
        select(s);
        dialog_watch watch;
        click(LIBRARY_UI_BUTTON_CREATE_DIR);
        // Pumping for 100 ms lets the watch check several times, so a dialog the click left open
        // would be seen and cancelled.
        gui_pump(100);
        EXPECT_EQ(watch.seen, 0) << s.size() << " rows";
    }
    EXPECT_TRUE(calls("VeltroxLib.LibCreateDir").empty());
}

// The typed name is cleaned and placed beside a selected item or inside a selected folder. With
// the root selected the join gives "//top", and that string is sent as built, while the library
// records "/top".
TEST_F(LibraryOps, CreateBesideAnItemOrInsideAFolderWithTheCleanedName)
{
    open();
    const struct {
        const char *selected, *typed, *sent, *made;
    } cases[] = {
        {"/clips/news.mxf", "a\"b", "string:\"/clips/a_b\"", "/clips/a_b"},
        {"/", "top", "string:\"//top\"", "/top"},
        {"/clips/sport", "late news", "string:\"/clips/sport/late news\"", "/clips/sport/late news"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected);
        sim().clear_calls();
        select({c.selected});
        std::string preset;
        auto r = click_answering(LIBRARY_UI_BUTTON_CREATE_DIR, [&](GtkDialog *d) {
            preset = gtk_entry_get_text(GTK_ENTRY(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_ENTRY)));
            gui_dialog_set_entry(d, c.typed);
        }, GTK_RESPONSE_ACCEPT);
        EXPECT_EQ(r->title, "Enter new directory name:");
        EXPECT_EQ(preset, "New Folder");
        EXPECT_EQ(sent("VeltroxLib.LibCreateDir"), std::vector<std::string>{c.sent});
        auto w = sim().lock();
        EXPECT_EQ(w->library.folders.count(c.made), 1u);
        // The first entry of the change list is "&" plus the new folder's path, which is what the
        // tree picks up on its next poll.
        EXPECT_EQ(w->library.amend.front(), std::string("&") + c.made); /* the tree's next poll */
    }
}

// A name that is a path step, or a join over the path limit, gets an error box after the name
// dialog and sends nothing.
TEST_F(LibraryOps, NamesTakenAsPathStepsAndOverLongPathsAreRefusedWithAnErrorBox)
{
    open();
    std::string deep = "/" + std::string(249, 'd');
    const struct {
        std::string selected;
        const char *typed;
    } cases[] = {
        {"/clips/news.mxf", ".."},
        {"/clips/news.mxf", "."},
        {"/clips/news.mxf", ""},
        {deep, "New Folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        select({c.selected});
        std::shared_ptr<gui_responder> error;
        // The error box comes only after the name dialog is answered, so its responder is armed
        // from inside the first dialog's callback.
        click_answering(LIBRARY_UI_BUTTON_CREATE_DIR, [&](GtkDialog *d) {
            gui_dialog_set_entry(d, c.typed);
            error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 5000, false);
        }, GTK_RESPONSE_ACCEPT);
        // The responder must have been armed, which proves the first dialog really ran.
        ASSERT_TRUE(error);
        EXPECT_TRUE(gui_responder_wait(error));
    }
    EXPECT_TRUE(calls("VeltroxLib.LibCreateDir").empty());
}

/* The pane's names are typed into 260-byte buffers: one of 259 characters
 * or fewer can still be too long in bytes, and is refused in the dialog
 * rather than sent cut. */
TEST_F(LibraryOps, NewFolderAndRenameRefuseANameTooLongInBytes)
{
    // Each case pastes a name that fits in characters but is too long in bytes, for both new
    // folder and rename, with an item and with a folder selected.
    open();
    const std::string typed = gui_repeat("\xc3\xa9", 129) + "x_other"; /* 136 characters, 265 bytes */
    const struct {
        const char *selected;
        int button;
        const char *method;
    } cases[] = {
        {"/clips/news.mxf", LIBRARY_UI_BUTTON_CREATE_DIR, "VeltroxLib.LibCreateDir"},
        {"/clips/sport", LIBRARY_UI_BUTTON_CREATE_DIR, "VeltroxLib.LibCreateDir"},
        {"/clips/news.mxf", LIBRARY_UI_BUTTON_RENAME_ITEM, "VeltroxLib.LibRenameItem"},
        {"/clips/sport", LIBRARY_UI_BUTTON_RENAME_ITEM, "VeltroxLib.LibRenameItem"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " " + c.method);
        select({c.selected});
        // The helper pastes the text and presses OK, then records the refusal box along with
        // whether the input dialog and its entry were still showing under it.
        auto run = gui_input_paste_and_ok(typed, true);
        click(c.button);
        ASSERT_TRUE(gui_responder_wait(run->input));
        ASSERT_TRUE(gui_responder_wait(run->refusal));
        EXPECT_EQ(run->refusal->title, "Text too long");
        EXPECT_TRUE(run->shown_under_refusal);
        // The typed text is still in the entry while the refusal shows, so the operator can
        // shorten it rather than type it again.
        EXPECT_EQ(run->entry_under_refusal, typed);
        EXPECT_TRUE(calls(c.method).empty());
    }
}

// The dialog asks with the old last component as its preset. Rename sends the old path and the new
// path in the same folder, with the typed name cleaned, as in foot"ball becoming foot_ball.
TEST_F(LibraryOps, RenameAsksWithTheNameAndReplacesIt)
{
    open();
    const struct {
        const char *selected, *question, *preset, *typed, *sent;
    } cases[] = {
        {"/clips/news.mxf", "Enter new item name:", "news.mxf", "late news",
         "string:\"/clips/news.mxf\" string:\"/clips/late news\""},
        {"/clips/sport", "Enter new dir name:", "sport", "foot\"ball",
         "string:\"/clips/sport\" string:\"/clips/foot_ball\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected);
        sim().clear_calls();
        select({c.selected});
        std::string preset;
        auto r = click_answering(LIBRARY_UI_BUTTON_RENAME_ITEM, [&](GtkDialog *d) {
            preset = gtk_entry_get_text(GTK_ENTRY(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_ENTRY)));
            gui_dialog_set_entry(d, c.typed);
        }, GTK_RESPONSE_ACCEPT);
        EXPECT_EQ(r->title, c.question);
        EXPECT_EQ(preset, c.preset);
        EXPECT_EQ(sent("VeltroxLib.LibRenameItem"), std::vector<std::string>{c.sent});
    }
}

// Creating "sport" beside news.mxf meets the existing /clips/sport, and the simulated server
// answers -17.
TEST_F(LibraryOps, ServerRefusingCreateIsToldAndTheTreeStaysAsItWas)
{
    open();
    select({"/clips/news.mxf"});
    std::vector<std::string> before = children("/clips");
    int64_t amend_before = sim().lock()->library.amend_idx;
    stderr_capture err;
    std::shared_ptr<gui_responder> told;
    click_answering(LIBRARY_UI_BUTTON_CREATE_DIR, [&](GtkDialog *d) {
        gui_dialog_set_entry(d, "sport");
        told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(told && gui_responder_wait(told));
    EXPECT_EQ(told->title, "Library");
    // The box's text must begin with the message; anything after it is not compared.
    EXPECT_EQ(told->text.rfind("The creation of the folder /clips/sport was refused by the server "
                               "(-17: File exists).\n", 0),
              0u) << told->text;
    EXPECT_EQ(count_of(err.take(), "creating: /clips/sport, r=-17\n"), 1);
    EXPECT_EQ(children("/clips"), before);
    // An unchanged change-list index shows that the refused create recorded nothing for the tree
    // to follow.
    EXPECT_EQ(sim().lock()->library.amend_idx, amend_before);
}

// Within one clip the higher index goes first: deleting b (index 1) first would move d from 3 to
// 2. The selection b, r, d is therefore sent as radio 0, then news 3, then news 1.
TEST_F(LibraryOps, SubclipsAreDeletedHighestFirstAndEachClipReloadedOnce)
{
    open();
    select({"/clips/news.mxf#b", "/clips/radio.wav#r", "/clips/news.mxf#d"});
    sim().clear_calls();
    stderr_capture err;
    auto r = click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_OK);
    EXPECT_NE(r->text.find("Delete selected library items?"), std::string::npos);
    EXPECT_EQ(sent("VeltroxLib.LibDeleteSubclip"),
              (std::vector<std::string>{"string:\"/clips/radio.wav\" i4:0",
                                        "string:\"/clips/news.mxf\" i4:3",
                                        "string:\"/clips/news.mxf\" i4:1"}));
    /* One look-up of each clip's subclips before its deletions (by what the
     * rows showed), then one reload per clip; the loads run side by side,
     * in either order. */
    EXPECT_TRUE(sim().wait_calls("VeltroxLib.LibListSubclips", 4, 5000));
    std::vector<std::string> lookups, reloads, deleted;
    // Walks the calls in the order they were made: a subclip list request for a clip with no
    // deletion yet counts as a look-up, and one after a deletion of that clip counts as a reload.
    for (const sim::call &c : sim().calls()) {
        const std::string clip = c.params.empty() ? "" : c.params.at(0).repr();
        if (c.method == "VeltroxLib.LibDeleteSubclip")
            deleted.push_back(clip);
        if (c.method == "VeltroxLib.LibListSubclips")
            (std::count(deleted.begin(), deleted.end(), clip) ? reloads : lookups).push_back(clip);
    }
    EXPECT_EQ(lookups, (std::vector<std::string>{"string:\"/clips/radio.wav\"",
                                                 "string:\"/clips/news.mxf\""}));
    // The reloads run side by side, so they are sorted before being compared.
    std::sort(reloads.begin(), reloads.end());
    EXPECT_EQ(reloads, (std::vector<std::string>{"string:\"/clips/news.mxf\"",
                                                 "string:\"/clips/radio.wav\""}));
    // After the reload the clip shows only a and c, the two not deleted.
    EXPECT_TRUE(gui_pump_until([&] {
        return children("/clips/news.mxf") ==
               std::vector<std::string>{"/clips/news.mxf#a", "/clips/news.mxf#c"};
    }, 5000));
    EXPECT_EQ(count_of(err.take(), "deleting: /clips/news.mxf[3], r=0\n"), 1);
}

/* Another client changes news.mxf's subclips (a b c d) while the delete
 * question is open: the subclip the operator selected is found again by its
 * title and marks and is the one deleted, or, gone or changed, none is and
 * the press says why. Never the one now at the position read before. */
TEST_F(LibraryOps, ASubclipChangedWhileTheQuestionIsOpenIsFoundAgainOrToldNotDeleted)
{
    // The delete is checked against the subclips as the library holds them when the answer comes.
    // With a deleted before b, b is found at index 0 and the remaining list is c, d. With "new"
    // inserted first, b is found at index 2. If b is gone or its duration changed, nothing is sent
    // and the box opens with this text.
    const std::string not_sent = "The deletion of the subclip \"b\" of /clips/news.mxf was not "
                                 "sent: it is no longer in the library as it was shown";
    const struct {
        const char *what;
        std::function<void(std::vector<sim::lib_subclip> &)> meanwhile;
        std::vector<std::string> deletes; /* LibDeleteSubclip sent */
        std::vector<std::string> left;    /* the clip's subclips after */
        bool told;
    } cases[] = {
        {"one before it deleted",
         [](std::vector<sim::lib_subclip> &s) { s.erase(s.begin()); },
         {"string:\"/clips/news.mxf\" i4:0"}, {"c", "d"}, false},
        {"one added before it",
         [](std::vector<sim::lib_subclip> &s) { s.insert(s.begin(), {5, 5, "new"}); },
         {"string:\"/clips/news.mxf\" i4:2"}, {"new", "a", "c", "d"}, false},
        {"itself deleted", [](std::vector<sim::lib_subclip> &s) { s.erase(s.begin() + 1); },
         {}, {"a", "c", "d"}, true},
        {"its marks changed",
         [](std::vector<sim::lib_subclip> &s) { s[1].duration = 30; },
         {}, {"a", "b", "c", "d"}, true},
    };
    open();
    select({"/clips/news.mxf#a"}); /* the clip's subclip rows loaded */
    const std::vector<std::string> four = {"/clips/news.mxf#a", "/clips/news.mxf#b",
                                           "/clips/news.mxf#c", "/clips/news.mxf#d"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Each case restores the four subclips and reloads the rows, so the selection refers
            // to b at index 1 again.
            auto w = sim().lock();
            w->library.find_item("/clips/news.mxf")->subclips = {
                {0, 25, "a"}, {25, 25, "b"}, {50, 25, "c"}, {75, 25, "d"}};
        }
        // Collapsing and reloading the clip's rows makes the tree show the restored subclips
        // before b is selected.
        library_subclip_recollapse(&lib_, (char *)"/clips/news.mxf");
        ASSERT_TRUE(gui_pump_until([&] { return children("/clips/news.mxf") == four; }, 5000));
        select({"/clips/news.mxf#b"});
        sim().clear_calls();
        std::shared_ptr<gui_responder> told;
        click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, [&](GtkDialog *) {
            auto w = sim().lock();
            // The change is made while the question is open, and the '*' entry tells the change
            // list that the clip was altered.
            c.meanwhile(w->library.find_item("/clips/news.mxf")->subclips);
            w->library.push_amend('*', "/clips/news.mxf");
            if (c.told)
                told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
        }, GTK_RESPONSE_OK);
        EXPECT_EQ(sent("VeltroxLib.LibDeleteSubclip"), c.deletes);
        std::vector<std::string> left;
        for (const sim::lib_subclip &sub : sim().lock()->library.find_item("/clips/news.mxf")->subclips)
            left.push_back(sub.title);
        EXPECT_EQ(left, c.left);
        if (c.told) {
            ASSERT_TRUE(told && gui_responder_wait(told)) << "nothing was told";
            EXPECT_EQ(told->title, "Library");
            EXPECT_EQ(told->text.rfind(not_sent, 0), 0u) << told->text;
        }
    }
}

/* A clip renamed, or replaced by another of its name, while the delete
 * question is open is not deleted: the press says why. */
TEST_F(LibraryOps, AClipReplacedWhileTheQuestionIsOpenIsNotDeleted)
{
    open();
    select({"/clips/news.mxf"});
    std::shared_ptr<gui_responder> told;
    click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, [&](GtkDialog *) {
        {
            auto w = sim().lock();
            // The old news.mxf is removed and a new item with another duration is added under the
            // same name, so a check by path alone would delete the wrong one.
            w->library.folders["/clips"].items.erase("news.mxf");
            w->library.add_item("/clips/news.mxf", 3); /* another recording, its name */
        }
        told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    }, GTK_RESPONSE_OK);
    ASSERT_TRUE(told && gui_responder_wait(told));
    EXPECT_EQ(told->text.rfind("The deletion of /clips/news.mxf was not sent: another object now "
                               "stands under its name.",
                               0),
              0u)
        << told->text;
    // The clip under that name is still there afterwards and no delete call was sent.
    EXPECT_TRUE(calls("VeltroxLib.LibDeleteItem").empty());
    EXPECT_NE(sim().lock()->library.find_item("/clips/news.mxf"), nullptr);
}

TEST_F(LibraryOps, DeletedFolderRowGoesAtOnceARefusedOneStays)
{
    open();
    // Loading the root's rows makes /empty findable in the tree before it is selected.
    children("/"); /* the root loaded */
    select({"/empty", "/clips/sport"});
    stderr_capture err;
    std::shared_ptr<gui_responder> told;
    click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, [&](GtkDialog *) {
        told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    }, GTK_RESPONSE_OK);
    ASSERT_TRUE(told && gui_responder_wait(told));
    EXPECT_EQ(told->text.rfind("The deletion of the folder /clips/sport was refused by the server "
                               "(-39: Directory not empty).\n", 0),
              0u) << told->text;
    std::string log = err.take();
    // /empty is deleted and /clips/sport, which still holds goal.mxf, is refused with -39; each
    // gets one log line.
    EXPECT_EQ(count_of(log, "deleting: /empty, r=0\n"), 1);
    EXPECT_EQ(count_of(log, "deleting: /clips/sport, r=-39\n"), 1);
    GtkTreeIter it;
    // The deleted row is gone from the tree at once, without waiting for a poll, while the refused
    // one stays.
    EXPECT_FALSE(library_rows_find(view(), "/empty", &it));
    EXPECT_TRUE(library_rows_find(view(), "/clips/sport", &it));

    /* Cancel sends nothing. */
    sim().clear_calls();
    select({"/clips/news.mxf"});
    click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_CANCEL);
    EXPECT_TRUE(calls("VeltroxLib.LibDeleteItem").empty());
}

// goal.mxf and its folder are selected together. The item is deleted first, so the folder is
// already empty when its own delete is sent and that delete succeeds.
TEST_F(LibraryOps, DeleteItemsAndFoldersTogether)
{
    open();
    select({"/clips/sport/goal.mxf", "/clips/sport"});
    click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_OK);
    /* Items go first, so the folder is empty by its turn. */
    EXPECT_EQ(sent("VeltroxLib.LibDeleteItem"),
              std::vector<std::string>{"string:\"/clips/sport/goal.mxf\""});
    EXPECT_EQ(sent("VeltroxLib.LibDeleteDir"), std::vector<std::string>{"string:\"/clips/sport\""});
    EXPECT_EQ(sim().lock()->library.folders.count("/clips/sport"), 0u);
}

// "00:00:12#" gives the bounds 00:00:12:00 and 00:00:13:00, which are sent as the doubles 12 and
// 13 after the -1 start position and an empty string.
TEST_F(LibraryOps, DurationSearchSendsBothBoundsAsDoublesAndSelectsTheHit)
{
    open();
    gtk_entry_set_text(GTK_ENTRY(lib_.ui[LIBRARY_UI_SEARCH]), "00:00:12#");
    click(LIBRARY_UI_BUTTON_FIND);
    EXPECT_EQ(sent("VeltroxLib.LibSearchItemDurRange"),
              std::vector<std::string>{"i4:-1 string:\"\" double:12 double:13"});
    EXPECT_EQ(library_rows_selected(view()), "/clips/news.mxf");
    // The hit's position becomes last_search; news.mxf is the first item searched, at position 0.
    EXPECT_EQ(lib_.last_search, 0);
}

// The first parameter is the position to search after: find sends -1 and find next sends the last
// hit. "MXF" matches news.mxf at 0, then goal.mxf at 2; radio.wav at 1 is passed over.
TEST_F(LibraryOps, FindNextGoesOnFromTheHitAndAFailedSearchKeepsIt)
{
    open();
    GtkEntry *entry = GTK_ENTRY(lib_.ui[LIBRARY_UI_SEARCH]);
    gtk_entry_set_text(entry, "MXF");
    click(LIBRARY_UI_BUTTON_FIND);
    EXPECT_EQ(library_rows_selected(view()), "/clips/news.mxf");
    click(LIBRARY_UI_BUTTON_FIND_NEXT);
    EXPECT_EQ(library_rows_selected(view()), "/clips/sport/goal.mxf");
    int hit = lib_.last_search;
    EXPECT_EQ(hit, 2);

    gtk_entry_set_text(entry, "nothing like it");
    click(LIBRARY_UI_BUTTON_FIND_NEXT);
    // A search that finds nothing leaves last_search and the selection as they were, so the next
    // find next still goes on from goal.mxf.
    EXPECT_EQ(lib_.last_search, hit);
    EXPECT_EQ(library_rows_selected(view()), "/clips/sport/goal.mxf");
    EXPECT_EQ(sent("VeltroxLib.LibSearchItem").back(), "i4:2 string:\"\" string:\"nothing like it\"");
}

// With a 90% limit and 1000 in total, 50 free is 95% used and asks; 100 free is exactly 90% and
// still asks; 500 free asks nothing. A limit of 0 checks nothing, and a total of 0 skips the check
// and logs one line.
TEST_F(LibraryOps, CapacityWarning)
{
    open();
    const struct {
        const char *what;
        int limit;
        int64_t total, free_space;
        // The response given to the question; 0 means no question is expected, and a dialog_watch
        // catches one that appears.
        gint answer; /* 0: no question */
        // 1 means the caller goes on, 0 means the operator declined.
        int result;
        const char *log;
    } cases[] = {
        {"over, accepted", 90, 1000, 50, GTK_RESPONSE_OK, 1, ""},
        {"over, declined", 90, 1000, 50, GTK_RESPONSE_CANCEL, 0, ""},
        {"at the limit", 90, 1000, 100, GTK_RESPONSE_OK, 1, ""},
        {"below", 90, 1000, 500, 0, 1, ""},
        {"switched off", 0, 1000, 0, 0, 1, ""},
        {"no total", 90, 0, 0, 0, 1, "library_capacity_lim_warning: total space is 0, capacity not checked\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto w = sim().lock();
            w->library.total_space = c.total;
            w->library.free_space = c.free_space;
        }
        lib_.cap_limit = c.limit;
        stderr_capture err;
        // A question that appears when none is expected is cancelled, so the call returns instead
        // of hanging, and it is counted so the test fails.
        std::unique_ptr<dialog_watch> watch; /* a question not expected is cancelled and counted */
        std::shared_ptr<gui_responder> r;
        if (c.answer)
            r = gui_respond_to_next_dialog(nullptr, c.answer);
        else
            watch.reset(new dialog_watch);
        int result;
        {
            hang_guard guard("library_capacity_lim_warning", 20000);
            result = library_capacity_lim_warning(&lib_);
        }
        EXPECT_EQ(result, c.result);
        if (r) {
            EXPECT_TRUE(r->answered);
            if (c.free_space == 50) {
                // The leading newline lets the find match the message at the very start of the
                // text as well as after an earlier line.
                EXPECT_NE(("\n" + r->text).find("\nLibrary capacity(95%) is over 90%. Continue?\n"),
                          std::string::npos)
                    << r->text;
            }
        } else {
            EXPECT_EQ(watch->seen, 0);
        }
        EXPECT_EQ(err.take(), c.log);
    }

    // With the state call failing once, the capacity check returns a negative value instead of
    // asking.
    sim().fault("VeltroxLib.LibState", 1, "down");
    stderr_capture quiet;
    EXPECT_LT(library_capacity_lim_warning(&lib_), 0);
}

// The server delays the call for 2 seconds. Another thread waits until the call has been made,
// then takes the GDK lock: if the operation held the lock during the call, entering would succeed
// only after it returned, and entered_during would stay false.
TEST_F(LibraryOps, SearchAndCapacityLeaveTheGdkLockDuringTheirCall)
{
    open();
    lib_.cap_limit = 0;
    const struct {
        const char *method;
        std::function<void()> act;
    } cases[] = {
        {"VeltroxLib.LibSearchItem", [&] { EXPECT_GE(library_search(&lib_, -1, "radio"), 0); }},
        {"VeltroxLib.LibState", [&] { EXPECT_GE(library_capacity_lim_warning(&lib_), 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        sim().delay(c.method, 2000);
        std::atomic<bool> returned{false}, entered_during{false};
        std::thread other([&] {
            if (!sim().wait_calls(c.method, 1, 10000))
                return;
            gdk_threads_enter(); /* blocks until the call returns if the lock is kept */
            entered_during = !returned;
            gdk_threads_leave();
        });
        c.act();
        returned = true;
        // The test thread holds the GDK lock, so it leaves it here for the other thread to finish,
        // then enters it again after the join.
        gdk_threads_leave();
        other.join();
        gdk_threads_enter();
        EXPECT_TRUE(entered_during);
        sim().clear_overrides(c.method);
    }
    // The search for "radio" selects radio.wav once it returns.
    EXPECT_EQ(library_rows_selected(view()), "/clips/radio.wav");
}

// The move sends folders before items. Each refusal is logged and named in the one box for the
// press, while the renames that succeed stay done.
TEST_F(LibraryOps, MoveRenamesFoldersThenItemsIntoTheFolderAndLogsEach)
{
    open();
    select({"/clips/news.mxf", "/clips/sport", "/clips/radio.wav"});
    int items_cnt = 0, dirs_cnt = 0;
    veltrox_lib_item_t *items = library_get_selected_items(&lib_, &items_cnt);
    veltrox_lib_dir_t *dirs = library_get_selected_dirs(&lib_, &dirs_cnt);
    // An item already at /empty/radio.wav makes the server refuse that move with -17.
    sim().lock()->library.add_item("/empty/radio.wav"); /* taken: refused */
    stderr_capture err;
    /* Each press tells what it did not do, in one box. */
    auto told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    library_move_items_into(&lib_, "/empty", dirs, dirs_cnt, items, items_cnt);
    ASSERT_TRUE(gui_responder_wait(told));
    EXPECT_EQ(told->text.rfind("The move of /clips/radio.wav into /empty was refused by the server "
                               "(-17: File exists).\n", 0),
              0u) << told->text;
    /* 250 + "/" + "news.mxf" fits its 260 bytes; "radio.wav" would not. */
    std::string deep = "/" + std::string(249, 'd');
    told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    // items + 1 is radio.wav, the second item of the selection. 250 bytes plus "/" plus its 9
    // bytes is 260, one over the 259 that fit, so the move is refused before anything is sent, and
    // the log gives -36.
    library_move_items_into(&lib_, deep.c_str(), NULL, 0, items + 1, 1);
    ASSERT_TRUE(gui_responder_wait(told));
    EXPECT_EQ(told->text.rfind("The move of /clips/radio.wav into " + deep +
                                   " was not sent: the path would be too long.\n", 0),
              0u) << told->text;
    // The selected-item and selected-folder arrays belong to the caller, which frees them.
    free(items);
    free(dirs);
    EXPECT_EQ(sent("VeltroxLib.LibRenameItem"),
              (std::vector<std::string>{"string:\"/clips/sport\" string:\"/empty/sport\"",
                                        "string:\"/clips/news.mxf\" string:\"/empty/news.mxf\"",
                                        "string:\"/clips/radio.wav\" string:\"/empty/radio.wav\""}));
    std::string log = err.take();
    EXPECT_EQ(count_of(log, "moving: /clips/sport -> /empty/sport, r=0\n"), 1);
    EXPECT_EQ(count_of(log, "moving: /clips/radio.wav -> /empty/radio.wav, r=-17\n"), 1);
    EXPECT_EQ(count_of(log, "moving: /clips/radio.wav into " + deep +
                                ": the path would be too long, r=-36\n"),
              1);
    auto w = sim().lock();
    // goal.mxf moved along with its folder; the refused radio.wav stayed where it was.
    EXPECT_TRUE(w->library.find_item("/empty/sport/goal.mxf"));
    EXPECT_TRUE(w->library.find_item("/clips/radio.wav"));
}

TEST_F(LibraryOps, MoveAsksForOneFolderInSelectPathAndRemembersIt)
{
    open();
    auto dialog_tree = [](GtkDialog *d) {
        return GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
    };
    select({"/clips/news.mxf", "/clips/sport"});
    std::string preselected;
    auto r = click_answering(LIBRARY_UI_BUTTON_MOVE_ITEMS, [&](GtkDialog *d) {
        preselected = library_rows_selected(dialog_tree(d));
        EXPECT_TRUE(library_rows_select(dialog_tree(d), {"/empty"}));
    }, GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(r->title, "Select PATH");
    EXPECT_EQ(preselected, "/");
    EXPECT_EQ(sent("VeltroxLib.LibRenameItem"),
              (std::vector<std::string>{"string:\"/clips/sport\" string:\"/empty/sport\"",
                                        "string:\"/clips/news.mxf\" string:\"/empty/news.mxf\""}));
    EXPECT_STREQ(lib_.select_item_dialog.path, "/empty");

    /* The same dialog again, at the folder chosen last: an item alone, two
     * folders, or a cancel moves nothing. */
    const struct {
        const char *what;
        std::vector<std::string> picked;
        gint response;
    } refusals[] = {
        {"an item", {"/clips/radio.wav"}, GTK_RESPONSE_ACCEPT},
        {"two folders", {"/empty", "/clips"}, GTK_RESPONSE_ACCEPT},
        {"cancel", {"/clips"}, GTK_RESPONSE_CANCEL},
    };
    sim().clear_calls();
    select({"/clips/radio.wav"});
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.what);
        click_answering(LIBRARY_UI_BUTTON_MOVE_ITEMS, [&](GtkDialog *d) {
            preselected = library_rows_selected(dialog_tree(d));
            EXPECT_TRUE(library_rows_select(dialog_tree(d), c.picked));
        }, c.response);
        // Each later run starts at the folder picked last, even after a refusal or a cancel.
        EXPECT_EQ(preselected, "/empty");
    }
    EXPECT_TRUE(calls("VeltroxLib.LibRenameItem").empty());
    EXPECT_STREQ(lib_.select_item_dialog.path, "/empty");
}

TEST_F(LibraryOps, TheTreeFollowsEachOperationOnTheNextPoll)
{
    open();
    GtkTreeIter it;
    ASSERT_TRUE(library_rows_find(view(), "/clips/sport/goal.mxf", &it));
    // The first poll only takes the change index, so later polls report just the changes made
    // after it.
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0); /* the first poll takes the index */
    auto typed = [](const char *name) {
        return [name](GtkDialog *d) { gui_dialog_set_entry(d, name); };
    };
    const struct {
        const char *what;
        std::function<void()> act;
        std::vector<std::string> shown, gone;
    } steps[] = {
        {"create", [&] {
             select({"/clips/news.mxf"});
             click_answering(LIBRARY_UI_BUTTON_CREATE_DIR, typed("made"), GTK_RESPONSE_ACCEPT);
         }, {"/clips/made"}, {}},
        {"rename", [&] {
             select({"/clips/radio.wav"});
             click_answering(LIBRARY_UI_BUTTON_RENAME_ITEM, typed("music.wav"), GTK_RESPONSE_ACCEPT);
         }, {"/clips/music.wav"}, {"/clips/radio.wav"}},
        {"move", [&] {
             select({"/clips/sport/goal.mxf"});
             click_answering(LIBRARY_UI_BUTTON_MOVE_ITEMS, [&](GtkDialog *d) {
                 GtkTreeView *tree = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
                 EXPECT_TRUE(library_rows_select(tree, {"/clips/made"}));
             }, GTK_RESPONSE_ACCEPT);
         }, {}, {"/clips/sport/goal.mxf"}},
        {"delete", [&] {
             select({"/clips/news.mxf"});
             click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_OK);
         }, {"/clips/music.wav"}, {"/clips/news.mxf"}},
    };
    // Each step acts, polls once, and waits for rows that are already loaded to appear or go.
    // Checking only loaded rows means the tree's own reload is tested, not a fresh expansion.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
        EXPECT_TRUE(gui_pump_until([&] {
            GtkTreeIter row;
            for (const std::string &f : step.shown)
                if (!library_rows_find_loaded(view(), f, &row))
                    return false;
            for (const std::string &f : step.gone)
                if (library_rows_find_loaded(view(), f, &row))
                    return false;
            return true;
        }, 5000));
    }
    // The move put goal.mxf inside the folder the first step created.
    EXPECT_TRUE(sim().lock()->library.find_item("/clips/made/goal.mxf"));
}

/* A folder that comes back under another name or place, from this pane or
 * from another client, opens with what it holds. */
TEST_F(LibraryOps, ARenamedOrMovedFolderOpensWithItsContents)
{
    open();
    GtkTreeIter row;
    // Finding goal.mxf's folder opens / and /clips, so later changes land in rows that are already
    // loaded.
    ASSERT_TRUE(library_rows_find(view(), "/clips/sport", &row)); /* / and /clips open */
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
    const struct {
        const char *what, *from, *to;
        std::function<void()> act;
    } steps[] = {
        {"renamed by the pane", "/clips/sport", "/clips/football", [&] {
             select({"/clips/sport"});
             click_answering(LIBRARY_UI_BUTTON_RENAME_ITEM,
                             [](GtkDialog *d) { gui_dialog_set_entry(d, "football"); },
                             GTK_RESPONSE_ACCEPT);
         }},
        {"renamed by another client", "/clips/football", "/clips/soccer", [&] {
             char from[] = "/clips/football", to[] = "/clips/soccer";
             // A rename sent straight to the library, as another client would send it, reaches the
             // pane only through the poll.
             EXPECT_EQ(veltrox_lib_rename_item(url(), from, to), 0);
         }},
        {"moved into an open folder", "/clips/soccer", "/soccer", [&] {
             select({"/clips/soccer"});
             click_answering(LIBRARY_UI_BUTTON_MOVE_ITEMS, [&](GtkDialog *d) {
                 GtkTreeView *tree = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
                 EXPECT_TRUE(library_rows_select(tree, {"/"}));
             }, GTK_RESPONSE_ACCEPT);
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
        ASSERT_TRUE(gui_pump_until([&] {
            return library_rows_find_loaded(view(), step.to, &row) &&
                   !library_rows_find_loaded(view(), step.from, &row);
        }, 5000));
        // Once it is at the new path, the row expands to show goal.mxf under that path.
        ASSERT_TRUE(library_rows_find_loaded(view(), step.to, &row));
        ASSERT_TRUE(library_rows_expand(view(), &row));
        EXPECT_EQ(library_rows_children(view(), &row),
                  std::vector<std::string>{std::string(step.to) + "/goal.mxf"});
    }
}

/* The move's folder dialog, kept between moves, shows on its next run what
 * the library holds then, not what it held at the last one: after another
 * client's rename, after a library restart that renamed with no change
 * entry to tell, and after a library that did not answer the state when
 * the dialog was made and the first run (an operator taking their time
 * while it came back). */
TEST_F(LibraryOps, TheMovesFolderDialogShowsTheLibraryAsItIsNow)
{
    // Each case opens the pane afresh, runs the dialog once and cancels it, changes the library,
    // then runs the dialog again. That second run must stop showing /empty and must let /vacant be
    // picked.
    const struct {
        const char *what;
        // The state call fails 5 times while the dialog is first built and run, and is restored
        // before the second run.
        bool state_refused_at_first; /* LibState faulted through the first run */
        std::function<void(sim::world &)> between;
    } cases[] = {
        {"another client renames", false, [](sim::world &w) {
             sim::lib_folder moved = w.library.folders["/empty"];
             w.library.folders.erase("/empty");
             w.library.folders["/vacant"] = moved;
             w.library.push_amend('^', "/empty");
             w.library.push_amend('&', "/vacant");
         }},
        {"a restart holding it under another name", false, [](sim::world &w) {
             sim::lib_folder moved = w.library.folders["/empty"];
             w.library.folders.erase("/empty");
             w.library.folders["/vacant"] = moved;
             // A restart: the folder is renamed but the change list is emptied and its index
             // reset, so no entry reports the rename.
             w.library.amend.clear();
             w.library.amend_idx = 0;
         }},
        {"the state answered only after the first run", true, [](sim::world &w) {
             sim::lib_folder moved = w.library.folders["/empty"];
             w.library.folders.erase("/empty");
             w.library.folders["/vacant"] = moved;
             w.library.push_amend('^', "/empty");
             w.library.push_amend('&', "/vacant");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        open();
        auto dialog_tree = [](GtkDialog *d) {
            return GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
        };
        if (c.state_refused_at_first)
            sim().fault("VeltroxLib.LibState", 5, "starting");
        select({"/clips/news.mxf"});
        click_answering(LIBRARY_UI_BUTTON_MOVE_ITEMS, [&](GtkDialog *d) {
            EXPECT_TRUE(library_rows_select(dialog_tree(d), {"/empty"}));
        }, GTK_RESPONSE_CANCEL);
        sim().clear_overrides("VeltroxLib.LibState");
        c.between(*sim().lock());

        bool old_shown = true;
        click_answering(LIBRARY_UI_BUTTON_MOVE_ITEMS, [&](GtkDialog *d) {
            GtkTreeIter row;
            // Waits inside the second run until the dialog's tree drops /empty, which shows the
            // dialog reloads while it is open.
            EXPECT_TRUE(gui_pump_until([&] {
                return !library_rows_find_loaded(dialog_tree(d), "/empty", &row);
            }, 5000));
            old_shown = library_rows_find_loaded(dialog_tree(d), "/empty", &row);
            EXPECT_TRUE(library_rows_select(dialog_tree(d), {"/vacant"}));
        }, GTK_RESPONSE_ACCEPT);
        EXPECT_FALSE(old_shown);
        EXPECT_TRUE(sim().lock()->library.find_item("/vacant/news.mxf"));

        /* The next case starts anew. */
        if (lib_.select_item_dialog.ctx)
            library_ui_select_item_dialog_destroy(&lib_.select_item_dialog.ctx);
        // Tears everything down and restores /empty, the news.mxf clip and its subclips, so the
        // next case starts from the same library; the change list is emptied with its index set to
        // 100.
        library_release(&lib_);
        library_icons_release(&lib_);
        gtk_widget_destroy(window_);
        gui_drain();
        window_ = nullptr;
        inited_ = false;
        lib_ = {};
        auto w = sim().lock();
        sim::lib_folder back = w->library.folders["/vacant"];
        w->library.folders.erase("/vacant");
        back.items.clear();
        w->library.folders["/empty"] = back;
        w->library.add_item("/clips/news.mxf", 12.5).subclips = {
            {0, 25, "a"}, {25, 25, "b"}, {50, 25, "c"}, {75, 25, "d"}};
        w->library.amend_idx = 100;
        w->library.amend.clear();
    }
}

/* A press the server refuses in whole or in part tells it in one box,
 * naming each request not done with the server's answer; what was done
 * stays done. */
TEST_F(LibraryOps, EachRefusalIsToldInOneBoxPerPress)
{
    open();
    // The handler makes the server answer each call of that method with -5 until clear_overrides
    // removes it.
    auto refuse = [&](const char *method) {
        sim().handle(method, [](sim::world &, const std::vector<sim::value> &) {
            return sim::reply::status(-5);
        });
    };
    /* The box comes after the press's own question, when it asks one. */
    std::shared_ptr<gui_responder> told;
    // The box comes after the press's own question, so its responder is armed inside that
    // question's callback, after any answer has been filled in.
    auto then_told = [&](std::function<void(GtkDialog *)> act) {
        return [&, act](GtkDialog *d) {
            if (act)
                act(d);
            told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
        };
    };
    auto typed = [](const char *name) {
        return [name](GtkDialog *d) { gui_dialog_set_entry(d, name); };
    };
    const struct {
        const char *what;
        std::function<void()> press;
        std::string text;
    } presses[] = {
        {"rename", [&] {
             refuse("VeltroxLib.LibRenameItem");
             select({"/clips/news.mxf"});
             click_answering(LIBRARY_UI_BUTTON_RENAME_ITEM, then_told(typed("late.mxf")),
                             GTK_RESPONSE_ACCEPT);
         },
         "The renaming of /clips/news.mxf to /clips/late.mxf was refused by the server (-5: "
         "Input/output error)."},
        {"move", [&] {
             refuse("VeltroxLib.LibRenameItem");
             select({"/clips/news.mxf", "/clips/radio.wav"});
             click_answering(LIBRARY_UI_BUTTON_MOVE_ITEMS, then_told([&](GtkDialog *d) {
                 GtkTreeView *tree = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
                 EXPECT_TRUE(library_rows_select(tree, {"/empty"}));
             }), GTK_RESPONSE_ACCEPT);
         },
         "The move of /clips/news.mxf into /empty was refused by the server (-5: Input/output "
         "error).\nThe move of /clips/radio.wav into /empty was refused by the server (-5: "
         "Input/output error)."},
        {"delete of three, one gone meanwhile", [&] {
             select({"/clips/news.mxf", "/clips/radio.wav", "/clips/sport/goal.mxf"});
             // radio.wav is removed between the selection and the press, so its delete is not sent
             // and the box names it; the other two are still deleted.
             sim().lock()->library.folders["/clips"].items.erase("radio.wav");
             click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, then_told(nullptr), GTK_RESPONSE_OK);
         },
         "The deletion of /clips/radio.wav was not sent: it is no longer in the library as it was "
         "shown (renamed, moved, changed or deleted meanwhile)."},
        {"find", [&] {
             refuse("VeltroxLib.LibSearchItem");
             gtk_entry_set_text(GTK_ENTRY(lib_.ui[LIBRARY_UI_SEARCH]), "news");
             // Find asks no question, so the box's responder is armed before the click.
             told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
             click(LIBRARY_UI_BUTTON_FIND);
         },
         "The search for \"news\" was refused by the server (-5: Input/output error)."},
    };
    for (const auto &p : presses) {
        SCOPED_TRACE(p.what);
        stderr_capture err;
        told.reset();
        p.press(); /* returns once its one box is answered */
        ASSERT_TRUE(told && gui_responder_wait(told));
        EXPECT_EQ(told->title, "Library");
        // The text must start with the expected message followed by a newline.
        EXPECT_EQ(told->text.rfind(p.text + "\n", 0), 0u) << told->text;
        sim().clear_overrides();
    }
    auto w = sim().lock();
    // news.mxf survived the refused rename and move, and went with goal.mxf in the delete of
    // three.
    EXPECT_TRUE(w->library.find_item("/clips/news.mxf") == nullptr) << "the other two went";
    EXPECT_TRUE(w->library.find_item("/clips/sport/goal.mxf") == nullptr);
}

/* A move the library leaves unanswered past the call time-out: one call,
 * no more sent, and the silent library told. */
TEST_F(LibraryOps, AMoveTheLibraryDoesNotAnswerIsToldAndStops)
{
    open();
    // lib_.host is set because the box about a library that does not answer names the host and
    // port.
    strlcpy(lib_.host, hostport(), sizeof(lib_.host));
    select({"/clips/news.mxf", "/clips/radio.wav"});
    int items_cnt = 0;
    veltrox_lib_item_t *items = library_get_selected_items(&lib_, &items_cnt);
    ASSERT_EQ(items_cnt, 2);
    // The server holds every rename without answering, so the first call runs into the 1-second
    // time-out set below.
    sim().hold("VeltroxLib.LibRenameItem");
    {
        call_timeout_scope short_calls(1000);
        hang_guard guard("a move to a silent library", 20000);
        library_move_items_into(&lib_, "/empty", NULL, 0, items, items_cnt);
    }
    free(items);
    EXPECT_TRUE(gui_pump_until([&] { return !silent_box_text().empty(); }, 5000));
    EXPECT_EQ(silent_box_text(), "Library " + std::string(hostport()) + " is not answering");
    // Only one rename went out: the press stops at the first call with no answer instead of
    // sending the second.
    EXPECT_EQ(calls("VeltroxLib.LibRenameItem").size(), 1u);
    silent_box_close();
    sim().release("VeltroxLib.LibRenameItem");
}

} // namespace

namespace {

/* A folder whose path leaves room for a 17-byte name and no more: its
 * "keep_this_clip_ok" ends exactly at the records' 259 bytes, a longer name
 * sharing those bytes does not fit. */
const std::string deep_folder = "/" + std::string(240, 'f');
// The deep folder is 241 bytes, so with "/" and the 17-byte name at_limit is exactly 259 bytes;
// over_limit adds 10 more, making 269.
const std::string at_limit = deep_folder + "/keep_this_clip_ok";
const std::string over_limit = at_limit + "_DELETE_ME";

// Adds an item that fits, an item that does not fit and a folder that does not fit, all in the
// same deep folder.
class LibraryTooLong : public LibraryOps {
protected:
    void SetUp() override
    {
        LibraryOps::SetUp();
        auto w = sim().lock();
        w->library.add_item(at_limit, 1);
        w->library.add_item(over_limit, 1);
        w->library.add_folder(over_limit + "_folder");
    }

    /* Selects the child of the deep folder whose NAME cell reads title. */
    void select_titled(const std::string &title)
    {
        // Rows whose path does not fit are found by the title the tree shows, with its mark
        // appended, so selection goes by title instead of by path.
        GtkTreeIter parent, child;
        ASSERT_TRUE(library_rows_find(view(), deep_folder, &parent));
        if (!library_rows_expanded(view(), &parent)) {
            ASSERT_TRUE(library_rows_expand(view(), &parent));
        }
        bool found = false;
        // Walks the deep folder's children in the model and stops at the first whose title
        // matches.
        for (bool more = gtk_tree_model_iter_children(model(), &child, &parent); more;
             more = gtk_tree_model_iter_next(model(), &child)) {
            gchar *text = NULL;
            gtk_tree_model_get(model(), &child, LIBRARY_COLUMN_TITLE, &text, -1);
            found = text && title == text;
            g_free(text);
            if (found)
                break;
        }
        ASSERT_TRUE(found) << title;
        GtkTreeSelection *sel = gtk_tree_view_get_selection(view());
        // Exactly one row is selected, the one that was found.
        gtk_tree_selection_unselect_all(sel);
        gtk_tree_selection_select_iter(sel, &child);
    }
};

TEST_F(LibraryTooLong, ARowWhosePathDoesNotFitIsShownMarkedAndNeverActedOn)
{
    open();
    GtkTreeIter parent;
    ASSERT_TRUE(library_rows_find(view(), deep_folder, &parent));
    ASSERT_TRUE(library_rows_expand(view(), &parent));
    // The rows that do not fit are still listed, with " (path too long)" after their names; the
    // row that fits is listed plain.
    EXPECT_EQ(library_rows_child_titles(model(), &parent),
              (std::vector<std::string>{"keep_this_clip_ok_DELETE_ME_folder (path too long)",
                                        "keep_this_clip_ok",
                                        "keep_this_clip_ok_DELETE_ME (path too long)"}));

    // None of these calls may reach the server for a row that does not fit, not even a listing of
    // the marked folder.
    const char *acting[] = {"VeltroxLib.LibDeleteItem", "VeltroxLib.LibDeleteDir",
                            "VeltroxLib.LibRenameItem", "VeltroxLib.LibCreateDir",
                            "VeltroxLib.LibListItems", "VeltroxLib.LibListDirs"};
    const struct {
        const char *what;
        const char *title;
        int slot; /* -1: activated with a double click's signal */
    } cases[] = {
        {"delete", "keep_this_clip_ok_DELETE_ME (path too long)", LIBRARY_UI_BUTTON_DELETE_ITEMS},
        {"rename", "keep_this_clip_ok_DELETE_ME (path too long)", LIBRARY_UI_BUTTON_RENAME_ITEM},
        {"move", "keep_this_clip_ok_DELETE_ME (path too long)", LIBRARY_UI_BUTTON_MOVE_ITEMS},
        {"create beside", "keep_this_clip_ok_DELETE_ME (path too long)",
         LIBRARY_UI_BUTTON_CREATE_DIR},
        {"create inside", "keep_this_clip_ok_DELETE_ME_folder (path too long)",
         LIBRARY_UI_BUTTON_CREATE_DIR},
        {"delete folder", "keep_this_clip_ok_DELETE_ME_folder (path too long)",
         LIBRARY_UI_BUTTON_DELETE_ITEMS},
        {"cue", "keep_this_clip_ok_DELETE_ME (path too long)", -1},
        {"open folder", "keep_this_clip_ok_DELETE_ME_folder (path too long)", -1},
    };
    int activated = 0;
    // The activation callback counts the times a row is passed on; the count must stay 0 for
    // marked rows.
    lib_.row_activated_cb.proc = [](library_t *, veltrox_lib_item_t *, veltrox_lib_subclip_t *,
                                    void *data) { ++*(int *)data; };
    lib_.row_activated_cb.data = &activated;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        select_titled(c.title);
        sim().clear_calls();
        stderr_capture err;
        auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
        if (c.slot >= 0) {
            click(c.slot);
        } else {
            GList *rows = gtk_tree_selection_get_selected_rows(
                gtk_tree_view_get_selection(view()), NULL);
            ASSERT_TRUE(rows);
            // The activation signal is emitted on the first column, as a double click would emit
            // it.
            gtk_tree_view_row_activated(view(), (GtkTreePath *)rows->data,
                                        gtk_tree_view_get_column(view(), 0));
            g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
        }
        ASSERT_TRUE(gui_responder_wait(box));
        EXPECT_EQ(box->title, "Library");
        EXPECT_NE(box->text.find("keep_this_clip_ok_DELETE_ME"), std::string::npos) << box->text;
        gui_pump(50);
        for (const char *method : acting)
            EXPECT_TRUE(calls(method).empty()) << method;
        // Each refusal is also logged with a line containing "too long, refused".
        EXPECT_NE(err.take().find("too long, refused"), std::string::npos);
    }
    EXPECT_EQ(activated, 0);

    /* The name that just fits is acted on, and only it. */
    sim().clear_calls();
    // The row that just fits is deleted by its full path, and the one past the limit is still in
    // the library.
    select_titled("keep_this_clip_ok");
    click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_OK);
    EXPECT_EQ(sent("VeltroxLib.LibDeleteItem"),
              std::vector<std::string>{"string:\"" + at_limit + "\""});
    auto w = sim().lock();
    EXPECT_EQ(w->library.find_item(at_limit), nullptr);
    EXPECT_NE(w->library.find_item(over_limit), nullptr);
}

} // namespace

namespace {

/* A press over many objects on a library that answers late: the window's
 * loop keeps running while a call is outstanding, the progress shows how
 * far the press has come, a second press or a close meanwhile acts on
 * nothing, and the calls are those of the selection, in its order, each
 * object looked for first as before. */
class LibraryLongPress : public LibraryOps {
protected:
    // Selects three items and notes their paths in selection order. While the method's call is
    // outstanding, the watch clicks delete again, asks the window to close and pumps the loop. The
    // window must survive, the second press must ask nothing, and the progress must read "title: 0
    // of 3".
    void check(const char *method, const char *title, const std::function<void()> &press)
    {
        open();
        select({"/clips/news.mxf", "/clips/radio.wav", "/clips/sport/goal.mxf"});
        int n = 0;
        veltrox_lib_item_t *items = library_get_selected_items(&lib_, &n);
        ASSERT_EQ(n, 3);
        std::vector<std::string> expected;
        for (int k = 0; k < n; k++)
            expected.push_back(std::string("string:\"") + items[k].full + "\"");
        // The move press passes the selected items through these members.
        items_ = items;
        items_cnt_ = n;

        int second_press_questions = -1;
        GtkWidget *alive = window_;
        // The weak pointer becomes null if the window is destroyed, so the test can see whether
        // the close during the press took it down.
        g_object_add_weak_pointer(G_OBJECT(alive), (gpointer *)&alive);
        {
            long_press_watch watch(sim(), method, [&] {
                dialog_watch questions;
                gui_click(lib_.ui[LIBRARY_UI_BUTTON_DELETE_ITEMS]);
                gui_request_close(window_);
                gui_pump(50);
                second_press_questions = questions.seen;
            });
            press();
            EXPECT_TRUE(watch.seen()) << "the window stood still while a call was outstanding";
            EXPECT_EQ(watch.text(), std::string(title) + ": 0 of 3");
            EXPECT_EQ(watch.title(), title);
        }
        EXPECT_EQ(second_press_questions, 0) << "a press during the first one acted";
        EXPECT_NE(alive, nullptr) << "a close during the press took the window down";
        if (alive)
            g_object_remove_weak_pointer(G_OBJECT(alive), (gpointer *)&alive);
        window_ = alive;
        // The progress window is gone once the press has ended.
        EXPECT_EQ(long_press_window(), nullptr);
        std::vector<std::string> first_params;
        // Takes the first parameter of each call, the object's path, and compares them in
        // selection order.
        for (const std::string &s : sent(method))
            first_params.push_back(s.substr(0, s.find(' ')));
        EXPECT_EQ(first_params, expected);
        // Each of the three objects was looked up once before it was acted on.
        EXPECT_EQ(calls("VeltroxLib.LibMetaItem").size(), 3u);
        free(items);
    }

    veltrox_lib_item_t *items_ = nullptr;
    int items_cnt_ = 0;
};

TEST_F(LibraryLongPress, ADeleteOfManyKeepsTheWindowRunningAndShowsHowFarItHasCome)
{
    check("VeltroxLib.LibDeleteItem", "Deleting library items", [&] {
        click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_OK);
    });
    // news.mxf is gone from /clips once the delete press has finished.
    EXPECT_EQ(sim().lock()->library.folders["/clips"].items.count("news.mxf"), 0u);
}

TEST_F(LibraryLongPress, AMoveOfManyKeepsTheWindowRunningAndShowsHowFarItHasCome)
{
    check("VeltroxLib.LibRenameItem", "Moving library items", [&] {
        hang_guard guard("a move of many items", 20000);
        library_move_items_into(&lib_, "/empty", NULL, 0, items_, items_cnt_);
    });
    // news.mxf now stands in /empty once the move has finished.
    EXPECT_EQ(sim().lock()->library.folders["/empty"].items.count("news.mxf"), 1u);
}

} // namespace
