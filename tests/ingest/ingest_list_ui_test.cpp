#include "common/timecode.h"
#include "common/ui_text_keep.h"
#include "ingest/ingest_list.h"
#include "ingest/instance.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_ingest_list.h"
#include "ingest/ui_list_dialogs.h"

#include "tests/ingest/ingest_app_fixture.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"
#include "tests/support/long_press_watch.h"
#include "tests/support/item_dialog_fixture.h"
#include "tests/support/screen_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* VeltroxIngestUI with one VTR sub-application (so it has its list) on the
 * simulator's channel and library, which holds NEWS01 (10 s) and refuses
 * BAD. */
class IngestListUi : public IngestAppTest {
protected:
    void SetUp() override
    {
        IngestAppTest::SetUp();
        {
            auto w = sim().lock();
            w->library.add_item("/NEWS01", 10);
            w->library.refused_ids.insert("BAD");
        }
        std::vector<std::string> args = {lib(), "--add-ingest=A", io(), "--vtr=/dev/null"};
        for (const std::string &a : extra_args())
            args.push_back(a);
        ASSERT_NO_FATAL_FAILURE(start(args));
        ctx_ = sub_app(0);
    }

    virtual std::vector<std::string> extra_args() { return {}; }

    /* The VTR panel's ADD of a stretch it refuses: the box is answered and
     * its title and text checked; nothing is stored. */
    void add_refused(const char *id, const char *in, const char *out, const char *told)
    {
        const vtr_control_t *ctl = reinterpret_cast<app_ctx_t *>(ctx_)->vtr.ctl;
        ASSERT_NE(ctl, nullptr);
        const int before = ctx_->reclist.count;
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_TAPE]), "TAPE7");
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_ID]), id);
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKIN]), in);
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKOUT]), out);
        auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        ASSERT_NO_FATAL_FAILURE(click(ctl->ui[VTR_CONTROL_UI_BUTTON_ADD]));
        ASSERT_TRUE(gui_responder_wait(box));
        EXPECT_EQ(box->title, "Edit item");
        EXPECT_NE(box->text.find(told), std::string::npos) << box->text;
        gui_drain();
        EXPECT_EQ(ctx_->reclist.count, before) << "nothing stored";
        EXPECT_FALSE(dialog_visible());
    }

    void show_window() override { ASSERT_TRUE(gui_show_window(app_->window)); }

    void add(const char *id, const char *tape, int in, int dur)
    {
        reclist_item_t item;
        reclist_item_blank(&item);
        strcpy(item.id, id);
        strcpy(item.tape, tape);
        item.in = in;
        item.dur = dur;
        ASSERT_EQ(ingest_item_save(ctx_, &item), 0);
        ui_grid_redraw_all(ctx_, 0);
    }

    GtkTreeModel *model() { return GTK_TREE_MODEL(ctx_->model[0]); }
    GtkWidget *grid() { return ctx_->grid[0]; }

    std::string cell(int row, int column)
    {
        GtkTreeIter iter;
        if (!gtk_tree_model_iter_nth_child(model(), &iter, NULL, row))
            return "<no row>";
        gchar *text = NULL;
        gtk_tree_model_get(model(), &iter, column, &text, -1);
        std::string out = text ? text : "";
        g_free(text);
        return out;
    }

    bool flag(int row, int column)
    {
        GtkTreeIter iter;
        gboolean value = FALSE;
        if (gtk_tree_model_iter_nth_child(model(), &iter, NULL, row))
            gtk_tree_model_get(model(), &iter, column, &value, -1);
        return value;
    }

    void select_rows(std::vector<int> rows)
    {
        GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(grid()));
        gtk_tree_selection_unselect_all(sel);
        for (int row : rows) {
            GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
            gtk_tree_selection_select_path(sel, path);
            gtk_tree_path_free(path);
        }
    }

    /* The item dialog's entry in table row `row` (TAPE 0 ... ID 5). */
    static GtkWidget *dialog_entry(GtkDialog *dialog, int row)
    {
        GtkWidget *table = gui_find_widget(GTK_WIDGET(dialog), GTK_TYPE_TABLE);
        GList *children = gtk_container_get_children(GTK_CONTAINER(table));
        GtkWidget *found = NULL;
        for (GList *l = children; l; l = l->next) {
            guint top = 0;
            gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "top-attach", &top,
                                    NULL);
            if (GTK_IS_ENTRY(l->data) && (int)top == row)
                found = GTK_WIDGET(l->data);
        }
        g_list_free(children);
        return found;
    }

    static std::string text_of(GtkWidget *entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

    static bool dialog_visible()
    {
        bool seen = false;
        GList *tops = gtk_window_list_toplevels();
        for (GList *l = tops; l; l = l->next)
            if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
                seen = true;
        g_list_free(tops);
        return seen;
    }

    app_base_t *ctx_ = nullptr;
    temp_dir dir_;
};

TEST_F(IngestListUi, RowsAreColouredByTheProbe)
{
    add("BAD", "T1", 0, 25);     /* refused: flag 8 */
    add("NEWS01", "T2", 0, -1);  /* library's duration: flag 4 */
    add("NEWS01", "T3", 0, 100); /* exists, other length: flag 2 */
    add("NEW99", "T4", 0, 25);   /* not recorded yet: no flag */
    ASSERT_EQ(gtk_tree_model_iter_n_children(model(), NULL), 4);
    struct {
        const char *bg, *fg;
        bool in_force;
    } want[] = {{"red", "white", true}, {"green", "yellow", true}, {"yellow", "black", true},
                {"blue", "green", false}};
    for (int row = 0; row < 4; row++) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, INGEST_COLUMN_BG_COLOR_V), want[row].bg);
        EXPECT_EQ(cell(row, INGEST_COLUMN_FG_COLOR_V), want[row].fg);
        EXPECT_EQ(flag(row, INGEST_COLUMN_BG_COLOR), want[row].in_force);
        EXPECT_EQ(flag(row, INGEST_COLUMN_FG_COLOR), want[row].in_force);
    }
    EXPECT_EQ(cell(1, INGEST_COLUMN_DUR), "00:00:10:00");
    EXPECT_EQ(cell(1, INGEST_COLUMN_OUT), "00:00:09:24");
    EXPECT_EQ(cell(1, INGEST_COLUMN_TC), "");

    /* And as drawn: the TAPE cell of the refused row is red. */
    GdkRectangle area;
    GtkTreeViewColumn *tape = gtk_tree_view_get_column(GTK_TREE_VIEW(grid()), INGEST_COLUMN_TAPE);
    GtkTreePath *path = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(grid()), path, tape, &area);
    gtk_tree_path_free(path);
    int x = 0, y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(grid()), area.x + area.width - 3,
                                                      area.y + area.height / 2, &x, &y);
    /* Drawn into the window's own picture: other tests' windows on the same
     * display cannot cover it. */
    int wx = 0, wy = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(grid(), app_->window, x, y, &wx, &wy));
    EXPECT_TRUE(screen_eventually([&] {
        pixbuf_ptr shot = screen_window_snapshot(app_->window);
        return shot && screen_rgb(shot.get(), wx, wy) == 0xFF0000;
    }));
}

