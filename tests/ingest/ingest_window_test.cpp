/*
 * Drives the whole ingest application through the IngestAppTest fixture: it builds the instance
 * from command-line arguments against a simulated server and checks the GTK window it shows. The
 * tests cover argument errors, the layouts and how they use width, how channel panels follow
 * status polls, and the hand-off of statuses and library figures from worker threads to the GTK
 * thread. They also cover the close sequence, which ends workers, then stop steps, then status
 * threads, and stops the library state thread and the deck poller. Tests that build several
 * windows in a loop destroy the window and the instance and clear app_ before the next create.
 */
#include "ingest/app_worker.h"
#include "ingest/instance.h"
#include "ingest/ui.h"

#include "common/lcd_timer.h"
#include "common/library/library.h"
#include "tests/ingest/ingest_app_fixture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/screen_probe.h"
#include "tests/support/vtr_deck.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads a GtkLabel's text as a std::string, so that EXPECT_EQ compares content rather than
// pointers.
class IngestWindowTest : public IngestAppTest {
protected:
    std::string label(GtkWidget *l) { return gtk_label_get_text(GTK_LABEL(l)); }
};

TEST_F(IngestWindowTest, NoSubApplicationGivesUsageAndNoWindow)
{
    // Without any --add-* sub-application the instance builds no window, and the error output must
    // begin with the usage text.
    create({"--lib=" + std::string(hostport())});
    EXPECT_EQ(app_->window, nullptr);
    EXPECT_EQ(err_.rfind("Usage:\n", 0), 0u) << err_;
}

TEST_F(IngestWindowTest, AbsurdDurStepGivesUsageAndNoWindow)
{
    // A --dur-step too large to hold is rejected with its own message, and the usage follows it.
    create({"--lib=" + std::string(hostport()), "--add-schedule=S",
            "--io=" + std::string(hostport()), "--dur-step=99999999999"});
    EXPECT_EQ(app_->window, nullptr);
    EXPECT_EQ(err_.rfind("ERROR! --dur-step 99999999999 is more than 35791394 minutes\nUsage:\n", 0),
              0u)
        << err_;
}

// apps_count counts the sub-applications including an added coupler. coupler tells whether the
// last one is the record coupler, and tabbed tells whether apps_notebook is a GtkNotebook.
struct layout_case {
    const char *name;
    std::vector<std::string> args;
    int apps_count;
    bool coupler, tabbed;
};

class IngestLayouts : public IngestWindowTest, public ::testing::WithParamInterface<layout_case> {
};

TEST_P(IngestLayouts, Layout)
{
    const layout_case &c = GetParam();
    create(c.args);
    ASSERT_NE(app_->window, nullptr) << err_;
    EXPECT_EQ(app_->apps_count, c.apps_count);
    // The coupler, when added, is always the last sub-application.
    const app_base_t *last = &app_->apps_ctx[app_->apps_count - 1].base;
    EXPECT_EQ(last->type == APP_TYPE_REC_COUPLER, c.coupler);
    if (c.coupler) {
        EXPECT_STREQ(last->title, "RECORD COUPLER");
        EXPECT_TRUE(gtk_widget_is_ancestor(last->window, app_->apps_notebook));
    }
    // Only the tabbed layout makes apps_notebook a real notebook, and it then puts its tabs at the
    // bottom. In the side-by-side layout it is still the container that holds the coupler.
    EXPECT_EQ(GTK_IS_NOTEBOOK(app_->apps_notebook) != 0, c.tabbed);
    if (c.tabbed) {
        EXPECT_EQ(gtk_notebook_get_tab_pos(GTK_NOTEBOOK(app_->apps_notebook)), GTK_POS_BOTTOM);
    }
    for (int i = 0; i < app_->apps_count; i++)
        EXPECT_NE(app_->apps_ctx[i].base.window, nullptr) << i;
}

// Builds n ingest channels, each --add-ingest followed by the --io option that belongs to it.
std::vector<std::string> simple(int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; i++) {
        v.push_back("--add-ingest=I" + std::to_string(i));
        v.push_back("--io=127.0.0.1:1");
    }
    return v;
}

