/*
 * Drives the schedule panel of the ingest GUI against a simulated schedule service and checks what
 * the window shows and what the service receives. Each test seeds the simulator through
 * `sim().lock()` and `add()`, then starts the panel with `start()`. It works the widgets through
 * `ctx_` and `ui_`, and then reads back two things: the grid cells and labels, and the calls the
 * simulator logged. Dialogs are answered by responders that are registered before the click or key
 * that opens them. A responder can re-arm itself on a dialog that stays open. The parameterised
 * suite reruns the dialog and timecode cases under each timecode mode, and `TearDown` puts the
 * mode back to PAL.
 */
#include "ingest/instance.h"
#include "ingest/schdrec_texts.h"
#include "ingest/schdrec.h"
#include "ingest/schdrec_relist.h"
#include "ingest/ui_schdrec.h"
#include "ingest/ui_schdrec_item.h"

#include "client/strl.h"
#include "client/veltrox_mark.h"
#include "common/timecode.h"
#include "tests/ingest/schedule_panel_fixture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/call_timeout.h"
#include "platform/platform_mutex.h"
#include "tests/support/long_press_watch.h"
#include "tests/support/screen_probe.h"
#include "tests/support/stall_meter.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST_F(SchedulePanelTest, StateShowsIdleRecordingAndOfflineAboutASecondAfter)
{
    sim::sched_item daily = item("news");
    // The day, weekday and month fields are cleared before the item is added; the refused-trim
    // test below uses the same setup to reach RECORDING.
    daily.day = daily.weekday = daily.month = 0;
    add(daily);
    start();
    ASSERT_TRUE(state_is("IDLE"));
    EXPECT_FALSE(label(ui_->start).empty());
    EXPECT_FALSE(gtk_widget_get_visible(ui_->hbox));
    EXPECT_TRUE(gtk_widget_get_visible(ui_->rows[0]));

    {
        // The lock is held only for this block, so the simulator can answer the panel's polls once
        // the scope ends. Putting the clock 60 s past the item's calc and advancing the schedule
        // starts the recording.
        auto w = sim().lock();
        w->seconds = (double)w->schedule.items[0].calc + 60;
        w->schedule.advance(w->now());
    }
    ASSERT_TRUE(state_is("RECORDING"));
    // The duration label is polled because it is refreshed only by a later state poll, not at once
    // when the state changes.
    ASSERT_TRUE(gui_pump_until([&] { return label(ui_->dur) == "02:00:00:00"; }, 3000));
    EXPECT_TRUE(gtk_widget_get_visible(ui_->hbox));

    /* Trim without "--dur-step": fifteen minutes off the recording. */
    int64_t end = sim().lock()->schedule.t_end;
    gui_click(ctx_->buttons[BUTTON_SCHD_CTL_TRIM_M]);
    ASSERT_TRUE(gui_pump_until([&] { return !calls("VeltroxSched.SchedExpandCurr").empty(); }, 3000));
    // Trim sends −900 s through `SchedExpandCurr`. The duration label goes from 02:00:00:00 to
    // 02:00:00:00 − 00:15:00:00 = 01:45:00:00.
    EXPECT_EQ(params_of("VeltroxSched.SchedExpandCurr")[0].i, -900);
    EXPECT_EQ(sim().lock()->schedule.t_end, end - 900);
    ASSERT_TRUE(gui_pump_until([&] { return label(ui_->dur) == "01:45:00:00"; }, 3000));

    // Setting `down` makes the service stop answering. OFFLINE may take up to 10 s to show, so
    // `state_is` is given that long.
    sim().lock()->schedule.down = true;
    ASSERT_TRUE(state_is("OFFLINE", 10000));
    EXPECT_FALSE(gtk_widget_get_visible(ui_->rows[0]));
    EXPECT_FALSE(gtk_widget_get_visible(ui_->hbox));
    /* The lists stay as they were. */
    EXPECT_EQ(ctx_->reclist.count, 1);
}

TEST_F(SchedulePanelTest, GridsShowThePlanAndTheLog)
{
    add(item("news"));
    {
        auto w = sim().lock();
        // Three log rows with different statuses. The assertions below expect row 0 (status 1) to
        // have no background flag, row 1 (−5) to be red and row 2 (2) to be green.
        for (int status : {1, -5, 2}) {
            sim::sched_log l;
            l.status = status;
            // With calc and tc at −1 the log's time cell comes out empty, as the assertion on row
            // 0 checks.
            l.calc = -1;
            l.duration = 90;
            l.tc = -1;
            l.origin = "/media/rec/" + std::to_string(status);
            l.mode = "1080i50";
            l.enc = "xdcam50";
            w->schedule.logs.push_back(l);
        }
    }
    // These profile options name the mode and encoder that map to "HD"; plan and log rows carrying
    // 1080i50/xdcam50 show that name in place of their raw mode and encoder.
    start({"--profile-name=HD", "--profile-mode=1080i50", "--profile-enc=xdcam50"});
    ASSERT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[0]), NULL), 1);
    // The start/stop cell has three lines: start, bracketed duration, stop. Here 23:00 plus 2 h
    // ends at 01:00 the next day.
    EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_START_STOP), "23:00:00:00\n[02:00:00:00]\n01:00:00:00");
    EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_DAY), "1\n3");
    EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_WEEKDAY), "Sun\nSat");
    EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_MONTH), "Dec");
    EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_PROFILE), "HD");
    EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_TC), "");
    EXPECT_FALSE(cell(0, 0, SCHDREC_PLAN_COLUMN_CALC).empty());
    EXPECT_TRUE(flag(0, 0, SCHDREC_PLAN_COLUMN_SEL));

    // `model[1]` is the log grid. Its rows follow the order in which the logs were pushed.
    ASSERT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[1]), NULL), 3);
    EXPECT_EQ(cell(1, 0, SCHDREC_LOG_COLUMN_DUR), "00:01:30:00");
    EXPECT_EQ(cell(1, 0, SCHDREC_LOG_COLUMN_TIME), "");
    EXPECT_EQ(cell(1, 1, SCHDREC_LOG_COLUMN_ORIGIN), "/media/rec/-5");
    EXPECT_EQ(cell(1, 2, SCHDREC_LOG_COLUMN_PROFILE), "HD");
    EXPECT_FALSE(flag(1, 0, SCHDREC_LOG_COLUMN_BG_COLOR));
    EXPECT_TRUE(flag(1, 1, SCHDREC_LOG_COLUMN_BG_COLOR));
    EXPECT_EQ(cell(1, 1, SCHDREC_LOG_COLUMN_BG_COLOR_V), "red");
    EXPECT_EQ(cell(1, 2, SCHDREC_LOG_COLUMN_BG_COLOR_V), "green");
    EXPECT_FALSE(flag(1, 2, SCHDREC_LOG_COLUMN_FG_COLOR));
}

TEST_F(SchedulePanelTest, LogKeysAndDoubleClickPreviewTheRecording)
{
    {
        // A log row with only an origin set is enough to test preview. No player is configured, so
        // every route to preview ends in the same dialog.
        sim::sched_log l;
        l.origin = "/media/rec/news";
        sim().lock()->schedule.logs.push_back(l);
    }
    start();
    ASSERT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[1]), NULL), 1);
    select_row(1, 0);
    /* Without "--io-preview": the operator is told, by key and by click. */
    for (guint key : {GDK_KEY_space, GDK_KEY_Return, GDK_KEY_BackSpace}) {
        auto r = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
        gui_send_key(ctx_->grid[1], key);
        ASSERT_TRUE(gui_responder_wait(r)) << key;
        EXPECT_EQ(r->title, "NO WAY TO PREVIEW");
        EXPECT_NE(r->text.find("No available player for preview"), std::string::npos);
        gui_drain();
    }
    auto r = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    GdkRectangle rect;
    // Row 0's cell area is given in bin-window coordinates. It is converted to widget coordinates,
    // and the click goes 5 px in from the left edge at half the row's height, so both clicks land
    // inside the row.
    GtkTreePath *path = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(ctx_->grid[1]), path, NULL, &rect);
    gtk_tree_path_free(path);
    int bx = 0, by = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(ctx_->grid[1]), rect.x + 5,
                                                      rect.y + rect.height / 2, &bx, &by);
    gui_double_click_at(ctx_->grid[1], bx, by);
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(r->title, "NO WAY TO PREVIEW");
}

