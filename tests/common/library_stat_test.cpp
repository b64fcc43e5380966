/*
 * Tests the library's change polling: library_stat_notify fetches the amend state from the
 * simulator, or library_stat_notify_data takes a crafted one, applies the listed changes to the
 * clips tree of a browser shown in its own window, reports each entry to the registered callbacks
 * and sets the space gauge. The fixture seeds the simulator's library, builds the browser and
 * inits the library against the simulator's url. Helpers find rows by full path, read child titles
 * and pump the GTK loop until reloads settle. The first poll after init only takes the index, so
 * feed-based tests sync at index 1 before feeding changes.
 */
#include "common/library/library_icons.h"
#include "common/library/library_private.h"
#include "common/library/library_stat.h"
#include "common/library/library_ui.h"

#include "tests/support/gui_harness.h"
#include "tests/support/library_rows.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using strings = std::vector<std::string>;

/* A state in one heap block, as the client hands it; entries newest first. */
veltrox_lib_state_t *state_of(int64_t idx, const strings &entries, int64_t total = 1000,
                              int64_t free_space = 250)
{
    // One allocation holds the header and the entry array behind it; calloc leaves every field not
    // set below at zero.
    size_t size = sizeof(veltrox_lib_state_t) + entries.size() * sizeof(veltrox_lib_amend_entry_t);
    auto *st = (veltrox_lib_state_t *)calloc(1, size);
    st->total_space = total;
    st->free_space = free_space;
    st->amend_idx = idx;
    st->amend_list_len = (int)entries.size();
    // The entries live in the same block, just past the header, so the single free() in feed
    // releases both.
    st->amend_list_data = (veltrox_lib_amend_entry_t *)(st + 1);
    for (size_t k = 0; k < entries.size(); k++)
        strlcpy(st->amend_list_data[k], entries[k].c_str(), sizeof(veltrox_lib_amend_entry_t));
    return st;
}

/* What one registered callback saw: "NULL" for the poll's own call. */
struct seen {
    // The three vectors run in parallel, one element per callback call, in call order.
    strings entries;
    std::vector<int> gtk_flags;
    std::vector<std::thread::id> threads;
};

// The cookie is the seen record passed to library_stat_notify_add; a null entry is stored as
// "NULL" so the poll's own call is told apart from the entries.
void record(library_t *, veltrox_lib_state_t *state, int f_gtk_thread, void *cookie, char *entry)
{
    auto *s = (seen *)cookie;
    s->entries.push_back(entry ? entry : "NULL");
    s->gtk_flags.push_back(f_gtk_thread);
    s->threads.push_back(std::this_thread::get_id());
}

