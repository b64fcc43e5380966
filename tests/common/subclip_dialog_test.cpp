#include "common/subclip/library_subclip_dialog.h"
#include "common/subclip/subclip_calc.h"
#include "common/subclip/subclip_dialog.h"
#include "common/subclip/subclip_dialog_priv.h"

#include "client/strl.h"
#include "client/veltrox_mark.h"
#include "common/library/library_icons.h"
#include "common/timecode.h"
#include "common/timeline_subclip.h"
#include "common/ui_text_keep.h"
#include "tests/support/call_timeout.h"
#include "tests/support/gui_harness.h"
#include "tests/support/item_dialog_fixture.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stall_meter.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

veltrox_lib_subclip_t range(int mark_in, int duration, veltrox_lib_item_t *parent = nullptr,
                            int idx = 0)
{
    veltrox_lib_subclip_t s = {};
    s.idx = idx;
    s.mark_in = mark_in;
    s.duration = duration;
    s.parent = parent;
    return s;
}

struct mode_guard {
    tc_modes_t old = tc_getmode();
    explicit mode_guard(tc_modes_t m) { tc_setmode(m); }
    ~mode_guard() { tc_setmode(old); }
};

} // namespace

/* The marks keep the out point when the in point moves, and typed marks
 * that would leave the clip or turn the range round are ignored. */
TEST(SubclipCalc, MarksKeepTheirOtherEnd)
{
    veltrox_lib_subclip_t s = range(100, 50);
    subclip_set_mark_in(&s, 120);
    EXPECT_EQ(s.mark_in, 120);
    EXPECT_EQ(s.duration, 30);
    EXPECT_EQ(subclip_last_frame(&s), 149);
    subclip_set_mark_out(&s, 129);
    EXPECT_EQ(s.duration, 10);

    mode_guard pal(TC_PAL);
    const struct {
        const char *what;
        bool out;
        const char *text;
        int timecode;
        int result, mark_in, duration;
    } typed[] = {
        {"mark-out after", true, "00:00:06:00", 0, 0, 100, 51},
        {"mark-out before", true, "00:00:03:00", 0, -ERANGE, 100, 50},
        {"mark-out before with offset", true, "00:00:13:00", 250, -ERANGE, 100, 50},
        {"mark-out after with offset", true, "00:00:16:00", 250, 0, 100, 51},
        {"mark-out unreadable", true, "xx", 0, -EINVAL, 100, 50},
        {"mark-out on the clip's last frame", true, "00:00:29:24", 0, 0, 100, 650},
        {"mark-out past the clip's end", true, "10:00:40:00", 0, -ERANGE, 100, 50},
        {"mark-out one past the end", true, "00:00:30:00", 0, -ERANGE, 100, 50},
        {"mark-out past the end with offset", true, "00:00:40:00", 250, -ERANGE, 100, 50},
        {"mark-out of hours past 99", true, "100:00:00:00", 0, -ERANGE, 100, 50},
        {"mark-in keeps the last frame", false, "00:00:05:00", 0, 0, 125, 25},
        {"mark-in with offset", false, "00:00:14:00", 250, 0, 100, 50},
        {"mark-in below 0", false, "00:00:05:00", 250, -ERANGE, 100, 50},
        {"mark-in unreadable", false, "::", 0, -EINVAL, 100, 50},
        {"mark-in past the clip's end", false, "00:00:30:00", 0, -ERANGE, 100, 50},
    };
    for (const auto &c : typed) {
        veltrox_lib_subclip_t t = range(100, 50);
        /* A clip of 750 frames (30 s). */
        int r = c.out ? subclip_type_mark_out(&t, c.text, c.timecode, 750)
                      : subclip_type_mark_in(&t, c.text, c.timecode, 750);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(t.mark_in, c.mark_in) << c.what;
        EXPECT_EQ(t.duration, c.duration) << c.what;
    }
}

/* d moves the in point to the start keeping the duration, f stretches to
 * the whole clip, g does both. */
TEST(SubclipCalc, KeysDFG)
{
    veltrox_lib_subclip_t d = range(100, 50), f = range(100, 50), g = range(100, 50);
    subclip_mark_in_to_start(&d);
    subclip_duration_to_whole(&f, 250);
    subclip_mark_in_to_start(&g);
    subclip_duration_to_whole(&g, 250);
    EXPECT_EQ(d.mark_in, 0);
    EXPECT_EQ(d.duration, 50);
    EXPECT_EQ(f.mark_in, 100);
    EXPECT_EQ(f.duration, 250);
    EXPECT_EQ(g.mark_in, 0);
    EXPECT_EQ(g.duration, 250);
}

/* Clip frames at the clip's rate: a missing rate is the mode's, so nothing
 * divides by zero; the two display forms part when the rates differ. */
TEST(SubclipCalc, RatesAndDisplayForms)
{
    mode_guard pal(TC_PAL);
    veltrox_lib_item_t item = {};
    item.r_frame_rate_num = 30000;
    item.r_frame_rate_den = 1001;
    item.duration = 10;
    subclip_rate_t r = subclip_rate(&item);
    EXPECT_EQ(subclip_whole_clip(&item), 300);
    char a[TC_TEXT_MAX], b[TC_TEXT_MAX];
    /* 300 NTSC frames = 10.01 s = 250 PAL frames; A adds 250 mode frames,
     * B takes 550 NTSC frames as 18.35 s = 459 PAL frames. */
    EXPECT_STREQ(subclip_form_a(r, 300, 250, a), "00:00:20:00");
    EXPECT_STREQ(subclip_form_b(r, 300, 250, b), "00:00:18:09");

    veltrox_lib_item_t pal_item = item;
    pal_item.r_frame_rate_num = 25;
    pal_item.r_frame_rate_den = 1;
    subclip_rate_t p = subclip_rate(&pal_item);
    EXPECT_STREQ(subclip_form_a(p, 300, 250, a), subclip_form_b(p, 300, 250, b));

    for (auto rate : {std::make_pair(0, 1), std::make_pair(25, 0), std::make_pair(-1, -1)}) {
        veltrox_lib_item_t none = item;
        none.r_frame_rate_num = rate.first;
        none.r_frame_rate_den = rate.second;
        EXPECT_EQ(subclip_whole_clip(&none), 250);
        EXPECT_STREQ(subclip_form_a(subclip_rate(&none), 50, 0, a), "00:00:02:00");
    }
    mode_guard ntsc(TC_NTSC);
    veltrox_lib_item_t none = item;
    none.r_frame_rate_num = 0;
    EXPECT_EQ(subclip_whole_clip(&none), 300);
}

/* A negative offset is the item's own timecode, 0 when it cannot be read. */
TEST(SubclipCalc, TimecodeOffset)
{
    mode_guard pal(TC_PAL);
    veltrox_lib_item_t item = {};
    strlcpy(item.timecode, "10:00:00:00", sizeof(item.timecode));
    EXPECT_EQ(subclip_timecode_offset(-1, &item), 900000);
    EXPECT_EQ(subclip_timecode_offset(12, &item), 12);
    for (const char *tc : {"", "--:--", "abc"}) {
        strlcpy(item.timecode, tc, sizeof(item.timecode));
        EXPECT_EQ(subclip_timecode_offset(-1, &item), 0) << tc;
    }
}

TEST(SubclipCalc, SpeedLadder)
{
    const struct {
        double speed;
        int changes;
        double next;
    } faster[] = {{0, 1, 0.25}, {0.25, 1, 0.5}, {32, 1, 64}, {63, 1, 126}, {64, 0, 0},
                  {-2, 1, 0}},
      slower[] = {{0, 1, -0.25}, {-0.25, 1, -0.5}, {-32, 1, -64}, {-64, 0, 0}, {4, 1, 0}};
    for (const auto &c : faster) {
        double next = 99;
        EXPECT_EQ(subclip_speed_faster(c.speed, &next), c.changes) << c.speed;
        if (c.changes) {
            EXPECT_EQ(next, c.next) << c.speed;
        }
    }
    for (const auto &c : slower) {
        double next = 99;
        EXPECT_EQ(subclip_speed_slower(c.speed, &next), c.changes) << c.speed;
        if (c.changes) {
            EXPECT_EQ(next, c.next) << c.speed;
        }
    }
}