TEST_F(SchedulePanelTest, WithAPreviewChannelTheRecordingOpensReadOnly)
{
    {
        auto w = sim().lock();
        // The library holds the news recording, and the log lists it second. Row 1 is therefore
        // the one that can be opened.
        w->library.add_item("/media/rec/news", 60);
        for (const char *origin : {"/media/rec/other", "/media/rec/news"}) {
            sim::sched_log l;
            l.origin = origin;
            w->schedule.logs.push_back(l);
        }
    }
    // Preview is pointed at the simulator's own host and port, so the preview dialog can reach the
    // library.
    start({"--io-preview=" + std::string(hostport())});
    ASSERT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[1]), NULL), 2);
    select_row(1, 1);
    bool read_only = false;
    // The callback inspects the dialog's buttons before it is closed with `GTK_RESPONSE_CLOSE`.
    // The title assertion then shows which recording was opened.
    auto r = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            /* Viewing only: Close and no Save. */
            read_only = gui_find_button(GTK_WIDGET(d), "Close") &&
                        !gui_find_button(GTK_WIDGET(d), "Save");
        },
        GTK_RESPONSE_CLOSE);
    gui_send_key(ctx_->grid[1], GDK_KEY_Return);
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(r->title, "/media/rec/news");
    EXPECT_TRUE(read_only);
}

TEST_F(SchedulePanelTest, TheDurationOrStopTimeChoiceLastsForTheRun)
{
    start();
    // Each choice is set in one Add dialog, which is rejected, and then read back from a second
    // Add dialog. This shows the choice survives dialogs that are cancelled.
    for (int choice : {SCHDREC_MARK_OUT_STOP, SCHDREC_MARK_OUT_DURATION}) {
        click_with_dialog(
            BUTTON_LIST_ITEM_ADD,
            [&](GtkDialog *d) {
                gtk_combo_box_set_active(GTK_COMBO_BOX(dlg_of(d)->mark_out_sel), choice);
            },
            GTK_RESPONSE_REJECT);
        int shown = -1;
        click_with_dialog(
            BUTTON_LIST_ITEM_ADD,
            [&](GtkDialog *d) {
                shown = gtk_combo_box_get_active(GTK_COMBO_BOX(dlg_of(d)->mark_out_sel));
            },
            GTK_RESPONSE_REJECT);
        EXPECT_EQ(shown, choice);
    }
    // Every dialog was rejected, so the service must hold no items.
    EXPECT_TRUE(service_items().empty());
}

TEST_F(SchedulePanelTest, EmptyOrEqualTimesKeepTheDialogOpenWithTheFocusThere)
{
    start();
    bool start_focused = false, stop_focused = false;
    std::string converted;
    /* Each answer is Return in the title entry; the dialog stays up after an
     * invalid one, and the next responder takes it once it runs again. */
    auto third = [&](GtkDialog *d) {
        ui_schdrec_item_dialog_t *p = dlg_of(d);
        stop_focused = gtk_window_get_focus(GTK_WINDOW(d)) == p->stop_time;
        /* An earlier stop is on the next day. */
        gtk_entry_set_text(GTK_ENTRY(p->stop_time), "01:30:00:00");
        gui_send_key(p->title, GDK_KEY_Return);
    };
    // Second answer: it records where the focus landed after the empty start was refused. It then
    // makes start and stop equal, which is also refused.
    auto second = [&](GtkDialog *d) {
        ui_schdrec_item_dialog_t *p = dlg_of(d);
        start_focused = gtk_window_get_focus(GTK_WINDOW(d)) == p->start_time;
        gtk_entry_set_text(GTK_ENTRY(p->start_time), "23:00:00:00");
        /* Duration 1 h read as a stop time: midnight. */
        gtk_combo_box_set_active(GTK_COMBO_BOX(p->mark_out_sel), SCHDREC_MARK_OUT_STOP);
        converted = gtk_entry_get_text(GTK_ENTRY(p->stop_time));
        gtk_entry_set_text(GTK_ENTRY(p->stop_time), "23:00:00:00");
        gui_send_key(p->title, GDK_KEY_Return);
        // Marking the dialog unanswered lets the next responder take the same dialog after the
        // Return was refused.
        gui_dialog_mark_unanswered(d);
        gui_respond_to_next_dialog(third, gui_no_response);
    };
    click_with_dialog(
        BUTTON_LIST_ITEM_ADD,
        [&](GtkDialog *d) {
            // First answer: an empty start with a valid 1 h duration, so the refusal comes from
            // the start field alone.
            ui_schdrec_item_dialog_t *p = dlg_of(d);
            gtk_combo_box_set_active(GTK_COMBO_BOX(p->mark_out_sel), SCHDREC_MARK_OUT_DURATION);
            gtk_entry_set_text(GTK_ENTRY(p->start_time), "");
            gtk_entry_set_text(GTK_ENTRY(p->stop_time), "01:00:00:00");
            gtk_entry_set_text(GTK_ENTRY(p->title), "night");
            gui_send_key(p->title, GDK_KEY_Return);
            gui_dialog_mark_unanswered(d);
            gui_respond_to_next_dialog(second, gui_no_response);
        },
        gui_no_response);
    EXPECT_TRUE(start_focused);
    EXPECT_EQ(converted, "00:00:00:00");
    EXPECT_TRUE(stop_focused);
    // The add reaches the service asynchronously, so the test pumps until it arrives.
    ASSERT_TRUE(gui_pump_until([&] { return service_items().size() == 1; }, 3000));
    EXPECT_EQ(service_items()[0].title, "night");
    EXPECT_EQ(service_items()[0].start_time, 23 * 3600);
    EXPECT_EQ(service_items()[0].duration, 2 * 3600 + 1800);
    // −1 means no custom timecode was set.
    EXPECT_EQ(service_items()[0].tc, -1);
}

TEST_F(SchedulePanelTest, AnUnmatchedProfileShowsOriginAndSavingKeepsIt)
{
    // Mode and encoder differ from the configured profile. The grid therefore shows them raw as
    // "720p / h264" instead of a profile name.
    add(item("news", "720p", "h264"));
    start({"--profile-name=HD", "--profile-mode=1080i50", "--profile-enc=xdcam50"});
    ASSERT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_PROFILE), "720p / h264");
    select_row(0, 0);
    std::string shown;
    click_with_dialog(
        BUTTON_LIST_ITEM_EDIT,
        [&](GtkDialog *d) {
            ui_schdrec_item_dialog_t *p = dlg_of(d);
            // `gtk_combo_box_get_active_text` returns a newly allocated string, or NULL when
            // nothing is active. It is copied and then freed.
            gchar *t = gtk_combo_box_get_active_text(GTK_COMBO_BOX(p->profiles));
            shown = t ? t : "";
            g_free(t);
            gtk_entry_set_text(GTK_ENTRY(p->title), "news2");
        },
        GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(shown, "<ORIGIN>");
    // `save_listed` is asserted before each read of `service_items`.
    ASSERT_TRUE(save_listed());
    ASSERT_EQ(service_items().size(), 1u);
    EXPECT_EQ(service_items()[0].title, "news2");
    EXPECT_EQ(service_items()[0].mode, "720p");
    EXPECT_EQ(service_items()[0].enc, "h264");
    // Fields the dialog was not asked to change must come back as the item held them.
    EXPECT_EQ(service_items()[0].year, 0);
    EXPECT_EQ(service_items()[0].day, 0x5);

    /* Choosing a named profile sets its mode and encoder. */
    select_row(0, 0);
    click_with_dialog(
        BUTTON_LIST_ITEM_EDIT,
        [&](GtkDialog *d) { gtk_combo_box_set_active(GTK_COMBO_BOX(dlg_of(d)->profiles), 1); },
        GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(save_listed());
    ASSERT_EQ(service_items().size(), 1u);
    EXPECT_EQ(service_items()[0].mode, "1080i50");
    EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_PROFILE), "HD");
}