// Each test gets a browser over a library holding /clips with news.mxf, radio.wav and the folder
// sport (goal.mxf), plus the empty folder /empty.
class LibraryStat : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        gui_harness_init();
        auto w = sim().lock();
        w->library.add_item("/clips/news.mxf");
        w->library.add_item("/clips/radio.wav");
        w->library.add_item("/clips/sport/goal.mxf");
        w->library.add_folder("/empty");

        GtkWidget *tree = NULL, *bar = NULL;
        // Thumbnails stay off so polls make no thumbnail calls; the one thumbnail test turns them
        // back on.
        lib_.f_no_thumbs = 1;
        library_ui_create_browser(&lib_, NULL, &tree, &bar);
        GtkWidget *box = gtk_vbox_new(FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), tree, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window_), 600, 400);
        gtk_container_add(GTK_CONTAINER(window_), box);
        gtk_widget_show_all(window_);
        // The url must be set before library_init, which connects to it.
        strlcpy(lib_.url, url(), sizeof(lib_.url));
        ASSERT_EQ(library_init(&lib_), 0);
    }

    void TearDown() override
    {
        // The library is released while the window still exists, and its icons only after the
        // window is destroyed; gui_drain runs before the simulator is torn down.
        library_release(&lib_);
        gtk_widget_destroy(window_);
        library_icons_release(&lib_);
        gui_drain();
        SimTest::TearDown();
    }

    GtkTreeView *view() { return GTK_TREE_VIEW(lib_.ui[LIBRARY_UI_CLIPS_TREE]); }
    GtkTreeModel *model() { return gtk_tree_view_get_model(view()); }

    // True only for rows present in the tree model, not for paths that merely exist in the
    // simulator.
    bool loaded(const std::string &full)
    {
        GtkTreeIter it;
        return library_rows_find_loaded(view(), full, &it);
    }

    // Asserts the row exists and expands it only when it is not already expanded.
    void expand(const std::string &full)
    {
        GtkTreeIter it;
        ASSERT_TRUE(library_rows_find(view(), full, &it)) << full;
        if (!library_rows_expanded(view(), &it)) {
            ASSERT_TRUE(library_rows_expand(view(), &it)) << full;
        }
    }

    // A missing row yields "(no row)", which differs from every expected list, the empty one
    // included.
    strings children(const std::string &full)
    {
        GtkTreeIter it;
        if (!library_rows_find_loaded(view(), full, &it))
            return {"(no row)"};
        return library_rows_child_titles(model(), &it);
    }

    // Uses a non-fatal check, so a missing row returns a zeroed iterator and the test goes on.
    GtkTreeIter loaded_row(const std::string &full)
    {
        GtkTreeIter it = {};
        EXPECT_TRUE(library_rows_find_loaded(view(), full, &it)) << full;
        return it;
    }

    /* The records, and the thumbnails they show, of a folder's item rows. */
    std::vector<std::pair<void *, GdkPixbuf *>> item_rows(const std::string &full)
    {
        // Rows without item data, such as folder rows, are left out; each pair keeps the item
        // pointer and the thumbnail pointer for identity checks.
        std::vector<std::pair<void *, GdkPixbuf *>> out;
        GtkTreeIter parent = loaded_row(full), it;
        for (bool more = gtk_tree_model_iter_children(model(), &it, &parent); more;
             more = gtk_tree_model_iter_next(model(), &it)) {
            gpointer item = NULL;
            GdkPixbuf *thumb = NULL;
            gtk_tree_model_get(model(), &it, LIBRARY_COLUMN_ITEM_DATA, &item, LIBRARY_COLUMN_THUMB,
                               &thumb, -1);
            // gtk_tree_model_get adds a reference, dropped at once; the pointer stays valid
            // because the row holds its own.
            if (thumb)
                g_object_unref(thumb); /* the row keeps its own */
            if (item)
                out.emplace_back(item, thumb);
        }
        return out;
    }

    // False while any item row has no thumbnail or still shows the generic clip icon; true for a
    // folder without item rows.
    bool thumbs_in(const std::string &full)
    {
        for (auto &r : item_rows(full))
            if (!r.second || r.second == lib_.icons[LIBRARY_ICON_CLIP])
                return false;
        return true;
    }

    strings selected()
    {
        strings out;
        // The returned paths are owned by the caller and freed with their list below.
        GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view()), NULL);
        for (GList *r = rows; r; r = r->next) {
            GtkTreeIter it;
            if (gtk_tree_model_get_iter(model(), &it, (GtkTreePath *)r->data))
                out.push_back(library_rows_full(model(), &it));
        }
        g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
        return out;
    }

    /* The children of a row once the reloads on their way have come in. */
    strings children_settled(const std::string &full, const strings &want)
    {
        // The pump's timeout result is ignored on purpose: the caller compares the returned list,
        // so a timeout shows what the tree actually holds.
        gui_pump_until([&] { return children(full) == want; }, 10000);
        return children(full);
    }

    /* Feeds a crafted state; the first poll (index 1) only syncs. */
    void feed(int64_t idx, const strings &entries)
    {
        veltrox_lib_state_t *st = state_of(idx, entries);
        EXPECT_EQ(library_stat_notify_data(&lib_, st, 1), 0);
        free(st);
    }

    // Index 1 with no entries: right after init this is the first poll, which only takes the
    // index.
    void sync() { feed(1, {}); }

    library_t lib_ = {};
    GtkWidget *window_ = nullptr;
};

