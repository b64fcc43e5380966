// The transfer task list window and the export of library items, against
// the simulator.

#include "common/library/library_stat.h"
#include "common/library/library_transfer.h"
#include "tests/common/library_pane_fixture.h"
#include "tests/support/call_timeout.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Fixture over the library pane whose helpers seed the simulator's transfer queue and target list
// directly, so each test sets the server state before the pane first fetches it.
class LibraryTransfer : public LibraryPane {
protected:
    // Appends one transfer request that takes its id from the queue's next_id counter; every task
    // shares target t1 and the same local and remote object, so rows differ only in id, state and
    // the two flags.
    void add_task(int state, int f_import, int f_delete)
    {
        // The lock is held until the end of the method, so the id bump and the push_back happen
        // together.
        auto w = sim().lock();
        sim::transfer_request r;
        r.id = w->queues.next_id++;
        r.state = state;
        r.f_import = f_import;
        r.f_delete = f_delete;
        r.target = "t1";
        r.object_local = "/clips/news.mxf";
        r.object_remote = "news.mxf";
        w->queues.transfers.push_back(r);
    }

    // Two targets in a fixed order: the export dialog's combo lists their titles in this order, so
    // combo index 1 picks t2.
    void targets()
    {
        sim().lock()->queues.targets = {{"t1", "ftp", "Archive"}, {"t2", "ftp", "NAS"}};
    }
};

TEST_F(LibraryTransfer, RowsShowStateAndDirection)
{
    add_task(0, 0, 0);
    add_task(7, 0, 1);  /* 7 mod 5: done */
    add_task(-1, 1, 0); /* below 0: pending */
    add_task(3, 1, 1);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSFER_LIST, LIBRARY_TASKS_TRANSFER);

    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(lib_.ui[LIBRARY_UI_TRANSFER_WINDOW])),
                 "TRANSFER LIST");
    EXPECT_STREQ(gtk_widget_get_name(lib_.ui[LIBRARY_UI_TRANSFER_LIST]), "transfer_list_1");
    const int pending = LIBRARY_UI_TRANSFER_ICON_STATE_PENDING;
    // The state icon is pending plus the state folded into 0..4: 0 gives pending, 7 mod 5 = 2
    // gives pending+2, -1 stays pending, and 3 gives pending+3.
    EXPECT_EQ(icon_slots(LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_STATE),
              (std::vector<int>{pending, pending + 2, pending, pending + 3}));
    EXPECT_EQ(icon_slots(LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_EXPORT),
              (std::vector<int>{LIBRARY_UI_TRANSFER_ICON_DIR_E, LIBRARY_UI_TRANSFER_ICON_DIR_ED,
                                LIBRARY_UI_TRANSFER_ICON_DIR_I, LIBRARY_UI_TRANSFER_ICON_DIR_ID}));
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_OBJECT_REMOTE),
              (strings{"news.mxf", "news.mxf", "news.mxf", "news.mxf"}));
}

TEST_F(LibraryTransfer, ClosingHidesAndTheTimerGoesOn)
{
    add_task(0, 0, 0);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSFER_LIST, LIBRARY_TASKS_TRANSFER);
    GtkWidget *window = lib_.ui[LIBRARY_UI_TRANSFER_WINDOW];
    // Waits until the window is mapped, so the close request goes to a window that is actually
    // shown.
    ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_mapped(window); }, 3000));
    gui_request_close(window);
    ASSERT_TRUE(gui_pump_until([&] { return !gtk_widget_get_visible(window); }, 3000));
    // The same pointer in the ui slot after closing shows that the close handler hid the window
    // instead of destroying it.
    EXPECT_EQ(lib_.ui[LIBRARY_UI_TRANSFER_WINDOW], window) << "hidden, not destroyed";

    /* The 5 s reload keeps the hidden list fresh. */
    add_task(2, 0, 0);
    // Nothing is clicked here, so only the reload timer can bring the new task in; the wait is one
    // reload period plus a 3 s margin.
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSFER, LIBRARY_TASKS_RELOAD_MS + 3000));
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_ID), (strings{"1", "2"}));

    /* Opening again shows the same window. */
    gui_click(lib_.ui[LIBRARY_UI_BUTTON_TRANSFER_LIST]);
    EXPECT_TRUE(gui_pump_until([&] { return gtk_widget_get_visible(window); }, 3000));
    EXPECT_EQ(lib_.ui[LIBRARY_UI_TRANSFER_WINDOW], window);
}