/* An item that transfers to a target the dialog does not list (the list
 * refused, or it no longer names the target) keeps its transfer through an
 * edit left as it is: the target shows as an entry of its own, and a list
 * that could not be read is said in the dialog. The operator may still
 * choose another target, or none, from a list that was read. */
TEST_F(SchedulePanelTest, AnUnlistedTransferTargetIsKeptAndARefusedListIsSaid)
{
    const std::string transfer_list = "VeltroxFileTransfer.TargetsList";
    const struct {
        const char *what;
        // A nonzero value overrides the list call with that result. With 0 the simulator answers
        // with `targets`.
        int list_result; /* 0: the list answers with `targets` */
        std::vector<std::string> targets; /* ids; the title is "title " + id */
        // In the cases shown, entry 0 is "no target" (sent as "") and entry 1 is the first listed
        // target (T2).
        int choose;                       /* entry the operator picks, -1 none picked */
        const char *shown, *sent;
        // When true, the dialog must show a visible note that the list could not be read.
        bool note;
    } cases[] = {
        {"the list refused", -5, {}, -1, "T1 (not among the targets)", "T1", true},
        {"the list refused, though the service holds the target", -5, {"T1"}, -1, "T1 (not among the targets)", "T1",
         true},
        {"the list lacks the target", 0, {"T2"}, -1, "T1 (not among the targets)", "T1", false},
        {"the list names the target", 0, {"T2", "T1"}, -1, "title T1", "T1", false},
        {"no target chosen instead", 0, {"T2"}, 0, "T1 (not among the targets)", "", false},
        {"another target chosen instead", 0, {"T2"}, 1, "T1 (not among the targets)", "T2",
         false},
        {"no target chosen while the list is refused", -5, {}, 0, "T1 (not among the targets)",
         "", true},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim::sched_item i = item("news");
        i.transfer = "T1";
        {
            auto w = sim().lock();
            // The plan is rebuilt for each case so the grid holds exactly this one item carrying
            // transfer T1.
            w->schedule.items.clear();
            w->schedule.add(i, w->now());
            w->queues.targets.clear();
            for (const std::string &id : c.targets) {
                sim::transfer_target t;
                t.id = id;
                t.title = "title " + id;
                w->queues.targets.push_back(t);
            }
        }
        // Overrides left by an earlier case are dropped first, so a case with result 0 gets the
        // real listing.
        sim().clear_overrides(transfer_list);
        if (c.list_result)
            sim().reply_with(transfer_list, sim::st({{"result", sim::i4(c.list_result)}}));
        // A reload is forced so the grid reflects the plan just built rather than waiting for a
        // poll.
        ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 1);
        ASSERT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_TRANSFER), "T1");

        // Counts are taken before the edit so each case checks only the calls its own edit made.
        size_t adds = calls("VeltroxSched.SchedAddItem").size();
        size_t lists = calls(transfer_list).size();
        std::string shown, note;
        bool note_visible = false;
        select_row(0, 0);
        click_with_dialog(
            BUTTON_LIST_ITEM_EDIT,
            [&](GtkDialog *d) {
                ui_schdrec_item_dialog_t *p = dlg_of(d);
                gchar *t = gtk_combo_box_get_active_text(GTK_COMBO_BOX(p->transfers));
                shown = t ? t : "";
                g_free(t);
                // The note widget is optional, so it is read only when the dialog has one.
                if (p->transfers_note) {
                    note = gtk_label_get_text(GTK_LABEL(p->transfers_note));
                    // Visible alone does not prove it is on screen, so mapped is checked too.
                    note_visible = gtk_widget_get_visible(p->transfers_note) &&
                                   gtk_widget_get_mapped(p->transfers_note);
                }
                if (c.choose >= 0)
                    gtk_combo_box_set_active(GTK_COMBO_BOX(p->transfers), c.choose);
            },
            GTK_RESPONSE_ACCEPT);
        ASSERT_TRUE(save_listed());
        // Each edit dialog requests the target list once, whether or not the list answers.
        EXPECT_EQ(calls(transfer_list).size(), lists + 1) << "the dialog asked for the targets";
        EXPECT_EQ(shown, c.shown);
        if (c.note) {
            EXPECT_NE(note.find("The transfer targets could not be read (error -5)"),
                      std::string::npos)
                << note;
            EXPECT_TRUE(note_visible);
        } else {
            EXPECT_EQ(note, "");
        }
        std::vector<sim::call> sent = calls("VeltroxSched.SchedAddItem");
        ASSERT_EQ(sent.size(), adds + 1);
        // The transfer is parameter 14 of `SchedAddItem`. An empty string there means no transfer.
        EXPECT_EQ(sent.back().params[14].s, c.sent) << "transfer";
        ASSERT_EQ(service_items().size(), 1u) << "the edit replaced the item";
        EXPECT_EQ(service_items()[0].transfer, c.sent);
        EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_TRANSFER), c.sent);
    }
    // The override is cleared so it does not outlast the test.
    sim().clear_overrides(transfer_list);
}

TEST_F(SchedulePanelTest, SelectUnselectAndDeleteWorkOnTheSelectedRows)
{
    add(item("a"));
    add(item("b"));
    start();
    select_row(0, 0);
    select_row(0, 1);
    gui_click(ctx_->buttons[BUTTON_LIST_ITEM_UNSELECT]);
    ASSERT_TRUE(gui_pump_until([&] { return !flag(0, 0, 0) && !flag(0, 1, 0); }, 3000));
    // One `SchedEnableItem` call is sent for each of the two selected rows.
    EXPECT_EQ(calls("VeltroxSched.SchedEnableItem").size(), 2u);
    select_row(0, 0);
    gui_click(ctx_->buttons[BUTTON_LIST_ITEM_SELECT]);
    ASSERT_TRUE(gui_pump_until([&] { return flag(0, 0, 0) && flag(0, 1, 0); }, 3000));
    /* The listing kept the selection on both items: only the row selected
     * now goes. */
    GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx_->grid[0]));
    // Both rows are still selected, so they are cleared before row 1 alone is chosen. Otherwise
    // Delete would remove both rows.
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(selection), 2);
    gtk_tree_selection_unselect_all(selection);
    select_row(0, 1);
    gui_click(ctx_->buttons[BUTTON_LIST_ITEM_DEL]);
    ASSERT_TRUE(gui_pump_until([&] { return service_items().size() == 1; }, 3000));
    // Row 1 ("b") was deleted, so "a" is the item that remains.
    EXPECT_EQ(service_items()[0].title, "a");
    EXPECT_TRUE(gui_pump_until(
        [&] { return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[0]), NULL) == 1; },
        test_ms(3000)));

    /* Space in the plan toggles the selected item's mark. */
    select_row(0, 0);
    // Space inverts the mark, so the expected result depends on the state before the key.
    bool was = flag(0, 0, SCHDREC_PLAN_COLUMN_SEL);
    gui_send_key(ctx_->grid[0], GDK_KEY_space);
    ASSERT_TRUE(gui_pump_until([&] { return flag(0, 0, SCHDREC_PLAN_COLUMN_SEL) != was; }, 3000));
    // The service's `enabled` follows the toggle: a marked row becomes 0 and an unmarked one
    // becomes 1.
    EXPECT_EQ(sim().lock()->schedule.items[0].enabled, was ? 0 : 1);
}

/* The same panel in each timecode mode: 25, 29.97 (non-drop and drop
 * frame) and 50 fps. */