namespace {

using sim::i4;
using sim::st;

const char clip_path[] = "/clips/news.mxf";

/* Runs action once cond holds, polled from the main loop (also inside a
 * dialog's own loop); a time-out is a test failure. */
void when(std::function<bool()> cond, std::function<void()> action, int timeout_ms = 5000)
{
    struct job {
        std::function<bool()> cond;
        std::function<void()> action;
        gint64 deadline;
    };
    auto *j = new job{std::move(cond), std::move(action),
                      g_get_monotonic_time() + (gint64)timeout_ms * 1000};
    gdk_threads_add_timeout_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer data) -> gboolean {
            job *j = (job *)data;
            if (j->cond()) {
                j->action();
                return FALSE;
            }
            if (g_get_monotonic_time() < j->deadline)
                return TRUE;
            ADD_FAILURE() << "when: the condition never held";
            return FALSE;
        },
        j, [](gpointer data) { delete (job *)data; });
}

/* Whether w is the only toplevel shown. */
bool only_toplevel(GtkWidget *w)
{
    GList *tops = gtk_window_list_toplevels();
    bool only = true;
    for (GList *l = tops; l; l = l->next)
        if (l->data != w && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            only = false;
    g_list_free(tops);
    return only;
}

std::string entry_text(subclip_dialog_t *dlg, int slot)
{
    return gtk_entry_get_text(GTK_ENTRY(dlg->entries[slot]));
}

std::string form_a(subclip_dialog_t *dlg, int f)
{
    char buf[TC_TEXT_MAX];
    return subclip_form_a(dlg->rate, f, dlg->timecode, buf);
}

class SubclipDialog : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        gui_harness_init();
        tc_setmode(TC_PAL);
        sim().lock()->library.add_item(clip_path, 10).subclips = {
            {0, 25, "first"}, {50, 25, "second"}, {100, 50, "third"}};
        item_.duration = 10;
        item_.r_frame_rate_num = 25;
        item_.r_frame_rate_den = 1;
        strlcpy(item_.full, clip_path, sizeof(item_.full));
        strlcpy(item_.timecode, "00:00:00:00", sizeof(item_.timecode));
        strlcpy(srv_.host, hostport(), sizeof(srv_.host));
        strlcpy(srv_.url, url(), sizeof(srv_.url));
        ASSERT_EQ(srv_init(&srv_), 0);
        ASSERT_EQ(srv_run(&srv_), 0);
    }

    void TearDown() override
    {
        srv_stop(&srv_);
        srv_release(&srv_);
        gui_drain();
        SimTest::TearDown();
    }

    /* Opens the editor; act runs inside it with its record, then the
     * response closes it. */
    int open(veltrox_lib_subclip_t *sub, int mode, veltrox_lib_subclip_t ***list,
             std::function<void(subclip_dialog_t *)> act, gint response)
    {
        auto r = gui_respond_to_next_dialog(
            [act](GtkDialog *d) {
                subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
                ASSERT_NE(dlg, nullptr);
                if (act)
                    act(dlg);
            },
            response, 8000);
        return subclip_dialog(NULL, &srv_, sub, 0, mode, list);
    }

    /* Waits until the editor has seen the channel at clip frame pos. */
    static bool wait_pos(subclip_dialog_t *dlg, int pos)
    {
        return gui_pump_until(
            [dlg, pos] {
                std::lock_guard<std::mutex> g(dlg->status_lock);
                return dlg->status_here && dlg->status.clip_pos == pos;
            },
            3000);
    }

    /* The channel's commands in order, without the status polls. */
    std::vector<std::string> commands()
    {
        std::vector<std::string> out;
        for (const sim::call &c : sim().calls())
            if (c.method.rfind("VeltroxIO.", 0) == 0 && c.method != "VeltroxIO.GetStatus")
                out.push_back(c.method.substr(10));
        return out;
    }

    /* The editor's close: the channel stopped, then its clip taken off. */
    bool closed_off()
    {
        const std::vector<std::string> tail = {"Stop", "PlaylistItems", "PlaylistRemove",
                                               "PlaylistItems"};
        std::vector<std::string> all = commands();
        return all.size() >= tail.size() &&
               std::equal(tail.begin(), tail.end(), all.end() - tail.size()) &&
               sim().lock()->channel.playlist.empty();
    }

    /* The seeks sent, by index or on the current clip, in order: the
     * position each asked for. */
    std::vector<int> seeks()
    {
        std::vector<int> out;
        for (const sim::call &c : sim().calls())
            if (c.method == "VeltroxIO.PlaylistSeek")
                out.push_back((int)c.params[0].i);
            else if (c.method == "VeltroxIO.PlaylistSeekTo")
                out.push_back((int)c.params[1].i);
        return out;
    }
    int last_seek()
    {
        auto s = seeks();
        return s.empty() ? INT_MIN : s.back();
    }

    veltrox_lib_item_t item_ = {};
    srv_t srv_{};
};

} // namespace

/* Edit mode cues the whole clip and seeks to the mark-in; a new subclip gets
 * the whole clip; closing stops the channel. */
TEST_F(SubclipDialog, OpeningCuesTheClip)
{
    veltrox_lib_subclip_t sub = range(0, 0, &item_, -1);
    sub.mark_in = 40;
    std::string curr;
    EXPECT_EQ(open(&sub, SUBCLIP_EDIT, nullptr,
                   [&](subclip_dialog_t *dlg) {
                       EXPECT_TRUE(wait_pos(dlg, 40));
                       EXPECT_TRUE(gui_pump_until(
                           [&] { return entry_text(dlg, ENTRY_CURR) == form_a(dlg, 40); }, 3000));
                       EXPECT_EQ(entry_text(dlg, ENTRY_MARK_IN), "00:00:01:15");
                       EXPECT_EQ(dlg->entries[ENTRY_SUBCLIPS_LIST], nullptr);
                   },
                   GTK_RESPONSE_REJECT),
              0);
    EXPECT_EQ(sub.duration, 250);
    /* The clip is sought by the index the list gives it, and taken off the
     * channel at close. */
    std::vector<std::string> want = {"Stop", "CuePlayWithData", "Pause", "PlaylistAppend",
                                     "PlaylistItems", "PlaylistSeekTo", "Stop", "PlaylistItems",
                                     "PlaylistRemove", "PlaylistItems"};
    EXPECT_EQ(commands(), want);
    auto append = params_of("VeltroxIO.PlaylistAppend");
    ASSERT_EQ(append.size(), 6u);
    EXPECT_EQ(append[0].s, clip_path);
    EXPECT_EQ(append[1].i, 0);
    EXPECT_EQ(append[2].i, 250);
    EXPECT_EQ(append[5].s.rfind("subclip-", 0), 0u) << append[5].s;
    EXPECT_EQ(params_of("VeltroxIO.PlaylistSeekTo")[0].i, 0);
    EXPECT_EQ(last_seek(), 40);
    EXPECT_TRUE(sim().lock()->channel.playlist.empty());
}

/* A transport press on a channel that gives no answer is told, beside the
 * editor. */
TEST_F(SubclipDialog, PressOnASilentChannelIsTold)
{
    veltrox_lib_subclip_t sub = range(0, 100, &item_, 1);
    call_timeout_scope quick(300);
    std::string told;
    std::shared_ptr<gui_responder> at_close;
    EXPECT_EQ(open(&sub, SUBCLIP_VIEW_CUED, nullptr,
                   [&](subclip_dialog_t *dlg) {
                       sim().hang();
                       gui_click(dlg->entries[ENTRY_CTL_PLAY]);
                       gui_pump_until([] { return !silent_box_text().empty(); }, 15000);
                       told = silent_box_text();
                       silent_box_close();
                       /* The stop at close meets the same silence. */
                       at_close = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK,
                                                             test_ms(10000));
                   },
                   GTK_RESPONSE_CLOSE),
              0);
    ASSERT_TRUE(at_close && gui_responder_wait(at_close, test_ms(10000)));
    sim().resume();
    veltrox_marks_clear();
    EXPECT_EQ(told, "Channel " + std::string(hostport()) + " is not answering");
    EXPECT_EQ(calls("VeltroxIO.Play").size(), 1u);
    EXPECT_NE(at_close->text.find("The server did not answer the stop of the preview channel"),
              std::string::npos)
        << at_close->text;
}

/* A channel the caller cued is left as it is, and still stopped on close. */
TEST_F(SubclipDialog, CuedViewSendsOnlyTheStop)
{
    veltrox_lib_subclip_t sub = range(0, 100, &item_, 1);
    EXPECT_EQ(open(&sub, SUBCLIP_VIEW_CUED, nullptr,
                   [](subclip_dialog_t *dlg) {
                       EXPECT_EQ(dlg->entries[ENTRY_MARK_IN], nullptr);
                       EXPECT_EQ(dlg->entries[ENTRY_SET_MARK_IN], nullptr);
                       EXPECT_NE(dlg->entries[ENTRY_CTL_PLAY], nullptr);
                   },
                   GTK_RESPONSE_CLOSE),
              0);
    EXPECT_EQ(commands(), std::vector<std::string>{"Stop"});
}

