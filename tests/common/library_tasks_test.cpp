// The task lists of the library pane when the server restarts and gives
// the ids of the tasks shown to other tasks: a press acts only on the task
// the operator selected.

#include "common/library/library_transcoder.h"
#include "common/library/library_transfer.h"
#include "tests/common/library_pane_fixture.h"
#include "tests/support/long_press_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

/* One queue's window, as the cases need it. */
struct task_list {
    const char *what;
    int kind, open_slot, list_slot, object_column, id_column;
    int button; /* the press tried */
    const char *method;
};

const task_list lists[] = {
    {"transcoder delete", LIBRARY_TASKS_TRANSCODER, LIBRARY_UI_BUTTON_TRANSCODER_LIST,
     LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_SRC, TRANSCODER_COLUMN_ID_INT,
     LIBRARY_UI_BUTTON_TRANSCODER_DELETE, "VeltroxFileTranscoder.RequestDel"},
    {"transfer restart", LIBRARY_TASKS_TRANSFER, LIBRARY_UI_BUTTON_TRANSFER_LIST,
     LIBRARY_UI_TRANSFER_LIST, TRANSFER_COLUMN_OBJECT_LOCAL, TRANSFER_COLUMN_ID_INT,
     LIBRARY_UI_BUTTON_TRANSFER_RESTART, "VeltroxFileTransfer.RequestRestart"},
};

class LibraryTasksRestart : public LibraryPane {
protected:
    /* The queue holds ids 1 to 3 named by `names`, made at `created` on. */
    void queue(const task_list &l, const strings &names, int64_t created)
    {
        auto w = sim().lock();
        w->queues.transcodes.clear();
        w->queues.transfers.clear();
        for (size_t i = 0; i < names.size(); i++) {
            if (l.kind == LIBRARY_TASKS_TRANSCODER) {
                sim::transcoder_request r;
                r.id = (int)i + 1;
                r.created = created + (int64_t)i;
                r.state = 2;
                r.src_object = names[i];
                r.factory = "mlt";
                w->queues.transcodes.push_back(r);
            } else {
                sim::transfer_request r;
                r.id = (int)i + 1;
                r.created = created + (int64_t)i;
                r.state = 2;
                r.target = "t1";
                r.object_local = names[i];
                w->queues.transfers.push_back(r);
            }
        }
    }

    strings objects(const task_list &l) { return column_texts(l.list_slot, l.object_column); }
};

/* bravo (id 2) is selected; the server restarts with x, yank and z under
 * ids 1 to 3. Whether the press comes before the list shows the new tasks
 * or after, yank is never acted on: before, the press is refused and told;
 * after, the row under id 2 is not selected, as it is another task. */
TEST_F(LibraryTasksRestart, APressNeverActsOnATaskTheOperatorDidNotSelect)
{
    for (bool after_reload : {false, true})
        for (const task_list &l : lists) {
            SCOPED_TRACE(std::string(l.what) + (after_reload ? ", after the reload" : ", before it"));
            queue(l, {"/alpha", "/bravo", "/charlie"}, 1000);
            if (!lib_.ui[l.list_slot]) {
                if (!window_)
                    open_pane();
                open_tasks(l.open_slot, l.kind);
            }
            ASSERT_TRUE(gui_pump_until(
                [&] { return objects(l) == strings{"/alpha", "/bravo", "/charlie"}; }, 10000));
            select_tasks(l.list_slot, {1});

            queue(l, {"/x", "/yank", "/z"}, 5000); /* the restarted server's */
            if (after_reload) {
                ASSERT_TRUE(gui_pump_until(
                    [&] { return objects(l) == strings{"/x", "/yank", "/z"}; }, 10000));
                EXPECT_TRUE(selected_task_ids(l.list_slot, l.id_column).empty());
            }
            sim().clear_calls();
            std::shared_ptr<gui_responder> box;
            if (!after_reload)
                box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000, false);
            gui_click(lib_.ui[l.button]);
            if (box) {
                ASSERT_TRUE(gui_responder_wait(box, 10000)) << "nothing was told";
                EXPECT_NE(box->text.find("task 2 was not sent: the server no longer holds the "
                                         "task shown under this id"),
                          std::string::npos)
                    << box->text;
            }
            ASSERT_TRUE(next_fetch(l.kind));
            EXPECT_TRUE(calls(l.method).empty());
        }
}

/* The same task under its id, rewritten in place, stays selected and is
 * acted on. */
TEST_F(LibraryTasksRestart, TheTaskSelectedIsActedOnWhileItIsTheSame)
{
    for (const task_list &l : lists) {
        SCOPED_TRACE(l.what);
        queue(l, {"/alpha", "/bravo", "/charlie"}, 1000);
        if (!window_)
            open_pane();
        open_tasks(l.open_slot, l.kind);
        select_tasks(l.list_slot, {1});
        ASSERT_TRUE(next_fetch(l.kind, 10000));
        EXPECT_EQ(selected_task_ids(l.list_slot, l.id_column), (std::vector<int>{2}));
        sim().clear_calls();
        gui_click(lib_.ui[l.button]);
        ASSERT_TRUE(next_fetch(l.kind));
        auto sent = calls(l.method);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].params[0].i, 2);
    }
}

} // namespace

namespace {

/* A press on many tasks of a queue that answers late: the window's loop
 * keeps running while a call is outstanding, the progress shows how far
 * the press has come, a second press meanwhile acts on nothing, and each
 * task selected is acted on once, in the list's order. */
TEST_F(LibraryTasksRestart, APressOnManyTasksKeepsTheWindowRunningAndShowsHowFarItHasCome)
{
    for (const task_list &l : lists) {
        SCOPED_TRACE(l.what);
        queue(l, {"/a", "/b", "/c", "/d", "/e"}, 1000);
        if (!window_)
            open_pane();
        open_tasks(l.open_slot, l.kind);
        ASSERT_TRUE(gui_pump_until([&] { return objects(l).size() == 5; }, 10000));
        select_tasks(l.list_slot, {0, 1, 2, 3, 4});
        sim().clear_calls();
        {
            long_press_watch watch(sim(), l.method, [&] { gui_click(lib_.ui[l.button]); });
            gui_click(lib_.ui[l.button]);
            EXPECT_TRUE(watch.seen()) << "the window stood still while a call was outstanding";
            EXPECT_NE(watch.text().find(": 0 of 5"), std::string::npos) << watch.text();
        }
        EXPECT_EQ(long_press_window(), nullptr);
        std::vector<int> ids;
        for (const sim::call &c : calls(l.method))
            ids.push_back((int)c.params.at(0).i);
        EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
        ASSERT_TRUE(next_fetch(l.kind));
    }
}

} // namespace