/* A row whose library lookup is refused says so and keeps the plain
 * colours ("not recorded yet" would be a guess); it is checked again, and
 * once lookups answer and another client has recorded the clip, it shows
 * the clip. */
TEST_F(IngestListUi, ARowWhoseLookupFailedSaysSoAndIsCheckedAgain)
{
    sim().reply_with("VeltroxIO.LibBasenameItem",
                     sim::st({{"result", sim::i4(-5)}, {"value", sim::str("")},
                              {"object", sim::str("")}, {"cache_shm_id", sim::i8(-1)}}));
    add("HELD", "T1", 0, 25);
    add("NEW99", "T2", 0, 25);
    for (int row = 0; row < 2; row++) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ctx_->reclist.items[row].flags, RECLIST_FLAG_UNKNOWN);
        EXPECT_EQ(cell(row, INGEST_COLUMN_REM), "LOOKUP FAILED");
        EXPECT_FALSE(flag(row, INGEST_COLUMN_BG_COLOR)) << "no colour of a guess";
    }

    /* Lookups answer again, and another client records HELD. */
    {
        auto w = sim().lock();
        w->library.add_item("/HELD", 1);
        w->library.push_amend('+', "/HELD");
    }
    sim().clear_overrides("VeltroxIO.LibBasenameItem");
    EXPECT_TRUE(gui_pump_until([&] { return cell(0, INGEST_COLUMN_BG_COLOR_V) == "green" &&
                                            flag(0, INGEST_COLUMN_BG_COLOR); },
                               test_ms(5000)));
    EXPECT_EQ(cell(0, INGEST_COLUMN_REM), "");
    /* The other is checked again too: not recorded yet, now known. */
    EXPECT_TRUE(gui_pump_until([&] { return cell(1, INGEST_COLUMN_REM).empty(); }, test_ms(5000)));
    EXPECT_EQ(ctx_->reclist.items[1].flags, 0);
    EXPECT_FALSE(flag(1, INGEST_COLUMN_BG_COLOR));
}

/* The library restarts holding KEPT and ADDED but no longer LOST: the rows'
 * colours follow it, with no change entry to tell. */
TEST_F(IngestListUi, TheRowsColoursFollowALibraryRestart)
{
    {
        auto w = sim().lock();
        w->library.add_item("/KEPT", 1);
        w->library.add_item("/LOST", 1);
    }
    add("KEPT", "T1", 0, 25);
    add("LOST", "T2", 0, 25);
    add("ADDED", "T3", 0, 25);
    ASSERT_EQ(cell(0, INGEST_COLUMN_BG_COLOR_V), "green");
    ASSERT_EQ(cell(1, INGEST_COLUMN_BG_COLOR_V), "green");
    ASSERT_FALSE(flag(2, INGEST_COLUMN_BG_COLOR));
    /* The program has taken the library's index. */
    ASSERT_TRUE(gui_pump_until([&] { return app_->lib.f_amend_polled != 0; }, test_ms(5000)));
    {
        auto w = sim().lock();
        w->library.folders["/"].items.erase("LOST");
        w->library.add_item("/ADDED", 1);
        w->library.amend.clear();
        w->library.amend_idx = 0; /* a restarted library counts anew */
    }
    EXPECT_TRUE(gui_pump_until([&] {
        return !flag(1, INGEST_COLUMN_BG_COLOR) && flag(2, INGEST_COLUMN_BG_COLOR) &&
               cell(2, INGEST_COLUMN_BG_COLOR_V) == "green";
    }, test_ms(5000))) << "LOST " << ctx_->reclist.items[1].flags << ", ADDED "
                       << ctx_->reclist.items[2].flags;
    EXPECT_EQ(cell(0, INGEST_COLUMN_BG_COLOR_V), "green");
    EXPECT_TRUE(flag(0, INGEST_COLUMN_BG_COLOR));
}

TEST_F(IngestListUi, ItemDialogOutAndDurClearEachOtherAndTheItemIsStored)
{
    std::string dur_after_out, out_after_dur;
    auto r = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            EXPECT_EQ(text_of(dialog_entry(d, 1)), "") << "a new item has no in";
            EXPECT_EQ(text_of(dialog_entry(d, 4)), "") << "nor a custom timecode";
            gui_type_text(dialog_entry(d, 0), "TAPE7");
            gui_type_text(dialog_entry(d, 5), "NEWS01");
            gui_type_text(dialog_entry(d, 1), "00:00:01:00");
            gui_type_text(dialog_entry(d, 3), "00:00:02:00");
            gui_type_text(dialog_entry(d, 2), "00:00:04:24");
            dur_after_out = text_of(dialog_entry(d, 3));
            gui_type_text(dialog_entry(d, 3), "00:00:03:00");
            out_after_dur = text_of(dialog_entry(d, 2));
        },
        GTK_RESPONSE_ACCEPT);
    gui_send_key(grid(), GDK_Insert);
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(r->title, "Edit item");
    EXPECT_EQ(dur_after_out, "");
    EXPECT_EQ(out_after_dur, "");
    ASSERT_EQ(ctx_->reclist.count, 1);
    const reclist_item_t &item = ctx_->reclist.items[0];
    EXPECT_STREQ(item.tape, "TAPE7");
    EXPECT_STREQ(item.id, "NEWS01");
    EXPECT_EQ(item.in, 25);
    EXPECT_EQ(item.dur, 75);
    EXPECT_EQ(item.tc, -1);
    EXPECT_EQ(item.flags, RECLIST_FLAG_EXIST);
    EXPECT_EQ(cell(0, INGEST_COLUMN_OUT), "00:00:03:24");

    /* Out alone gives the duration; the double click edits the row. */
    select_rows({0});
    r = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            EXPECT_EQ(text_of(dialog_entry(d, 2)), "00:00:03:24");
            gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 2)), "00:00:10:24");
        },
        GTK_RESPONSE_ACCEPT);
    GdkRectangle area;
    GtkTreePath *path = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(grid()), path, NULL, &area);
    gtk_tree_path_free(path);
    int x = 0, y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(grid()), area.x + 20,
                                                      area.y + area.height / 2, &x, &y);
    gui_double_click_at(grid(), x, y);
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(ctx_->reclist.items[0].dur, 250);
    EXPECT_EQ(ctx_->reclist.items[0].flags, RECLIST_FLAG_EXIST | RECLIST_FLAG_EXACT);
}