/* Each transport key seeks from the channel's position or to a mark. */
TEST_F(SubclipDialog, KeysSendTheirSeeks)
{
    veltrox_lib_subclip_t sub = range(100, 50, &item_, -1);
    sub.idx = 3;
    open(&sub, SUBCLIP_EDIT, nullptr,
         [&](subclip_dialog_t *dlg) {
             const struct {
                 guint key;
                 int seek;
                 double speed; /* NAN: no speed change */
             } keys[] = {
                 {GDK_Left, 199, 0},       {GDK_Right, 201, 0},    {GDK_Page_Up, 175, 0},
                 {GDK_Page_Down, 225, 0},  {GDK_Home, 100, 0},     {GDK_End, 149, 0},
                 {GDK_bracketleft, 100, NAN}, {GDK_bracketright, 149, NAN},
                 {GDK_I, 100, 0},          {GDK_O, 149, 0},        {GDK_6, 100, 1},
             };
             for (const auto &k : keys) {
                 sim().lock()->channel.pos = 200;
                 ASSERT_TRUE(wait_pos(dlg, 200)) << gdk_keyval_name(k.key);
                 size_t sent = seeks().size();
                 size_t plays = calls("VeltroxIO.Play").size();
                 gui_send_key(dlg->entries[ENTRY_TIMELINE], k.key);
                 EXPECT_TRUE(gui_pump_until([&] { return seeks().size() > sent; }, 3000))
                     << gdk_keyval_name(k.key);
                 EXPECT_EQ(last_seek(), k.seek) << gdk_keyval_name(k.key);
                 auto p = calls("VeltroxIO.Play");
                 if (std::isnan(k.speed)) {
                     EXPECT_EQ(p.size(), plays) << gdk_keyval_name(k.key);
                 } else {
                     ASSERT_GT(p.size(), plays) << gdk_keyval_name(k.key);
                     EXPECT_EQ(p.back().params[0].d, k.speed) << gdk_keyval_name(k.key);
                 }
             }
             /* The speed ladder from the channel's speed, and Space. */
             sim().lock()->channel.speed = 2;
             sim().lock()->channel.status = 1;
             ASSERT_TRUE(gui_pump_until([&] { return subclip_dialog_speed(dlg) == 2; }, 3000));
             for (auto k : {std::make_pair(GDK_l, 4.0), std::make_pair(GDK_j, 0.0),
                            std::make_pair(GDK_space, 0.0), std::make_pair(GDK_k, 0.0)}) {
                 gui_send_key(dlg->entries[ENTRY_TIMELINE], k.first);
                 EXPECT_EQ(calls("VeltroxIO.Play").back().params[0].d, k.second);
             }
         },
         GTK_RESPONSE_REJECT);
}

/* The channel's status moves the position entry, the timeline and the
 * speed label. */
TEST_F(SubclipDialog, StatusMovesTheDisplay)
{
    veltrox_lib_subclip_t sub = range(0, 250, &item_, -1);
    open(&sub, SUBCLIP_VIEW, nullptr,
         [&](subclip_dialog_t *dlg) {
             {
                 auto w = sim().lock();
                 w->channel.pos = 125;
                 w->channel.speed = 0.5;
             }
             TimelineSubclip *ts = TIMELINE_SUBCLIP(dlg->entries[ENTRY_TIMELINE]);
             EXPECT_TRUE(gui_pump_until(
                 [&] {
                     return entry_text(dlg, ENTRY_CURR) == "00:00:05:00" &&
                            fabs(ts->pos - 5.0) < 1e-4 &&
                            strcmp(gtk_label_get_text(GTK_LABEL(dlg->entries[ENTRY_SPEED])),
                                   "0.50X") == 0;
                 },
                 3000));
         },
         GTK_RESPONSE_CLOSE);
}

/* A set mark not saved asks before the editor closes; Cancel keeps it. */
TEST_F(SubclipDialog, UnsavedMarkAsksOnClose)
{
    veltrox_lib_subclip_t sub = range(0, 100, &item_, -1);
    GtkWidget *editor = nullptr;
    std::shared_ptr<gui_responder> first, second;
    bool reopened = false;
    int r = open(&sub, SUBCLIP_EDIT, nullptr,
                 [&](subclip_dialog_t *dlg) {
                     editor = dlg->dialog;
                     sim().lock()->channel.pos = 30;
                     ASSERT_TRUE(wait_pos(dlg, 30));
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_i);
                     EXPECT_EQ(dlg->f_dirty, 1);
                     first = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_CANCEL);
                     /* Once the question is gone the editor runs again. */
                     when([&] { return first->answered && only_toplevel(editor); },
                          [&] {
                              reopened = true;
                              second = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
                              gtk_dialog_response(GTK_DIALOG(editor), GTK_RESPONSE_REJECT);
                          });
                 },
                 GTK_RESPONSE_REJECT);
    EXPECT_EQ(r, 0);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(second->answered);
    EXPECT_NE(first->text.find("Subclips not saved! Are you sure to quit?"), std::string::npos);
    EXPECT_EQ(sub.mark_in, 30);
    EXPECT_EQ(sub.duration, 220); /* a new subclip starts as the whole clip */
}

/* Undo takes the edited subclip back from its own row after the rows
 * before it went; delete, add and save change the list handed back. */
TEST_F(SubclipDialog, ListOperations)
{
    veltrox_lib_subclip_t a = range(0, 25, &item_, 0), b = range(50, 25, &item_, 1),
                          c = range(100, 50, &item_, 2);
    strlcpy(b.title, "second", sizeof(b.title));
    veltrox_lib_subclip_t **list = (veltrox_lib_subclip_t **)calloc(4, sizeof(*list));
    for (auto *s : {&a, &b, &c}) {
        list[s->idx] = (veltrox_lib_subclip_t *)malloc(sizeof(**list));
        *list[s->idx] = *s;
    }
    veltrox_lib_subclip_t sub = b;
    std::shared_ptr<gui_responder> ask;
    int r = open(&sub, SUBCLIP_EDIT, &list,
                 [&](subclip_dialog_t *dlg) {
                     GtkTreeView *view = GTK_TREE_VIEW(dlg->entries[ENTRY_SUBCLIPS_LIST]);
                     GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
                     GtkTreePath *row1 = gtk_tree_path_new_from_indices(1, -1);
                     EXPECT_TRUE(gtk_tree_selection_path_is_selected(sel, row1));
                     gtk_tree_path_free(row1);
                     /* Delete the first row: the edited one moves up. */
                     gtk_tree_selection_unselect_all(sel);
                     GtkTreePath *row0 = gtk_tree_path_new_from_indices(0, -1);
                     gtk_tree_selection_select_path(sel, row0);
                     gtk_tree_path_free(row0);
                     subclip_dialog_button(dlg, BUTTON_SUBCLIP_DELETE);
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_g);
                     EXPECT_EQ(dlg->subclip->mark_in, 0);
                     EXPECT_EQ(dlg->subclip->duration, 250);
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_z, GDK_CONTROL_MASK);
                     EXPECT_EQ(dlg->subclip->mark_in, 50);
                     EXPECT_EQ(dlg->subclip->duration, 25);
                     EXPECT_EQ(entry_text(dlg, ENTRY_TITLE), "second");
                     EXPECT_EQ(entry_text(dlg, ENTRY_MARK_OUT), "00:00:02:24");
                     EXPECT_EQ(last_seek(), 50);
                     /* A new range as a new row, then an empty range refused. */
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_f);
                     gtk_entry_set_text(GTK_ENTRY(dlg->entries[ENTRY_TITLE]), "tail");
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_n, GDK_CONTROL_MASK);
                     EXPECT_EQ(dlg->subclip->idx, -1);
                     dlg->subclip->duration = 0;
                     auto refused = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
                     subclip_dialog_button(dlg, BUTTON_SUBCLIP_SAVE);
                     EXPECT_TRUE(refused->answered);
                     EXPECT_EQ(refused->title, "EMPTY SUBCLIP");
                     ask = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
                 },
                 GTK_RESPONSE_REJECT);
    EXPECT_EQ(r, 0);
    ASSERT_TRUE(ask);
    EXPECT_TRUE(ask->answered);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> got;
    for (veltrox_lib_subclip_t **p = list; *p; p++)
        got.push_back(std::to_string((*p)->mark_in) + "+" + std::to_string((*p)->duration) + " " +
                      (*p)->title);
    EXPECT_EQ(got, (std::vector<std::string>{"50+25 second", "100+50 ", "50+250 tail"}));
    veltrox_lib_list_subclips_free(&list);
}