// Takes v by value and appends more to the copy, so the shared simple() lists can be extended
// inline in the tables.
std::vector<std::string> plus(std::vector<std::string> v, std::vector<std::string> more)
{
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// Plain channels get the coupler as one more slot, even at eight. --vtr or --add-schedule switches
// to tabs and no coupler is added.
const layout_case layout_cases[] = {
    {"TwoSimpleAndCoupler", simple(2), 3, true, false},
    {"EightSimpleGetANinthSlot", simple(8), 9, true, false},
    {"CouplerDisabled", plus(simple(2), {"--disable-rec-coupler"}), 2, false, false},
    {"VtrGivesTabs", plus(simple(2), {"--vtr=/dev/null"}), 2, false, true},
    {"ScheduleGivesTabs", plus(simple(1), {"--add-schedule=S"}), 2, false, true},
};

INSTANTIATE_TEST_SUITE_P(Layouts, IngestLayouts, ::testing::ValuesIn(layout_cases),
                         [](const ::testing::TestParamInfo<layout_case> &i) {
                             return std::string(i.param.name);
                         });

/* Side-by-side channels that do not fit the screen scroll sideways in a
 * window no wider than the screen; two channels fit and stay as they are. */
TEST_F(IngestWindowTest, ChannelsWiderThanTheScreenScrollSideways)
{
    const struct {
        int channels;
        bool scrolls;
    } cases[] = {{2, false}, {8, true}};
    for (const auto &c : cases) {
        create(simple(c.channels));
        ASSERT_NE(app_->window, nullptr) << err_;
        gtk_widget_show(app_->window);
        // Allocations are only final once the window is mapped, so the widths are read after
        // mapping and a drain.
        ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_mapped(app_->window) != 0; },
                                   5000));
        gui_drain();
        GdkScreen *screen = gtk_window_get_screen(GTK_WINDOW(app_->window));
        GdkRectangle monitor;
        gdk_screen_get_monitor_geometry(screen, gdk_screen_get_primary_monitor(screen), &monitor);
        GtkAllocation window;
        gtk_widget_get_allocation(app_->window, &window);
        EXPECT_LE(window.width, monitor.width) << c.channels;

        GtkWidget *first = app_->apps_ctx[0].base.window;
        GtkWidget *last = app_->apps_ctx[c.channels - 1].base.window;
        // The presence of a scrolled window above the first channel is what tells the scrolling
        // layout from the fitting one.
        GtkWidget *scrolled = gtk_widget_get_ancestor(first, GTK_TYPE_SCROLLED_WINDOW);
        EXPECT_EQ(scrolled != nullptr, c.scrolls) << c.channels;
        /* The panels' hidden widgets stay hidden. */
        EXPECT_FALSE(gtk_widget_get_visible(panel(0)->tc_switch[1])) << c.channels;
        EXPECT_FALSE(gtk_widget_get_visible(panel(0)->ctl_bnt[CTL_BTN_STOP])) << c.channels;
        if (scrolled) {
            EXPECT_TRUE(gtk_widget_is_ancestor(scrolled, app_->apps_notebook));
            EXPECT_TRUE(gtk_widget_is_ancestor(last, scrolled));
            /* The last channel is reached by scrolling to the end. */
            GtkAdjustment *h =
                gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scrolled));
            EXPECT_GT(gtk_adjustment_get_upper(h), gtk_adjustment_get_page_size(h));
            // upper minus page_size is the largest value the adjustment accepts, so this scrolls
            // fully to the right.
            gtk_adjustment_set_value(h, gtk_adjustment_get_upper(h) -
                                            gtk_adjustment_get_page_size(h));
            gui_drain();
            int x = 0, y = 0;
            ASSERT_TRUE(gtk_widget_translate_coordinates(last, app_->window, 0, 0, &x, &y));
            GtkAllocation page;
            gtk_widget_get_allocation(last, &page);
            EXPECT_GE(x, 0);
            EXPECT_LE(x + page.width, window.width);
        } else {
            /* Fitting: every channel lies inside the window as it opened. */
            int x = 0, y = 0;
            ASSERT_TRUE(gtk_widget_translate_coordinates(last, app_->window, 0, 0, &x, &y));
            GtkAllocation page;
            gtk_widget_get_allocation(last, &page);
            EXPECT_LE(x + page.width, window.width);
        }
        // The window and instance are torn down by hand so the next case can create a fresh one.
        gtk_widget_destroy(app_->window);
        instance_destroy(app_);
        app_ = nullptr;
    }
}