class SchedulePanelModeTest : public SchedulePanelTest,
                              public ::testing::WithParamInterface<tc_modes_t> {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and only then is the mode switched, so every later
        // conversion in the test uses it.
        SchedulePanelTest::SetUp();
        tc_setmode(GetParam());
    }
    void TearDown() override
    {
        // PAL is put back after the base teardown, so later tests see PAL whatever mode this run
        // used.
        SchedulePanelTest::TearDown();
        tc_setmode(TC_PAL);
    }

    /* The service's plan is this one item, reloaded into the grid. */
    void plan(const sim::sched_item &i)
    {
        {
            // The plan is replaced by the single item under the simulator's lock.
            auto w = sim().lock();
            w->schedule.items.clear();
            w->schedule.add(i, w->now());
        }
        // An ASSERT here returns only from this helper. Callers wrap it in
        // `ASSERT_NO_FATAL_FAILURE` to stop the test too.
        ASSERT_EQ(ui_schdrec_reload_plan(ctx_), 1);
    }

    static std::string whole(int frames)
    {
        // The returned `std::string` is built before `tc` goes out of scope, so the result does
        // not point into the buffer.
        char tc[TC_TEXT_MAX];
        return tc_frames2tc(frames, tc);
    }
    static std::string text(GtkWidget *entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }
};

/* Each plan item goes through the edit dialog with OK and nothing typed:
 * shown as it is, as a duration, switched to a stop time, or switched there
 * and back; the service gets what the item held. */
TEST_P(SchedulePanelModeTest, PlanItemsGoThroughTheDialogUnchanged)
{
    start();
    const struct {
        const char *what;
        // `tc` is −1 for no custom timecode. Any value of 0 or more is a custom timecode and shows
        // the tc entry.
        int start_time, duration, tc;
    } cases[] = {
        {"24 h", 3600, 86400, -1},
        {"25 h, custom timecode 0", 3600, 90000, 0},
        {"ends past midnight, custom timecode", 23 * 3600, 2 * 3600, 1234},
        {"last second of the day", 86399, 60, -1},
        {"one second from midnight", 0, 1, 0},
    };
    // AS_SHOWN reads the item in duration mode. TO_STOP switches to stop time. TO_STOP_AND_BACK
    // switches there and back to duration. In every variant the service must get the same values.
    enum { AS_SHOWN, TO_STOP, TO_STOP_AND_BACK };
    for (const auto &c : cases)
        for (int how : {AS_SHOWN, TO_STOP, TO_STOP_AND_BACK}) {
            SCOPED_TRACE(std::string(c.what) + ", variant " + std::to_string(how));
            sim::sched_item i = item("news");
            i.start_time = c.start_time;
            i.duration = c.duration;
            i.tc = c.tc;
            ASSERT_NO_FATAL_FAILURE(plan(i));
            // The expected bracketed duration is the item's seconds converted to frames in the
            // mode under test, then to text. This is the same route the grid and the dialog take.
            const int dur = tc_sec2frames(c.duration);
            EXPECT_NE(cell(0, 0, SCHDREC_PLAN_COLUMN_START_STOP).find("[" + whole(dur) + "]"),
                      std::string::npos)
                << cell(0, 0, SCHDREC_PLAN_COLUMN_START_STOP);
            EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_TC), whole(c.tc));

            std::string shown_dur, shown_tc;
            bool tc_visible = false, accepted = false;
            size_t adds = calls("VeltroxSched.SchedAddItem").size();
            select_row(0, 0);
            click_with_dialog(
                BUTTON_LIST_ITEM_EDIT,
                [&](GtkDialog *d) {
                    ui_schdrec_item_dialog_t *p = dlg_of(d);
                    GtkComboBox *sel = GTK_COMBO_BOX(p->mark_out_sel);
                    // Duration mode is set first, so `stop_time` shows the duration, which is
                    // compared with the grid's value.
                    gtk_combo_box_set_active(sel, SCHDREC_MARK_OUT_DURATION);
                    shown_dur = text(p->stop_time);
                    shown_tc = text(p->tc);
                    tc_visible = gtk_widget_get_visible(p->tc);
                    if (how != AS_SHOWN)
                        gtk_combo_box_set_active(sel, SCHDREC_MARK_OUT_STOP);
                    if (how == TO_STOP_AND_BACK)
                        gtk_combo_box_set_active(sel, SCHDREC_MARK_OUT_DURATION);
                    /* A dialog that would stay open is cancelled, not left. */
                    reclist_item_t probe = {};
                    probe.priv = p;
                    accepted = ui_schdrec_finish_item(ctx_, GTK_WIDGET(d), NULL, &probe) == 0;
                    gtk_dialog_response(d, accepted ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT);
                },
                gui_no_response);
            ASSERT_TRUE(accepted) << "the dialog took the item as it was";
            EXPECT_EQ(shown_dur, whole(dur));
            EXPECT_EQ(shown_tc, whole(c.tc));
            // The tc entry is visible only for items with a custom timecode.
            EXPECT_EQ(tc_visible, c.tc >= 0);

            std::vector<sim::call> sent = calls("VeltroxSched.SchedAddItem");
            ASSERT_EQ(sent.size(), adds + 1);
            // Parameters 13, 7 and 8 of `SchedAddItem` carry start, duration and tc. Each must
            // equal what the item held.
            EXPECT_EQ(sent.back().params[13].i, c.start_time) << "start_time";
            EXPECT_EQ(sent.back().params[7].i, c.duration) << "duration";
            EXPECT_EQ(sent.back().params[8].i, c.tc) << "tc";
            ASSERT_EQ(service_items().size(), 1u) << "the edit replaced the item";
        }
    tc_setmode(TC_PAL);
}

/* Typed times: a start is a time of day and a duration at least a second
 * once in seconds; what is not stays in the dialog with the focus on it. */