/* A server's Latin-1 title is shown readably and said so; OK keeps its
 * bytes unless the title was changed, then stores the text typed. */
TEST_F(SubclipDialog, Latin1TitleKeptUnlessChanged)
{
    const struct {
        const char *what;
        const char *typed; /* NULL: nothing typed */
        const char *title;
    } cases[] = {
        {"untouched", NULL, "Jos\xE9"},
        {"typed", "Jos\xC3\xA9 II", "Jos\xC3\xA9 II"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        veltrox_lib_subclip_t sub = range(0, 100, &item_, 0);
        strlcpy(sub.title, "Jos\xE9", sizeof(sub.title));
        std::string shown, note;
        int r = open(&sub, SUBCLIP_EDIT, nullptr,
                     [&](subclip_dialog_t *dlg) {
                         shown = entry_text(dlg, ENTRY_TITLE);
                         note = item_dialog_shown_label(dlg->dialog, ui_text_keep_note_text());
                         if (c.typed)
                             gtk_entry_set_text(GTK_ENTRY(dlg->entries[ENTRY_TITLE]), c.typed);
                     },
                     GTK_RESPONSE_ACCEPT);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(shown, "Jos\xC3\xA9");
        EXPECT_EQ(note, ui_text_keep_note_text());
        EXPECT_STREQ(sub.title, c.title);
    }
}

/* Nothing of the editor runs after it closed, however busy the channel. */
TEST_F(SubclipDialog, NoUpdateAfterClose)
{
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        while (!stop) {
            sim().lock()->channel.pos += 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int round = 0; round < 3; round++) {
        veltrox_lib_subclip_t sub = range(0, 250, &item_, -1);
        open(&sub, SUBCLIP_VIEW_CUED, nullptr,
             [&](subclip_dialog_t *dlg) {
                 gui_pump_until(
                     [&] {
                         std::lock_guard<std::mutex> g(dlg->status_lock);
                         return dlg->status_here != 0;
                     },
                     3000);
                 gui_pump(150);
             },
             GTK_RESPONSE_CLOSE);
        gui_pump(250);
    }
    stop = true;
    mover.join();
}

/* A stop or pause the preview channel refuses or does not answer is not
 * taken as done: the operator is told which, and nothing is cued over a
 * channel that did not stop. */
TEST_F(SubclipDialog, StopsAndPausesTheChannelDidNotConfirmAreTold)
{
    const std::vector<std::string> cued = {"Stop", "CuePlayWithData", "Pause", "PlaylistAppend",
                                           "PlaylistItems", "PlaylistSeekTo"};
    const std::vector<std::string> removed = {"PlaylistItems", "PlaylistRemove", "PlaylistItems"};
    auto with = [](std::vector<std::string> v, std::vector<std::string> more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    const struct {
        const char *what;
        bool at_open; /* the box comes before the editor shows */
        std::function<void(subclip_dialog_t *)> act;
        const char *told;
        std::vector<std::string> sent;
    } cases[] = {
        {"stop refused at open", true,
         [&](subclip_dialog_t *) {},
         "The stop of the preview channel was refused by the server (-5", {"Stop", "Stop"}},
        {"pause refused at its button", false,
         [&](subclip_dialog_t *dlg) {
             sim().reply_with("VeltroxIO.Pause", sim::st({{"result", sim::i4(-5)}}));
             subclip_dialog_button(dlg, BUTTON_PAUSE);
         },
         "The pause of the preview channel was refused by the server (-5",
         with(with(cued, {"Pause", "Stop"}), removed)},
        {"stop unanswered at close", false,
         [&](subclip_dialog_t *) { sim().hang_after("VeltroxIO.Stop"); },
         "The server did not answer the stop of the preview channel: it may have been carried out "
         "all the same. The channel may still be playing.",
         with(cued, {"Stop"})},
    };
    call_timeout_scope hang_timeout(TEST_HANG_CALL_TIMEOUT_MS);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().resume();
        sim().hang_after("VeltroxIO.Stop", false);
        sim().clear_overrides();
        veltrox_marks_clear();
        gui_pump(100);
        sim().clear_calls();
        veltrox_lib_subclip_t sub = range(0, 0, &item_, -1);
        std::shared_ptr<gui_responder> box;
        if (c.at_open)
            sim().queue_reply("VeltroxIO.Stop", sim::st({{"result", sim::i4(-5)}}));
        auto editor = [&] {
            return gui_respond_to_next_dialog(
                [&](GtkDialog *d) {
                    subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
                    ASSERT_NE(dlg, nullptr);
                    if (!c.at_open)
                        box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000);
                    c.act(dlg);
                },
                GTK_RESPONSE_REJECT, 10000);
        };
        std::shared_ptr<gui_responder> ed;
        if (c.at_open)
            box = gui_respond_to_next_dialog([&](GtkDialog *) { ed = editor(); }, GTK_RESPONSE_OK,
                                             10000);
        else
            ed = editor();
        EXPECT_EQ(subclip_dialog(NULL, &srv_, &sub, 0, SUBCLIP_EDIT, nullptr), 0);
        ASSERT_TRUE(box && gui_responder_wait(box, 10000));
        EXPECT_EQ(box->title, "PREVIEW");
        EXPECT_NE(box->text.find(c.told), std::string::npos) << box->text;
        EXPECT_TRUE(ed && ed->answered);
        EXPECT_EQ(commands(), c.sent);
    }
    sim().resume();
    sim().hang_after("VeltroxIO.Stop", false);
    veltrox_marks_clear();
}