/* A wider window goes to the library pane beside side-by-side channels and
 * to the channels' tabs in the tabbed layout; the other side keeps its
 * width. */
TEST_F(IngestWindowTest, WiderWindowWidensTheLibraryOnlyBesideSideBySideChannels)
{
    const struct {
        const char *name;
        std::vector<std::string> args;
        bool library_grows;
    } cases[] = {
        {"side by side", simple(2), true},
        {"tabbed", plus(simple(2), {"--vtr=/dev/null"}), false},
    };
    // Extra width in pixels added to the window. Every pixel of it must land in exactly one of the
    // paned's two children.
    const int more = 150;
    for (const auto &c : cases) {
        create(c.args);
        ASSERT_NE(app_->window, nullptr) << err_;
        gtk_widget_show(app_->window);
        ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_mapped(app_->window) != 0; },
                                   5000));
        gui_drain();
        // The window's child is a paned with the channel area first and the library pane second.
        GtkWidget *paned = gtk_bin_get_child(GTK_BIN(app_->window));
        ASSERT_TRUE(GTK_IS_PANED(paned)) << c.name;
        GtkWidget *area = gtk_paned_get_child1(GTK_PANED(paned));
        GtkWidget *library = gtk_paned_get_child2(GTK_PANED(paned));
        auto width = [](GtkWidget *w) {
            GtkAllocation a;
            gtk_widget_get_allocation(w, &a);
            return a.width;
        };
        const int window0 = width(app_->window), area0 = width(area), library0 = width(library);
        ASSERT_GT(library0, 1) << c.name;

        int h = 0;
        gtk_window_get_size(GTK_WINDOW(app_->window), NULL, &h);
        gtk_window_resize(GTK_WINDOW(app_->window), window0 + more, h);
        // Waits until the resize has reached the paned and its children have been given the new
        // width, not just until the window is resized.
        ASSERT_TRUE(gui_pump_until(
            [&] { return width(paned) >= window0 + more && width(area) + width(library) > area0 + library0; },
            5000))
            << c.name;
        gui_drain();
        if (c.library_grows) {
            EXPECT_EQ(width(library), library0 + more) << c.name;
            EXPECT_EQ(width(area), area0) << c.name;
        } else {
            EXPECT_EQ(width(library), library0) << c.name;
            EXPECT_EQ(width(area), area0 + more) << c.name;
        }
        gtk_widget_destroy(app_->window);
        instance_destroy(app_);
        app_ = nullptr;
    }
}

TEST_F(IngestWindowTest, PanelFollowsTheChannelAndKeepsTheRecordLabelOffline)
{
    // Status -1 with speed 0 is the cue-record state, as in the texts table.
    sim().lock()->channel.status = -1;
    sim().lock()->channel.speed = 0;
    start({"--add-ingest=A", io(), "--io-title=Channel A", "--recording-highlight-bg=red"});
    ui_srv_t *p = panel(0);
    ASSERT_TRUE(shows(0, "CUE RECORD"));
    EXPECT_TRUE(gtk_widget_get_visible(p->rec_label[REC_LABEL_CUED]));
    EXPECT_FALSE(gtk_widget_get_visible(p->rec_label[REC_LABEL_EMPTY]));
    EXPECT_TRUE(gtk_widget_get_visible(p->online[1]));
    /* Highlighted while cued. */
    GdkColor red;
    gdk_color_parse("red", &red);
    EXPECT_TRUE(gdk_color_equal(&gtk_widget_get_style(p->led)->bg[GTK_STATE_NORMAL], &red));

    // A failing GetStatus takes the panel offline. The status and clip empty, while the cued
    // record label and the red highlight stay as they were.
    sim().fault("VeltroxIO.GetStatus", -1, "gone");
    ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_visible(p->online[0]) != 0; }, 5000));
    EXPECT_EQ(status_text(0), "");
    EXPECT_EQ(label(p->clip), "");
    EXPECT_TRUE(gtk_widget_get_visible(p->rec_label[REC_LABEL_CUED]));
    EXPECT_TRUE(gdk_color_equal(&gtk_widget_get_style(p->led)->bg[GTK_STATE_NORMAL], &red));
}

