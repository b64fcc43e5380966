/*
 * Tests the modal dialogs of ui_dlg: error boxes, OK/Cancel questions and text input, each shown
 * directly or from a worker thread. Each test first registers a responder with
 * gui_respond_to_next_dialog, because the dialog call blocks until the box is answered; the
 * responder inspects the dialog when it appears and gives the chosen response. Worker forms run in
 * an asking_worker, whose finish pumps the main loop on the test's thread so the dialog can be
 * shown and answered there. hang_guard bounds each blocking call, so a dialog that is never closed
 * fails the test instead of hanging it.
 */
#include "common/ui_dlg.h"

#include "common/ui_gtk_thread.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_input.h"
#include "tests/support/hang_guard.h"
#include "tests/support/stderr_capture.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_harness_init();
        // The harness comes first, then the test's thread becomes the GTK thread; the worker tests
        // check that their dialogs run on this same thread.
        ui_gtk_thread_init();
    }
};

GtkEntry *entry_of(GtkDialog *d)
{
    // The entry is found by widget type, so a test needs no handle on the widget the dialog made
    // for itself.
    return GTK_ENTRY(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_ENTRY));
}

/* Closes the dialog as the window manager would. */
void send_delete(GtkDialog *d)
{
    GdkEvent *ev = gdk_event_new(GDK_DELETE);
    // gdk_event_free drops a reference on the event's window, so one is taken here to balance it
    // and leave the dialog's own reference alone.
    ev->any.window = GDK_WINDOW(g_object_ref(GTK_WIDGET(d)->window));
    ev->any.send_event = TRUE;
    // Dispatched at once rather than queued, so the dialog's close handling has run when this
    // returns.
    gtk_main_do_event(ev);
    gdk_event_free(ev);
}

int visible_dialogs()
{
    int n = 0;
    GList *all = gtk_window_list_toplevels();
    for (GList *l = all; l; l = l->next)
        n += GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data));
    g_list_free(all);
    return n;
}

TEST_F(Dialogs, ErrorBoxShowsTheMessageAsPlainText)
{
    GtkWidget *parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow *transient = nullptr;
    GtkMessageType type = GTK_MESSAGE_INFO;

    // Registered before the call because ui_show_error blocks until the box is answered.
    auto r = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            transient = gtk_window_get_transient_for(GTK_WINDOW(d));
            g_object_get(d, "message-type", &type, NULL);
        },
        GTK_RESPONSE_OK);
    // The message holds format specifiers; the check below finds them shown literally, so the text
    // is never used as a format.
    ui_show_error(parent, "Ingest", "disk 98%s full: %d%% %n");

    EXPECT_TRUE(r->answered);
    EXPECT_EQ(r->title, "Ingest");
    EXPECT_NE(r->text.find("disk 98%s full: %d%% %n"), std::string::npos) << r->text;
    EXPECT_EQ(transient, GTK_WINDOW(parent));
    EXPECT_EQ(type, GTK_MESSAGE_ERROR);
    EXPECT_EQ(visible_dialogs(), 0) << "the box is destroyed after the answer";
    gtk_widget_destroy(parent);
}

TEST_F(Dialogs, OkCancelAnswers)
{
    struct {
        const char *how;
        gint response;
        bool close_window;
        int expected;
    } cases[] = {
        {"OK", GTK_RESPONSE_OK, false, 1},
        {"Cancel", GTK_RESPONSE_CANCEL, false, 0},
        {"Reject", GTK_RESPONSE_REJECT, false, 0},
        {"window closed", gui_no_response, true, 0},
    };
    // Only OK gives 1; Cancel, Reject and a window closed by the window manager all give 0.
    for (auto &c : cases) {
        SCOPED_TRACE(c.how);
        bool modal = false, parentless = false;
        auto r = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                modal = gtk_window_get_modal(GTK_WINDOW(d));
                parentless = !gtk_window_get_transient_for(GTK_WINDOW(d));
                // With gui_no_response the responder gives no answer, so only this delete event
                // can end the dialog.
                if (c.close_window)
                    send_delete(d);
            },
            c.response);
        {
            hang_guard guard("the OK/Cancel box", 8000); /* a close not taken would hang */
            EXPECT_EQ(ui_dialog_ok_cancel("Player in RECORDING state, abort it? %s"), c.expected);
        }
        EXPECT_TRUE(r->answered);
        EXPECT_NE(r->text.find("abort it? %s"), std::string::npos) << r->text;
        EXPECT_TRUE(modal);
        EXPECT_TRUE(parentless);
    }
    EXPECT_EQ(visible_dialogs(), 0);
}