namespace {

/* The library browser over the simulator, whose channel is also the
 * preview host. */
class LibrarySubclip : public SubclipDialog {
protected:
    void SetUp() override
    {
        SubclipDialog::SetUp();
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        view_ = ui_create_treeview_tree(window_, "treeview_library", library_columns);
        subclip_button_ = gtk_button_new_with_label("Subclip");
        GtkWidget *box = gtk_vbox_new(FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), view_, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), subclip_button_, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(window_), box);
        gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
        gtk_widget_show_all(window_);
        strlcpy(lib_.url, url(), sizeof(lib_.url));
        strlcpy(lib_.host, hostport(), sizeof(lib_.host));
        strlcpy(lib_.preview_io_host, hostport(), sizeof(lib_.preview_io_host));
        lib_.f_no_thumbs = 1;
        library_icons_load(&lib_);
        lib_.ui[LIBRARY_UI_CLIPS_TREE] = view_;
        lib_.ui[LIBRARY_UI_BUTTON_SUBCLIP_DLG] = subclip_button_;
        ASSERT_EQ(library_init(&lib_), 0);
    }

    void TearDown() override
    {
        library_release(&lib_);
        library_icons_release(&lib_);
        gtk_widget_destroy(window_);
        SubclipDialog::TearDown();
    }

    std::vector<std::string> server_subclips(const std::string &path = clip_path)
    {
        std::vector<std::string> out;
        for (const sim::lib_subclip &s : sim().lock()->library.find_item(path)->subclips)
            out.push_back(std::to_string(s.mark_in) + "+" + std::to_string(s.duration) + " " +
                          s.title);
        return out;
    }

    /* An error box (not modal) answered with OK. */
    static std::shared_ptr<gui_responder> error_box()
    {
        return gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 5000, false);
    }

    /* The editor's rows as the server lists are shown by server_subclips. */
    static std::vector<std::string> editor_rows(subclip_dialog_t *dlg)
    {
        std::vector<std::string> out;
        veltrox_lib_subclip_t **rows = subclip_dialog_list_peek(dlg);
        for (veltrox_lib_subclip_t **p = rows; p && *p; p++)
            out.push_back(std::to_string((*p)->mark_in) + "+" + std::to_string((*p)->duration) +
                          " " + (*p)->title);
        free(rows);
        return out;
    }

    /* Selects the editor's first row and deletes it. */
    static void delete_first_row(subclip_dialog_t *dlg)
    {
        GtkTreeView *view = GTK_TREE_VIEW(dlg->entries[ENTRY_SUBCLIPS_LIST]);
        GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
        gtk_tree_selection_unselect_all(sel);
        GtkTreePath *row0 = gtk_tree_path_new_from_indices(0, -1);
        gtk_tree_selection_select_path(sel, row0);
        gtk_tree_path_free(row0);
        subclip_dialog_button(dlg, BUTTON_SUBCLIP_DELETE);
    }

    /* Watches the editor d shows (see watch) and deletes its first row. */
    static void first_row_deleted(GtkDialog *d, GtkDialog **slot)
    {
        watch(d, slot);
        subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
        ASSERT_NE(dlg, nullptr);
        delete_first_row(dlg);
    }

    /* Keeps *slot on the editor while it lives, NULL once it is gone. */
    static void watch(GtkDialog *editor, GtkDialog **slot)
    {
        *slot = editor;
        g_object_add_weak_pointer(G_OBJECT(editor), (gpointer *)slot);
    }

    /* Answers the editor once more: after a failed save it stays open and
     * runs again. Null when it has closed. */
    static std::shared_ptr<gui_responder> editor_again(GtkDialog *const *editor,
                                                       std::function<void(subclip_dialog_t *)> act,
                                                       gint response)
    {
        if (!*editor) {
            ADD_FAILURE() << "the editor closed on a failed save";
            return nullptr;
        }
        gui_dialog_mark_unanswered(*editor);
        return gui_respond_to_next_dialog(
            [act](GtkDialog *d) {
                subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
                ASSERT_NE(dlg, nullptr);
                if (act)
                    act(dlg);
            },
            response, 8000);
    }

    /* What a save the server stops showed: its report, then the editor
     * shown again with its rows kept and closed without a save, and the
     * question that close asks. */
    struct stopped_save {
        std::shared_ptr<gui_responder> report, closing, question;
        std::vector<std::string> kept;
    };

    /* Opens the editor, deletes its first row and saves; before_save runs
     * just before the save, at_report as its report shows. */
    stopped_save save_stopped(std::function<void()> before_save, std::function<void()> at_report)
    {
        stopped_save out;
        GtkDialog *editor = nullptr;
        gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                first_row_deleted(d, &editor);
                if (before_save)
                    before_save();
                out.report = gui_respond_to_next_dialog(
                    [&](GtkDialog *) {
                        if (at_report)
                            at_report();
                        out.closing = editor_again(
                            &editor,
                            [&](subclip_dialog_t *d) {
                                out.kept = editor_rows(d);
                                out.question = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
                            },
                            GTK_RESPONSE_REJECT);
                    },
                    GTK_RESPONSE_OK, test_ms(10000), false);
            },
            GTK_RESPONSE_ACCEPT, 8000);
        EXPECT_EQ(library_subclip_dialog(&lib_), 0);
        EXPECT_TRUE(out.report && gui_responder_wait(out.report, test_ms(10000)));
        EXPECT_TRUE(out.closing && out.question && out.question->answered);
        return out;
    }

    /* What a save reported: its box, then the editor shown again, its rows
     * kept and closed without a save. */
    struct reported_save {
        std::shared_ptr<gui_responder> report, closing;
        std::vector<std::string> kept;
    };

    /* Opens the editor and saves at once, in_editor running first. */
    reported_save save_reported(std::function<void()> in_editor)
    {
        reported_save out;
        GtkDialog *editor = nullptr;
        gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                watch(d, &editor);
                if (in_editor)
                    in_editor();
                out.report = gui_respond_to_next_dialog(
                    [&](GtkDialog *) {
                        out.closing = editor_again(
                            &editor, [&](subclip_dialog_t *dlg) { out.kept = editor_rows(dlg); },
                            GTK_RESPONSE_REJECT);
                    },
                    GTK_RESPONSE_OK, test_ms(10000), false);
            },
            GTK_RESPONSE_ACCEPT, 8000);
        EXPECT_EQ(library_subclip_dialog(&lib_), 0);
        return out;
    }

    /* Arms a responder that expects the editor on the selected clip and
     * closes it. */
    std::shared_ptr<gui_responder> expect_editor_on_clip()
    {
        return gui_respond_to_next_dialog(
            [](GtkDialog *d) {
                subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
                ASSERT_NE(dlg, nullptr);
                ASSERT_NE(dlg->subclip->parent, nullptr);
                EXPECT_STREQ(dlg->subclip->parent->full, clip_path);
            },
            GTK_RESPONSE_REJECT, 8000);
    }

    library_t lib_ = {};
    GtkWidget *window_ = nullptr, *view_ = nullptr, *subclip_button_ = nullptr;
};

} // namespace

/* Without a preview host or a single selection nothing opens. */
TEST_F(LibrarySubclip, RefusedWithoutPreviewOrSingleSelection)
{
    auto none = error_box();
    EXPECT_EQ(library_subclip_dialog(&lib_), 0);
    EXPECT_EQ(none->title, "NOT SINGLE ITEM SELECTION");

    lib_.preview_io_host[0] = '\0';
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    auto no_host = error_box();
    EXPECT_EQ(library_subclip_dialog(&lib_), -22);
    EXPECT_EQ(no_host->title, "NO WAY TO PREVIEW");
    EXPECT_TRUE(calls("VeltroxLib.LibMetaItem").empty());
}

/* The pane's Subclip button and a right double click on the tree open the
 * editor on the selected clip; a left double click does not. */
TEST_F(LibrarySubclip, ButtonAndRightDoubleClickOpenTheEditor)
{
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    ASSERT_TRUE(gui_pump_until([&] { return GTK_WIDGET_IS_SENSITIVE(subclip_button_); }, 3000));

    auto by_button = expect_editor_on_clip();
    gui_click(subclip_button_);
    EXPECT_TRUE(gui_pump_until([&] { return by_button->answered; }, 10000));
    EXPECT_EQ(calls("VeltroxLib.LibMetaItem").size(), 1u);

    GtkTreeView *view = GTK_TREE_VIEW(view_);
    GtkTreeModel *model = NULL;
    GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), &model);
    ASSERT_NE(rows, nullptr);
    GdkRectangle cell;
    gtk_tree_view_get_cell_area(view, (GtkTreePath *)rows->data, NULL, &cell);
    g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
    int x = 0, y = 0; /* bin-window to widget coordinates */
    gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x + 20, cell.y + cell.height / 2,
                                                      &x, &y);

    auto by_double_click = expect_editor_on_clip();
    gui_double_click_at(view_, x, y, 3);
    EXPECT_TRUE(gui_pump_until([&] { return by_double_click->answered; }, 10000));
    EXPECT_EQ(calls("VeltroxLib.LibMetaItem").size(), 2u);
    EXPECT_TRUE(closed_off());
}

/* A save leaves on the server exactly the list the editor ended with. */
TEST_F(LibrarySubclip, SaveLeavesTheEditorsList)
{
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    auto editor = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->timecode, 900000); /* the item's 10:00:00:00 */
            GtkTreeView *view = GTK_TREE_VIEW(dlg->entries[ENTRY_SUBCLIPS_LIST]);
            EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(view), NULL), 3);
            GtkTreePath *row0 = gtk_tree_path_new_from_indices(0, -1);
            gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), row0);
            gtk_tree_path_free(row0);
            subclip_dialog_button(dlg, BUTTON_SUBCLIP_DELETE);
            dlg->subclip->mark_in = 10;
            dlg->subclip->duration = 20;
            gtk_entry_set_text(GTK_ENTRY(dlg->entries[ENTRY_TITLE]), "new");
            subclip_dialog_button(dlg, BUTTON_SUBCLIP_ADD);
        },
        GTK_RESPONSE_ACCEPT, 8000);
    EXPECT_EQ(library_subclip_dialog(&lib_), 0);
    EXPECT_TRUE(editor->answered);
    EXPECT_EQ(server_subclips(),
              (std::vector<std::string>{"50+25 second", "100+50 third", "10+20 new"}));
    EXPECT_EQ(calls("VeltroxLib.LibDeleteSubclip").size(), 3u); /* the three listed, no more */
    EXPECT_TRUE(closed_off());
}

/* A mark-out typed past the clip's end is refused with a box naming the
 * clip's range: what is saved stays within the clip's 250 frames. */
TEST_F(LibrarySubclip, TypedMarkOutPastTheClipIsRefusedAndNeverRegistered)
{
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    std::shared_ptr<gui_responder> box;
    auto editor = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
            ASSERT_NE(dlg, nullptr);
            GtkWidget *out = dlg->entries[ENTRY_MARK_OUT];
            gtk_widget_grab_focus(out);
            gtk_entry_set_text(GTK_ENTRY(out), "10:00:40:00");
            box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 5000);
            gui_send_key(out, GDK_Return);
            gtk_entry_set_text(GTK_ENTRY(dlg->entries[ENTRY_TITLE]), "typed");
            subclip_dialog_button(dlg, BUTTON_SUBCLIP_ADD);
        },
        GTK_RESPONSE_ACCEPT, 8000);
    EXPECT_EQ(library_subclip_dialog(&lib_), 0);
    EXPECT_TRUE(editor->answered);
    ASSERT_TRUE(box && gui_responder_wait(box));
    EXPECT_EQ(box->title, clip_path);
    EXPECT_NE(box->text.find("MARK OUT takes a time from 10:00:00:00 to 10:00:09:24, within the "
                             "clip; 10:00:40:00 is not."),
              std::string::npos)
        << box->text;
    bool typed_saved = false;
    for (const sim::lib_subclip &sc : sim().lock()->library.find_item(clip_path)->subclips) {
        SCOPED_TRACE(sc.title);
        EXPECT_LE(sc.mark_in + sc.duration, 250);
        typed_saved = typed_saved || sc.title == "typed";
    }
    EXPECT_TRUE(typed_saved);
}