/* A list's Latin-1 tape and id are shown readably and said so; OK keeps
 * the bytes of the field left alone and stores a changed one as typed. */
TEST_F(IngestListUi, ItemDialogKeepsLatin1FieldsUnlessChanged)
{
    const struct {
        const char *what;
        const char *typed_tape; /* NULL: nothing typed */
        const char *tape;
    } cases[] = {
        {"untouched", NULL, "T\xE9l\xE9"},
        {"tape typed", "T\xC3\xA9l\xC3\xA9 2", "T\xC3\xA9l\xC3\xA9 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ctx_->reclist.count = 0;
        add("caf\xE9", "T\xE9l\xE9", 25, 50);
        // A profile this run does not know stays chosen too.
        strcpy(ctx_->reclist.items[0].profile, "Studio \xE9t\xE9");
        select_rows({0});
        std::string tape, id, note, profile;
        auto r = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                tape = text_of(dialog_entry(d, 0));
                id = text_of(dialog_entry(d, 5));
                note = item_dialog_shown_label(GTK_WIDGET(d), ui_text_keep_note_text());
                GtkWidget *combo = gui_find_widget(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX);
                gchar *p = combo ? gtk_combo_box_get_active_text(GTK_COMBO_BOX(combo)) : NULL;
                profile = p ? p : "";
                g_free(p);
                if (c.typed_tape)
                    gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 0)), c.typed_tape);
            },
            GTK_RESPONSE_ACCEPT);
        EXPECT_EQ(ui_dialog_edit(ctx_, 0), 1);
        ASSERT_TRUE(gui_responder_wait(r));
        EXPECT_EQ(tape, "T\xC3\xA9l\xC3\xA9");
        EXPECT_EQ(id, "caf\xC3\xA9");
        EXPECT_EQ(note, ui_text_keep_note_text());
        ASSERT_EQ(ctx_->reclist.count, 1);
        EXPECT_STREQ(ctx_->reclist.items[0].id, "caf\xE9");
        EXPECT_STREQ(ctx_->reclist.items[0].tape, c.tape);
        EXPECT_EQ(profile, "Studio \xC3\xA9t\xC3\xA9 (not among the profiles)");
        EXPECT_STREQ(ctx_->reclist.items[0].profile, "Studio \xE9t\xE9");
    }
}

TEST_F(IngestListUi, DialogAndDeleteAreRefusedWhileAWorkerRuns)
{
    add("NEWS01", "T", 0, -1);
    select_rows({0});
    ctx_->runtime.f_running = 1;
    gui_send_key(grid(), GDK_e);
    gui_send_key(grid(), GDK_Insert);
    gui_send_key(grid(), GDK_Delete);
    gui_drain();
    EXPECT_FALSE(dialog_visible());
    EXPECT_EQ(ctx_->reclist.count, 1);
    EXPECT_EQ(ui_dialog_edit(ctx_, 1), -16);
    /* Nor does the VTR panel's ADD move the list under the process. */
    const vtr_control_t *ctl = reinterpret_cast<app_ctx_t *>(ctx_)->vtr.ctl;
    gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_TAPE]), "T");
    gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_ID]), "NEWS01");
    gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKIN]), "00:00:01:00");
    gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKOUT]), "00:00:02:00");
    ASSERT_NO_FATAL_FAILURE(click(ctl->ui[VTR_CONTROL_UI_BUTTON_ADD]));
    gui_drain();
    EXPECT_EQ(ctx_->reclist.count, 1);
    ctx_->runtime.f_running = 0;

    select_rows({0}); /* the refused delete redrew the grid */
    gui_send_key(grid(), GDK_Delete);
    EXPECT_EQ(ctx_->reclist.count, 0);
    EXPECT_EQ(gtk_tree_model_iter_n_children(model(), NULL), 0);
}

/* The VTR control panel's ADD: a full stretch is stored at once, anything
 * less opens the item dialog on what is there (an out before the in is
 * refused: below). */
TEST_F(IngestListUi, VtrAddStoresAFullStretchElseOpensTheDialog)
{
    struct add_case {
        const char *tape, *id, *in, *out;
        bool dialog;
        int dur; /* stored, or shown in the dialog */
    } cases[] = {
        {"TAPE7", "NEWS01", "00:00:01:00", "00:00:03:24", false, 75},
        {"TAPE7", "NEWS01", "00:00:01:00", "", true, -1},
        {"TAPE7", "", "00:00:01:00", "00:00:03:24", true, 75},
        {"", "NEWS01", "00:00:01:00", "00:00:03:24", true, 75},
        {"TAPE7", "NEWS01", "", "00:00:03:24", true, -1},
    };
    const vtr_control_t *ctl = reinterpret_cast<app_ctx_t *>(ctx_)->vtr.ctl;
    ASSERT_NE(ctl, nullptr);
    auto set = [ctl](int entry, const char *text) {
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[entry]), text);
    };
    for (const add_case &c : cases) {
        SCOPED_TRACE(std::string(c.tape) + "/" + c.id + "/" + c.in + "/" + c.out);
        set(VTR_CONTROL_UI_ENTRY_TAPE, c.tape);
        set(VTR_CONTROL_UI_ENTRY_ID, c.id);
        set(VTR_CONTROL_UI_ENTRY_MARKIN, c.in);
        set(VTR_CONTROL_UI_ENTRY_MARKOUT, c.out);
        const int before = ctx_->reclist.count;
        std::string tape, id, in, dur;
        std::shared_ptr<gui_responder> r;
        if (c.dialog)
            r = gui_respond_to_next_dialog(
                [&](GtkDialog *d) {
                    tape = text_of(dialog_entry(d, 0));
                    in = text_of(dialog_entry(d, 1));
                    dur = text_of(dialog_entry(d, 3));
                    id = text_of(dialog_entry(d, 5));
                },
                GTK_RESPONSE_CANCEL);
        ASSERT_NO_FATAL_FAILURE(click(ctl->ui[VTR_CONTROL_UI_BUTTON_ADD]));
        if (c.dialog) {
            ASSERT_TRUE(gui_responder_wait(r));
            EXPECT_EQ(r->title, "Edit item");
            EXPECT_EQ(tape, c.tape);
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(in, c.in);
            char buf[32] = "";
            EXPECT_EQ(dur, c.dur < 0 ? "" : tc_frames2tc(c.dur, buf));
            EXPECT_EQ(ctx_->reclist.count, before) << "cancelled";
            continue;
        }
        gui_drain();
        EXPECT_FALSE(dialog_visible());
        ASSERT_EQ(ctx_->reclist.count, before + 1);
        const reclist_item_t &item = ctx_->reclist.items[0];
        EXPECT_STREQ(item.tape, c.tape);
        EXPECT_STREQ(item.id, c.id);
        EXPECT_EQ(item.in, 25);
        EXPECT_EQ(item.dur, c.dur);
        EXPECT_EQ(item.flags, RECLIST_FLAG_EXIST) << "probed on the channel";
        EXPECT_EQ(cell(0, INGEST_COLUMN_OUT), "00:00:03:24") << "the grid redrawn";
    }
}