// Used with g_signal_connect_swapped, which passes the counter as the first argument. The signal's
// own arguments are not read.
void count_call(gpointer data)
{
    ++*static_cast<int *>(data);
}

/* While the channel records every poll brings a new position: the position
 * display follows, while the highlight colours and the texts that stay the
 * same are not set again; the end of the recording restores the colours. */
TEST_F(IngestWindowTest, RecordingSetsOnlyWhatChanged)
{
    {
        auto w = sim().lock();
        w->channel.status = -1;
        w->channel.speed = 1;
        w->channel.rec.name = "/news/take1";
    }
    start({"--add-ingest=A", io(), "--recording-highlight-bg=red",
           "--recording-highlight-fg=yellow"});
    ui_srv_t *p = panel(0);
    ASSERT_TRUE(shows(0, "RECORDING"));
    GdkColor red;
    gdk_color_parse("red", &red);
    auto led_red = [&] {
        return gdk_color_equal(&gtk_widget_get_style(p->led)->bg[GTK_STATE_NORMAL], &red) != 0;
    };
    ASSERT_TRUE(gui_pump_until(led_red, 5000));
    EXPECT_EQ(label(p->clip), "take1");

    // The counters are connected only after the highlight is in place, so they count only what
    // later polls set again.
    int styles = 0, texts = 0;
    for (GtkWidget *w : {p->led, p->status, p->clip})
        g_signal_connect_swapped(w, "style-set", G_CALLBACK(count_call), &styles);
    for (GtkWidget *w : {p->status, p->clip})
        g_signal_connect_swapped(w, "notify::label", G_CALLBACK(count_call), &texts);
    for (int i = 0; i < 5; i++) {
        // Each advance must change the LED text, which proves a new poll was drawn before the
        // counters are checked.
        const std::string before = LCD_TIMER(p->led)->txt;
        sim().advance(3);
        ASSERT_TRUE(gui_pump_until([&] { return before != LCD_TIMER(p->led)->txt; }, 5000)) << i;
    }
    EXPECT_EQ(0, styles);
    EXPECT_EQ(0, texts);

    {
        auto w = sim().lock();
        w->channel.status = 0;
        w->channel.speed = 0;
    }
    ASSERT_TRUE(shows(0, "IDLE"));
    EXPECT_TRUE(gui_pump_until([&] { return !led_red(); }, 5000));
    // The end of the recording must restyle at least once to take the highlight off.
    EXPECT_GT(styles, 0);
}

TEST_F(IngestWindowTest, SwitchRedrawsAtOnceWithAnUnchangedStatus)
{
    {
        auto w = sim().lock();
        w->channel.status = -1;
        w->channel.speed = 1;
        w->channel.tc_frames = 90000;
    }
    start({"--add-ingest=A", io()});
    ui_srv_t *p = panel(0);
    ASSERT_TRUE(shows(0, "RECORDING"));
    /* The status no longer changes: only the switch can bring a redraw. */
    sim().lock()->channel.speed = 0;
    sim().lock()->channel.status = -1;
    ASSERT_TRUE(shows(0, "CUE RECORD"));
    gui_click(p->tc_switch[0]);
    EXPECT_EQ(p->tc_switch_val, 1);
    // With the timecode display, tc_frames 90000 is shown as 01:00:00:00, one hour at 25 frames a
    // second.
    ASSERT_TRUE(gui_pump_until([&] { return std::string(LCD_TIMER(p->led)->txt) == "01:00:00:00"; },
                               5000))
        << LCD_TIMER(p->led)->txt;
    // The two switch buttons swap visibility, so only the one that leads back to the other display
    // is shown.
    EXPECT_FALSE(gtk_widget_get_visible(p->tc_switch[0]));
    EXPECT_TRUE(gtk_widget_get_visible(p->tc_switch[1]));
}

/* An idle channel's clock moves in every status, which the panel does not
 * show: such a status is not handed to the GTK thread again. */