/* A server that accepts every delete does not keep the save going; one
 * that refuses a registration is reported with its answer, and the editor
 * stays open with its list. */
TEST_F(LibrarySubclip, SaveAgainstAnOddServerEnds)
{
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    sim().reply_with("VeltroxLib.LibDeleteSubclip", st({{"result", i4(0)}}));
    sim().fault("VeltroxLib.LibRegisterSubclip", 1, "disk full");
    reported_save save = save_reported(nullptr);
    EXPECT_EQ(calls("VeltroxLib.LibDeleteSubclip").size(), 3u);
    EXPECT_EQ(calls("VeltroxLib.LibRegisterSubclip").size(), 1u);
    ASSERT_TRUE(save.report);
    EXPECT_TRUE(gui_responder_wait(save.report)); /* none left over for the next test */
    EXPECT_EQ(save.report->title, clip_path);
    EXPECT_NE(save.report->text.find("0 of 3 saved"), std::string::npos) << save.report->text;
    ASSERT_TRUE(save.closing);
    EXPECT_TRUE(save.closing->answered);
    EXPECT_EQ(save.kept, (std::vector<std::string>{"0+25 first", "50+25 second", "100+50 third"}));
}

/* A server that refuses the delete stops the save: the list is not
 * registered over the subclips left (no duplicates), the operator is told
 * the server's answer, and the editor keeps the edited list, which a later
 * save writes once the server takes it. */
TEST_F(LibrarySubclip, RefusedDeleteKeepsTheEditorsList)
{
    sim().lock()->library.find_item(clip_path)->subclips = {{0, 25, "first"},
                                                            {50, 25, "second"}};
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    sim().reply_with("VeltroxLib.LibDeleteSubclip", st({{"result", i4(-5)}}));
    std::shared_ptr<gui_responder> report, retry;
    std::vector<std::string> at_report, kept;
    size_t registered_at_report = 99;
    GtkDialog *editor = nullptr;
    gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            first_row_deleted(d, &editor);
            report = gui_respond_to_next_dialog(
                [&](GtkDialog *) {
                    at_report = server_subclips();
                    registered_at_report = calls("VeltroxLib.LibRegisterSubclip").size();
                    retry = editor_again(
                        &editor,
                        [&](subclip_dialog_t *d) {
                            kept = editor_rows(d);
                            sim().clear_overrides("VeltroxLib.LibDeleteSubclip");
                        },
                        GTK_RESPONSE_ACCEPT);
                },
                GTK_RESPONSE_OK, 5000, false);
        },
        GTK_RESPONSE_ACCEPT, 8000);
    EXPECT_EQ(library_subclip_dialog(&lib_), 0);
    ASSERT_TRUE(report);
    EXPECT_TRUE(gui_responder_wait(report)); /* none left over for the next test */
    EXPECT_EQ(report->title, clip_path);
    EXPECT_NE(report->text.find("-5"), std::string::npos) << report->text;
    EXPECT_EQ(at_report, (std::vector<std::string>{"0+25 first", "50+25 second"}));
    EXPECT_EQ(registered_at_report, 0u);
    ASSERT_TRUE(retry);
    EXPECT_TRUE(retry->answered);
    EXPECT_EQ(kept, (std::vector<std::string>{"50+25 second"}));
    EXPECT_EQ(server_subclips(), (std::vector<std::string>{"50+25 second"}));
    EXPECT_TRUE(closed_off());
}

/* A registration refused part-way is told with the server's answer; the
 * editor keeps its list, and closing it without a save still asks. */
TEST_F(LibrarySubclip, RefusedRegisterIsTold)
{
    sim().lock()->library.find_item(clip_path)->subclips = {{0, 25, "first"},
                                                            {50, 25, "second"},
                                                            {100, 50, "third"}};
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    sim().queue_reply("VeltroxLib.LibRegisterSubclip", st({{"result", i4(0)}}));
    sim().reply_with("VeltroxLib.LibRegisterSubclip", st({{"result", i4(-28)}}));
    stopped_save save = save_stopped(nullptr, nullptr);
    ASSERT_TRUE(save.report && save.report->answered);
    EXPECT_EQ(save.report->title, clip_path);
    EXPECT_NE(save.report->text.find("-28"), std::string::npos) << save.report->text;
    EXPECT_NE(save.report->text.find("1 of 2 saved"), std::string::npos) << save.report->text;
    EXPECT_EQ(calls("VeltroxLib.LibRegisterSubclip").size(), 2u);
    EXPECT_EQ(save.kept, (std::vector<std::string>{"50+25 second", "100+50 third"}));
    ASSERT_TRUE(save.question);
    EXPECT_NE(save.question->text.find("Subclips not saved"), std::string::npos)
        << save.question->text;
}

/* A delete whose answer is lost may have been carried out (here it was):
 * the save stops there and says so, never that the server refused; the
 * editor keeps its list. */
TEST_F(LibrarySubclip, UnansweredDeleteIsToldAsOfUnknownOutcome)
{
    sim().lock()->library.find_item(clip_path)->subclips = {{0, 25, "first"},
                                                            {50, 25, "second"}};
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    stopped_save save = save_stopped([&] { sim().hang_after("VeltroxLib.LibDeleteSubclip"); },
                                     [&] { sim().resume(); });
    ASSERT_TRUE(save.report && save.report->answered);
    EXPECT_NE(save.report->text.find("The save failed. The server did not answer the deletion "
                                     "of a subclip: it may have been carried out all the same. "
                                     "0 of 2"),
              std::string::npos)
        << save.report->text;
    EXPECT_EQ(save.report->text.find("refused"), std::string::npos) << save.report->text;
    EXPECT_EQ(calls("VeltroxLib.LibDeleteSubclip").size(), 1u);
    EXPECT_TRUE(calls("VeltroxLib.LibRegisterSubclip").empty());
    EXPECT_EQ(save.kept, (std::vector<std::string>{"50+25 second"}));
}

/* A server that gives no answer has not said the clip is missing: the
 * operator reads that it is not answering, and no editor opens. */
TEST_F(LibrarySubclip, SilentServerIsToldAsNotAnswering)
{
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    sim().hang();
    auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_CLOSE, test_ms(10000), false);
    EXPECT_EQ(library_subclip_dialog(&lib_), 0);
    ASSERT_TRUE(gui_responder_wait(box, test_ms(10000)));
    EXPECT_EQ(box->title, "Not answering");
    EXPECT_NE(box->text.find(std::string("Server ") + hostport() + " is not answering"),
              std::string::npos)
        << box->text;
    sim().resume();
}

/* After a failed listing the editor opens with no list and a save is
 * refused, as it would wipe the clip's subclips. */
TEST_F(LibrarySubclip, SaveAfterAFailedListingIsRefused)
{
    ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
    sim().fault("VeltroxLib.LibListSubclips", 1, "busy");
    auto listing = error_box();
    std::shared_ptr<gui_responder> refusal;
    gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
            ASSERT_NE(dlg, nullptr);
            GtkTreeView *view = GTK_TREE_VIEW(dlg->entries[ENTRY_SUBCLIPS_LIST]);
            EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(view), NULL), 0);
            refusal = error_box();
        },
        GTK_RESPONSE_ACCEPT, 8000);
    EXPECT_EQ(library_subclip_dialog(&lib_), 0);
    EXPECT_NE(listing->text.find("veltrox_lib_list_subclips failed"), std::string::npos);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->answered);
    EXPECT_TRUE(calls("VeltroxLib.LibDeleteSubclip").empty());
    EXPECT_TRUE(calls("VeltroxLib.LibRegisterSubclip").empty());
    EXPECT_EQ(server_subclips().size(), 3u);
}

/* The clip was still being recorded when the editor opened: its object
 * grows, or ends at its length, while the operator marks subclips. It is
 * the same clip (the same object, longer), and Save registers the list;
 * the same object shorter than the editor saw is another recording made
 * over it, and the save is refused as before. */