TEST_P(SchedulePanelModeTest, TypedTimesAreKeptWithinTheirRange)
{
    start();
    // The number of frames in one day in the current mode. `whole(day)` is the first start that is
    // a full day on, and it must be refused.
    const int day = schdrec_day_frames();
    const struct {
        const char *what;
        std::string start, dur;
        // Both fields are −1 when the dialog refuses the case. A `sent_start` of −2 means the
        // start is not checked, only the duration.
        int sent_start, sent_dur; /* -1: refused */
        bool focus_on_start;
    } cases[] = {
        {"the day's last frame", whole(day - 1), "01:00:00:00", 86399,
         schdrec_frames2sec(tc_tc2frames("01:00:00:00")), false},
        {"midnight", "00:00:00:00", "00:00:01:00", 0, 1, false},
        {"a start a day on", whole(day), "01:00:00:00", -1, -1, true},
        {"a start of 25 h", "25:00:00:00", "01:00:00:00", -1, -1, true},
        {"a duration of one frame", "10:00:00:00", "00:00:00:01", -1, -1, false},
        {"a typed duration of 30 h", "10:00:00:00", "30:00:00:00", -2,
         schdrec_frames2sec(tc_tc2frames("30:00:00:00")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        size_t adds = calls("VeltroxSched.SchedAddItem").size();
        int finished = -1;
        bool focus_start = false, focus_stop = false;
        click_with_dialog(
            BUTTON_LIST_ITEM_ADD,
            [&](GtkDialog *d) {
                ui_schdrec_item_dialog_t *p = dlg_of(d);
                gtk_combo_box_set_active(GTK_COMBO_BOX(p->mark_out_sel), SCHDREC_MARK_OUT_DURATION);
                gtk_entry_set_text(GTK_ENTRY(p->start_time), c.start.c_str());
                gtk_entry_set_text(GTK_ENTRY(p->stop_time), c.dur.c_str());
                gtk_entry_set_text(GTK_ENTRY(p->title), "typed");
                // Valid cases return here and are answered with OK (`GTK_RESPONSE_ACCEPT`).
                // Refused cases go on to call `finish_item` directly, read where the focus went,
                // and reject the dialog.
                if (c.sent_dur != -1)
                    return; /* OK answers it */
                reclist_item_t probe = {};
                probe.priv = p;
                finished = ui_schdrec_finish_item(ctx_, GTK_WIDGET(d), NULL, &probe);
                focus_start = gtk_window_get_focus(GTK_WINDOW(d)) == p->start_time;
                focus_stop = gtk_window_get_focus(GTK_WINDOW(d)) == p->stop_time;
                gtk_dialog_response(d, GTK_RESPONSE_REJECT);
            },
            c.sent_dur == -1 ? gui_no_response : GTK_RESPONSE_ACCEPT);
        std::vector<sim::call> sent = calls("VeltroxSched.SchedAddItem");
        if (c.sent_dur == -1) {
            // A result of 1 means the dialog refused the times and would stay open.
            EXPECT_EQ(finished, 1) << "not valid";
            EXPECT_EQ(focus_start, c.focus_on_start);
            EXPECT_EQ(focus_stop, !c.focus_on_start);
            EXPECT_EQ(sent.size(), adds);
            continue;
        }
        ASSERT_EQ(sent.size(), adds + 1);
        if (c.sent_start >= 0) {
            EXPECT_EQ(sent.back().params[13].i, c.sent_start);
        }
        EXPECT_EQ(sent.back().params[7].i, c.sent_dur);
        EXPECT_EQ(sent.back().params[8].i, -1) << "no custom timecode";
    }
    // Under PAL the last case's typed 30 h arrives as exactly 30 × 3600 = 108000 s. This shows a
    // duration longer than a day is not cut.
    if (GetParam() == TC_PAL) {
        EXPECT_EQ(calls("VeltroxSched.SchedAddItem").back().params[7].i, 30 * 3600);
    }
    tc_setmode(TC_PAL);
}

std::string mode_name(const ::testing::TestParamInfo<tc_modes_t> &info)
{
    // The names are indexed by the parameter's enum value, so their order must match the numbering
    // of `tc_modes_t`.
    static const char *const names[] = {"Pal", "Fps50", "Ntsc", "NtscDf"};
    return names[info.param];
}

// Each test of the suite runs once per timecode mode, and `mode_name` names each run.
INSTANTIATE_TEST_SUITE_P(Modes, SchedulePanelModeTest,
                         ::testing::Values(TC_PAL, TC_NTSC, TC_NTSC_DF, TC_50), mode_name);

/* Trim, extend and stop of the current recording refused by the service
 * are each told with the service's answer: the operator does not take the
 * recording for shortened, lengthened or stopped. */
TEST_F(SchedulePanelTest, ARefusedTrimExtendOrStopOfTheCurrentRecordingIsTold)
{
    const struct {
        int button, sent;
        const char *title, *text;
    } cases[] = {
        {BUTTON_SCHD_CTL_TRIM_M, -900, "Trim recording",
         "The trim of the current recording was refused by the server (-5"},
        {BUTTON_SCHD_CTL_TRIM_P, 900, "Extend recording",
         "The extension of the current recording was refused by the server (-5"},
        {BUTTON_SCHD_CTL_STOP, 0, "Stop recording",
         "The stop of the current recording was refused by the server (-5"},
    };
    sim::sched_item daily = item("news");
    daily.day = daily.weekday = daily.month = 0;
    add(daily);
    start();
    {
        auto w = sim().lock();
        w->seconds = (double)w->schedule.items[0].calc + 60;
        w->schedule.advance(w->now());
    }
    ASSERT_TRUE(state_is("RECORDING"));
    // Every `SchedExpandCurr` call in this test is answered with −5, so all three presses are
    // refused.
    sim().reply_with("VeltroxSched.SchedExpandCurr", sim::st({{"result", sim::i4(-5)}}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        size_t before = calls("VeltroxSched.SchedExpandCurr").size();
        auto told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
        click(ctx_->buttons[c.button]);
        ASSERT_TRUE(gui_responder_wait(told));
        std::vector<sim::call> sent = calls("VeltroxSched.SchedExpandCurr");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().params.at(0).i, c.sent);
        EXPECT_EQ(told->title, c.title);
        // `rfind(text, 0) == 0` checks that the dialog text starts with the expected sentence.
        EXPECT_EQ(told->text.rfind(c.text, 0), 0u) << told->text;
    }
    EXPECT_EQ(label(ui_->state), "RECORDING") << "the refusals changed nothing";
    sim().clear_overrides("VeltroxSched.SchedExpandCurr");
}

TEST_F(SchedulePanelTest, ARefusedPlanChangeIsShownAndTheOldItemStays)
{
    int id = add(item("news"));
    // Every `SchedAddItem` is answered with −13. An edit sends the add first, so the old item is
    // never touched.
    sim().lock()->schedule.add_status = -13;
    start();
    for (int button : {BUTTON_LIST_ITEM_EDIT, BUTTON_LIST_ITEM_ADD}) {
        SCOPED_TRACE(button == BUTTON_LIST_ITEM_ADD ? "add" : "edit");
        select_row(0, 0);
        std::shared_ptr<gui_responder> told;
        click_with_dialog(
            button,
            [&](GtkDialog *d) {
                ui_schdrec_item_dialog_t *p = dlg_of(d);
                gtk_entry_set_text(GTK_ENTRY(p->title), "changed");
                gtk_entry_set_text(GTK_ENTRY(p->start_time), "10:00:00:00");
                gtk_entry_set_text(GTK_ENTRY(p->stop_time), "01:00:00:00");
                // The responder is armed inside the dialog callback, before Accept, so it catches
                // the error dialog that Accept leads to.
                told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
            },
            GTK_RESPONSE_ACCEPT);
        ASSERT_TRUE(told && gui_responder_wait(told));
        EXPECT_EQ(told->title, "Edit item");
        EXPECT_NE(told->text.find("did not save the item (error -13)"), std::string::npos)
            << told->text;
        EXPECT_NE(told->text.find("the plan is left as it was"), std::string::npos);
        ASSERT_EQ(service_items().size(), 1u);
        EXPECT_EQ(service_items()[0].id, id);
        EXPECT_EQ(service_items()[0].title, "news");
        EXPECT_EQ(cell(0, 0, SCHDREC_PLAN_COLUMN_TITLE), "news");
    }
    // A refused add must not be followed by a delete of the old item, for either button.
    EXPECT_TRUE(calls("VeltroxSched.SchedDeleteItem").empty());
}

/* The service takes the edited item but refuses to delete the old one: the
 * operator is told which step failed, and the grid is the service's plan,
 * both items in it. */
TEST_F(SchedulePanelTest, ARefusedDeleteIsToldAndTheGridShowsBothItems)
{
    int old_id = add(item("news"));
    // Adds succeed but deletes return −13. The edit therefore leaves both the new item and the old
    // one on the service.
    sim().lock()->schedule.del_status = -13;
    start();
    select_row(0, 0);
    std::shared_ptr<gui_responder> told;
    edit_selected("news2", &told);
    ASSERT_TRUE(told && gui_responder_wait(told));
    EXPECT_EQ(told->title, "Edit item");
    EXPECT_NE(told->text.find("refused the delete of the old item (error -13)"), std::string::npos)
        << told->text;
    EXPECT_NE(told->text.find("It holds the edited item and the old one"), std::string::npos)
        << told->text;
    ASSERT_EQ(calls("VeltroxSched.SchedDeleteItem").size(), 1u);
    EXPECT_EQ(params_of("VeltroxSched.SchedDeleteItem")[0].i, old_id);
    ASSERT_EQ(service_items().size(), 2u);
    // After the report the grid is reloaded to the service's plan, so both ids appear in it.
    EXPECT_EQ(grid_ids(), service_ids());
    /* The edited item is the row selected, once the row is shown after the
     * report (the old row was selected before the edit). */
    std::vector<int> sel;
    ASSERT_TRUE(gui_pump_until(
        [&] {
            int n = 0;
            // `ui_schdrec_selected_items_idxs` returns an allocated array of selected indexes and
            // writes its count to `n`. The array is freed after it is copied.
            int *idxs = ui_schdrec_selected_items_idxs(ctx_, &n, 0);
            sel.assign(idxs, idxs + n);
            free(idxs);
            return n == 1 && !strcmp(ctx_->reclist.items[sel[0]].title, "news2");
        },
        3000));
    EXPECT_STREQ(ctx_->reclist.items[sel[0]].title, "news2");
}

/* The add is carried out at once but answered only after the call's
 * time-out, and the service answers nothing meanwhile: the operator is told
 * the add got no answer, no delete is sent, and once the service answers the
 * grid is reloaded to its plan and the operator told what it holds. */
TEST_F(SchedulePanelTest, AnAddAnsweredLateReloadsOnceTheServiceAnswers)
{
    add(item("news"));
    start();
    ASSERT_TRUE(state_is("IDLE"));
    // The call time-out is 1 s while the simulator answers the add only after 7 s. The panel thus
    // reports a time-out while the item is already stored.
    veltrox_call_timeout_set(1000);
    sim().lock()->schedule.add_late_ms = 7000;
    select_row(0, 0);
    std::shared_ptr<gui_responder> told;
    edit_selected("news2", &told);
    ASSERT_TRUE(told && gui_responder_wait(told));
    EXPECT_NE(told->text.find("did not answer the add of the edited item in time"),
              std::string::npos)
        << told->text;
    EXPECT_NE(told->text.find("reloaded once the service answers"), std::string::npos);
    /* Told while the service is still silent: the grid is the old plan,
     * though the service holds the edited item already. */
    EXPECT_EQ(rows_when_told_, 1u);
    EXPECT_EQ(service_items().size(), 2u);
    EXPECT_TRUE(calls("VeltroxSched.SchedDeleteItem").empty());

    // The second dialog comes only once the service answers, so both the responder and the wait
    // get 30 s.
    auto late = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 30000);
    ASSERT_TRUE(gui_responder_wait(late, 30000));
    // `busy_ms` of 0 means the simulator had finished the delayed add when the reload happened, so
    // the reload reflects its answer.
    EXPECT_EQ(sim().lock()->schedule.busy_ms(), 0) << "reloaded before the service answered";
    EXPECT_EQ(late->title, "Edit item");
    EXPECT_NE(late->text.find("did not answer the add of the edited item in time"),
              std::string::npos)
        << late->text;
    EXPECT_NE(late->text.find("It holds the edited item and the old one"), std::string::npos)
        << late->text;
    EXPECT_EQ(grid_ids(), service_ids());
    EXPECT_EQ(grid_ids().size(), 2u);
    EXPECT_TRUE(calls("VeltroxSched.SchedDeleteItem").empty()) << "nothing replayed";
}

/* A plan longer than the list: the window says it is cut, and an edited
 * item that sorts past the last row is kept in the list, selected and in
 * view. */
TEST_F(SchedulePanelTest, APlanLongerThanTheListSaysSoAndKeepsTheEditedItem)
{
    int far_month;
    {
        auto w = sim().lock();
        // 1100 items are more than the list holds. `far_month` is taken so the edited item's next
        // calc lands after every other item's, as checked below.
        w->schedule.fill(1100, w->now());
        far_month = sim::sched_month_before(w->now());
    }
    start();
    // The list is capped at `RECLIST_ITEMS_MAX` rows. The cut label below gives that cap as 1024.
    ASSERT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[0]), NULL),
              RECLIST_ITEMS_MAX);
    ASSERT_TRUE(gtk_widget_get_visible(ui_->cut));
    EXPECT_EQ(label(ui_->cut), "The schedule service plans 1100 items: the list shows the first "
                               "1024.");

    select_row(0, 0);
    edit_selected("kept", nullptr, [&](ui_schdrec_item_dialog_t *p) {
        // Only the month `far_month` is left active on the edited item.
        for (int m = 0; m < 12; m++)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->month[m]), m == far_month);
    });
    ASSERT_TRUE(save_listed());
    int kept_id = -1;
    for (const sim::sched_item &i : service_items())
        if (i.title == "kept")
            kept_id = i.id;
    ASSERT_NE(kept_id, -1);
    ASSERT_EQ(service_items().size(), 1100u);
    int64_t kept_calc = 0, latest_other = 0;
    // The ternary picks which of the two accumulators to update, so one pass yields the kept
    // item's calc and the latest calc among the others.
    for (const sim::sched_item &i : service_items())
        (i.id == kept_id ? kept_calc : latest_other) =
            std::max(i.id == kept_id ? kept_calc : latest_other, i.calc);
    ASSERT_GT(kept_calc, latest_other) << "it sorts past the list";
    // The last row, index 1023, is given to the saved item, so the label counts 1023 rows from the
    // plan plus that one.
    const int last = RECLIST_ITEMS_MAX - 1;
    EXPECT_EQ(ctx_->reclist.count, RECLIST_ITEMS_MAX);
    EXPECT_EQ(cell(0, last, SCHDREC_PLAN_COLUMN_TITLE), "kept");
    EXPECT_EQ(ctx_->reclist.items[last].in, kept_id);
    EXPECT_EQ(label(ui_->cut), "The schedule service plans 1100 items: the list shows the first "
                               "1023 and, last, the item saved.");
    GtkTreeView *view = GTK_TREE_VIEW(ctx_->grid[0]);
    // Scrolling happens in the loop, so the test pumps until the visible range covers the last
    // row.
    ASSERT_TRUE(gui_pump_until(
        [&] {
            GtkTreePath *from = NULL, *to = NULL;
            bool shown = false;
            if (gtk_tree_view_get_visible_range(view, &from, &to)) {
                shown = gtk_tree_path_get_indices(from)[0] <= last &&
                        gtk_tree_path_get_indices(to)[0] >= last;
                gtk_tree_path_free(from);
                gtk_tree_path_free(to);
            }
            return shown;
        },
        5000))
        << "the kept row is scrolled into view";
    GtkTreePath *path = gtk_tree_path_new_from_indices(last, -1);
    EXPECT_TRUE(gtk_tree_selection_path_is_selected(gtk_tree_view_get_selection(view), path));
    gtk_tree_path_free(path);
}