TEST_F(IngestWindowTest, StatusChangedOnlyInWhatThePanelHidesIsNotDrawnAgain)
{
    create({"--add-ingest=A", io()});
    ASSERT_NE(app_->window, nullptr) << err_;
    ui_srv_t *p = panel(0);
    srv_t *srv = &sub_app(0)->srv.ctx;
    /* The callback as the status thread calls it; true once it returned. */
    auto received = [&](veltrox_status_t st, bool pump) {
        std::atomic<bool> done{false};
        std::thread t([&] {
            ui_srv_status_received(srv, &st, p, 1);
            done = true;
        });
        bool ok = pump ? gui_pump_until([&] { return done.load(); }, 5000) : false;
        if (!pump) {
            /* Not pumping: a hand-off would wait for this thread. */
            for (int i = 0; i < 500 && !done; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ok = done;
            gui_pump_until([&] { return done.load(); }, 5000);
        }
        t.join();
        return ok;
    };
    veltrox_status_t idle{};
    idle.tc_frames = 100;
    // The first idle status differs from the panel's start state, so it must be drawn through the
    // hand-off.
    ASSERT_TRUE(received(idle, true));
    EXPECT_EQ(status_text(0), "IDLE");
    idle.tc_frames = 200;
    // Only tc_frames changed, which an idle panel does not show, so the callback must return
    // without the GTK thread.
    EXPECT_TRUE(received(idle, false)) << "drawn again";

    veltrox_status_t recording = idle;
    recording.status = -1;
    recording.playlist_speed = 1;
    recording.playlist_pos = 25;
    ASSERT_TRUE(received(recording, true));
    EXPECT_EQ(status_text(0), "RECORDING");
    // playlist_pos 25 in the duration display shows as one second.
    EXPECT_STREQ(LCD_TIMER(p->led)->txt, "00:00:01:00");
}

TEST_F(IngestWindowTest, ShowButtonsSwapPreviewAndSettings)
{
    start({"--add-ingest=A", io(), "--vtr=/dev/null"});
    app_base_t *ctx = &app_->apps_ctx[0].base;
    auto shown = [&] {
        return std::vector<bool>{gtk_widget_get_visible(ctx->area_prv) != 0,
                                 gtk_widget_get_visible(ctx->area_cfg) != 0,
                                 gtk_widget_get_visible(ctx->buttons[BUTTON_SHOW_PRV]) != 0,
                                 gtk_widget_get_visible(ctx->buttons[BUTTON_SHOW_CFG]) != 0};
    };
    const std::vector<bool> preview = {true, false, false, true},
                            settings = {false, true, true, false};
    // Clicks only once the button is mapped, because a button that is still unmapped cannot take
    // the click.
    auto click = [&](GtkWidget *b) {
        ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_mapped(b) != 0; }, 5000));
        gui_click(b);
    };
    EXPECT_EQ(shown(), preview);
    click(ctx->buttons[BUTTON_SHOW_CFG]);
    EXPECT_EQ(shown(), settings);
    click(ctx->buttons[BUTTON_SHOW_PRV]);
    EXPECT_EQ(shown(), preview);
}