/* An id is stored whole or refused with a message, in the item dialog and
 * from the VTR panel's ADD: cut, it would name another recording; "#"
 * first, the ".tfr" reader would take its line for a comment. */
TEST_F(IngestListUi, IdKeptWholeOrRefused)
{
    const std::string at_limit(259, 'N'), over(260, 'N');
    const struct {
        const char *what;
        std::string id;
        bool kept;
        const char *told;
    } cases[] = {
        {"at the limit", at_limit, true, ""},
        {"one byte over", over, false, "260 bytes long"},
        {"# first", "#NEWS", false, "begins with \"#\""},
        {"# inside", "NEWS#2", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = ctx_->reclist.count;
        std::shared_ptr<gui_responder> box;
        auto r = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 0)), "TAPE7");
                gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 5)), c.id.c_str());
                if (!c.kept)
                    box = item_dialog_refusal(d, GTK_RESPONSE_CANCEL);
            },
            GTK_RESPONSE_ACCEPT);
        gui_send_key(grid(), GDK_Insert);
        ASSERT_TRUE(gui_responder_wait(r));
        if (c.kept) {
            ASSERT_TRUE(gui_pump_until([&] { return ctx_->reclist.count == before + 1; }, 5000));
            bool found = false;
            for (int i = 0; i < ctx_->reclist.count; i++)
                found = found || ctx_->reclist.items[i].id == c.id;
            EXPECT_TRUE(found);
            continue;
        }
        ASSERT_TRUE(box && gui_responder_wait(box));
        EXPECT_EQ(box->title, "Edit item");
        EXPECT_NE(box->text.find(c.told), std::string::npos) << box->text;
        gui_drain();
        EXPECT_EQ(ctx_->reclist.count, before) << "nothing stored";

        /* The panel's ADD of a full stretch refuses it the same way. */
        ASSERT_NO_FATAL_FAILURE(add_refused(c.id.c_str(), "00:00:01:00", "00:00:03:24", c.told));
    }
}

/* The item dialog refuses an item that would never be recorded as meant
 * (an OUT before the IN, a zero duration) or from another tape (a tape name
 * cut to fit): the box tells why, the dialog stays open on what was typed,
 * and the mended item is stored whole. */
TEST_F(IngestListUi, ItemDialogRefusesAnOutBeforeTheInAndATapeThatDoesNotFit)
{
    std::string tape262;
    for (int i = 0; i < 131; i++)
        tape262 += "\xc3\xa9"; /* 131 characters, 262 bytes */
    const struct {
        const char *what;
        std::string tape;
        const char *in, *out, *dur;
        int row;         /* the entry mended */
        std::string fix; /* its new text */
        const char *told;
        int dur_stored;
    } cases[] = {
        {"out before in", "TAPE7", "10:00:20:00", "10:00:10:00", "", 2, "10:00:30:00",
         "The OUT point 10:00:10:00 is before the IN point 10:00:20:00: the item would have no "
         "duration.",
         251},
        {"zero duration", "TAPE7", "10:00:20:00", "", "00:00:00:00", 3, "00:00:02:00",
         "The duration is 00:00:00:00", 50},
        {"a tape of 262 bytes", tape262, "10:00:20:00", "10:00:21:00", "", 0, "TAPE8",
         "The TAPE is 262 bytes long; an item holds at most 259.", 26},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = ctx_->reclist.count;
        std::shared_ptr<gui_responder> box, again;
        std::string kept;
        auto r = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 0)), c.tape.c_str());
                gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 5)), "NEWS01");
                gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 1)), c.in);
                if (c.out[0])
                    gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 2)), c.out);
                if (c.dur[0])
                    gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, 3)), c.dur);
                box = gui_respond_to_next_dialog(
                    [&, d](GtkDialog *b) {
                        EXPECT_NE(b, d) << "a message box over the dialog";
                        gui_dialog_mark_unanswered(d);
                        again = gui_respond_to_next_dialog(
                            [&, d](GtkDialog *d2) {
                                EXPECT_EQ(d2, d) << "the same dialog, still open";
                                kept = text_of(dialog_entry(d2, c.row));
                                gtk_entry_set_text(GTK_ENTRY(dialog_entry(d2, c.row)),
                                                   c.fix.c_str());
                            },
                            GTK_RESPONSE_ACCEPT);
                    },
                    GTK_RESPONSE_OK);
            },
            GTK_RESPONSE_ACCEPT);
        gui_send_key(grid(), GDK_Insert);
        ASSERT_TRUE(gui_responder_wait(r));
        ASSERT_TRUE(box && gui_responder_wait(box));
        EXPECT_EQ(box->title, "Edit item");
        EXPECT_NE(box->text.find(c.told), std::string::npos) << box->text;
        ASSERT_TRUE(again && gui_responder_wait(again));
        const std::string typed = c.row == 0 ? c.tape : c.row == 2 ? c.out : c.dur;
        EXPECT_EQ(kept, typed) << "what was typed is still there";
        ASSERT_TRUE(gui_pump_until([&] { return ctx_->reclist.count == before + 1; }, 5000));
        gui_drain();
        EXPECT_FALSE(dialog_visible());
        bool found = false;
        for (int i = 0; i < ctx_->reclist.count; i++) {
            const reclist_item_t &item = ctx_->reclist.items[i];
            if (item.in != tc_txt2frames2("10:00:20:00") || item.dur != c.dur_stored)
                continue;
            found = true;
            EXPECT_EQ(item.tape, c.row == 0 ? c.fix : c.tape);
        }
        EXPECT_TRUE(found) << "the mended item is stored";
    }
}

/* The VTR panel's ADD refuses the same with a box, adds nothing and opens
 * no item dialog; a tape that fits is kept whole. */
