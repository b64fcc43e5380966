/*
 * Starts the ingest app with one scheduled record sub-application pointed at the simulator's
 * service, keeps pointers to that slot, its base context and its UI, and gives tests helpers that
 * read and select grid rows, answer toolbar dialogs and compare the plan grid with the simulator's
 * schedule. start must run before any helper that reads slot_, ctx_ or ui_, which stay null until
 * then. Each helper that touches the simulator holds sim().lock() only for that one call.
 */
#ifndef VELTROX_TESTS_INGEST_SCHEDULE_PANEL_FIXTURE_H
#define VELTROX_TESTS_INGEST_SCHEDULE_PANEL_FIXTURE_H

/* The schedule panel's tests: VeltroxIngestUI with one scheduled record
 * sub-application on the simulator, and the looks into its grids, dialogs
 * and the service's plan they share. */

#include "ingest/instance.h"
#include "ingest/schdrec.h"
#include "ingest/ui_schdrec.h"
#include "ingest/ui_schdrec_item.h"

#include "common/timecode.h"
#include "tests/ingest/ingest_app_fixture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/* VeltroxIngestUI with one scheduled record sub-application whose channel,
 * schedule service and library are the simulator. */
class SchedulePanelTest : public IngestAppTest {
protected:
    void SetUp() override
    {
        IngestAppTest::SetUp();
        /* Set after the base SetUp and before start, so the app started later runs in this
           timecode mode. */
        tc_setmode(TC_PAL);
    }

    void show_window() override { ASSERT_TRUE(gui_show_window(app_->window)); }

    void start(std::vector<std::string> more = {})
    {
        /* The sub-application is added as Sched on io() and talks to the simulator at hostport();
           `more` is appended after these, so a test can add options. */
        std::vector<std::string> args = {lib(), "--add-schedule=Sched", io(),
                                         "--service=" + std::string(hostport())};
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_NO_FATAL_FAILURE(IngestAppTest::start(args));
        /* Slot 0 is taken as the scheduled record sub-application; the ASSERT stops the test if
           that slot has no UI. */
        slot_ = &app_->apps_ctx[0];
        ctx_ = &slot_->base;
        ui_ = slot_->ui;
        ASSERT_NE(ui_, nullptr);
    }

    int add(sim::sched_item item)
    {
        /* One lock covers both now() and the add, so the item is stamped with the time it is added
           at. */
        auto w = sim().lock();
        return w->schedule.add(std::move(item), w->now());
    }

    static sim::sched_item item(const char *title, const char *mode = "1080i50",
                                const char *enc = "xdcam50")
    {
        /* Every field but title, mode and enc is fixed, so items built here differ only in those
           three. */
        sim::sched_item i;
        i.title = title;
        i.path = "/media/rec";
        i.mode = mode;
        i.enc = enc;
        i.start_time = 23 * 3600;
        i.duration = 2 * 3600;
        i.day = 0x5;
        i.weekday = 0x41;
        i.month = 0x800;
        return i;
    }

    std::string label(GtkWidget *l) { return gtk_label_get_text(GTK_LABEL(l)); }
    bool state_is(const char *text, int ms = 5000)
    {
        /* Polls the state label until it reads text; false once ms runs out, 5000 by default. */
        return gui_pump_until([&] { return label(ui_->state) == text; }, ms);
    }

    std::string cell(int grid, int row, int column)
    {
        GtkTreeModel *m = GTK_TREE_MODEL(ctx_->model[grid]);
        GtkTreeIter iter;
        /* A missing row yields "<no row>", and a NULL string yields "", so a compare fails rather
           than crashing. */
        if (!gtk_tree_model_iter_nth_child(m, &iter, NULL, row))
            return "<no row>";
        gchar *text = NULL;
        gtk_tree_model_get(m, &iter, column, &text, -1);
        std::string s = text ? text : "";
        /* gtk_tree_model_get hands back a copy of the string, which is freed here. */
        g_free(text);
        return s;
    }

    bool flag(int grid, int row, int column)
    {
        GtkTreeModel *m = GTK_TREE_MODEL(ctx_->model[grid]);
        GtkTreeIter iter;
        gboolean v = FALSE;
        /* A missing row reads as FALSE, the same as an unset flag. */
        if (gtk_tree_model_iter_nth_child(m, &iter, NULL, row))
            gtk_tree_model_get(m, &iter, column, &v, -1);
        return v;
    }