TEST_F(LibraryTransfer, TaskButtonsRestartDeleteCancel)
{
    add_task(3, 0, 0);
    add_task(0, 0, 0);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSFER_LIST, LIBRARY_TASKS_TRANSFER);
    // Row 0 is task 1, whose state 3 is not pending, so a restart request is sent for it.
    select_tasks(LIBRARY_UI_TRANSFER_LIST, {0});
    gui_click(lib_.ui[LIBRARY_UI_BUTTON_TRANSFER_RESTART]);
    // Each button press triggers a fetch, and waiting for it makes the icon check below read the
    // list as it stands after the request.
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSFER));
    ASSERT_EQ(calls("VeltroxFileTransfer.RequestRestart").size(), 1u);
    // The restarted task comes back as pending in the simulator's answer.
    EXPECT_EQ(icon_slots(LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_STATE)[0],
              LIBRARY_UI_TRANSFER_ICON_STATE_PENDING);

    select_tasks(LIBRARY_UI_TRANSFER_LIST, {1});
    gui_click(lib_.ui[LIBRARY_UI_BUTTON_TRANSFER_CANCEL]);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSFER));
    // Row 1 holds task 2, so the cancel request carries id 2.
    EXPECT_EQ(params_of("VeltroxFileTransfer.RequestCancel")[0].i, 2);

    select_tasks(LIBRARY_UI_TRANSFER_LIST, {0, 1});
    gui_click(lib_.ui[LIBRARY_UI_BUTTON_TRANSFER_DELETE]);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSFER));
    // Deleting two selected rows sends one RequestDel per task, and the list refetched afterwards
    // is empty.
    EXPECT_EQ(calls("VeltroxFileTransfer.RequestDel").size(), 2u);
    EXPECT_TRUE(column_texts(LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_ID).empty());
}

/* The transfer list shares the transcoder list's reload: through an
 * in-place rewrite the selection stays on the selected task's id, and the
 * Delete button removes that task, not the one that took its row. */
TEST_F(LibraryTransfer, SelectionFollowsTheTaskIdThroughAnInPlaceReload)
{
    // Three tasks with ids 1, 2 and 3; selecting row 1 picks task 2.
    for (int i = 0; i < 3; i++)
        add_task(0, 0, 0);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSFER_LIST, LIBRARY_TASKS_TRANSFER);
    select_tasks(LIBRARY_UI_TRANSFER_LIST, {1}); /* task 2 */

    {
        auto w = sim().lock();
        // Dropping task 1 shifts every row up by one, so task 2 now sits in row 0 and task 3 in
        // row 1, the row that was selected.
        w->queues.transfers.erase(w->queues.transfers.begin());
    }
    add_task(0, 0, 0); /* task 4 */
    // Triggers the reload directly instead of waiting for the timer, then pumps until the ids read
    // 2, 3, 4.
    library_transfer_list_reload(&lib_);
    ASSERT_TRUE(gui_pump_until(
        [&] {
            return column_texts(LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_ID) ==
                   strings{"2", "3", "4"};
        },
        5000));
    EXPECT_EQ(selected_task_ids(LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_ID_INT),
              (std::vector<int>{2}));

    gui_click(lib_.ui[LIBRARY_UI_BUTTON_TRANSFER_DELETE]);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSFER));
    auto dels = calls("VeltroxFileTransfer.RequestDel");
    ASSERT_EQ(dels.size(), 1u);
    // The delete carries id 2, not 3, even though task 3 now holds the row that was selected
    // before the reload.
    EXPECT_EQ(dels[0].params[0].i, 2);
}