// Two callbacks take slots 0 and 1; the first poll calls each once with a null entry and the GTK
// flag, applies nothing although the simulator has a pending '&' change, adopts the simulator's
// index, and asks LibState with 128 as its first parameter.
TEST_F(LibraryStat, FirstPollAppliesNothingAndCallsEachCallbackOnce)
{
    expand("/");
    {
        auto w = sim().lock();
        w->library.add_folder("/x");
        w->library.push_amend('&', "/x");
    }
    seen a, b;
    ASSERT_EQ(library_stat_notify_add(&lib_, record, &a), 0);
    ASSERT_EQ(library_stat_notify_add(&lib_, record, &b), 1);

    EXPECT_EQ(library_stat_notify(&lib_, 1), 0);
    EXPECT_EQ(a.entries, strings{"NULL"});
    EXPECT_EQ(b.entries, strings{"NULL"});
    EXPECT_EQ(a.gtk_flags, std::vector<int>{1});
    EXPECT_FALSE(loaded("/x")) << "the first poll only takes the index";
    EXPECT_EQ(lib_.amend_idx, sim().lock()->library.amend_idx);
    EXPECT_EQ(params_of("VeltroxLib.LibState").at(0).i, 128);
}

// The simulator lists entries newest first, yet callbacks see them oldest first, after the poll's
// own null call.
TEST_F(LibraryStat, NewEntriesAppliedAndReportedOldestFirst)
{
    expand("/clips");
    seen s;
    library_stat_notify_add(&lib_, record, &s);
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
    {
        auto w = sim().lock();
        w->library.add_folder("/x");
        w->library.push_amend('&', "/x");
        w->library.add_item("/clips/late.mxf");
        w->library.push_amend('+', "/clips/late.mxf");
        w->library.folders["/clips"].items.erase("radio.wav");
        w->library.push_amend('-', "/clips/radio.wav");
    }
    s.entries.clear();
    EXPECT_EQ(library_stat_notify(&lib_, 1), 0);
    EXPECT_EQ(s.entries, (strings{"NULL", "&/x", "+/clips/late.mxf", "-/clips/radio.wav"}));
    EXPECT_EQ(children("/"), (strings{"clips", "empty", "x"}));
    strings want = {"sport", "late.mxf", "news.mxf"};
    // The '+' and '-' changes in /clips arrive through a reload, so the list is read once it
    // settles; folders sort before clips.
    EXPECT_EQ(children_settled("/clips", want), want);
}

// The index going from 50 to 3 is taken as a restart: the listed entries are not applied, only the
// new index is kept.
TEST_F(LibraryStat, IndexGoingDownResyncsWithoutApplying)
{
    expand("/");
    seen s;
    library_stat_notify_add(&lib_, record, &s);
    feed(50, {});
    feed(3, {"&/x", "&/y"}); /* a restarted server */
    EXPECT_EQ(lib_.amend_idx, 3);
    EXPECT_FALSE(loaded("/x"));
    EXPECT_FALSE(loaded("/y"));
    /* The open root lists again after the restart; then the next change. */
    ASSERT_TRUE(gui_pump_until([&] { return !library_row_loading(&lib_, &lib_.root_dir); }, 10000));
    // From index 3 to 4 only one change is new, so only the newest entry, "&/z", applies; each of
    // the three polls also made its own null call.
    feed(4, {"&/z", "&/x"});
    EXPECT_TRUE(loaded("/z"));
    EXPECT_FALSE(loaded("/x")) << "only the change since index 3";
    EXPECT_EQ(s.entries, (strings{"NULL", "NULL", "NULL", "&/z"}));
}

/* A library restarted with fewer clips: its index goes back, and every
 * open folder lists again, so the rows it no longer holds leave the tree
 * and the ones it holds keep their rows and expansion. */
TEST_F(LibraryStat, ARestartedLibraryWithFewerClipsTakesTheGoneRowsOut)
{
    {
        auto w = sim().lock();
        w->library.add_item("/extra.mxf");
        w->library.add_item("/Zeta.mov");
        w->library.add_item("/clips/intro.mxf");
        w->library.add_item("/gone/deep.mxf");
        // The first poll below adopts index 40 so that the later index 2 counts as going back.
        w->library.amend_idx = 40;
    }
    expand("/clips/sport");
    expand("/gone");
    // Folders come first, then clips in byte order, which puts "Zeta.mov" before "extra.mxf".
    ASSERT_EQ(children("/"), (strings{"clips", "empty", "gone", "Zeta.mov", "extra.mxf"}));
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
    {
        auto w = sim().lock();
        w->library.amend_idx = 2;
        w->library.amend.clear();
        w->library.folders["/"].items.erase("extra.mxf");
        w->library.folders["/"].items.erase("Zeta.mov");
        w->library.folders["/clips"].items.erase("intro.mxf");
        w->library.folders.erase("/gone");
    }
    stderr_capture err;
    EXPECT_EQ(library_stat_notify(&lib_, 1), 0);
    strings root = {"clips", "empty"}, clips = {"sport", "news.mxf", "radio.wav"};
    EXPECT_EQ(children_settled("/", root), root);
    EXPECT_EQ(children_settled("/clips", clips), clips);
    GtkTreeIter sport = loaded_row("/clips/sport");
    // The folder kept by the restarted library keeps its expansion while /gone leaves the tree.
    EXPECT_TRUE(library_rows_expanded(view(), &sport));
    EXPECT_EQ(children("/clips/sport"), strings{"goal.mxf"});
    // The going-back line is written once per such poll, naming both indexes.
    EXPECT_EQ(count_of(err.take(), "library_stat_notify: the amend index went back from 40 to 2: "
                                   "reloading the open folders\n"),
              1);
    EXPECT_EQ(lib_.amend_idx, 2);
}