TEST_F(IngestListUi, VtrAddRefusesAnOutBeforeTheInAndATapeThatDoesNotFit)
{
    std::string tape262, tape259 = "T";
    for (int i = 0; i < 131; i++)
        tape262 += "\xc3\xa9";
    for (int i = 0; i < 129; i++)
        tape259 += "\xc3\xa9";
    const struct {
        const char *what;
        std::string tape;
        const char *in, *out;
        const char *told; /* "": stored */
    } cases[] = {
        {"out before in", "TAPE7", "10:00:20:00", "10:00:10:00",
         "The OUT point 10:00:10:00 is before the IN point 10:00:20:00"},
        {"a tape of 262 bytes", tape262, "00:00:01:00", "00:00:03:24",
         "The TAPE is 262 bytes long; an item holds at most 259."},
        {"a tape of 260 bytes", std::string(260, 'T'), "00:00:01:00", "00:00:03:24",
         "The TAPE is 260 bytes long; an item holds at most 259."},
        {"a tape of 259 bytes", tape259, "00:00:01:00", "00:00:03:24", ""},
    };
    const vtr_control_t *ctl = reinterpret_cast<app_ctx_t *>(ctx_)->vtr.ctl;
    ASSERT_NE(ctl, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_TAPE]), c.tape.c_str());
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_ID]), "NEWS01");
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKIN]), c.in);
        gtk_entry_set_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_MARKOUT]), c.out);
        ASSERT_EQ(gtk_entry_get_text(GTK_ENTRY(ctl->ui[VTR_CONTROL_UI_ENTRY_TAPE])), c.tape)
            << "the panel holds the whole tape name";
        const int before = ctx_->reclist.count;
        if (!c.told[0]) {
            ASSERT_NO_FATAL_FAILURE(click(ctl->ui[VTR_CONTROL_UI_BUTTON_ADD]));
            gui_drain();
            ASSERT_EQ(ctx_->reclist.count, before + 1);
            EXPECT_EQ(ctx_->reclist.items[0].tape, c.tape);
            continue;
        }
        auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        ASSERT_NO_FATAL_FAILURE(click(ctl->ui[VTR_CONTROL_UI_BUTTON_ADD]));
        ASSERT_TRUE(gui_responder_wait(box));
        EXPECT_EQ(box->title, "Edit item");
        EXPECT_NE(box->text.find(c.told), std::string::npos) << box->text;
        gui_drain();
        EXPECT_FALSE(dialog_visible()) << "no item dialog";
        EXPECT_EQ(ctx_->reclist.count, before) << "nothing added";
    }
}

TEST_F(IngestListUi, SpaceTogglesAndTheToolbarSetsQueueMarks)
{
    add("A", "T", 1, 25);
    add("B", "T", 2, 25);
    add("C", "T", 3, 25);
    select_rows({0, 2});
    gui_send_key(grid(), GDK_space);
    EXPECT_TRUE(flag(0, INGEST_COLUMN_SEL));
    EXPECT_FALSE(flag(1, INGEST_COLUMN_SEL));
    EXPECT_TRUE(flag(2, INGEST_COLUMN_SEL));
    select_rows({1, 2});
    gui_send_key(grid(), GDK_space);
    EXPECT_EQ(ctx_->reclist.items[1].sel, 1);
    EXPECT_EQ(ctx_->reclist.items[2].sel, 0);
    gui_click(ctx_->buttons[BUTTON_LIST_ITEM_SELECT]);
    EXPECT_EQ(ctx_->reclist.items[2].sel, 1);
    select_rows({0, 1, 2});
    gui_click(ctx_->buttons[BUTTON_LIST_ITEM_UNSELECT]);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(ctx_->reclist.items[i].sel, 0);
}

TEST_F(IngestListUi, CleanupDeletesTheSelectedRecordingsAndTheRowsFollowTheLibrary)
{
    {
        auto w = sim().lock();
        w->library.add_item("/SPORT02", 4);
    }
    add("NEWS01", "T", 0, -1);  /* recorded, selected: deleted */
    add("NEW99", "T", 1, 25);   /* not recorded: nothing to delete */
    add("SPORT02", "T", 2, -1); /* recorded, not selected: kept */
    select_rows({0, 1});
    gui_click(ctx_->buttons[BUTTON_LIST_ITEM_CLEANUP]);
    std::vector<sim::call> deletes = sim().calls("VeltroxLib.LibDeleteItem");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].params[0].s, "/NEWS01");
    /* The library state thread brings the deletion: the row loses its colour. */
    EXPECT_TRUE(gui_pump_until([&] { return !flag(0, INGEST_COLUMN_BG_COLOR); }, 5000));
    EXPECT_EQ(ctx_->reclist.items[2].flags, RECLIST_FLAG_EXIST | RECLIST_FLAG_EXACT);
}

/* An id whose object name on the channel does not fit: its row shows it
 * refused, and Cleanup names it and deletes nothing for it; cut, the name
 * would have been the 3 s clip at the limit. */
TEST_F(IngestListUi, CleanupNamesAnItemWhoseObjectNameDoesNotFitAndLeavesTheOtherClip)
{
    const std::string folder = "/" + std::string(240, 'f');
    const std::string cut = folder + "/keep_this_clip_ok";
    {
        auto w = sim().lock();
        w->library.add_item(cut, 3);
        w->library.add_item(folder + "/keep_this_clip_ok_DEEP.mxf", 10);
        w->library.id_objects["DEEP"] = folder + "/keep_this_clip_ok_DEEP.mxf";
    }
    add("DEEP", "T", 0, -1);
    add("NEWS01", "T", 1, -1);
    EXPECT_EQ(ctx_->reclist.items[0].flags, RECLIST_FLAG_TOO_LONG);
    EXPECT_EQ(ctx_->reclist.items[0].dur, -1) << "no duration read of another clip";
    EXPECT_EQ(cell(0, INGEST_COLUMN_BG_COLOR_V), "red");

    select_rows({0, 1});
    auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    gui_click(ctx_->buttons[BUTTON_LIST_ITEM_CLEANUP]);
    ASSERT_TRUE(gui_responder_wait(told));
    EXPECT_EQ(told->title, "Cleanup");
    EXPECT_NE(told->text.find("Item [DEEP] not handled: its object name on the server is too long"),
              std::string::npos)
        << told->text;
    std::vector<sim::call> deletes = sim().calls("VeltroxLib.LibDeleteItem");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].params[0].s, "/NEWS01");
    for (const sim::call &c : sim().calls())
        for (const sim::value &v : c.params)
            EXPECT_NE(v.s, cut) << c.method;
    EXPECT_NE(sim().lock()->library.find_item(cut), nullptr);
}