/* The control frame's figures at the ends of their ranges are held ones. */
TEST_F(SchedulePanelTest, StateTimesAtTheirEndsShowHeldFigures)
{
    start();
    char max_text[TC_TEXT_MAX];
    // The text of `INT_MAX` frames is the highest figure the labels are expected to show.
    tc_frames2tc(INT_MAX, max_text);
    veltrox_sched_state_t s = {};
    s.r = INT_MIN;
    // The start is far in the past, the end far in the future and the duration at `INT_MAX`.
    // Remaining time and duration must show `max_text` and not a value that wrapped.
    s.t_now = INT64_MIN;
    s.rec.t_start = INT64_MIN;
    s.rec.t_end = INT64_MAX;
    s.rec.duration = INT_MAX;
    ui_schdrec_ctl_update(ctx_, &s);
    EXPECT_EQ(label(ui_->state), "RECORDING");
    EXPECT_EQ(label(ui_->remain), max_text);
    EXPECT_EQ(label(ui_->dur), max_text);
    // Now the current time is past the end and the duration is negative, so both labels must hold
    // at zero.
    s.t_now = INT64_MAX;
    s.rec.t_end = INT64_MIN;
    s.rec.duration = INT_MIN;
    ui_schdrec_ctl_update(ctx_, &s);
    EXPECT_EQ(label(ui_->remain), "00:00:00:00");
    EXPECT_EQ(label(ui_->dur), "00:00:00:00");
    // In the idle state the next recording is `INT64_MAX` away from an `INT64_MIN` now, and the
    // remaining label again holds at `max_text`.
    s = {};
    s.t_now = INT64_MIN;
    s.idle.t_next = INT64_MAX;
    ui_schdrec_ctl_update(ctx_, &s);
    EXPECT_EQ(label(ui_->state), "IDLE");
    EXPECT_EQ(label(ui_->remain), max_text);
}

