#include "ingest/schdrec_rows.h"
#include "ingest/ui_schdrec_rows.h"

#include "client/strl.h"
#include "ingest/schdrec_relist.h"
#include "tests/ingest/schedule_panel_fixture.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

/* A plan row of id `id` titled `title` at row `idx`. */
reclist_item_t row(int id, const char *title, int idx, int sel = 1, int64_t calc = 1000)
{
    reclist_item_t r = {};
    r.in = id;
    r.idx = idx;
    r.sel = sel;
    r.dur = 250;
    r.tc = -1;
    r.schd[SCHDREC_SCHD_CALC] = calc;
    strlcpy(r.title, title, sizeof(r.title));
    strlcpy(r.path, "/media/rec", sizeof(r.path));
    return r;
}

std::vector<reclist_item_t> rows(std::vector<std::pair<int, const char *>> plan)
{
    std::vector<reclist_item_t> out;
    for (const auto &e : plan)
        out.push_back(row(e.first, e.second, (int)out.size()));
    return out;
}

/* Which shown row each listed row is, which shown rows stay, and how many
 * listed rows are written. */
TEST(ScheduleRows, AListingFollowsTheShownItemsByIdentity)
{
    const auto shown = rows({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    auto disabled = shown;
    disabled[2].sel = 0;
    auto next_start = shown;
    next_start[1].schd[SCHDREC_SCHD_CALC] = 2000;
    auto retitled = shown;
    strlcpy(retitled[2].title, "other", sizeof(retitled[2].title));
    const struct {
        const char *what;
        std::vector<reclist_item_t> listed;
        std::vector<int> from;
        std::vector<int> stays;
        std::vector<int> same; /* 1: the row shows it as it is */
        int changed;
    } cases[] = {
        {"the same plan", shown, {0, 1, 2, 3}, {1, 1, 1, 1}, {1, 1, 1, 1}, 0},
        {"one more item first", rows({{9, "new"}, {1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}),
         {-1, 0, 1, 2, 3}, {1, 1, 1, 1}, {0, 1, 1, 1, 1}, 1},
        {"one item less", rows({{1, "a"}, {3, "c"}, {4, "d"}}), {0, 2, 3}, {1, 0, 1, 1},
         {1, 1, 1}, 1},
        {"the last item gone", rows({{1, "a"}, {2, "b"}, {3, "c"}}), {0, 1, 2}, {1, 1, 1, 0},
         {1, 1, 1}, 1},
        {"a mark changed", disabled, {0, 1, 2, 3}, {1, 1, 1, 1}, {1, 1, 0, 1}, 1},
        {"a next start changed", next_start, {0, 1, 2, 3}, {1, 1, 1, 1}, {1, 0, 1, 1}, 1},
        {"another item under an id", retitled, {0, 1, -1, 3}, {1, 1, 0, 1}, {1, 1, 0, 1}, 2},
        {"the first item moved last", rows({{2, "b"}, {3, "c"}, {4, "d"}, {1, "a"}}),
         {1, 2, 3, 0}, {0, 1, 1, 1}, {1, 1, 1, 0}, 2},
        {"an id listed twice", rows({{1, "a"}, {1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}),
         {0, -1, 1, 2, 3}, {1, 1, 1, 1}, {1, 0, 1, 1, 1}, 1},
        {"nothing listed", {}, {}, {0, 0, 0, 0}, {}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        schdrec_rows_t r;
        schdrec_rows_follow(shown.data(), (int)shown.size(), c.listed.data(),
                            (int)c.listed.size(), &r);
        EXPECT_EQ(r.from, c.from);
        EXPECT_EQ(std::vector<int>(r.stays.begin(), r.stays.end()), c.stays);
        EXPECT_EQ(std::vector<int>(r.same.begin(), r.same.end()), c.same);
        EXPECT_EQ(r.changed, c.changed);
    }
}

/* The panel on the simulator's plan of `--sched-items` items, with the
 * grid's rows, selection and scroll looked at across the state thread's
 * listings. */
class ScheduleRowsTest : public SchedulePanelTest {
protected:
    const std::string list_ = "VeltroxSched.SchedListItems";

    /* The plan of `--sched-items items`; disabled, none of them records
     * (and moves down the plan) while the test runs. */
    void start_with(int items, bool disabled = false)
    {
        {
            auto w = sim().lock();
            w->schedule.fill(items, w->now());
            for (sim::sched_item &i : w->schedule.items)
                i.enabled = !disabled;
        }
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(state_is("IDLE"));
        ASSERT_EQ(rows_shown(), items);
    }

    int rows_shown()
    {
        return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(ctx_->model[0]), NULL);
    }

    /* The state thread has listed the plan again since `lists` listings and
     * handed the listing to the window: a listing, then a poll after it. */
    bool listed_again(size_t lists)
    {
        return gui_pump_until(
            [&] {
                size_t seen = 0;
                bool listed = false;
                for (const sim::call &c : sim().calls()) {
                    if (c.method == list_ && ++seen > lists)
                        listed = true;
                    else if (listed && c.method == "VeltroxSched.SchedGetState")
                        return true;
                }
                return false;
            },
            test_ms(10000));
    }
    bool listed_again() { return listed_again(calls(list_).size()); }

    /* The titles of the selected plan rows, in row order. */
    std::vector<std::string> selected_titles()
    {
        int n = 0;
        int *idxs = ui_schdrec_selected_items_idxs(ctx_, &n, 0);
        std::vector<std::string> t;
        for (int i = 0; i < n; i++)
            t.push_back(idxs[i] >= 0 && idxs[i] < ctx_->reclist.count
                            ? ctx_->reclist.items[idxs[i]].title
                            : "<no item>");
        free(idxs);
        return t;
    }

    /* The grid's titles in row order. */
    std::vector<std::string> row_titles()
    {
        std::vector<std::string> t;
        for (int r = 0; r < rows_shown(); r++)
            t.push_back(cell(0, r, SCHDREC_PLAN_COLUMN_TITLE));
        return t;
    }

    int first_visible_row()
    {
        GtkTreePath *from = NULL, *to = NULL;
        int first = -1;
        if (gtk_tree_view_get_visible_range(GTK_TREE_VIEW(ctx_->grid[0]), &from, &to)) {
            first = gtk_tree_path_get_indices(from)[0];
            gtk_tree_path_free(from);
            gtk_tree_path_free(to);
        }
        return first;
    }
};

/* What a grid's model went through: rows written, added and removed. */
struct row_signals {
    std::set<int> changed;
    int inserted = 0, deleted = 0;
    GtkTreeModel *model;
    gulong ids[3];

    explicit row_signals(GtkListStore *store) : model(GTK_TREE_MODEL(store))
    {
        ids[0] = g_signal_connect(model, "row-changed", G_CALLBACK(on_changed), this);
        ids[1] = g_signal_connect(model, "row-inserted", G_CALLBACK(on_inserted), this);
        ids[2] = g_signal_connect(model, "row-deleted", G_CALLBACK(on_deleted), this);
    }
    ~row_signals()
    {
        for (gulong id : ids)
            g_signal_handler_disconnect(model, id);
    }
    int any() const { return (int)changed.size() + inserted + deleted; }

    static void on_changed(GtkTreeModel *, GtkTreePath *path, GtkTreeIter *, gpointer self)
    {
        static_cast<row_signals *>(self)->changed.insert(gtk_tree_path_get_indices(path)[0]);
    }
    static void on_inserted(GtkTreeModel *, GtkTreePath *, GtkTreeIter *, gpointer self)
    {
        static_cast<row_signals *>(self)->inserted++;
    }
    static void on_deleted(GtkTreeModel *, GtkTreePath *, gpointer self)
    {
        static_cast<row_signals *>(self)->deleted++;
    }
};

enum press { PRESS_DELETE, PRESS_SPACE, PRESS_EDIT };

class ScheduleRowsPressTest : public ScheduleRowsTest,
                              public ::testing::WithParamInterface<press> {};

/* The operator selects a row and takes their time: the state thread lists
 * the plan again under the selection before the press, and the press acts
 * on the row selected, the other items untouched. */
TEST_P(ScheduleRowsPressTest, APressActsOnTheRowSelectedBeforeThePlanWasListedAgain)
{
    ASSERT_NO_FATAL_FAILURE(start_with(3));
    select_row(0, row_of("plan_2"));
    ASSERT_TRUE(listed_again());
    ASSERT_TRUE(listed_again()) << "listed twice under the selection";
    ASSERT_EQ(selected_titles(), std::vector<std::string>{"plan_2"});

    std::string edited;
    switch (GetParam()) {
    case PRESS_DELETE:
        gui_send_key(ctx_->grid[0], GDK_KEY_Delete);
        ASSERT_TRUE(shows_titles({"plan_1", "plan_3"}, 10000));
        break;
    case PRESS_SPACE:
        gui_send_key(ctx_->grid[0], GDK_KEY_space);
        ASSERT_TRUE(gui_pump_until(
            [&] { return !flag(0, row_of("plan_2"), SCHDREC_PLAN_COLUMN_SEL); }, test_ms(10000)));
        EXPECT_EQ(selected_titles(), std::vector<std::string>{"plan_2"})
            << "the toggled item stays selected";
        break;
    case PRESS_EDIT:
        click_with_dialog(
            BUTTON_LIST_ITEM_EDIT,
            [&](GtkDialog *d) {
                GtkWidget *title = dlg_of(d)->title;
                edited = gtk_entry_get_text(GTK_ENTRY(title));
                /* The operator takes their time over the dialog too. */
                EXPECT_TRUE(listed_again());
                gtk_entry_set_text(GTK_ENTRY(title), "plan_2 late");
            },
            GTK_RESPONSE_ACCEPT);
        EXPECT_EQ(edited, "plan_2") << "the dialog opened on another item";
        ASSERT_TRUE(save_listed());
        break;
    }
    std::vector<std::string> titles;
    std::vector<int> enabled;
    for (const sim::sched_item &i : service_items()) {
        titles.push_back(i.title);
        enabled.push_back(i.enabled);
    }
    std::sort(titles.begin(), titles.end());
    const std::vector<std::string> expected_titles =
        GetParam() == PRESS_DELETE  ? std::vector<std::string>{"plan_1", "plan_3"}
        : GetParam() == PRESS_EDIT ? std::vector<std::string>{"plan_1", "plan_2 late", "plan_3"}
                                   : std::vector<std::string>{"plan_1", "plan_2", "plan_3"};
    EXPECT_EQ(titles, expected_titles);
    EXPECT_EQ(enabled, (GetParam() == PRESS_SPACE    ? std::vector<int>{1, 0, 1}
                        : GetParam() == PRESS_DELETE ? std::vector<int>{1, 1}
                                                     : std::vector<int>{1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Presses, ScheduleRowsPressTest,
                         ::testing::Values(PRESS_DELETE, PRESS_SPACE, PRESS_EDIT),
                         [](const ::testing::TestParamInfo<press> &i) {
                             return std::string(i.param == PRESS_DELETE  ? "Delete"
                                                : i.param == PRESS_SPACE ? "Space"
                                                                         : "Edit");
                         });

/* A plan of 1,000 items scrolled to its middle with a row selected: a
 * listing that finds the same plan writes no row of either grid, and the
 * selection and the rows in view stay. */
TEST_F(ScheduleRowsTest, AnUnchangedListingLeavesTheRowsTheSelectionAndTheScroll)
{
    ASSERT_NO_FATAL_FAILURE(start_with(1000, true));
    GtkTreeView *view = GTK_TREE_VIEW(ctx_->grid[0]);
    GtkTreePath *path = gtk_tree_path_new_from_indices(500, -1);
    gtk_tree_view_scroll_to_cell(view, path, NULL, TRUE, 0.0, 0.0);
    gtk_tree_path_free(path);
    select_row(0, 500);
    const std::string chosen = cell(0, 500, SCHDREC_PLAN_COLUMN_TITLE);
    /* Scrolled once the rows above are laid out and the view stays. */
    int top = -1;
    ASSERT_TRUE(gui_pump_until(
        [&] {
            int was = top;
            top = first_visible_row();
            return top >= 450 && top == was;
        },
        test_ms(10000)))
        << top;

    row_signals plan(ctx_->model[0]), log(ctx_->model[1]);
    ASSERT_TRUE(listed_again());
    gui_drain();
    EXPECT_EQ(plan.any(), 0) << plan.changed.size() << " rows written, " << plan.inserted
                             << " added, " << plan.deleted << " removed";
    EXPECT_EQ(log.any(), 0);
    EXPECT_EQ(selected_titles(), std::vector<std::string>{chosen});
    EXPECT_EQ(first_visible_row(), top) << "the plan scrolled";
    EXPECT_EQ(rows_shown(), 1000);
}

/* Another client changes one item of a long plan by a single byte, after
 * listings that found the plan unchanged: the state thread's own listing,
 * every few polls, shows it on that item's row alone. */
struct one_byte_change {
    const char *what;
    std::function<void(sim::sched_item &)> change;
    int inserted, deleted; /* a new title is another item under the id */
};

const one_byte_change one_byte_changes[] = {
    {"ItsTitle", [](sim::sched_item &i) { i.title.back() = i.title.back() == 'x' ? 'y' : 'x'; },
     1, 1},
    {"ItsMark", [](sim::sched_item &i) { i.enabled = 1; }, 0, 0},
};

void PrintTo(const one_byte_change &c, std::ostream *os) { *os << c.what; }

class ScheduleRowsLongPlanTest : public ScheduleRowsTest,
                                 public ::testing::WithParamInterface<one_byte_change> {};

TEST_P(ScheduleRowsLongPlanTest, AChangeToOneItemIsShownByTheNextListing)
{
    const one_byte_change &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_with(1000, true));
    /* The middle row starts hours from now: enabled, it records no sooner. */
    const int row = 500, id = ctx_->reclist.items[row].in;
    /* The state thread's first listing: the plan it knows from now on. */
    ASSERT_TRUE(listed_again());

    row_signals plan(ctx_->model[0]);
    sim::sched_item changed;
    {
        auto w = sim().lock();
        c.change(*w->schedule.find(id));
        changed = *w->schedule.find(id);
    }
    const size_t from = polls();
    ASSERT_TRUE(gui_pump_until(
        [&] {
            return cell(0, row, SCHDREC_PLAN_COLUMN_TITLE) == changed.title &&
                   flag(0, row, SCHDREC_PLAN_COLUMN_SEL) == (changed.enabled != 0);
        },
        test_ms(10000)));
    EXPECT_LE(polls(), from + SCHDREC_RELIST_POLLS + 1) << "shown within a few polls";
    EXPECT_EQ(ctx_->reclist.items[row].in, id);
    EXPECT_EQ(plan.changed, std::set<int>{row}) << "rows written";
    EXPECT_EQ(plan.inserted, c.inserted);
    EXPECT_EQ(plan.deleted, c.deleted);
    EXPECT_EQ(rows_shown(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Changes, ScheduleRowsLongPlanTest, ::testing::ValuesIn(one_byte_changes),
                         [](const ::testing::TestParamInfo<one_byte_change> &i) {
                             return std::string(i.param.what);
                         });

/* Another client changes the plan of items a, b and c while the operator
 * has b selected: the selection stays on b wherever its row goes, or goes
 * with it; only the rows that differ are added, removed or written. */
struct changed_listing {
    const char *what;
    std::function<void(std::vector<sim::sched_item> &)> change;
    std::vector<std::string> rows; /* the grid's titles after it */
    std::vector<std::string> selected;
    int inserted, deleted;
    std::set<int> written; /* rows written (an added one included) */
};

const changed_listing changed_listings[] = {
    {"AnItemAddedBeforeIt",
     [](std::vector<sim::sched_item> &p) {
         p.insert(p.begin(), p[0]);
         p[0].id = 90;
         p[0].title = "new";
     },
     {"new", "a", "b", "c"}, {"b"}, 1, 0, {0}},
    {"TheItemBeforeItDeleted", [](std::vector<sim::sched_item> &p) { p.erase(p.begin()); },
     {"b", "c"}, {"b"}, 0, 1, {}},
    {"ItsMarkChanged", [](std::vector<sim::sched_item> &p) { p[1].enabled = 1; },
     {"a", "b", "c"}, {"b"}, 0, 0, {1}},
    {"ItMovedLast",
     [](std::vector<sim::sched_item> &p) { std::rotate(p.begin() + 1, p.begin() + 2, p.end()); },
     {"a", "c", "b"}, {"b"}, 1, 1, {1}},
    {"ItDeleted", [](std::vector<sim::sched_item> &p) { p.erase(p.begin() + 1); }, {"a", "c"},
     {}, 0, 1, {}},
    {"AnotherItemUnderItsId", [](std::vector<sim::sched_item> &p) { p[1].title = "x"; },
     {"a", "x", "c"}, {}, 1, 1, {1}},
};

void PrintTo(const changed_listing &c, std::ostream *os) { *os << c.what; }

class ScheduleRowsChangeTest : public ScheduleRowsTest,
                               public ::testing::WithParamInterface<changed_listing> {};

TEST_P(ScheduleRowsChangeTest, AChangedListingKeepsTheSelectionOnItsItemOrClearsIt)
{
    const changed_listing &c = GetParam();
    replan({{1, "a"}, {2, "b"}, {3, "c"}});
    {
        /* Disabled: none records (and moves) while the test runs. */
        auto w = sim().lock();
        for (sim::sched_item &i : w->schedule.items)
            i.enabled = 0;
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(state_is("IDLE"));
    ASSERT_EQ(row_titles(), (std::vector<std::string>{"a", "b", "c"}));
    select_row(0, 1);

    row_signals plan(ctx_->model[0]);
    {
        auto w = sim().lock();
        c.change(w->schedule.items);
    }
    size_t lists = calls(list_).size();
    schdrec_plan_request(ctx_);
    ASSERT_TRUE(listed_again(lists));
    ASSERT_EQ(row_titles(), c.rows);
    EXPECT_EQ(selected_titles(), c.selected);
    EXPECT_EQ(plan.inserted, c.inserted);
    EXPECT_EQ(plan.deleted, c.deleted);
    EXPECT_EQ(plan.changed, c.written) << "rows written";
}

INSTANTIATE_TEST_SUITE_P(Changes, ScheduleRowsChangeTest, ::testing::ValuesIn(changed_listings),
                         [](const ::testing::TestParamInfo<changed_listing> &i) {
                             return std::string(i.param.what);
                         });

} // namespace