    void select_row(int grid, int row)
    {
        GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx_->grid[grid])),
                                       path);
        gtk_tree_path_free(path);
    }

    static ui_schdrec_item_dialog_t *dlg_of(GtkDialog *d)
    {
        /* Null when the dialog carries no data under that key. */
        return static_cast<ui_schdrec_item_dialog_t *>(
            g_object_get_data(G_OBJECT(d), "ui_schdrec_item_dialog"));
    }

    /* Clicks a toolbar button and answers the dialog it runs. */
    void click_with_dialog(int button, std::function<void(GtkDialog *)> act, gint response)
    {
        /* Armed before the click, so the dialog is answered even while the click is still being
           handled; gui_drain then lets the panel act on the response. */
        auto r = gui_respond_to_next_dialog(std::move(act), response);
        gui_click(ctx_->buttons[button]);
        EXPECT_TRUE(gui_responder_wait(r));
        gui_drain();
    }

    std::vector<sim::sched_item> service_items() { return sim().lock()->schedule.items; }

    /* The service ids of the plan grid's rows, and of the service's plan,
     * both sorted. */
    std::vector<int> grid_ids()
    {
        std::vector<int> ids;
        GtkTreeModel *m = GTK_TREE_MODEL(ctx_->model[0]);
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(m, &iter); ok;
             ok = gtk_tree_model_iter_next(m, &iter)) {
            int id = -1;
            gtk_tree_model_get(m, &iter, SCHDREC_PLAN_COLUMN_IDX, &id, -1);
            ids.push_back(id);
        }
        /* Sorting makes the compare with service_ids independent of row order. */
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<int> service_ids()
    {
        std::vector<int> ids;
        for (const sim::sched_item &i : service_items())
            ids.push_back(i.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    /* Edits the selected plan row: the title set, and `more` on the dialog;
     * `told` answers the box the save shows, when armed there. */
    void edit_selected(const char *title, std::shared_ptr<gui_responder> *told,
                       std::function<void(ui_schdrec_item_dialog_t *)> more = nullptr)
    {
        /* The edit dialog is answered with ACCEPT; the lambda takes title, more and told by
           reference, which holds because click_with_dialog waits for the responder. */
        click_with_dialog(
            BUTTON_LIST_ITEM_EDIT,
            [&](GtkDialog *d) {
                ui_schdrec_item_dialog_t *p = dlg_of(d);
                gtk_entry_set_text(GTK_ENTRY(p->title), title);
                if (more)
                    more(p);
                if (told)
                    *told = gui_respond_to_next_dialog(
                        [this](GtkDialog *) {
                            /* Records how many rows the grid had when that box came up. */
                            rows_when_told_ = grid_ids().size();
                        },
                        GTK_RESPONSE_OK);
            },
            GTK_RESPONSE_ACCEPT);
    }

    /* The state thread has listed the plan the last save left, and the
     * grid shows it. */
    bool save_listed()
    {
        /* Waits for the plan's f_pending flag to clear, within test_ms(5000). */
        return gui_pump_until([&] { return !slot_->plan->f_pending; }, test_ms(5000));
    }

    /* The service's plan replaced by items of these titles under these ids,
     * as another client or a restart leaves it. */
    void replan(std::vector<std::pair<int, const char *>> plan)
    {
        auto w = sim().lock();
        /* Items go straight into the list instead of through schedule.add, so they keep exactly
           the ids given, with calc taken from each item's next start after now. */
        w->schedule.items.clear();
        for (const auto &e : plan) {
            sim::sched_item i = item(e.second);
            i.id = e.first;
            i.calc = i.next_start(w->now());
            w->schedule.items.push_back(i);
        }
    }

    /* The plan grid's titles, sorted. */
    std::vector<std::string> titles()
    {
        std::vector<std::string> t;
        for (int r = 0; r < gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[0]), NULL);
             r++)
            t.push_back(cell(0, r, SCHDREC_PLAN_COLUMN_TITLE));
        std::sort(t.begin(), t.end());
        return t;
    }
    bool shows_titles(std::vector<std::string> t, int ms)
    {
        /* The expected titles are sorted here, so callers may list them in any order. */
        std::sort(t.begin(), t.end());
        return gui_pump_until([&] { return titles() == t; }, test_ms(ms));
    }
    int row_of(const std::string &title)
    {
        for (int r = 0; r < gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[0]), NULL);
             r++)
            if (cell(0, r, SCHDREC_PLAN_COLUMN_TITLE) == title)
                return r;
        /* -1 when no row has that title; with duplicate titles the first row wins. */
        return -1;
    }
    /* Counts the state polls the panel has made so far on the service. */
    size_t polls() { return calls("VeltroxSched.SchedGetState").size(); }

    size_t rows_when_told_ = 0;
    app_ctx_t *slot_ = nullptr;
    app_base_t *ctx_ = nullptr;
    ui_schdrec_ctx_t *ui_ = nullptr;
};

#endif