/* A service that takes the call and never answers shows OFFLINE after one
 * status poll's time-out, long before other calls would give up. */
TEST_F(SchedulePanelTest, AHungServiceShowsOfflineAfterOnePollTimeOut)
{
    // The general call time-out is set to 60 s. OFFLINE within the poll time-out therefore shows
    // the status poll uses its own shorter limit.
    veltrox_call_timeout_set(60000);
    start();
    ASSERT_TRUE(state_is("IDLE"));
    // After `hang` the simulator takes calls but never answers them.
    sim().hang();
    /* A poll under way waits its time-out, the next one as long again. */
    EXPECT_TRUE(state_is("OFFLINE", 2 * VELTROX_POLL_TIMEOUT_MS + 4000))
        << "still " << label(ui_->state);
    EXPECT_FALSE(gtk_widget_get_visible(ui_->rows[0]));
    /* The state thread gives up its poll when the program closes (how soon
     * is a figure of the hang bench). */
    gui_close_main_window(app_->window, 30000);
    sim().resume();
    veltrox_call_timeout_set(0);
}

/* The service restarts with another plan under the same ids: once it
 * answers again the panel lists the new plan, before the next poll, and a
 * Delete removes what the operator selected there. A press on a row the
 * service has since changed under its id (the listing held back, so the
 * row is stale) is not sent, and the operator is told for each item. */
TEST_F(SchedulePanelTest, ARestartedServiceWithAnotherPlanIsShownAndPressesActOnlyOnWhatWasSeen)
{
    // Ids 7 and 9 carry these titles. After the restart the same ids carry other titles.
    replan({{7, "MorningNews"}, {9, "Weekly"}});
    start();
    ASSERT_TRUE(shows_titles({"MorningNews", "Weekly"}, 3000));
    ASSERT_TRUE(state_is("IDLE"));

    sim().lock()->schedule.down = true;
    ASSERT_TRUE(state_is("OFFLINE", test_ms(5000)));
    replan({{7, "Sports"}, {9, "Movie"}});
    ASSERT_TRUE(sim().restart({}));
    sim().lock()->schedule.down = false;
    ASSERT_TRUE(state_is("IDLE", test_ms(5000)));
    // Poll count at the moment IDLE returns. The new plan must be listed within one more poll.
    size_t back = polls();
    ASSERT_TRUE(shows_titles({"Movie", "Sports"}, 5000)) << "the old plan is still shown";
    EXPECT_LE(polls(), back + 1) << "listed once the service answered, not a while after";

    // Sports holds id 7, so the delete sent must carry 7.
    select_row(0, row_of("Sports"));
    gui_click(ctx_->buttons[BUTTON_LIST_ITEM_DEL]);
    ASSERT_TRUE(shows_titles({"Movie"}, 5000));
    ASSERT_EQ(service_items().size(), 1u);
    EXPECT_EQ(service_items()[0].title, "Movie");
    EXPECT_EQ(params_of("VeltroxSched.SchedDeleteItem")[0].i, 7);

    /* Another client puts "Cinema" under id 9; the panel has not listed it
     * yet. Delete, then Space, on the stale "Movie" row: nothing is sent. */
    sim().hold("VeltroxSched.SchedListItems");
    replan({{9, "Cinema"}});
    const struct {
        const char *what;
        std::function<void()> press;
        const char *title, *text;
    } presses[] = {
        {"delete", [&] { gui_click(ctx_->buttons[BUTTON_LIST_ITEM_DEL]); }, "Delete item",
         "The delete of \"Movie\" was not sent: the item was changed on the schedule service."},
        {"toggle", [&] { gui_send_key(ctx_->grid[0], GDK_KEY_space); }, "Select item",
         "The disable of \"Movie\" was not sent: the item was changed on the schedule service."},
    };
    for (const auto &c : presses) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(titles(), std::vector<std::string>{"Movie"});
        select_row(0, 0);
        auto told = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
        c.press();
        ASSERT_TRUE(gui_responder_wait(told));
        EXPECT_EQ(told->title, c.title);
        EXPECT_EQ(told->text.rfind(c.text, 0), 0u) << told->text;
    }
    // Only the earlier delete of id 7 was sent, and neither press on the stale row added a call.
    EXPECT_EQ(calls("VeltroxSched.SchedDeleteItem").size(), 1u);
    EXPECT_TRUE(calls("VeltroxSched.SchedEnableItem").empty());
    ASSERT_EQ(service_items().size(), 1u);
    EXPECT_EQ(service_items()[0].title, "Cinema");
    // The refused toggle left the other client's item enabled.
    EXPECT_EQ(service_items()[0].enabled, 1);
    // Once the listing is released the grid catches up with "Cinema".
    sim().release("VeltroxSched.SchedListItems");
    EXPECT_TRUE(shows_titles({"Cinema"}, 10000));
}

/* Another client disables one item, deletes another and adds a third: the
 * panel shows it within a few polls. An edit of a row that client has
 * already replaced (the listing held back) is not sent: the service keeps
 * one copy, the other client's. */
TEST_F(SchedulePanelTest, AnotherClientsChangesAreShownAndAnEditOfAReplacedItemIsRefused)
{
    replan({{7, "MorningNews"}, {9, "Weekly"}});
    start();
    ASSERT_TRUE(shows_titles({"MorningNews", "Weekly"}, 3000));
    ASSERT_TRUE(state_is("IDLE"));
    // Poll count before the other client's changes, so the test can bound how many polls it takes
    // to show them.
    size_t changed = polls();
    {
        auto w = sim().lock();
        // The simulator acts as another client: it disables id 7, erases the item at index 1 and
        // adds "Other".
        w->schedule.find(7)->enabled = 0;
        w->schedule.items.erase(w->schedule.items.begin() + 1);
        w->schedule.add(item("Other"), w->now());
    }
    ASSERT_TRUE(shows_titles({"MorningNews", "Other"}, 10000));
    // A change made by another client shows within `SCHDREC_RELIST_POLLS` polls plus one.
    EXPECT_LE(polls(), changed + SCHDREC_RELIST_POLLS + 1) << "shown within a few polls";
    EXPECT_FALSE(flag(0, row_of("MorningNews"), SCHDREC_PLAN_COLUMN_SEL));

    sim().hold("VeltroxSched.SchedListItems");
    int other_edit;
    {
        auto w = sim().lock();
        // The other client replaces id 7 with a copy under a new id, which `add` returns. The
        // panel still lists the old row.
        sim::sched_item i = *w->schedule.find(7);
        i.title = "MorningNews2";
        w->schedule.items.erase(w->schedule.items.begin());
        other_edit = w->schedule.add(i, w->now());
    }
    select_row(0, row_of("MorningNews"));
    std::shared_ptr<gui_responder> told;
    edit_selected("Breakfast", &told);
    ASSERT_TRUE(told && gui_responder_wait(told));
    EXPECT_EQ(told->title, "Edit item");
    EXPECT_EQ(told->text.rfind("The edit of \"MorningNews\" was not sent: the item is no longer on "
                               "the schedule service.", 0),
              0u)
        << told->text;
    // The edit was refused before any add, so the service holds one copy of the item, the other
    // client's.
    EXPECT_TRUE(calls("VeltroxSched.SchedAddItem").empty());
    std::vector<int> ids;
    for (const sim::sched_item &i : service_items())
        ids.push_back(i.id);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), other_edit), 1);
    EXPECT_EQ(ids.size(), 2u);
    sim().release("VeltroxSched.SchedListItems");
}

/* The service answers its state but never lists its plan: one toggle costs
 * the window no wait on the listing, and the listing is not asked again on
 * every poll. */