TEST_F(LibrarySubclip, ARecordingThatGrewWhileTheEditorWasOpenIsTheSameClip)
{
    const struct {
        const char *what;
        int64_t opened, at_save; /* the object's bytes */
        bool saved;
    } cases[] = {
        {"grew from nothing", 0, 62500000, true},
        {"grew", 31250000, 62500000, true},
        {"shrank", 62500000, 31250000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto w = sim().lock();
            sim::lib_item *item = w->library.find_item(clip_path);
            item->subclips = {{0, 25, "first"}};
            item->meta["st_size"] = sim::i8(c.opened);
        }
        ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
        sim().clear_calls();
        std::shared_ptr<gui_responder> report;
        GtkDialog *editor = nullptr;
        auto first = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                watch(d, &editor);
                subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
                ASSERT_NE(dlg, nullptr);
                sim().lock()->library.find_item(clip_path)->meta["st_size"] =
                    sim::i8(c.at_save);
                dlg->subclip->mark_in = 10;
                dlg->subclip->duration = 20;
                gtk_entry_set_text(GTK_ENTRY(dlg->entries[ENTRY_TITLE]), "marked");
                subclip_dialog_button(dlg, BUTTON_SUBCLIP_ADD);
                if (!c.saved)
                    report = gui_respond_to_next_dialog(
                        [&](GtkDialog *) {
                            editor_again(
                                &editor,
                                [](subclip_dialog_t *) {
                                    /* Closing with the list not saved: yes. */
                                    gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
                                },
                                GTK_RESPONSE_REJECT);
                        },
                        GTK_RESPONSE_OK, test_ms(10000), false);
            },
            GTK_RESPONSE_ACCEPT, 8000);
        EXPECT_EQ(library_subclip_dialog(&lib_), 0);
        EXPECT_TRUE(first->answered);
        if (c.saved) {
            EXPECT_EQ(server_subclips(), (std::vector<std::string>{"0+25 first", "10+20 marked"}));
        } else {
            ASSERT_TRUE(report && gui_responder_wait(report, test_ms(10000)));
            EXPECT_NE(report->text.find("The save was not made"), std::string::npos)
                << report->text;
            EXPECT_EQ(server_subclips(), (std::vector<std::string>{"0+25 first"}));
            EXPECT_TRUE(calls("VeltroxLib.LibRegisterSubclip").empty());
        }
    }
}

/* While the editor is open another client adds or deletes a subclip of the
 * clip, or renames the clip and another clip (o1, o2) under its name: a
 * Save with no change deletes and registers nothing and says why. */
TEST_F(LibrarySubclip, SaveChangesNothingTheOperatorDidNotSee)
{
    const std::string other = "/clips/other.mxf", old = "/clips/news_old.mxf";
    const std::vector<std::string> opened = {"0+25 first", "50+25 second", "100+50 third"};
    sim().lock()->library.add_item(other, 12).subclips = {{0, 5, "o1"}, {10, 5, "o2"}};
    const struct {
        const char *what;
        std::function<void()> change;
        std::vector<std::string> at_path; /* the server's, left as the change made it */
    } cases[] = {
        {"a subclip added",
         [&] { sim().lock()->library.find_item(clip_path)->subclips.push_back({200, 10, "fourth"}); },
         {"0+25 first", "50+25 second", "100+50 third", "200+10 fourth"}},
        {"a subclip deleted",
         [&] {
             auto w = sim().lock();
             auto &subs = w->library.find_item(clip_path)->subclips;
             subs.erase(subs.begin());
         },
         {"50+25 second", "100+50 third"}},
        {"the clip renamed, another under its name",
         [&] {
             EXPECT_EQ(veltrox_lib_rename_item((char *)url(), (char *)clip_path, (char *)old.c_str()), 0);
             EXPECT_EQ(veltrox_lib_rename_item((char *)url(), (char *)other.c_str(), (char *)clip_path), 0);
         },
         {"0+5 o1", "10+5 o2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().lock()->library.find_item(clip_path)->subclips = {
            {0, 25, "first"}, {50, 25, "second"}, {100, 50, "third"}};
        ASSERT_EQ(library_select_item(&lib_, clip_path), 0);
        sim().clear_calls();
        reported_save save = save_reported(c.change);
        ASSERT_TRUE(save.report);
        ASSERT_TRUE(gui_responder_wait(save.report, test_ms(10000)));
        EXPECT_EQ(save.report->title, clip_path);
        EXPECT_NE(save.report->text.find("The save was not made: the clip or its subclips "
                                         "changed on the server since the editor listed them"),
                  std::string::npos)
            << save.report->text;
        ASSERT_TRUE(save.closing);
        EXPECT_TRUE(save.closing->answered);
        EXPECT_EQ(save.kept, opened) << "the editor keeps what it showed";
        EXPECT_TRUE(calls("VeltroxLib.LibDeleteSubclip").empty());
        EXPECT_TRUE(calls("VeltroxLib.LibRegisterSubclip").empty());
        EXPECT_EQ(server_subclips(), c.at_path);
    }
    EXPECT_EQ(server_subclips(old), opened) << "the renamed clip keeps its subclips";
}

/* Typed marks and positions: a readable one applies, anything else is
 * told in a box, leaves the record and the entry shows it again. */
TEST_F(SubclipDialog, TypedMarksAndPosition)
{
    veltrox_lib_subclip_t sub = range(100, 50, &item_, 0);
    open(&sub, SUBCLIP_EDIT, nullptr,
         [&](subclip_dialog_t *dlg) {
             auto type_into = [&](int slot, const char *text) {
                 gtk_widget_grab_focus(dlg->entries[slot]);
                 gtk_entry_set_text(GTK_ENTRY(dlg->entries[slot]), text);
                 gui_send_key(dlg->entries[slot], GDK_Return);
             };
             const struct {
                 const char *typed, *told;
             } refused[] = {
                 {"zz", "MARK OUT takes a time as HH:MM:SS:FF; \"zz\" is not one."},
                 {"00:00:03:00", /* before the mark-in */
                  "MARK OUT takes a time from 00:00:04:00 to 00:00:09:24, within the clip; "
                  "00:00:03:00 is not."},
             };
             for (const auto &c : refused) {
                 SCOPED_TRACE(c.typed);
                 auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 5000);
                 type_into(ENTRY_MARK_OUT, c.typed);
                 ASSERT_TRUE(gui_responder_wait(box));
                 EXPECT_EQ(box->text.find(c.told), 0u) << box->text;
                 EXPECT_EQ(dlg->subclip->duration, 50);
                 EXPECT_EQ(entry_text(dlg, ENTRY_MARK_OUT), "00:00:05:24");
             }
             type_into(ENTRY_MARK_IN, "00:00:05:00");
             EXPECT_EQ(dlg->subclip->mark_in, 125);
             EXPECT_EQ(dlg->subclip->duration, 25);
             EXPECT_EQ(dlg->f_dirty, 0); /* typed marks are not unsaved changes */
             EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dlg->dialog)), dlg->entries[ENTRY_TIMELINE]);
             type_into(ENTRY_CURR, "00:00:03:00");
             EXPECT_EQ(last_seek(), 75);
             size_t sent = seeks().size();
             type_into(ENTRY_CURR, "--");
             EXPECT_EQ(seeks().size(), sent);
         },
         GTK_RESPONSE_REJECT);
    EXPECT_EQ(sub.mark_in, 125);
}

/* The list handed back holds every row, however many. */
TEST_F(SubclipDialog, ListOfAnyLengthComesBack)
{
    const int n = 200;
    veltrox_lib_subclip_t **list = (veltrox_lib_subclip_t **)calloc(n + 1, sizeof(*list));
    for (int k = 0; k < n; k++) {
        list[k] = (veltrox_lib_subclip_t *)calloc(1, sizeof(**list));
        *list[k] = range(k, 1, &item_, k);
    }
    veltrox_lib_subclip_t sub = range(0, 10, &item_, -1);
    open(&sub, SUBCLIP_EDIT, &list, nullptr, GTK_RESPONSE_REJECT);
    int count = 0;
    for (veltrox_lib_subclip_t **p = list; p && *p; p++, count++)
        EXPECT_EQ((*p)->mark_in, count);
    EXPECT_EQ(count, n);
    veltrox_lib_list_subclips_free(&list);
}

namespace {

/* The preview channel plays clips of its own when the editor opens: the
 * editor's clip goes behind them. */
class SubclipSharedChannel : public SubclipDialog {
protected:
    const char *weather_ = "/clips/weather.mxf";
    veltrox_lib_item_t weather_item_ = {};