TEST_F(IngestWindowTest, LibraryFiguresLeaveThePercentageEmptyWithoutTotal)
{
    start({"--add-ingest=A", io()});
    ui_srv_t *p = panel(0);
    veltrox_lib_state_t state{};
    // 1 << 30 bytes shows as 1.000, and with no total_space set the percentage label stays empty.
    state.free_space = 1LL << 30;
    state.total_items = 7;
    // A fourth argument of 1 sets the labels directly. The threaded call below passes 0 and goes
    // through the hand-off, which is why the GTK loop is pumped until it returns.
    ui_srv_library_stat_update(&app_->lib, &state, 1, p, NULL);
    EXPECT_EQ(label(p->free_space), "1.000");
    EXPECT_EQ(label(p->free_space_p), "");
    EXPECT_EQ(label(p->total_items), "7");

    /* From the library state thread: through the hand-off. */
    state.total_space = 4LL << 30;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ui_srv_library_stat_update(&app_->lib, &state, 0, p, NULL);
        done = true;
    });
    EXPECT_TRUE(gui_pump_until([&] { return done.load(); }, 5000));
    worker.join();
    // 1 of 4 units free gives 25.000.
    EXPECT_EQ(label(p->free_space_p), "25.000");
    EXPECT_EQ(label(p->total_space), "4.000");

    /* The same figures again, as an idle library's polls bring them: no
     * label is set again (each set relays the window out). */
    int sets = 0;
    for (GtkWidget *l : {p->free_space, p->free_space_p, p->total_space, p->total_items})
        g_signal_connect(l, "notify::label",
                         G_CALLBACK(+[](GObject *, GParamSpec *, gpointer n) { ++*(int *)n; }),
                         &sets);
    // Both the direct path and the hand-off path are repeated with figures the labels already
    // show, and neither may set a label.
    ui_srv_library_stat_update(&app_->lib, &state, 1, p, NULL);
    done = false;
    std::thread again([&] {
        ui_srv_library_stat_update(&app_->lib, &state, 0, p, NULL);
        done = true;
    });
    EXPECT_TRUE(gui_pump_until([&] { return done.load(); }, 5000));
    again.join();
    EXPECT_EQ(sets, 0);
    state.free_space = 2LL << 30;
    // Doubling free_space to 2 of 4 gives 50.000, and this time the labels are set.
    ui_srv_library_stat_update(&app_->lib, &state, 1, p, NULL);
    EXPECT_EQ(label(p->free_space_p), "50.000");
    EXPECT_GT(sets, 0);

    /* A single amend entry changes nothing; no state empties them. */
    char entry[] = "+/x";
    // total_items is raised to 8, yet the label must stay at 7 when the call carries an amend
    // entry.
    state.total_items = 8;
    ui_srv_library_stat_update(&app_->lib, &state, 1, p, entry);
    EXPECT_EQ(label(p->total_items), "7");
    // A null state is what clears the total labels.
    ui_srv_library_stat_update(&app_->lib, NULL, 1, p, NULL);
    EXPECT_EQ(label(p->total_space), "");
    EXPECT_EQ(label(p->total_items), "");
}

/* The pane beside the channels browses the library server; its state thread
 * brings the figures to every channel panel, and the close joins it. */
TEST_F(IngestWindowTest, LibraryPaneShowsTheLibraryAndItsFiguresUntilTheClose)
{
    {
        auto w = sim().lock();
        w->library.add_item("/clips/news.mxf");
        w->library.free_space = 3LL << 30;
    }
    start({"--lib=" + std::string(hostport()), "--io-preview=" + std::string(hostport()),
           "--add-ingest=A", io(), "--add-ingest=B", io()});
    GtkWidget *tree = app_->lib.ui[LIBRARY_UI_CLIPS_TREE];
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(tree, app_->window));
    // The library pane takes its preview host from --io-preview.
    EXPECT_STREQ(app_->lib.preview_io_host, hostport());
    /* The figures of the notify made at start, in both panels. */
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(label(panel(i)->total_items), "1") << i;
        EXPECT_EQ(label(panel(i)->free_space), "3.000") << i;
    }

    ASSERT_EQ(library_select_item(&app_->lib, "/clips/news.mxf"), 0);
    int count = 0;
    veltrox_lib_item_t *items = library_get_selected_items(&app_->lib, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(items[0].full, "/clips/news.mxf");
    free(items);

    /* Later changes come through the state thread. */
    {
        auto w = sim().lock();
        w->library.add_item("/clips/weather.mxf");
        w->library.free_space = 2LL << 30;
    }
    for (int i = 0; i < 2; i++) {
        EXPECT_TRUE(gui_pump_until([&] { return label(panel(i)->total_items) == "2"; }, 5000))
            << i;
        EXPECT_EQ(label(panel(i)->free_space), "2.000") << i;
    }

    // After the close, f_exit is 2 and the library state thread is stopped. The count of LibState
    // calls must not grow over 300 ms of pumping.
    gui_close_main_window(app_->window);
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_EQ(app_->lib_stat_notify_th.f_started, 0);
    size_t polls = calls("VeltroxLib.LibState").size();
    gui_pump(300);
    EXPECT_EQ(calls("VeltroxLib.LibState").size(), polls);
}