TEST_F(SchedulePanelTest, AnUnansweredPlanListingNeverHoldsTheWindow)
{
    replan({{7, "MorningNews"}, {9, "Weekly"}});
    start();
    ASSERT_TRUE(shows_titles({"MorningNews", "Weekly"}, 3000));
    ASSERT_TRUE(state_is("IDLE"));
    // Calls get the hang time-out for this scope only, so a held call cannot stall the test for
    // the default time.
    call_timeout_scope timeout(TEST_HANG_CALL_TIMEOUT_MS);
    const std::string list = "VeltroxSched.SchedListItems";
    sim().hold(list);
    size_t lists = calls(list).size();

    // The meter records the longest stall of the window's loop from here on.
    stall_meter meter;
    select_row(0, 0);
    gui_send_key(ctx_->grid[0], GDK_KEY_space);
    // The toggle itself is sent at once. Only the listing that follows it is held.
    ASSERT_EQ(calls("VeltroxSched.SchedEnableItem").size(), 1u);
    /* The listing the toggle asks for, and the next try. */
    ASSERT_TRUE(gui_pump_until([&] { return calls(list).size() >= lists + 2; }, test_ms(30000)));
    EXPECT_LT(meter.longest_ms(), TEST_HANG_CALL_TIMEOUT_MS) << "the window waited on a listing";
    size_t between = 0;
    bool counting = false;
    size_t seen = 0;
    // The loop counts the state polls that fall between the first and second listing calls made
    // after `lists`. The retry must come only after a few polls, not on every one.
    for (const sim::call &c : sim().calls()) {
        if (c.method == list && ++seen > lists) {
            if (counting)
                break;
            counting = true;
        } else if (counting && c.method == "VeltroxSched.SchedGetState") {
            between++;
        }
    }
    EXPECT_GE(between, (size_t)SCHDREC_RELIST_POLLS) << "listed again on every poll";
    EXPECT_EQ(label(ui_->state), "IDLE");
    sim().release(list);
}

TEST_F(SchedulePanelTest, Screenshot)
{
    add(item("news"));
    sim::sched_item weekly = item("weekly show", "720p", "h264");
    weekly.start_time = 20 * 3600;
    weekly.duration = 3600;
    weekly.enabled = 0;
    add(weekly);
    {
        auto w = sim().lock();
        // Three log entries start a day before now, one hour apart, so the log grid has varied
        // times in the screenshot.
        int64_t t = w->now() - 86400;
        for (int status : {1, -5, 2}) {
            sim::sched_log l;
            l.status = status;
            l.calc = l.start = t;
            l.duration = 300;
            l.origin = "/media/rec/news_" + std::to_string(t);
            l.mode = "1080i50";
            l.enc = "xdcam50";
            w->schedule.logs.push_back(l);
            t += 3600;
        }
    }
    start({"--profile-name=HD", "--profile-mode=1080i50", "--profile-enc=xdcam50"});
    // A fixed window size is set so the grids have room in the saved image.
    gtk_window_resize(GTK_WINDOW(app_->window), 1280, 900);
    ASSERT_TRUE(state_is("IDLE"));
    pixbuf_ptr shot;
    // Snapshots are retried until the image is not one flat colour, that is until not every pixel
    // matches pixel (0, 0), which shows the window has been drawn.
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(app_->window);
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    std::string path = screen_save_beside_run(shot.get(), "VeltroxIngestUI-schedule-panel.png");
    ASSERT_FALSE(path.empty());
    // The saved path is recorded as a test property so the image can be found from the test
    // report.
    RecordProperty("screenshot", path);
}

} // namespace

namespace {

/* A mark or a delete of many plan items on a service that answers late:
 * the window's loop keeps running while a call is outstanding, the
 * progress shows how far the press has come, another press meanwhile acts
 * on nothing, and each item is asked for, then sent, in the rows' order. */
TEST_F(SchedulePanelTest, AMarkOrDeleteOfManyItemsKeepsTheWindowRunningAndShowsHowFarItHasCome)
{
    // Four items give the press several calls, so another press can land while one call is
    // outstanding.
    for (const char *title : {"a", "b", "c", "d"})
        add(item(title));
    start();
    ASSERT_TRUE(gui_pump_until([&] { return ctx_->reclist.count == 4; }, test_ms(3000)));
    const struct {
        int button, other;
        // `other` is the button pressed while a call is outstanding. `read_out` is the progress
        // text expected at that moment.
        const char *method, *read_out;
    } cases[] = {
        {BUTTON_LIST_ITEM_SELECT, BUTTON_LIST_ITEM_DEL, "VeltroxSched.SchedEnableItem",
         "Select item: 0 of 4"},
        {BUTTON_LIST_ITEM_DEL, BUTTON_LIST_ITEM_UNSELECT, "VeltroxSched.SchedDeleteItem",
         "Delete item: 0 of 4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        std::vector<std::string> ids;
        {
            // The item list is read under the context lock. Ids are kept in the simulator's repr
            // form ("i4:" plus the id) so they compare with logged parameters.
            platform_lock_guard guard(&ctx_->lock);
            ASSERT_EQ(ctx_->reclist.count, 4);
            for (int i = 0; i < 4; i++)
                ids.push_back("i4:" + std::to_string(ctx_->reclist.items[i].in));
        }
        /* A listing landing meanwhile keeps only what it saw selected:
         * the four rows are selected until they stay so. */
        GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx_->grid[0]));
        // A listing that lands during selection keeps only what it saw selected. The rows are
        // reselected until all four stay selected.
        ASSERT_TRUE(gui_pump_until(
            [&] {
                for (int row = 0; row < 4; row++)
                    select_row(0, row);
                gui_pump(50);
                return gtk_tree_selection_count_selected_rows(selection) == 4;
            },
            test_ms(3000)));
        // The call log is cleared so that only this press's calls are compared below.
        sim().clear_calls();
        {
            // The watch presses `other` while `method` is outstanding. It reports whether that
            // happened and what the progress read at that moment.
            long_press_watch watch(sim(), c.method, [&] { gui_click(ctx_->buttons[c.other]); });
            gui_click(ctx_->buttons[c.button]);
            EXPECT_TRUE(watch.seen()) << "the window stood still while a call was outstanding";
            EXPECT_EQ(watch.text(), c.read_out);
        }
        // The progress window must be gone once the press has finished.
        EXPECT_EQ(long_press_window(), nullptr);
        std::vector<std::string> asked, sent;
        for (const sim::call &k : calls("VeltroxSched.SchedGetItem"))
            asked.push_back(k.params.at(0).repr());
        for (const sim::call &k : calls(c.method))
            sent.push_back(k.params.at(0).repr());
        // Each item is fetched with `SchedGetItem` and then sent, both in row order.
        EXPECT_EQ(asked, ids);
        EXPECT_EQ(sent, ids);
        /* The press given meanwhile sent nothing. */
        EXPECT_EQ(calls("VeltroxSched.SchedEnableItem").size() +
                      calls("VeltroxSched.SchedDeleteItem").size(),
                  4u);
        /* The grid shows what the press did before the next one. */
        ASSERT_TRUE(gui_pump_until(
            [&] {
                // For the select press every row must also show its mark before the delete case
                // starts.
                return grid_ids() == service_ids() &&
                       (c.button != BUTTON_LIST_ITEM_SELECT ||
                        (flag(0, 0, SCHDREC_PLAN_COLUMN_SEL) && flag(0, 1, SCHDREC_PLAN_COLUMN_SEL) &&
                         flag(0, 2, SCHDREC_PLAN_COLUMN_SEL) && flag(0, 3, SCHDREC_PLAN_COLUMN_SEL)));
            },
            test_ms(3000)));
    }
    // The select press marked the four items and the delete press removed them, so the service
    // holds nothing.
    EXPECT_TRUE(service_items().empty());
}

} // namespace