TEST_F(IngestListUi, QuickSaveToAnUnwritableFileShowsSaveErrorThenTheSaveDialog)
{
    add("NEWS01", "T", 0, -1);
    strcpy(ctx_->filename, (dir_.path() + "/no/such/list.tfr").c_str());
    std::string target = dir_.file("saved");
    std::shared_ptr<gui_chooser_answer> chooser;
    auto error = gui_respond_to_next_dialog(
        [&](GtkDialog *) { chooser = std::make_shared<gui_chooser_answer>(target, true); },
        GTK_RESPONSE_OK);
    gui_send_key(grid(), GDK_s, GDK_CONTROL_MASK);
    ASSERT_TRUE(gui_responder_wait(error));
    EXPECT_EQ(error->title, "save error");
    ASSERT_TRUE(gui_pump_until([&] { return chooser && chooser->accepted; }, 8000));
    EXPECT_EQ(chooser->title, "Save File");
    EXPECT_STREQ(ctx_->filename, (target + ".tfr").c_str()) << "the extension is added";
    std::ifstream in(target + ".tfr");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "NEWS01\n\tT\n\t00:00:00:00\n\t00:00:10:00\n\t\n\t\n");

    /* Ctrl+O loads it again, appended. */
    gui_chooser_answer open(target + ".tfr", false);
    gui_send_key(grid(), GDK_o, GDK_CONTROL_MASK);
    EXPECT_TRUE(open.accepted);
    EXPECT_EQ(open.title, "Load file");
    EXPECT_EQ(ctx_->reclist.count, 2);
    EXPECT_EQ(gtk_tree_model_iter_n_children(model(), NULL), 2);
}

/* A file chooser's filter named title becomes the chosen one. */
void choose_filter(GtkFileChooser *fc, const char *title)
{
    GSList *filters = gtk_file_chooser_list_filters(fc);
    bool found = false;
    for (GSList *l = filters; l; l = l->next) {
        GtkFileFilter *filter = GTK_FILE_FILTER(l->data);
        if (std::string(gtk_file_filter_get_name(filter)) == title) {
            gtk_file_chooser_set_filter(fc, filter);
            found = true;
        }
    }
    g_slist_free(filters);
    EXPECT_TRUE(found) << title;
}

/* An ".xfr" file is never taken for the list's file: Ctrl+O with its
 * filter says the format is not read here and keeps the list's own file,
 * which Ctrl+S then writes; "Save as" with it says the format is not
 * written here and writes nothing. The ".xfr" file keeps its bytes. */
TEST_F(IngestListUi, XfrFileIsNeitherLoadedNorWrittenOver)
{
    const char *xfr_title = "Xml formatted reclist (*.xfr)";
    const std::string xml = "<?xml version=\"1.0\"?>\n<reclist><item id=\"A\"/></reclist>\n";
    std::string xfr = dir_.write("list.xfr", xml);
    std::string tfr = dir_.write("list.tfr", "NEWS01\n\tT\n\t00:00:00:00\n\t00:00:10:00\n\t\n\t\n");

    /* The choosers start in the folder of the list's file. */
    strcpy(ctx_->filename, dir_.file("start.tfr").c_str());
    gui_chooser_answer open_tfr(tfr, false, {}, 15000);
    gui_send_key(grid(), GDK_o, GDK_CONTROL_MASK);
    ASSERT_TRUE(open_tfr.accepted);
    ASSERT_EQ(ctx_->reclist.count, 1);
    ASSERT_STREQ(ctx_->filename, tfr.c_str());

    std::shared_ptr<gui_responder> load_box;
    gui_chooser_answer open_xfr(
        xfr, false,
        [&](GtkFileChooser *fc) {
            choose_filter(fc, xfr_title);
            load_box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        },
        15000);
    gui_send_key(grid(), GDK_o, GDK_CONTROL_MASK);
    ASSERT_TRUE(open_xfr.accepted);
    ASSERT_TRUE(load_box && gui_responder_wait(load_box));
    EXPECT_EQ(load_box->title, "load error");
    EXPECT_NE(load_box->text.find("The Xml formatted reclist (*.xfr) is not read here: nothing "
                                  "loaded from [" + xfr + "]"),
              std::string::npos)
        << load_box->text;
    EXPECT_EQ(ctx_->reclist.count, 1);
    EXPECT_STREQ(ctx_->filename, tfr.c_str()) << "the list's file is still the one it read";

    add("NEW99", "T", 500, 25);
    gui_send_key(grid(), GDK_s, GDK_CONTROL_MASK);
    gui_drain();
    EXPECT_FALSE(dialog_visible()) << "a quick save to the list's own file";
    EXPECT_EQ(dir_.read("list.tfr"), "NEWS01\n\tT\n\t00:00:00:00\n\t00:00:10:00\n\t\n\t\n"
                                     "NEW99\n\tT\n\t00:00:20:00\n\t00:00:01:00\n\t\n\t\n");
    EXPECT_EQ(dir_.read("list.xfr"), xml);

    std::shared_ptr<gui_responder> save_box;
    std::string fresh = dir_.file("new.xfr");
    gui_chooser_answer save_as(
        fresh, true,
        [&](GtkFileChooser *fc) {
            choose_filter(fc, xfr_title);
            save_box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        },
        15000);
    gui_click(ctx_->buttons[BUTTON_LIST_SAVEAS]);
    ASSERT_TRUE(save_as.accepted);
    ASSERT_TRUE(save_box && gui_responder_wait(save_box));
    EXPECT_EQ(save_box->title, "save error");
    EXPECT_NE(save_box->text.find("The Xml formatted reclist (*.xfr) is not written here"),
              std::string::npos)
        << save_box->text;
    EXPECT_EQ(access(fresh.c_str(), F_OK), -1) << "nothing written";
    EXPECT_STREQ(ctx_->filename, tfr.c_str());
    EXPECT_EQ(dir_.read("list.xfr"), xml);
}

/* A list of two whole items (a, b) among five damaged ones. */
const std::string whole_a = "NEW98\n\tT1\n\t00:00:01:00\n\t00:00:02:00\n\t\n\t\n";
const std::string whole_b = "NEW99\n\tT2\n\t00:00:03:00\n\t00:00:00:01\n\t\n\t00:10:00:00\n";
const std::string damaged_list =
    whole_a + "ONLY_TAPE\n\tT1\n" + std::string(300, 'I') + "\n\tT\n\t\n\t\n\t\n\t\n" +
    "NUL\n\tTAPE" + std::string(1, '\0') +
    "X\n\t\n\t\n\t\n\t\nREVERSED\n\tT1\n\t00:00:02:00\n\t00:00:00:00\n\t\n\t\n" + whole_b +
    "CUT\n\tT3\n\t00:0";

/* Ctrl+S as the operator presses it, every question it asks answered
 * with answer: their texts. */
std::vector<std::string> quick_save(GtkWidget *grid, gint answer)
{
    std::vector<std::string> asked;
    gui_dialog_answerer answerer([&](const std::string &text) {
        asked.push_back(text);
        return answer;
    });
    gui_send_key(grid, GDK_s, GDK_CONTROL_MASK);
    gui_drain();
    return asked;
}

/* Ctrl+O of a damaged list: the "load error" box names every item left
 * out, the report whole. The first Ctrl+S then asks before it writes over
 * the file: Cancel leaves it byte for byte, OK writes every item read, the
 * whole ones as they were; the next Ctrl+S asks no more. */