TEST_F(IngestWindowTest, SecondCloseIsRefusedAndTheWindowGoesAfterTheThreadsStop)
{
    start({"--add-ingest=A", io(), "--add-ingest=B", io()});
    ASSERT_TRUE(shows(1, "IDLE"));
    /* Status polls slowed: the stop thread must wait for them. */
    sim().delay("VeltroxIO.GetStatus", 300);
    gui_request_close(app_->window);
    gui_request_close(app_->window);
    // A nonzero f_exit means the close is under way. The window must still exist and the clock
    // timer must already be removed.
    ASSERT_TRUE(gui_pump_until([&] { return app_->f_exit != 0; }, 5000));
    EXPECT_TRUE(GTK_IS_WINDOW(app_->window));
    EXPECT_EQ(app_->clock_update_timer, 0u);
    gui_close_main_window(app_->window);
    EXPECT_EQ(app_->f_exit, 2);
    for (int i = 0; i < app_->apps_count; i++)
        EXPECT_EQ(app_->apps_ctx[i].base.srv.ctx.f_th_running, 0) << i;
}

/* A stand-in worker: works until told to abort, then says so. */
struct worker_probe {
    app_base_t *ctx;
    std::atomic<int> ended{0};
    std::atomic<int> finish{0}; /* ends without an abort */
};

// Loops until the context's f_abort or the probe's finish is set, then marks itself ended. It
// clears runtime.f_running itself, and the test relies on that to see a worker that finished
// without being joined.
void *probe_worker(void *arg)
{
    worker_probe *w = static_cast<worker_probe *>(arg);
    while (!w->ctx->runtime.f_abort && !w->finish)
        usleep(1000);
    w->ended = 1;
    w->ctx->runtime.f_running = 0;
    return NULL;
}

TEST_F(IngestWindowTest, WorkerStartsOnceAndIsJoinedOnce)
{
    start({"--add-ingest=A", io()});
    app_base_t *ctx = &app_->apps_ctx[0].base;
    worker_probe w{ctx};
    // A join with no worker started returns -2. A second start while the first still runs is
    // refused with -16.
    EXPECT_EQ(app_worker_join(ctx), -2);
    ASSERT_EQ(app_worker_start(ctx, probe_worker, &w), 0);
    EXPECT_EQ(ctx->runtime.f_running, 1);
    EXPECT_EQ(app_worker_start(ctx, probe_worker, &w), -16);

    /* Finished on its own: the next start joins it first. */
    w.finish = 1;
    ASSERT_TRUE(gui_pump_until([&] { return ctx->runtime.f_running == 0; }, 5000));
    w.finish = 0;
    // A worker that finished on its own does not block a new start.
    ASSERT_EQ(app_worker_start(ctx, probe_worker, &w), 0);

    ctx->runtime.f_abort = 1;
    EXPECT_EQ(app_worker_join(ctx), 0);
    EXPECT_EQ(w.ended, 1);
    // A worker can be joined only once. The second join finds nothing to join and returns -2.
    EXPECT_EQ(app_worker_join(ctx), -2);
}

struct stop_seen {
    instance_t *app;
    worker_probe *worker;
    // -1 marks a snapshot the stop step has not yet taken.
    int f_exit = -1, worker_ended = -1, status_thread_running = -1;
};

// Runs as a stop step during the close and records what had already stopped at that moment.
void record_stop_step(void *cookie)
{
    stop_seen *seen = static_cast<stop_seen *>(cookie);
    seen->f_exit = seen->app->f_exit;
    seen->worker_ended = seen->worker->ended;
    seen->status_thread_running = seen->app->apps_ctx[0].base.srv.ctx.f_th_running;
}