TEST_F(LibraryTransfer, ExportSendsTheSelectedItemsOnly)
{
    targets();
    open_pane();
    // The selection mixes a clip, a folder and an entry with a '#' suffix; the checks below expect
    // one RequestAdd, for news.mxf.
    select({"/clips/news.mxf", "/clips/sport", "/clips/radio.wav#intro"});
    strings titles;
    // The callback runs while the export dialog is open: it collects the combo titles, checks that
    // the first target is preselected, picks NAS and ticks "Delete source" before the dialog is
    // accepted.
    click_answering(LIBRARY_UI_BUTTON_TRANSFER_EXPORT, [&](GtkDialog *d) {
        GtkComboBox *combo = GTK_COMBO_BOX(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX));
        GtkTreeModel *m = gtk_combo_box_get_model(combo);
        GtkTreeIter it;
        for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok;
             ok = gtk_tree_model_iter_next(m, &it)) {
            gchar *t = NULL;
            gtk_tree_model_get(m, &it, 0, &t, -1);
            titles.push_back(t);
            g_free(t);
        }
        EXPECT_EQ(gtk_combo_box_get_active(combo), 0);
        gtk_combo_box_set_active(combo, 1);
        gtk_toggle_button_set_active(
            GTK_TOGGLE_BUTTON(gui_find_button(GTK_WIDGET(d), "Delete source")), TRUE);
    }, GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(titles, (strings{"Archive", "NAS"}));

    // The parameters are positional: target id, direction (0 for an export), delete-source flag,
    // local path, and remote name, which is the file name without its folder.
    auto p = params_of("VeltroxFileTransfer.RequestAdd");
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].s, "t2");
    EXPECT_EQ(p[1].i, 0) << "an export";
    EXPECT_EQ(p[2].i, 1) << "delete the source";
    EXPECT_EQ(p[3].s, "/clips/news.mxf");
    EXPECT_EQ(p[4].s, "news.mxf");
}

/* An export the server refuses, and one whose answer is lost while the
 * server queued it: each told as what it is, the lost one with where to
 * look; a silent server is asked nothing more in that press. */
TEST_F(LibraryTransfer, ARefusedOrUnansweredExportIsTold)
{
    const struct {
        bool lost;
        strings told;
        size_t sent, queued;
    } cases[] = {
        {false,
         {"The export of /clips/news.mxf was refused by the server (-5: Input/output error).",
          "The export of /clips/radio.wav was refused by the server (-5: Input/output error)."},
         2, 0},
        {true,
         {"The server did not answer the export of /clips/news.mxf: it may have been carried out "
          "all the same.",
          "The export of /clips/radio.wav was not sent: the server had stopped answering.",
          "transfer list"},
         1, 1},
    };
    targets();
    open_pane();
    select({"/clips/news.mxf", "/clips/radio.wav"});
    // Calls and overrides are cleared on each pass, so the refusal set up in the first case does
    // not carry into the lost case.
    for (auto &c : cases) {
        sim().clear_calls();
        sim().clear_overrides();
        // Held in an optional so the shortened call time-out applies only to the lost case and
        // ends with that loop pass.
        std::optional<call_timeout_scope> quick;
        if (c.lost) {
            quick.emplace(TEST_HANG_CALL_TIMEOUT_MS);
            // The simulator carries out the first add and then stops answering: one request sent,
            // one task queued, and the second clip is never sent.
            sim().hang_after("VeltroxFileTransfer.RequestAdd");
        } else {
            // Every add is answered with result -5, so both clips are sent and both refused, and
            // nothing is queued.
            sim().reply_with("VeltroxFileTransfer.RequestAdd", sim::st({{"result", sim::i4(-5)}}));
        }
        std::shared_ptr<gui_responder> box;
        // The responder is armed inside the dialog callback so it is in place for the message box
        // that follows the accept.
        click_answering(LIBRARY_UI_BUTTON_TRANSFER_EXPORT, [&](GtkDialog *) {
            box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000), false);
        }, GTK_RESPONSE_ACCEPT);
        ASSERT_TRUE(box && gui_responder_wait(box, test_ms(10000))) << "nothing was told";
        EXPECT_EQ(box->title, "Export object");
        for (const std::string &t : c.told)
            EXPECT_NE(box->text.find(t), std::string::npos) << box->text;
        EXPECT_EQ(calls("VeltroxFileTransfer.RequestAdd").size(), c.sent);
        EXPECT_EQ(sim().lock()->queues.transfers.size(), c.queued);
    }
    // Lets the simulator answer again, so the hang set in the lost case does not outlast the test.
    sim().resume();
}