TEST_F(Dialogs, InputCopiesTheEntryOnlyWhenAccepted)
{
    struct {
        const char *how;
        const char *typed; /* nullptr: leave the prefill */
        gint response;
        bool close_window;
        int expected;
        const char *result;
    } cases[] = {
        {"OK with a new text", "clip_042", GTK_RESPONSE_ACCEPT, false, 1, "clip_042"},
        {"OK with the entry emptied", "", GTK_RESPONSE_ACCEPT, false, 1, ""},
        {"Cancel", "clip_042", GTK_RESPONSE_REJECT, false, 0, "prefill"},
        {"window closed", "clip_042", gui_no_response, true, 0, "prefill"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.how);
        // The buffer's text is the prefill the entry shows; the Cancel and close cases expect it
        // left untouched.
        char input[260] = "prefill";
        std::string shown;
        int max_length = 0;
        auto r = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                shown = gtk_entry_get_text(entry_of(d));
                // The limit comes from the second argument of ui_dialog_input, here 64.
                max_length = gtk_entry_get_max_length(entry_of(d));
                if (c.typed)
                    gui_dialog_set_entry(d, c.typed);
                if (c.close_window)
                    send_delete(d);
            },
            c.response);
        {
            hang_guard guard("the input dialog", 8000);
            // An emptied entry that is accepted still returns 1 and writes "".
            EXPECT_EQ(ui_dialog_input("Rename clip", 64, input, sizeof(input)), c.expected);
        }
        EXPECT_TRUE(r->answered);
        EXPECT_EQ(r->title, "Rename clip");
        EXPECT_EQ(shown, "prefill");
        EXPECT_EQ(max_length, 64);
        EXPECT_STREQ(input, c.result);
    }
}

TEST_F(Dialogs, InputReturnAcceptsAndFlagsChooseTheFilter)
{
    struct {
        int flags;
        const char *typed;
        const char *result;
    } cases[] = {
        {0, "a:b/c", "abc"},          /* media id: no ":" or "/" */
        {1, "12a:30", "12:30"},       /* timecode: digits and ":" only */
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.typed);
        char input[260] = "";
        auto r = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                GtkWidget *entry = GTK_WIDGET(entry_of(d));
                gui_type_text(entry, c.typed);
                // The responder gives no answer, so the dialog is accepted by the Return key
                // alone.
                gui_send_key(entry, GDK_Return);
            },
            gui_no_response);
        {
            hang_guard guard("the input dialog's Return key", 8000);
            // Flags 0 filter "a:b/c" to "abc"; flags 1 filter "12a:30" to "12:30".
            EXPECT_EQ(ui_dialog_input_ex("Mark in", 32, input, sizeof(input), c.flags), 1);
        }
        EXPECT_TRUE(r->answered);
        EXPECT_STREQ(input, c.result);
    }
}

/* A worker thread that asks the operator; the test's thread is the GTK
 * thread and answers through the responder while it runs the main loop. */
struct asking_worker {
    // Set by the thread only after ask returns; finish polls it while it pumps the main loop.
    std::atomic<bool> done{false};
    std::thread th;

    template <typename F>
    explicit asking_worker(F ask)
        : th([this, ask] {
              ask();
              done = true;
          })
    {
    }

    bool finish()
    {
        // Pumps the main loop for up to 6000 ms so dialogs asked for by the worker are shown and
        // answered; the join is tried even when the pump timed out.
        bool ok = gui_pump_until([this] { return done.load(); }, 6000);
        hang_guard guard("the asking worker", 5000);
        th.join();
        return ok;
    }
};