TEST_F(IngestListUi, DamagedListLoadNamesEverySkippedItemAndSaveAsksBeforeDroppingThem)
{
    std::string path = dir_.write("damaged.tfr", damaged_list);
    strcpy(ctx_->filename, dir_.file("start.tfr").c_str()); /* the chooser starts there */
    std::shared_ptr<gui_responder> box;
    gui_chooser_answer open(
        path, false, [&](GtkFileChooser *) { box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK); },
        15000);
    gui_send_key(grid(), GDK_o, GDK_CONTROL_MASK);
    ASSERT_TRUE(open.accepted);
    ASSERT_TRUE(box && gui_responder_wait(box));
    EXPECT_EQ(box->title, "load error");
    EXPECT_NE(box->text.find("2 loaded, 5 skipped:\n"
                             "1 with an id, tape or profile too long for its field: line 9\n"
                             "1 with a NUL byte in its id, tape, times or profile: line 15\n"
                             "2 with lines missing: line 7, 33\n"
                             "1 with its out point before its in point: line 21\n"
                             "Saving the list will drop the skipped items from the file."),
              std::string::npos)
        << box->text;
    ASSERT_EQ(ctx_->reclist.count, 2);

    for (gint answer : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK}) {
        SCOPED_TRACE(answer == GTK_RESPONSE_OK ? "OK" : "Cancel");
        std::vector<std::string> asked = quick_save(grid(), answer);
        ASSERT_EQ(asked.size(), 1u) << "one question, and no save dialog after Cancel";
        EXPECT_NE(asked[0].find("skipped when it was loaded"), std::string::npos) << asked[0];
        EXPECT_NE(asked[0].find(path), std::string::npos) << asked[0];
        EXPECT_EQ(dir_.read("damaged.tfr"), answer == GTK_RESPONSE_OK ? whole_a + whole_b
                                                                       : damaged_list);
    }

    add("NEW97", "T9", 500, 25);
    EXPECT_EQ(quick_save(grid(), GTK_RESPONSE_CANCEL), std::vector<std::string>{});
    EXPECT_EQ(dir_.read("damaged.tfr"),
              whole_a + whole_b + "NEW97\n\tT9\n\t00:00:20:00\n\t00:00:01:00\n\t\n\t\n");
}

/* After a partial load, "Save as" to another file asks nothing, nor do the
 * quick saves to that file; a later load that skips nothing makes its own
 * file the quick save's, and that asks nothing either. The damaged file
 * keeps its bytes. Parameter: by "Save as", else by the whole load. */
class IngestListUiAfterPartialLoad : public IngestListUi,
                                     public ::testing::WithParamInterface<bool> {};

TEST_P(IngestListUiAfterPartialLoad, SaveAsOrAWholeLoadEndsTheQuestion)
{
    const bool by_save_as = GetParam();
    const std::string more = "NEW96\n\tT4\n\t00:00:05:00\n\t00:00:01:00\n\t\n\t\n";
    std::string path = dir_.write("damaged.tfr", damaged_list);
    std::string target = by_save_as ? dir_.file("copy.tfr") : dir_.write("more.tfr", more);
    strcpy(ctx_->filename, dir_.file("start.tfr").c_str()); /* the choosers start there */
    std::shared_ptr<gui_responder> report;
    gui_chooser_answer open(
        path, false,
        [&](GtkFileChooser *) { report = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK); }, 15000);
    gui_send_key(grid(), GDK_o, GDK_CONTROL_MASK);
    ASSERT_TRUE(open.accepted);
    ASSERT_TRUE(report && gui_responder_wait(report));

    /* Armed once the chooser is up (and taken): any box after it is asked. */
    std::vector<std::string> asked;
    std::unique_ptr<gui_dialog_answerer> answerer;
    gui_chooser_answer other(
        target, by_save_as,
        [&](GtkFileChooser *) {
            answerer.reset(new gui_dialog_answerer([&](const std::string &text) {
                asked.push_back(text);
                return GTK_RESPONSE_CANCEL;
            }));
        },
        15000);
    if (by_save_as)
        gui_click(ctx_->buttons[BUTTON_LIST_SAVEAS]);
    else
        gui_send_key(grid(), GDK_o, GDK_CONTROL_MASK);
    ASSERT_TRUE(other.accepted);
    gui_drain();
    answerer.reset();
    EXPECT_EQ(asked, std::vector<std::string>{});
    EXPECT_STREQ(ctx_->filename, target.c_str());
    EXPECT_EQ(quick_save(grid(), GTK_RESPONSE_CANCEL), std::vector<std::string>{});
    EXPECT_EQ(dir_.read(by_save_as ? "copy.tfr" : "more.tfr"),
              whole_a + whole_b + (by_save_as ? "" : more));
    EXPECT_EQ(dir_.read("damaged.tfr"), damaged_list);
}

INSTANTIATE_TEST_SUITE_P(Ways, IngestListUiAfterPartialLoad, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "SaveAs" : "WholeLoad");
                         });

TEST_F(IngestListUi, PreviewWithoutPreviewChannelAndHelp)
{
    add("NEWS01", "T", 0, -1);
    select_rows({0});
    auto no_way = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    gui_send_key(grid(), GDK_BackSpace);
    ASSERT_TRUE(gui_responder_wait(no_way));
    EXPECT_EQ(no_way->title, "NO WAY TO PREVIEW");
    EXPECT_NE(no_way->text.find("No available player for preview"), std::string::npos);
    EXPECT_EQ(ctx_->reclist.count, 1);

    auto help = gui_respond_to_next_dialog(
        [](GtkDialog *d) { gui_click(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_EVENT_BOX)); },
        gui_no_response);
    gui_click(ctx_->buttons[BUTTON_HELP]);
    ASSERT_TRUE(gui_responder_wait(help));
    EXPECT_EQ(help->title, "VeltroxIngestUI-v1.2-343-g95bcf24");
    EXPECT_FALSE(dialog_visible());
}

/* The simulator's channel is the preview channel too. */
class IngestListUiPreview : public IngestListUi {
protected:
    std::vector<std::string> extra_args() override
    {
        return {"--io-preview=" + std::string(hostport())};
    }
};

TEST_F(IngestListUiPreview, BackSpaceOpensTheSubclipEditorAndPreviewsRightDoubleClickTheSettings)
{
    add("NEWS01", "T", 0, -1);
    select_rows({0});
    auto editor = gui_respond_to_next_dialog({}, GTK_RESPONSE_REJECT);
    gui_send_key(grid(), GDK_BackSpace);
    ASSERT_TRUE(gui_responder_wait(editor, 10000));
    EXPECT_EQ(editor->title, "/NEWS01");
    EXPECT_FALSE(dialog_visible());

    auto settings = gui_respond_to_next_dialog({}, GTK_RESPONSE_REJECT);
    gui_double_click(ctx_->buttons[BUTTON_LIST_ITEM_PREVIEW], 3);
    ASSERT_TRUE(gui_responder_wait(settings, 10000));
    EXPECT_EQ(settings->title, "Channel settings");
}