/* A server whose index starts at 0 is polled like any other: its first
 * change is not mistaken for the first poll. */
TEST_F(LibraryStat, ServerStartingAtIndexZeroLosesNothing)
{
    // Index 0 is polled like any other: the first-poll state lives in lib_.f_amend_polled, so the
    // step from 0 to 1 applies one entry.
    expand("/");
    feed(0, {});
    feed(1, {"&/x"});
    EXPECT_TRUE(loaded("/x"));
}

TEST_F(LibraryStat, AddFolderByRootState)
{
    struct {
        const char *name;
        bool expand_root;
        bool empty_library;
        // A root that is collapsed, or expanded but without children, shows a single placeholder
        // child with an empty title instead of the new folder.
        strings root_children; /* "" is a placeholder */
    } cases[] = {
        {"expanded", true, false, {"clips", "empty", "x"}},
        {"childless", true, true, {""}},
        {"collapsed", false, false, {""}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh init, and clearing f_amend_polled makes sync() the first
        // poll again.
        library_release(&lib_);
        lib_.f_amend_polled = 0;
        if (c.empty_library) {
            auto w = sim().lock();
            // operator[] recreates "/" as an empty folder, so the library holds nothing.
            w->library.folders.clear();
            w->library.folders["/"];
        }
        ASSERT_EQ(library_init(&lib_), 0);
        if (c.expand_root) {
            expand("/");
            if (c.empty_library) {
                ASSERT_TRUE(children("/").empty());
            }
        }
        // Index 1 then 2: exactly one new entry, "&/x".
        sync();
        feed(2, {"&/x"});
        EXPECT_EQ(children("/"), c.root_children);
    }
}

TEST_F(LibraryStat, RemovalsTakeLoadedRowsOnly)
{
    expand("/clips");
    sync();
    // From index 1 to 4 all three entries are new; goal.mxf sits in a folder never expanded, so
    // that folder keeps its placeholder.
    feed(4, {"-/clips/news.mxf", "-/clips/sport/goal.mxf", "^/empty"});
    EXPECT_FALSE(loaded("/clips/news.mxf"));
    EXPECT_FALSE(loaded("/empty"));
    EXPECT_EQ(children("/clips/sport"), strings{""}) << "not loaded: left to its expansion";
    EXPECT_EQ(children("/clips"), (strings{"sport", "radio.wav"}));
}

// news.mxf is removed with no entry for it, so its disappearing shows the '+' change reloading
// /clips from the simulator rather than adding one row.
TEST_F(LibraryStat, ReloadKeepsFoldersExpanded)
{
    expand("/clips/sport");
    {
        auto w = sim().lock();
        w->library.add_item("/clips/late.mxf");
        w->library.folders["/clips"].items.erase("news.mxf");
    }
    sync();
    feed(2, {"+/clips/late.mxf"});
    strings want = {"sport", "late.mxf", "radio.wav"};
    EXPECT_EQ(children_settled("/clips", want), want);
    GtkTreeIter sport;
    ASSERT_TRUE(library_rows_find_loaded(view(), "/clips/sport", &sport));
    // The reload of /clips leaves the open subfolder expanded with its children listed.
    EXPECT_TRUE(library_rows_expanded(view(), &sport));
    EXPECT_EQ(children("/clips/sport"), strings{"goal.mxf"});
}

TEST_F(LibraryStat, BadEntries)
{
    expand("/clips");
    {
        auto w = sim().lock();
        w->library.add_item("/clips/late.mxf");
        w->library.add_item("/z/in.mxf");
    }
    seen s;
    library_stat_notify_add(&lib_, record, &s);
    sync();
    /* Newest first: a new folder z under the shown root, a change inside it
     * (z had no children: it gets an expander), an entry without "/"
     * (counted, skipped), an unknown operation (its folder reloads), a
     * removal of a path naming no row, and an empty entry. */
    feed(7, {"*/z/in.mxf", "&/z", "+noslash", "?/clips/late.mxf", "-/nowhere/x", ""});
    // Two null calls come first, one for sync() and one for this poll; the four entries that
    // follow are oldest first.
    EXPECT_EQ(s.entries, (strings{"NULL", "NULL", "-/nowhere/x", "?/clips/late.mxf", "&/z",
                                  "*/z/in.mxf"}));
    strings want = {"sport", "late.mxf", "news.mxf", "radio.wav"};
    EXPECT_EQ(children_settled("/clips", want), want);
    // The '*' change inside /z gives the new, childless folder a placeholder child rather than a
    // loaded row.
    EXPECT_EQ(children("/z"), strings{""});
    EXPECT_EQ(lib_.amend_idx, 7);

    /* More changes than the list holds: the listed ones apply, and the open
     * folders list again for the ones lost. */
    {
        auto w = sim().lock();
        w->library.add_folder("/a");
        w->library.add_folder("/b");
        w->library.add_item("/clips/lost.mxf");
    }
    // From index 7 to 107 there were 100 changes but only two are listed; those apply, and
    // lost.mxf reaches /clips only through the reload of the open folders.
    feed(107, {"&/b", "&/a"});
    EXPECT_TRUE(loaded("/a"));
    EXPECT_TRUE(loaded("/b"));
    want = {"sport", "late.mxf", "lost.mxf", "news.mxf", "radio.wav"};
    EXPECT_EQ(children_settled("/clips", want), want);
    EXPECT_TRUE(loaded("/a"));
    EXPECT_TRUE(loaded("/b"));
}

/* One new clip in an open folder: one thumbnail call, for it; the other
 * rows keep their records, thumbnails, selection and expansion. */
TEST_F(LibraryStat, OneNewClipFetchesOneThumbnailAndLeavesTheOtherRows)
{
    // Thumbnails are switched on for this test only; it waits until both open folders show real
    // thumbnails.
    lib_.f_no_thumbs = 0;
    expand("/clips/sport");
    ASSERT_TRUE(gui_pump_until([&] { return thumbs_in("/clips") && thumbs_in("/clips/sport"); },
                               10000));
    ASSERT_TRUE(library_rows_select(view(), {"/clips/news.mxf", "/clips/radio.wav"}));
    auto before = item_rows("/clips");
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
    {
        auto w = sim().lock();
        w->library.add_item("/clips/late.mxf");
        w->library.push_amend('+', "/clips/late.mxf");
    }
    // Clearing the recorded calls makes every thumbnail call counted below one caused by this
    // poll.
    sim().clear_calls();

    EXPECT_EQ(library_stat_notify(&lib_, 1), 0);
    EXPECT_TRUE(gui_pump_until([&] { return loaded("/clips/late.mxf") && thumbs_in("/clips"); },
                               10000));
    // A short extra pump gives any further thumbnail call time to be recorded.
    gui_pump(300); /* room for any further call to show */
    std::vector<sim::call> thumbs = sim().calls("VeltroxLib.LibThumbItem");
    ASSERT_EQ(thumbs.size(), 1u);
    EXPECT_EQ(thumbs[0].params.at(0).s, "/clips/late.mxf");
    EXPECT_EQ(children("/clips"), (strings{"sport", "late.mxf", "news.mxf", "radio.wav"}));
    auto after = item_rows("/clips");
    ASSERT_EQ(after.size(), 3u);
    // Equal pairs mean the old rows were kept, not rebuilt: the same item records and the same
    // thumbnails.
    EXPECT_EQ(after[1], before[0]) << "news.mxf: the same record and thumbnail";
    EXPECT_EQ(after[2], before[1]) << "radio.wav: the same record and thumbnail";
    EXPECT_EQ(selected(), (strings{"/clips/news.mxf", "/clips/radio.wav"}));
    GtkTreeIter sport = loaded_row("/clips/sport");
    EXPECT_TRUE(library_rows_expanded(view(), &sport));
    EXPECT_EQ(children("/clips/sport"), strings{"goal.mxf"});
}

/* More changes between two polls than the list holds: the changes lost
 * with the older entries still reach every open folder, and a line says
 * so; a burst the list holds whole is applied entry by entry. */
TEST_F(LibraryStat, AnOverflowedListReloadsEveryOpenFolder)
{
    struct {
        int changes;
        bool overflowed;
    } cases[] = {{129, true}, {128, false}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.changes);
        library_release(&lib_);
        // Each case starts from a fresh init whose first poll only takes the index.
        lib_.f_amend_polled = 0;
        ASSERT_EQ(library_init(&lib_), 0);
        expand("/clips/sport");
        ASSERT_TRUE(library_rows_select(view(), {"/clips/news.mxf"}));
        ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
        std::string tag = std::to_string(c.changes);
        {
            /* The two oldest changes touch open folders; the rest fill a
             * folder that is not open. */
            auto w = sim().lock();
            w->library.add_folder("/clips/new_" + tag);
            w->library.push_amend('&', "/clips/new_" + tag);
            w->library.add_item("/clips/sport/late_" + tag + ".mxf");
            w->library.push_amend('+', "/clips/sport/late_" + tag + ".mxf");
            // The changes beyond the first two go to /closed, a folder never opened, so they
            // affect no loaded row.
            for (int k = 2; k < c.changes; k++) {
                std::string full = "/closed/c" + tag + "_" + std::to_string(k);
                w->library.add_item(full);
                w->library.push_amend('+', full);
            }
        }
        sim().clear_calls();
        stderr_capture err;
        EXPECT_EQ(library_stat_notify(&lib_, 1), 0);
        EXPECT_TRUE(gui_pump_until([&] {
            return loaded("/clips/new_" + tag) && loaded("/clips/sport/late_" + tag + ".mxf");
        }, 10000));
        gui_pump(300);
        std::string lines = err.take();
        EXPECT_EQ(count_of(lines, "library_stat_notify: " + tag +
                                      " changes since the last poll, 128 listed: reloading the "
                                      "open folders\n"),
                  c.overflowed ? 1 : 0)
            << lines;
        // Only an overflow lists folders again, once for each of the three open folders; applying
        // entries one by one calls LibListDirs not at all.
        EXPECT_EQ(sim().calls("VeltroxLib.LibListDirs").size(), c.overflowed ? 3u : 0u)
            << "the open folders: /, /clips, /clips/sport";
        EXPECT_EQ(selected(), strings{"/clips/news.mxf"});
        GtkTreeIter sport = loaded_row("/clips/sport");
        EXPECT_TRUE(library_rows_expanded(view(), &sport));
    }
}