    void SetUp() override
    {
        SubclipDialog::SetUp();
        sim().lock()->library.add_item(weather_, 30);
        weather_item_ = item_;
        weather_item_.duration = 30;
        strlcpy(weather_item_.full, weather_, sizeof(weather_item_.full));
        auto w = sim().lock();
        for (const char *name : {"/media/opener", "/media/news", "/media/sport", "/media/close"}) {
            sim::clip c;
            c.name = name;
            c.dur = c.length = 250;
            c.cookie = std::string("station-") + name;
            w->channel.playlist.push_back(c);
        }
        w->channel.status = 1;
        w->channel.speed = 1;
        w->channel.loop = 1;
    }

    /* Waits until the editor has seen its own clip at pos. */
    static bool wait_own(subclip_dialog_t *dlg, int pos)
    {
        return gui_pump_until(
            [dlg, pos] {
                std::lock_guard<std::mutex> g(dlg->status_lock);
                return dlg->own_here && dlg->own_pos == pos;
            },
            test_ms(5000));
    }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const sim::clip &c : sim().lock()->channel.playlist)
            out.push_back(c.name);
        return out;
    }
};

} // namespace

/* Behind the four clips the channel holds (the first one current and
 * playing), the editor shows and seeks its own 30 s clip: Go to OUT shows
 * its last frame, Set OUT and Save keep that frame, and the close takes the
 * clip off again, the channel's own clips left as they were. */
TEST_F(SubclipSharedChannel, ShowsSeeksAndMarksItsOwnClip)
{
    veltrox_lib_subclip_t sub = range(0, 0, &weather_item_, -1);
    sub.duration = 250; /* as a row trimmed to 10 s before */
    sub.idx = 0;
    int r = open(&sub, SUBCLIP_EDIT, nullptr,
                 [&](subclip_dialog_t *dlg) {
                     ASSERT_TRUE(wait_own(dlg, 0));
                     {
                         auto w = sim().lock();
                         EXPECT_EQ(w->channel.idx, 4);
                         EXPECT_EQ(w->channel.playlist[w->channel.idx].name, weather_);
                     }
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_f); /* the whole clip */
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_bracketright);
                     ASSERT_TRUE(wait_own(dlg, 749));
                     EXPECT_TRUE(gui_pump_until(
                         [&] { return entry_text(dlg, ENTRY_CURR) == "00:00:29:24"; },
                         test_ms(5000)))
                         << entry_text(dlg, ENTRY_CURR);
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_o);
                     EXPECT_EQ(entry_text(dlg, ENTRY_MARK_OUT), "00:00:29:24");
                     /* The one-second step goes from the clip's own position. */
                     gui_click(dlg->entries[ENTRY_CTL_ONE_SEC_MINUS]);
                     ASSERT_TRUE(wait_own(dlg, 724));
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_i);
                 },
                 GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(sub.mark_in, 724);
    EXPECT_EQ(sub.duration, 26);
    for (const sim::call &c : calls("VeltroxIO.PlaylistSeekTo"))
        EXPECT_EQ(c.params[0].i, 4) << "every seek is on the editor's clip";
    EXPECT_TRUE(calls("VeltroxIO.PlaylistSeek").empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"/media/opener", "/media/news", "/media/sport",
                                                 "/media/close"}));
}

/* While another clip is current (the channel moved on, or a client took
 * it), no mark is taken from it and the operator is told; a seek finds the
 * editor's clip again in the list, wherever it now stands, and makes it
 * current. */
TEST_F(SubclipSharedChannel, AnotherClipCurrentGivesNoMark)
{
    veltrox_lib_subclip_t sub = range(100, 50, &weather_item_, 0);
    int r = open(&sub, SUBCLIP_EDIT, nullptr,
                 [&](subclip_dialog_t *dlg) {
                     ASSERT_TRUE(wait_own(dlg, 100));
                     {
                         /* A client puts a clip at the head: the editor's
                          * is now at 5, and the opener current. */
                         auto w = sim().lock();
                         sim::clip other;
                         other.name = "/media/promo";
                         other.dur = other.length = 100;
                         w->channel.insert(0, other);
                         w->channel.idx = 1;
                         w->channel.pos = 240;
                         w->channel.speed = 0;
                     }
                     ASSERT_TRUE(gui_pump_until(
                         [&] {
                             std::lock_guard<std::mutex> g(dlg->status_lock);
                             return dlg->status_here && !dlg->own_here &&
                                    dlg->status.clip_pos == 240;
                         },
                         test_ms(5000)));
                     EXPECT_EQ(entry_text(dlg, ENTRY_CURR), "00:00:04:00")
                         << "the opener's position is never shown as the clip's";
                     for (guint key : {GDK_o, GDK_i}) {
                         auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
                         gui_send_key(dlg->entries[ENTRY_TIMELINE], key);
                         ASSERT_TRUE(gui_responder_wait(box));
                         EXPECT_EQ(box->title, "PREVIEW");
                         EXPECT_NE(box->text.find("was not taken: the preview channel is not on "
                                                  "/clips/weather.mxf"),
                                   std::string::npos)
                             << box->text;
                     }
                     EXPECT_EQ(dlg->f_dirty, 0);
                     EXPECT_EQ(sub.mark_in, 100);
                     EXPECT_EQ(sub.duration, 50);
                     /* A step needs the clip's position: refused the same way. */
                     size_t sent = seeks().size();
                     auto step = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
                     gui_click(dlg->entries[ENTRY_CTL_STEP_FWD]);
                     ASSERT_TRUE(gui_responder_wait(step));
                     EXPECT_EQ(seeks().size(), sent);

                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_bracketright);
                     ASSERT_TRUE(wait_own(dlg, 149));
                     EXPECT_EQ(calls("VeltroxIO.PlaylistSeekTo").back().params[0].i, 5);
                     gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_i);
                 },
                 GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(sub.mark_in, 149);
    EXPECT_EQ(sub.duration, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"/media/promo", "/media/opener", "/media/news",
                                                 "/media/sport", "/media/close"}));
}

/* A channel that will not make the editor's clip current at open (it
 * refuses the seek, or its list lacks the clip) is told, and no mark is
 * taken from the clip it plays instead. */
TEST_F(SubclipSharedChannel, AChannelThatWillNotMakeTheClipCurrentIsTold)
{
    const struct {
        const char *what;
        const char *method;
        sim::value reply;
        const char *told;
    } cases[] = {
        {"seek refused", "VeltroxIO.PlaylistSeekTo", sim::st({{"result", sim::i4(-5)}}),
         "The seek to the clip on the preview channel"},
        {"not in the list", "VeltroxIO.PlaylistItems",
         sim::st({{"result", sim::i4(0)}, {"gen", sim::i4(1)}, {"pos", sim::i4(0)},
                  {"idx", sim::i4(0)}, {"list", sim::arr({})}}),
         "was not sent: the preview channel is not on /clips/weather.mxf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().clear_overrides();
        sim().reply_with(c.method, c.reply);
        veltrox_lib_subclip_t sub = range(100, 50, &weather_item_, 0);
        std::shared_ptr<gui_responder> at_open, at_mark;
        at_open = gui_respond_to_next_dialog(
            [&](GtkDialog *) {
                at_mark = gui_respond_to_next_dialog(
                    [&](GtkDialog *d) {
                        subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
                        ASSERT_NE(dlg, nullptr);
                        ASSERT_TRUE(gui_pump_until(
                            [&] {
                                std::lock_guard<std::mutex> g(dlg->status_lock);
                                return dlg->status_here && dlg->status.result == 0;
                            },
                            test_ms(5000)));
                        auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
                        gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_o);
                        ASSERT_TRUE(gui_responder_wait(box));
                        EXPECT_NE(box->text.find("The mark-out was not taken"), std::string::npos)
                            << box->text;
                        EXPECT_EQ(dlg->f_dirty, 0);
                    },
                    GTK_RESPONSE_ACCEPT, 10000);
            },
            GTK_RESPONSE_OK, 10000);
        EXPECT_EQ(subclip_dialog(NULL, &srv_, &sub, 0, SUBCLIP_EDIT, nullptr), 1);
        ASSERT_TRUE(gui_responder_wait(at_open, 10000));
        EXPECT_EQ(at_open->title, "PREVIEW");
        EXPECT_NE(at_open->text.find(c.told), std::string::npos) << at_open->text;
        ASSERT_TRUE(at_mark && gui_responder_wait(at_mark, 10000));
        EXPECT_EQ(sub.mark_in, 100);
        EXPECT_EQ(sub.duration, 50);
        sim().clear_overrides();
    }
}