/* A name is kept whole or refused: a text that does not fit the caller's
 * buffer in bytes is never handed back cut (cut, it could be the name of
 * another template or folder). The entry counts characters, so a text of
 * few characters can still pass the buffer. */
TEST_F(Dialogs, InputKeepsATextWholeOrRefusesIt)
{
    // With a 260-byte buffer, 259 bytes fit beside the terminator: 129 two-byte characters plus
    // "x" make 259 and are kept, 130 of them make 260 and are refused.
    const std::string e_acute = "\xc3\xa9", clef = "\xf0\x9d\x84\x9e"; /* 2 and 4 bytes */
    const struct {
        const char *what;
        size_t size;
        std::string text;
        bool kept;
    } cases[] = {
        {"at the byte limit", 260, gui_repeat(e_acute, 129) + "x", true},
        {"one byte over in two-byte characters", 260, gui_repeat(e_acute, 130), false},
        {"one byte over in four-byte characters", 260, std::string(256, 'x') + clef, false},
        {"136 characters in 265 bytes", 260, gui_repeat(e_acute, 129) + "x_other", false},
        {"small buffer at its limit", 16, std::string(3, 'a') + gui_repeat(clef, 3), true},
        {"small buffer, four-byte over", 16, gui_repeat(clef, 4), false},
    };
    // Every case is run twice, once called directly on the GTK thread and once from a worker.
    for (bool worker : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (worker ? ", worker form" : ", GTK-thread form"));
            /* A heap block of exactly the caller's size: the sanitizer sees its end. */
            std::unique_ptr<char[]> input(new char[c.size]());
            // "old" lets a refused text be seen to leave the buffer as it was.
            strcpy(input.get(), "old");
            // The second argument says whether a refusal box is expected after OK.
            auto run = gui_input_paste_and_ok(c.text, !c.kept);
            std::atomic<int> answer{-1};
            if (worker) {
                asking_worker w([&] {
                    // The entry limit of 1000 never cuts these texts, so only the buffer size
                    // decides.
                    answer = ui_dialog_input_async("Template name", 1000, input.get(), c.size, NULL);
                });
                ASSERT_TRUE(w.finish());
            } else {
                hang_guard guard("the input dialog", 15000);
                answer = ui_dialog_input("Template name", 1000, input.get(), c.size);
            }
            EXPECT_TRUE(run->input->answered);
            if (c.kept) {
                EXPECT_EQ(answer.load(), 1);
                EXPECT_EQ(std::string(input.get()), c.text);
                continue;
            }
            EXPECT_EQ(answer.load(), 0);
            EXPECT_STREQ(input.get(), "old");
            ASSERT_TRUE(run->refusal->answered);
            EXPECT_EQ(run->refusal->title, "Text too long");
            // For 130 two-byte characters in a 260-byte buffer this gives "This text is too long:
            // 260 bytes, at most 259 fit here."
            std::string want = "This text is too long: " + std::to_string(c.text.size()) +
                               " bytes, at most " + std::to_string(c.size - 1) + " fit here.";
            EXPECT_NE(run->refusal->text.find(want), std::string::npos) << run->refusal->text;
            // After a refusal, the input dialog stayed shown under the refusal box and its entry
            // still held the whole pasted text.
            EXPECT_TRUE(run->shown_under_refusal);
            EXPECT_EQ(run->entry_under_refusal, c.text);
            EXPECT_EQ(run->entry_after_refusal, c.text);
        }
    }
    EXPECT_EQ(visible_dialogs(), 0);
}