/* A library server that stops answering: one line when the polls start
 * failing, one when they fail another way, one when it answers again. */
TEST_F(LibraryStat, RepeatedPollFailuresWriteOneLine)
{
    struct {
        const char *name;
        std::function<void()> fail;
        const char *line; /* of the failure */
    } cases[] = {
        {"refused", [&] { strlcpy(lib_.url, "http://127.0.0.1:1/RPC2", sizeof(lib_.url)); },
         "veltrox_lib_state: xmlrpc_client_callX(http://127.0.0.1:1/RPC2, VeltroxLib.LibState) "
         "failed: "},
        {"fault", [&] { sim().fault("VeltroxLib.LibState", 7, "disk gone"); },
         "VeltroxLib.LibState) failed: RPC failed at server.  disk gone (7)\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a successful poll, so the failures that follow begin a new run.
        ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
        stderr_capture err;
        c.fail();
        // Six failures of the same kind write a single line.
        for (int k = 0; k < 6; k++)
            EXPECT_LT(library_stat_notify(&lib_, 1), 0);
        std::string lines = err.take();
        EXPECT_EQ(count_of(lines, "\n"), 1) << lines;
        EXPECT_EQ(count_of(lines, c.line), 1) << lines;

        /* Failing another way is worth a line of its own. */
        strlcpy(lib_.url, url(), sizeof(lib_.url));
        // The url is good again but the call faults with a different code and text, which writes a
        // line of its own.
        sim().fault("VeltroxLib.LibState", 9, "another way");
        EXPECT_LT(library_stat_notify(&lib_, 1), 0);
        EXPECT_LT(library_stat_notify(&lib_, 1), 0);
        lines = err.take();
        EXPECT_EQ(count_of(lines, "\n"), 1) << lines;
        EXPECT_EQ(count_of(lines, "another way (9)"), 1) << lines;

        sim().clear_overrides("VeltroxLib.LibState");
        EXPECT_EQ(library_stat_notify(&lib_, 1), 0);
        EXPECT_EQ(library_stat_notify(&lib_, 1), 0);
        // Two successful polls write one line that counts the whole run: six failures plus two,
        // eight.
        EXPECT_EQ(err.take(), "library_stat_notify: " + std::string(url()) +
                                  " answers again after 8 failed polls\n");
    }
}

TEST_F(LibraryStat, WorkerHandsTreeChangesToTheGtkThread)
{
    expand("/");
    seen s;
    library_stat_notify_add(&lib_, record, &s);
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0);
    {
        auto w = sim().lock();
        w->library.add_folder("/x");
        w->library.push_amend('&', "/x");
        // A free space of a tenth of the total means 90 percent used, the gauge frame checked
        // below.
        w->library.free_space = w->library.total_space / 10; /* 90 % used */
    }
    std::atomic<bool> done{false};
    std::atomic<int> r{1};
    // The worker polls with a flag of 0, as a poll off the GTK thread; the test thread pumps the
    // GTK loop until it is done.
    std::thread worker([&] {
        r = library_stat_notify(&lib_, 0);
        done = true;
    });
    std::thread::id worker_id = worker.get_id();
    EXPECT_TRUE(gui_pump_until([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(loaded("/x"));
    EXPECT_EQ(library_rows_gauge_frame(&lib_), 90);
    ASSERT_EQ(s.entries, (strings{"NULL", "NULL", "&/x"}));
    // The poll made on the worker reports its null call and its entry with flag 0, on the worker's
    // thread.
    EXPECT_EQ(s.gtk_flags, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(s.threads[2], worker_id);
}

TEST_F(LibraryStat, GaugeFollowsTheState)
{
    struct {
        int64_t total, free_space;
        int frame;
    } cases[] = {
        {1000, 250, 75},
        {1000, 1000, 0},
        {1000, 0, 99},
        {0, 0, 0},       /* no total: no figure, and no division by zero */
        {1000, 2000, 0}, /* free above total */
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.total);
        veltrox_lib_state_t *st = state_of(1, {}, c.total, c.free_space);
        EXPECT_EQ(library_stat_notify_data(&lib_, st, 1), 0);
        EXPECT_EQ(library_rows_gauge_frame(&lib_), c.frame);
        free(st);
    }
}

TEST_F(LibraryStat, FailedPollChangesNothing)
{
    seen s;
    library_stat_notify_add(&lib_, record, &s);
    strlcpy(lib_.url, "http://127.0.0.1:1/RPC2", sizeof(lib_.url));
    // A refused poll calls no callback and leaves last_state marked not valid.
    EXPECT_LT(library_stat_notify(&lib_, 1), 0);
    EXPECT_TRUE(s.entries.empty());
    EXPECT_EQ(library_rows_gauge_frame(&lib_), 37);
    EXPECT_FALSE(lib_.last_state.f_valid);
}

TEST_F(LibraryStat, CallbackSlots)
{
    seen s;
    // There are 64 slots, handed out in order from 0.
    for (int k = 0; k < 64; k++)
        ASSERT_EQ(library_stat_notify_add(&lib_, record, &s), k);
    // A 65th callback is refused while all slots are in use.
    EXPECT_EQ(library_stat_notify_add(&lib_, record, &s), -16);
    // Slot indexes outside 0 to 63 are refused with their own code; deleting a slot already empty
    // returns yet another.
    EXPECT_EQ(library_stat_notify_del(&lib_, 64), -14);
    EXPECT_EQ(library_stat_notify_del(&lib_, -1), -14);
    EXPECT_EQ(library_stat_notify_del(&lib_, 5), 0);
    EXPECT_EQ(library_stat_notify_del(&lib_, 5), -2);
    // A freed slot is reused: the next add takes the lowest empty slot.
    EXPECT_EQ(library_stat_notify_add(&lib_, record, &s), 5) << "the first empty slot";
}

} // namespace
