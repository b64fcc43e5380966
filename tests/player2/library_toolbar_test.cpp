// The library pane's toolbar in VeltroxPlayer2UI against the simulator: the
// buttons reach the library server and the statistics thread brings each
// change back into the tree.

#include "common/library/library.h"
#include "tests/player2/main_window_fixture.h"
#include "client/veltrox_mark.h"
#include "tests/support/library_rows.h"
#include "tests/support/call_timeout.h"
#include "tests/support/stall_meter.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fixture that seeds the library simulator with two clips and a folder before the program starts.
class LibraryToolbar : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(library_.start());
        auto w = library_.lock();
        w->library.add_item("/clips/news.mxf", 12);
        w->library.add_item("/clips/radio.wav", 3);
        w->library.add_folder("/promo");
    }

    /* One channel; the library on a simulator of its own. */
    void start_with_library() { start({"--lib=" + library_.hostport(), "--lib-no-thumbs"}); }

    library_t &lib() { return app_->lib; }
    GtkTreeView *tree() { return GTK_TREE_VIEW(lib().ui[LIBRARY_UI_CLIPS_TREE]); }

    bool loaded(const std::string &full)
    {
        GtkTreeIter it;
        return library_rows_find_loaded(tree(), full, &it);
    }

    // Arms a responder for the next dialog, clicks the toolbar button in the given slot under a 20
    // s hang guard, then checks that the responder ran; act may be null when the response alone is
    // enough.
    void click_answering(int slot, std::function<void(GtkDialog *)> act, gint response)
    {
        auto r = gui_respond_to_next_dialog(std::move(act), response);
        {
            hang_guard guard("a library toolbar button", 20000);
            gui_click(lib().ui[slot]);
        }
        EXPECT_TRUE(gui_responder_wait(r));
    }

    sim::server library_;
};

TEST_F(LibraryToolbar, ButtonsChangeTheLibraryAndTheTreeFollows)
{
    start_with_library();
    GtkTreeIter it;
    // The tree shows the library before any button is used.
    ASSERT_TRUE(library_rows_find(tree(), "/clips/radio.wav", &it));

    ASSERT_TRUE(library_rows_select(tree(), {"/clips"}));
    // The folder "late" is made under the selected /clips.
    click_answering(LIBRARY_UI_BUTTON_CREATE_DIR, [](GtkDialog *d) { gui_dialog_set_entry(d, "late"); },
                    GTK_RESPONSE_ACCEPT);
    EXPECT_TRUE(pump_until([&] { return loaded("/clips/late"); }));

    ASSERT_TRUE(library_rows_select(tree(), {"/clips/news.mxf"}));
    // The move dialog has a tree view of its own; /promo is picked in it as the destination.
    click_answering(LIBRARY_UI_BUTTON_MOVE_ITEMS, [](GtkDialog *d) {
        GtkTreeView *picker = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
        EXPECT_TRUE(library_rows_select(picker, {"/promo"}));
    }, GTK_RESPONSE_ACCEPT);
    // news.mxf leaves /clips; the Find below meets it under /promo.
    EXPECT_TRUE(pump_until([&] { return !loaded("/clips/news.mxf"); }));

    ASSERT_TRUE(library_rows_select(tree(), {"/clips/radio.wav"}));
    click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_OK);
    EXPECT_TRUE(pump_until([&] { return !loaded("/clips/radio.wav"); }));

    // "NEWS" in capitals still finds /promo/news.mxf, so the search ignores case.
    gtk_entry_set_text(GTK_ENTRY(lib().ui[LIBRARY_UI_SEARCH]), "NEWS");
    gui_click(lib().ui[LIBRARY_UI_BUTTON_FIND]);
    EXPECT_EQ(library_rows_selected(tree()), "/promo/news.mxf");
}

} // namespace

namespace {

/* A library that takes connections and never answers: the first operation
 * waits one call time-out and sends nothing after the call left unanswered;
 * Find, create, rename and delete then fail at once; the close is quick. */
TEST_F(LibraryToolbar, HungLibraryWaitsOnceThenFailsAtOnce)
{
    // Shortens the call time-out for the scope of this test.
    call_timeout_scope hang_timeout(TEST_HANG_CALL_TIMEOUT_MS);
    start_with_library();
    // Two items selected, so the deletion would take two calls.
    ASSERT_TRUE(library_rows_select(tree(), {"/clips/news.mxf", "/clips/radio.wav"}));
    // From here the library takes calls and never answers; the cleared log keeps only what the
    // test causes.
    library_.hang();
    library_.clear_calls();
    auto sent = [&] {
        size_t n = 0;
        for (const sim::call &c : library_.calls())
            n += c.method != "VeltroxLib.LibState";
        return n;
    };

    stall_meter meter;
    click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_OK);
    // The deletion may stall for one call time-out plus 500 ms of scaled slack.
    EXPECT_LE(meter.longest_ms(), TEST_HANG_CALL_TIMEOUT_MS + test_ms(500))
        << "one call time-out at most";
    // After the first call went unanswered, the second deletion was never sent.
    EXPECT_EQ(sent(), 1u) << "the second deletion was not sent";
    std::string box = "Library " + library_.hostport() + " is not answering";
    // The message box names the silent library by host and port.
    EXPECT_EQ(silent_box_text(), box);

    auto name = [](GtkDialog *d) { gui_dialog_set_entry(d, "other"); };
    const struct {
        const char *what;
        std::function<void()> act;
    } later[] = {
        {"find", [&] {
             gtk_entry_set_text(GTK_ENTRY(lib().ui[LIBRARY_UI_SEARCH]), "NEWS");
             gui_click(lib().ui[LIBRARY_UI_BUTTON_FIND]);
         }},
        {"create", [&] {
             ASSERT_TRUE(library_rows_select(tree(), {"/clips"}));
             click_answering(LIBRARY_UI_BUTTON_CREATE_DIR, name, GTK_RESPONSE_ACCEPT);
         }},
        {"rename", [&] {
             ASSERT_TRUE(library_rows_select(tree(), {"/clips/news.mxf"}));
             click_answering(LIBRARY_UI_BUTTON_RENAME_ITEM, name, GTK_RESPONSE_ACCEPT);
         }},
        {"delete", [&] { click_answering(LIBRARY_UI_BUTTON_DELETE_ITEMS, nullptr, GTK_RESPONSE_OK); }},
    };
    // Each later action must return within half a time-out, send nothing more and leave the same
    // message.
    for (const auto &l : later) {
        SCOPED_TRACE(l.what);
        meter.reset();
        l.act();
        EXPECT_LT(meter.longest_ms(), TEST_HANG_CALL_TIMEOUT_MS / 2)
            << "the marked library fails at once";
        EXPECT_EQ(sent(), 1u);
        EXPECT_EQ(silent_box_text(), box);
    }
    close_and_wait(); /* how soon: the hang bench */
    library_.resume();
}

} // namespace