TEST_F(IngestWindowTest, CloseEndsTheWorkersThenTheStepsThenTheStatusThreads)
{
    start({"--add-ingest=A", io()});
    ASSERT_TRUE(shows(0, "IDLE"));
    app_base_t *ctx = &app_->apps_ctx[0].base;
    worker_probe w{ctx};
    stop_seen seen{app_, &w};
    ASSERT_EQ(instance_stop_step_add(app_, record_stop_step, &seen), 0);
    ASSERT_EQ(app_worker_start(ctx, probe_worker, &w), 0);

    gui_close_main_window(app_->window);
    EXPECT_EQ(app_->f_exit, 2);
    // At the step, f_exit was 1, the worker had ended and the status thread still ran, which fixes
    // the order workers, then steps, then status threads.
    EXPECT_EQ(seen.f_exit, 1);
    EXPECT_EQ(seen.worker_ended, 1);
    EXPECT_EQ(seen.status_thread_running, 1);
    EXPECT_EQ(ctx->srv.ctx.f_th_running, 0);
    /* Closing: no worker starts any more. */
    EXPECT_EQ(app_worker_start(ctx, probe_worker, &w), -16);

    /* The program's own steps (the record coupler's) hold slots too. */
    for (int i = app_->stop_steps_cnt; i < INSTANCE_STOP_STEPS_MAX; i++)
        EXPECT_EQ(instance_stop_step_add(app_, record_stop_step, &seen), 0);
    EXPECT_EQ(instance_stop_step_add(app_, record_stop_step, &seen), -28);
}

TEST_F(IngestWindowTest, DeckStatusFollowsTheDeckAndStopsWithTheClose)
{
    vtr_deck deck;
    ASSERT_FALSE(deck.path().empty());
    start({"--add-ingest=A", io(), "--vtr=" + deck.path(), "--vtr-title=Deck 1"});
    app_ctx_t *ingest = &app_->apps_ctx[0];
    ui_vtr_t *panel = &ingest->vtr.ui;
    ASSERT_NE(ingest->vtr.ctx, nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(panel->led, ingest->base.window));
    // Waits until the deck poll has brought the deck panel online before closing.
    ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_visible(panel->online[1]) != 0; },
                               5000));

    gui_close_main_window(app_->window);
    EXPECT_EQ(app_->f_exit, 2);
    /* Stopped by the stop thread: none runs any more. */
    EXPECT_EQ(vtr_srv_stop(ingest->vtr.ctx), -4);
    deck.clear_log();
    // For 100 ms after the log is cleared the deck must see no traffic, which shows that polling
    // has ended.
    usleep(100000);
    EXPECT_TRUE(deck.log().empty());
}

TEST_F(IngestWindowTest, ScreenshotShowsTheWindow)
{
    start({"--add-ingest=A", io(), "--add-ingest=B", io()});
    ASSERT_TRUE(shows(0, "IDLE"));
    pixbuf_ptr shot;
    // Retries until a snapshot exists and is not one flat colour, judged against its top-left
    // pixel. The image is then saved under the test temp directory.
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(app_->window);
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    gdk_pixbuf_save(shot.get(), (testing::TempDir() + "ingest_window.png").c_str(), "png", NULL,
                    NULL);
}

TEST_F(IngestWindowTest, ScreenshotShowsTheVtrColumn)
{
    vtr_deck deck;
    ASSERT_FALSE(deck.path().empty());
    start({"--add-ingest=Tape", io(), "--vtr=" + deck.path(), "--vtr-title=Deck A"});
    app_ctx_t *ingest = &app_->apps_ctx[0];
    ASSERT_NE(ingest->vtr.ctl, nullptr);
    // The jog knob of the deck control must sit inside the ingest channel's own window.
    GtkWidget *knob = ingest->vtr.ctl->ui[VTR_CONTROL_UI_JOG];
    EXPECT_TRUE(gtk_widget_is_ancestor(knob, ingest->base.window));
    EXPECT_TRUE(gtk_widget_is_ancestor(ingest->vtr.ui.led, ingest->base.window));
    ASSERT_TRUE(gui_pump_until(
        [&] { return gtk_widget_get_visible(ingest->vtr.ui.online[1]) != 0; }, 5000));
    pixbuf_ptr shot, drawn;
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(app_->window);
        drawn = screen_grab(knob);
        /* The knob's picture is on the screen, not the bare background. */
        return shot && drawn && !screen_all(drawn.get(), screen_rgb(drawn.get(), 0, 0));
    }));
    gdk_pixbuf_save(shot.get(), (testing::TempDir() + "ingest_window_vtr.png").c_str(), "png",
                    NULL, NULL);
    gui_close_main_window(app_->window); /* before the deck goes */
}

} // namespace