TEST_F(IngestListUi, ScreenshotShowsThePanelWithAList)
{
    add("NEWS01", "TAPE1", 250, -1);
    add("NEWS01", "TAPE1", 0, 100);
    add("BAD", "TAPE2", 0, 25);
    add("NEW99", "TAPE3", 90000, 1500);
    ctx_->reclist.items[0].sel = 1;
    ui_grid_redraw_all(ctx_, 0);
    pixbuf_ptr shot;
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(app_->window);
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    screen_save_beside_run(shot.get(), "ingest_list_panel.png");
}

} // namespace

/* Times of 100 hours or more, and a 14-character one, come back from an
 * untouched "Edit item" OK byte for byte; a typed time is kept whole (the
 * next untouched OK keeps it too), and one no count can hold is refused. */
TEST_F(IngestListUi, ItemDialogKeepsLongTimesWhole)
{
    auto tfr = [](const char *in, const char *dur, const char *tc) {
        return std::string("NEWS01\n\tT\n\t") + in + "\n\t" + dur + "\n\t\n\t" + tc + "\n";
    };
    const struct {
        const char *what;
        std::string file;
        int row;           /* typed into this entry (IN 1 ... CUSTOM TC 4), -1 none */
        const char *typed;
        std::string saved; /* "" when refused */
    } cases[] = {
        {"hours past 99", tfr("100:00:00:00", "00:00:05:00", "150:00:00:00"), -1, "",
         tfr("100:00:00:00", "00:00:05:00", "150:00:00:00")},
        {"a 14-character duration", tfr("00:00:00:00", "10000:00:00:24", ""), -1, "",
         tfr("00:00:00:00", "10000:00:00:24", "")},
        {"hours past 99, typed", tfr("00:00:00:00", "00:00:05:00", ""), 3, "99:99:99:99",
         tfr("00:00:00:00", "100:40:42:24", "")},
        {"past any count", tfr("00:00:00:00", "00:00:05:00", ""), 4, "99999:00:00:00", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ctx_->reclist.count = 0;
        char err[512] = "";
        std::string path = dir_.write("long.tfr", c.file);
        ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
        ui_grid_redraw_all(ctx_, 0);
        /* The typed case is opened twice: typed, then untouched. */
        for (int pass = 0; pass < (c.row >= 0 && !c.saved.empty() ? 2 : 1); pass++) {
            select_rows({0});
            std::shared_ptr<gui_responder> box;
            auto r = gui_respond_to_next_dialog(
                [&](GtkDialog *d) {
                    if (c.row >= 0 && pass == 0)
                        gtk_entry_set_text(GTK_ENTRY(dialog_entry(d, c.row)), c.typed);
                    if (c.saved.empty())
                        box = item_dialog_refusal(d, GTK_RESPONSE_CANCEL);
                },
                GTK_RESPONSE_ACCEPT);
            gui_click(ctx_->buttons[BUTTON_LIST_ITEM_EDIT]);
            ASSERT_TRUE(gui_responder_wait(r));
            if (box) {
                ASSERT_TRUE(gui_responder_wait(box));
                EXPECT_EQ(box->title, "Edit item");
                EXPECT_NE(box->text.find("CUSTOM TC takes a time up to"), std::string::npos)
                    << box->text;
            }
            gui_drain();
        }
        ASSERT_EQ(ingest_save_tfr(ctx_, dir_.file("saved.tfr").c_str(), err, sizeof(err)), 0)
            << err;
        EXPECT_EQ(dir_.read("saved.tfr"), c.saved.empty() ? c.file : c.saved);
    }
}

/* The panel's ADD takes its marks as deck times: one past what the deck's
 * time holds is refused with a box, never stored as another time. */
TEST_F(IngestListUi, VtrAddRefusesAMarkPastTheDeckTime)
{
    const struct {
        const char *in, *out, *told;
    } cases[] = {
        {"100:00:00:00", "100:00:05:00", "IN takes a time up to 99:59:59:24; 100:00:00:00 is past it."},
        {"99:00:00:00", "99:99:99:99", "OUT takes a time up to 99:59:59:24; 99:99:99:99 is past it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        ASSERT_NO_FATAL_FAILURE(add_refused("NEWS01", c.in, c.out, c.told));
    }
}

namespace {

/* A record list of many items opened on a channel that answers late: the
 * window's loop keeps running while a probe is outstanding, the progress
 * shows how far the open has come, a delete pressed meanwhile acts on
 * nothing, and each item is probed in the file's order as before. */
TEST_F(IngestListUi, ALongListOpenedKeepsTheWindowRunningAndShowsHowFarItHasCome)
{
    std::string file;
    std::vector<std::string> ids;
    for (int i = 0; i < 5; i++) {
        std::string id = i == 0 ? "NEWS01" : "NEW" + std::to_string(90 + i);
        ids.push_back("string:\"" + id + "\"");
        file += id + "\n\tT\n\t00:00:00:00\n\t00:00:05:00\n\t\n\t\n";
    }
    std::string path = dir_.write("five.tfr", file);
    add("KEPT", "T", 0, 25);
    select_rows({0});
    sim().clear_calls();
    char err[512] = "";
    {
        long_press_watch watch(sim(), "VeltroxIO.LibBasenameItem",
                               [&] { gui_click(ctx_->buttons[BUTTON_LIST_ITEM_DEL]); });
        ASSERT_EQ(ingest_load_tfr(ctx_, path.c_str(), err, sizeof(err)), 0) << err;
        EXPECT_TRUE(watch.seen()) << "the window stood still while a probe was outstanding";
        EXPECT_EQ(watch.text(), "Open: 0 of 5");
    }
    EXPECT_EQ(long_press_window(), nullptr);
    std::vector<std::string> probed;
    for (const sim::call &c : calls("VeltroxIO.LibBasenameItem"))
        probed.push_back(c.params.at(0).repr());
    EXPECT_EQ(probed, ids);
    EXPECT_EQ(ctx_->reclist.count, 6) << "the delete pressed during the open acted";
    /* Recorded with that length: the probe's marks are as before. */
    bool news_exact = false;
    for (int i = 0; i < ctx_->reclist.count; i++)
        if (!strcmp(ctx_->reclist.items[i].id, "NEWS01"))
            news_exact = ctx_->reclist.items[i].flags & RECLIST_FLAG_EXIST;
    EXPECT_TRUE(news_exact);
}

} // namespace