/* Restart, Delete and Cancel look at each task's result: a refusal is told
 * with the server's answer over the list; an operation left unanswered
 * ends the press, the rest not sent. */
TEST_F(LibraryTransfer, RefusedOrUnansweredTaskOperationsAreTold)
{
    add_task(2, 0, 0); /* task 1: done */
    add_task(1, 0, 0); /* task 2: running, no restart */
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSFER_LIST, LIBRARY_TASKS_TRANSFER);
    const struct {
        int slot;
        const char *method, *title;
        bool lost;
        strings told;
        size_t sent;
    } cases[] = {
        {LIBRARY_UI_BUTTON_TRANSFER_RESTART, "VeltroxFileTransfer.RequestRestart", "Restart tasks",
         false,
         {"The restart of task 2 was refused by the server (-16: Device or resource busy)."}, 2},
        {LIBRARY_UI_BUTTON_TRANSFER_DELETE, "VeltroxFileTransfer.RequestDel", "Delete tasks", true,
         {"The server did not answer the deletion of task 1: it may have been carried out all "
          "the same.",
          "The deletion of task 2 was not sent: the server had stopped answering."},
         1},
    };
    for (auto &c : cases) {
        // Both tasks are selected again in each case; the first press changes nothing that would
        // drop them from the list.
        select_tasks(LIBRARY_UI_TRANSFER_LIST, {0, 1});
        std::optional<call_timeout_scope> quick;
        if (c.lost) {
            quick.emplace(TEST_HANG_CALL_TIMEOUT_MS);
            sim().hang_after(c.method);
        }
        // The responder is armed before the click because the click does not return until the box
        // has been answered.
        auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000), false);
        {
            // The guard bounds the click at 30 s, so a press that blocks for good fails the test
            // instead of stalling it.
            hang_guard guard("a task button", 30000);
            gui_click(lib_.ui[c.slot]);
        }
        ASSERT_TRUE(gui_responder_wait(box, test_ms(10000))) << c.title << ": nothing was told";
        EXPECT_EQ(box->title, c.title);
        for (const std::string &t : c.told)
            EXPECT_NE(box->text.find(t), std::string::npos) << box->text;
        // Task 1 is never refused: its restart is accepted, and its deletion is only left
        // unanswered.
        EXPECT_EQ(box->text.find("task 1 was refused"), std::string::npos) << box->text;
        EXPECT_EQ(calls(c.method).size(), c.sent);
    }
    sim().resume();
}

/* The clips selected when the dialog opened are exported; one renamed by
 * another client meanwhile (the pane following it) is not sent under its
 * old path, and the box says why. */