TEST_F(Dialogs, WorkerQuestionIsAnsweredOnTheGtkThread)
{
    stderr_capture err;
    for (gint response : {GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL}) {
        SCOPED_TRACE(response);
        std::atomic<int> answer{-1};
        std::thread::id shown_on;
        auto r = gui_respond_to_next_dialog(
            [&](GtkDialog *) { shown_on = std::this_thread::get_id(); }, response);
        asking_worker w([&answer] { answer = ui_dialog_ok_cancel_async("Stop %s recording?", NULL); });

        ASSERT_TRUE(w.finish());
        EXPECT_TRUE(r->answered);
        EXPECT_NE(r->text.find("Stop %s recording?"), std::string::npos) << r->text;
        EXPECT_EQ(shown_on, std::this_thread::get_id());
        // GTK_RESPONSE_OK gives 1 and GTK_RESPONSE_CANCEL gives 0.
        EXPECT_EQ(answer.load(), response == GTK_RESPONSE_OK ? 1 : 0);
    }
    std::string text = err.take();
    // Two runs log the ctx, async and exit lines twice each, and each answer's f_done line once.
    EXPECT_EQ(count_of(text, "ui_dialog_ok_cancel_async: ctx=0x"), 2) << text;
    EXPECT_EQ(count_of(text, "ui_dialog_ok_cancel_async: async=0x"), 2) << text;
    EXPECT_EQ(count_of(text, "ui_dialog_ok_cancel_async: exited from ui_dialog_ok_cancel"), 2);
    EXPECT_EQ(count_of(text, "ui_dialog_ok_cancel_async: f_done = 1, r = 1"), 1) << text;
    EXPECT_EQ(count_of(text, "ui_dialog_ok_cancel_async: f_done = 1, r = 0"), 1) << text;
}

TEST_F(Dialogs, WorkerInputLandsInTheCallersBuffer)
{
    char input[260] = "old";
    std::atomic<int> answer{-1};
    auto r = gui_respond_to_next_dialog(
        [](GtkDialog *d) { gui_dialog_set_entry(d, "Tape 7"); }, GTK_RESPONSE_ACCEPT);
    asking_worker w([&] { answer = ui_dialog_input_async("Tape name", 32, input, sizeof(input), NULL); });

    ASSERT_TRUE(w.finish());
    EXPECT_TRUE(r->answered);
    EXPECT_EQ(answer.load(), 1);
    EXPECT_STREQ(input, "Tape 7");
}

TEST_F(Dialogs, WorkerErrorBoxReturnsOnlyAfterItIsClosed)
{
    std::atomic<bool> returned_early{false};
    asking_worker *worker = nullptr;
    auto r = gui_respond_to_next_dialog(
        [&](GtkDialog *) { returned_early = worker->done.load(); }, GTK_RESPONSE_OK);
    asking_worker w([] { ui_show_error_async(NULL, "VTR", "deck %s not responding %d", NULL); });
    // Assigned after the worker starts: the box is shown only when finish pumps the main loop, so
    // the lambda above never sees a null worker.
    worker = &w;

    ASSERT_TRUE(w.finish());
    EXPECT_TRUE(r->answered);
    EXPECT_EQ(r->title, "VTR");
    EXPECT_NE(r->text.find("deck %s not responding %d"), std::string::npos) << r->text;
    // The worker was still waiting while the box was up, so the error form returns only after the
    // box is closed.
    EXPECT_FALSE(returned_early);
}

TEST_F(Dialogs, WorkerFormsOnTheGtkThreadShowTheDialogDirectly)
{
    // One guard covers all three calls, since each would hang if it waited for the thread it runs
    // on.
    hang_guard guard("a worker dialog called on the GTK thread", 8000);

    auto r1 = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    // On the GTK thread the async form shows the box directly and returns its answer.
    EXPECT_EQ(ui_dialog_ok_cancel_async("Overwrite?", NULL), 1);
    EXPECT_TRUE(r1->answered);

    char input[260] = "";
    auto r2 = gui_respond_to_next_dialog([](GtkDialog *d) { gui_dialog_set_entry(d, "A01"); },
                                         GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(ui_dialog_input_async("Reel", 16, input, sizeof(input), NULL), 1);
    EXPECT_STREQ(input, "A01");

    auto r3 = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    ui_show_error_async(NULL, "Error", "failed", NULL);
    EXPECT_TRUE(r3->answered);
}

} // namespace