TEST_F(LibraryTransfer, ExportActsOnTheClipsSelectedWhenItOpened)
{
    targets();
    open_pane();
    // Takes the library index first, so the later notify in the dialog callback has a starting
    // point to follow the rename from.
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0); /* the index taken */
    select({"/clips/news.mxf", "/clips/radio.wav"});
    std::shared_ptr<gui_responder> box;
    // While the dialog is open, news.mxf is renamed to late.mxf in the simulator with a '^' amend
    // for the old path and a '+' amend for the new one, and the pane then follows that change.
    click_answering(LIBRARY_UI_BUTTON_TRANSFER_EXPORT, [&](GtkDialog *) {
        {
            auto w = sim().lock();
            sim::lib_item moved = *w->library.find_item("/clips/news.mxf");
            w->library.folders["/clips"].items.erase("news.mxf");
            w->library.folders["/clips"].items["late.mxf"] = moved;
            w->library.push_amend('^', "/clips/news.mxf");
            w->library.push_amend('+', "/clips/late.mxf");
        }
        EXPECT_EQ(library_stat_notify(&lib_, 1), 0); /* the pane follows */
        box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(box && gui_responder_wait(box)) << "nothing was told";
    EXPECT_EQ(box->title, "Export object");
    // rfind with position 0 checks only that the text starts with this sentence.
    EXPECT_EQ(box->text.rfind("The export of /clips/news.mxf was not sent: it is no longer in the "
                              "library as it was shown (renamed, moved, changed or deleted "
                              "meanwhile).",
                              0),
              0u)
        << box->text;
    std::vector<sim::call> adds = calls("VeltroxFileTransfer.RequestAdd");
    ASSERT_EQ(adds.size(), 1u);
    // Only radio.wav is exported; index 3 of the parameters is the local path.
    EXPECT_EQ(adds[0].params.at(3).s, "/clips/radio.wav");
}

/* A target list the server leaves unanswered is told, not shown as an
 * empty list: the press waits one call time-out at most and sends
 * nothing. */
TEST_F(LibraryTransfer, AnUnansweredTargetListIsToldNotShownEmpty)
{
    targets();
    open_pane();
    select({"/clips/news.mxf"});
    // Holds the target listing so it is never answered while the dialog is being prepared.
    sim().hold("VeltroxFileTransfer.TargetsList");
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    const gint64 t0 = g_get_monotonic_time();
    // The answer is a box with OK, not the export dialog, because no target list ever arrives.
    auto box = click_answering(LIBRARY_UI_BUTTON_TRANSFER_EXPORT, nullptr, GTK_RESPONSE_OK);
    const gint64 waited_ms = (g_get_monotonic_time() - t0) / 1000;
    EXPECT_EQ(box->title, "Export object");
    EXPECT_NE(box->text.find("The server did not answer the listing of the transfer targets"),
              std::string::npos)
        << box->text;
    EXPECT_NE(box->text.find("Nothing was exported."), std::string::npos) << box->text;
    /* Asked once: the press waited one call time-out, never one a retry.
     * The bound only catches a press held for good; the figure itself is
     * hang_bench's library_export_targets. */
    EXPECT_EQ(1u, calls("VeltroxFileTransfer.TargetsList").size());
    // Four call time-outs is a loose upper limit; it fails only if the press is held for good.
    EXPECT_LT(waited_ms, test_ms(4 * TEST_HANG_CALL_TIMEOUT_MS));
    EXPECT_TRUE(calls("VeltroxFileTransfer.RequestAdd").empty());
    // Releases the held call so it does not remain pending past the end of the test.
    sim().release("VeltroxFileTransfer.TargetsList");
}

TEST_F(LibraryTransfer, NoTargetNoRequest)
{
    open_pane();
    select({"/clips/news.mxf"});
    // With no targets configured, even accepting the dialog sends no add request.
    click_answering(LIBRARY_UI_BUTTON_TRANSFER_EXPORT, nullptr, GTK_RESPONSE_ACCEPT);
    EXPECT_TRUE(calls("VeltroxFileTransfer.RequestAdd").empty());

    targets();
    // With targets present, rejecting the dialog sends nothing either.
    click_answering(LIBRARY_UI_BUTTON_TRANSFER_EXPORT, nullptr, GTK_RESPONSE_REJECT);
    EXPECT_TRUE(calls("VeltroxFileTransfer.RequestAdd").empty()) << "cancelled";
}

} // namespace
