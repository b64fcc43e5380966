#include "tests/srv/srvui_window_fixture.h"

#include "client/veltrox_mark.h"
#include "srv/ui_playlist_item.h"
#include "tests/srv/srvui_call_indexes.h"
#include "tests/support/call_timeout.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/long_press_watch.h"
#include "tests/support/screen_probe.h"
#include "tests/support/stall_meter.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_time.h"

#include <stdlib.h>

namespace {

TEST_F(SrvuiWindowTest, RowsAndTransportDriveTheChannel)
{
    start();
    load(3);
    /* The first clip is loaded behind the black clip and parked, the next
     * one behind it. */
    ASSERT_TRUE(gui_pump_until(
        [&] {
            std::vector<std::string> c = cookies();
            return c.size() == 3 && c[1] == cookie_of(0) && c[2] == cookie_of(1) &&
                   current() == cookie_of(0);
        },
        10000));
    GtkWidget *start_button = play(UI_ITEM_PLAYLIST_PLAY_START);
    ASSERT_TRUE(gui_pump_until(
        [&] { return ui_button_dumb_get_style(row_part(0, "button_control")) == 4; }, 15000));

    /* Paused: Start plays. */
    gui_click(start_button);
    ASSERT_TRUE(gui_pump_until([&] { return speed() == 1.0; }, 15000));
    ASSERT_TRUE(gui_pump_until([&] { return ui_button_dumb_get_style(start_button) == 1; }, 15000));
    EXPECT_EQ(ui_button_dumb_get_style(row_part(0, "button_control")), 6);

    /* Playing: Start pauses. */
    gui_click(start_button);
    ASSERT_TRUE(gui_pump_until([&] { return speed() != 1.0; }, 15000));

    /* The green play of the clip behind: it plays. */
    ASSERT_TRUE(gui_pump_until(
        [&] { return ui_button_dumb_get_style(row_part(1, "button_control")) == 5; }, 15000));
    gui_click(row_part(1, "button_control"));
    ASSERT_TRUE(gui_pump_until([&] { return current() == cookie_of(1) && speed() == 1.0; }, 15000));
    ASSERT_TRUE(gui_pump_until(
        [&] {
            return std::string(gtk_label_get_text(GTK_LABEL(
                       app_->uis[0][UI_ITEM_PREVIEW_WINDOW_HEADER_TITLE]))) == "c1.mxf";
        },
        5000));

    /* Stop: the black clip. */
    gui_click(play(UI_ITEM_PLAYLIST_PLAY_STOP));
    ASSERT_TRUE(gui_pump_until([&] { return current() == black; }, 15000));
    ASSERT_TRUE(gui_pump_until(
        [&] {
            return std::string(gtk_label_get_text(
                       GTK_LABEL(app_->uis[1][UI_ITEM_CLIP_POSITION_VALUE]))) == "--:--:--:--";
        },
        5000));
}

TEST_F(SrvuiWindowTest, QuitAsksAndJoinsTheThreads)
{
    start();
    auto r = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_CANCEL);
    gui_request_close(app_->window);
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_NE(r->text.find("Are you sure to quit application?"), std::string::npos);
    gui_drain();
    EXPECT_EQ(app_->f_exit, 0);
    EXPECT_TRUE(gtk_widget_get_visible(app_->window));

    /* Held by the lock, the stop thread cannot end while a second close
     * comes: it is refused without a question. */
    pthread_mutex_lock(&app_->lock);
    sim().clear_calls();
    r = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    gui_request_close(app_->window);
    ASSERT_TRUE(gui_responder_wait(r));
    gui_drain();
    EXPECT_EQ(app_->f_exit, 1);
    EXPECT_TRUE(on_main_window_delete_event(app_->window, NULL, app_));
    pthread_mutex_unlock(&app_->lock);

    gui_close_main_window(app_->window);
    EXPECT_EQ(app_->f_exit, 2);
    /* The control thread has ended: its last act stops the channel. */
    EXPECT_EQ(calls("VeltroxIO.Stop").size(), 1u);
}

/* Quit with the channel taking connections and never answering: the exit
 * Stop and the polls in flight are given up at closing. The calls wait a
 * minute here, so a program that waited for them would outlast the close's
 * watchdog; how soon it ends is a figure of the hang bench. */
TEST_F(SrvuiWindowTest, QuitWithAHungChannelGivesUpItsCalls)
{
    start();
    call_timeout_scope minute(60000);
    sim().hang();
    size_t polls = calls("VeltroxIO.GetStatus").size();
    ASSERT_TRUE(gui_pump_until([&] { return calls("VeltroxIO.GetStatus").size() > polls; }, 5000))
        << "a poll is held by the hung channel";
    auto r = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    gui_close_main_window(app_->window, 30000);
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(app_->f_exit, 2);
    sim().resume();
}

/* A text playlist opened while the library hangs: the operator is told,
 * the rows shown before stay as they were and nothing of the file is taken;
 * once the library answers, opening the same file loads every row. */
TEST_F(SrvuiWindowTest, TextPlaylistOpenedWhileTheLibraryHangsLosesNothing)
{
    temp_dir home("srvui_hang_home");
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    veltrox_call_timeout_set(1000);
    start();
    load(2);
    auto paths = [&] {
        std::vector<std::string> out;
        srvui_lock_guard guard(app_);
        for (const auto &rel : app_->playlist_rels)
            if (rel.c)
                out.push_back(rel.c->parent->full);
        return out;
    };
    const std::vector<std::string> before = paths();
    ASSERT_EQ(before, (std::vector<std::string>{"/clips/c0.mxf", "/clips/c1.mxf"}));
    std::string file = home.write("four.plt", "/clips/c5.mxf\n/clips/c6.mxf\n/clips/c7.mxf\n"
                                              "/clips/c8.mxf\n");

    sim().hang();
    size_t asked = calls("VeltroxLib.LibMetaItem").size();
    std::shared_ptr<gui_responder> told;
    {
        /* The window runs while the clips are looked up: what the control
         * thread tells meanwhile (a cue the silent channel did not answer)
         * is answered aside. */
        std::unique_ptr<gui_dialog_answerer> aside;
        gui_chooser_answer a(file, false, [&](GtkFileChooser *) {
            told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 20000, true,
                                              "Playlist loading error");
            aside.reset(new gui_dialog_answerer([](const std::string &text) {
                return text.find("did not answer") != std::string::npos ? GTK_RESPONSE_OK
                                                                        : gui_no_response;
            }));
        });
        stderr_capture quiet;
        EXPECT_EQ(ui_playlist_open(app_), -14);
        EXPECT_TRUE(a.accepted);
    }
    ASSERT_TRUE(told && gui_responder_wait(told, 20000));
    EXPECT_EQ(told->title, "Playlist loading error");
    EXPECT_NE(told->text.find("Library " + std::string(hostport()) + " is not answering"),
              std::string::npos)
        << told->text;
    EXPECT_LE(calls("VeltroxLib.LibMetaItem").size(), asked + 1)
        << "nothing is asked after the call that got no answer";
    EXPECT_EQ(paths(), before);

    sim().resume();
    ASSERT_TRUE(gui_pump_until([&] { return veltrox_server_answering(url()) != 0; }, 10000));
    char err[1024] = "";
    {
        stderr_capture quiet;
        EXPECT_EQ(_playlist_load_plt(app_, file.c_str(), err, sizeof(err)), 0);
    }
    EXPECT_STREQ(err, "");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/clips/c0.mxf", "/clips/c1.mxf", "/clips/c5.mxf",
                                                 "/clips/c6.mxf", "/clips/c7.mxf",
                                                 "/clips/c8.mxf"}));
    veltrox_call_timeout_set(0);
    setenv("HOME", old_home.c_str(), 1);
}

/* Four clips; the channel hangs. A press made before the window knows is
 * refused by the control thread, whose refresh gets no answer, and said.
 * Each control pressed while the window knows it silent (Start, Stop,
 * Next, Prev and a row's CUE) is refused at the press and said, and raises
 * nothing. Once the channel answers again none of them reaches it, no call
 * names an index outside the list, and the same controls act again. */
TEST_F(SrvuiWindowTest, PressesWhileTheChannelHangsAreRefusedAndTold)
{
    call_timeout_scope shorter(TEST_HANG_CALL_TIMEOUT_MS);
    start();
    load(4);
    const std::string c0 = cookie_of(0), c1 = cookie_of(1);
    ASSERT_TRUE(gui_pump_until(
        [&] { return cookies() == std::vector<std::string>{black, c0, c1} && current() == c0; },
        10000));
    GtkWidget *cue = row_part(2, "button_control");
    ASSERT_TRUE(gui_pump_until(
        [&] {
            return ui_button_dumb_get_style(row_part(0, "button_control")) ==
                       UI_PLAYLIST_ITEM_CTL_PLAY &&
                   ui_button_dumb_get_style(cue) == UI_PLAYLIST_ITEM_CTL_CUE;
        },
        15000));

    sim().hang();
    const size_t hung_at = sim().calls().size();
    const std::string box = "Channel " + std::string(hostport()) + " is not answering";
    gui_click(play(UI_ITEM_PLAYLIST_PLAY_STOP));
    ASSERT_TRUE(gui_pump_until([&] { return silent_box_text() == box; }, 20000))
        << "a press the channel gives no answer to is said";
    ASSERT_TRUE(gui_pump_until(
        [&] {
            srvui_lock_guard guard(app_);
            return app_->cmd_queue.f_stop == 0;
        },
        20000))
        << "and not kept for later";

    auto silent = [&] {
        srvui_lock_guard guard(app_);
        return control_channel_silent(app_) != 0;
    };
    ASSERT_TRUE(gui_pump_until(silent, 20000)) << "a status poll finds the channel silent";
    const struct {
        const char *what;
        GtkWidget *button;
    } presses[] = {
        {"Start", play(UI_ITEM_PLAYLIST_PLAY_START)}, {"Stop", play(UI_ITEM_PLAYLIST_PLAY_STOP)},
        {"Next", play(UI_ITEM_PLAYLIST_PLAY_NEXT)},   {"Prev", play(UI_ITEM_PLAYLIST_PLAY_PREV)},
        {"CUE", cue},
    };
    for (const auto &p : presses) {
        SCOPED_TRACE(p.what);
        silent_box_close();
        ASSERT_EQ(silent_box_text(), "");
        gui_click(p.button);
        EXPECT_EQ(silent_box_text(), box) << "told at the press";
        srvui_lock_guard guard(app_);
        const auto &q = app_->cmd_queue;
        EXPECT_EQ(q.f_start, 0);
        EXPECT_EQ(q.f_stop, 0);
        EXPECT_EQ(q.f_next, 0);
        EXPECT_EQ(q.f_prev, 0);
        EXPECT_EQ(q.len, 0);
        EXPECT_EQ(playlist_item_opts(app_->playlist_rels[2].c)->f_req_cue, 0);
    }
    silent_box_close();

    sim().resume();
    ASSERT_TRUE(gui_pump_until(
        [&] {
            srvui_lock_guard guard(app_);
            return !control_channel_silent(app_) && app_->playlist_srv.f_fresh;
        },
        20000));
    /* Several answered polls later, the control thread has had its passes. */
    const size_t polls = calls("VeltroxIO.GetStatus").size();
    ASSERT_TRUE(
        gui_pump_until([&] { return calls("VeltroxIO.GetStatus").size() >= polls + 5; }, 10000));
    EXPECT_EQ(srvui_commands_since(sim().calls(), hung_at), std::vector<std::string>{})
        << "nothing pressed during the hang reaches the channel";
    EXPECT_EQ(cookies(), (std::vector<std::string>{black, c0, c1}));
    EXPECT_EQ(current(), c0);

    /* Answering: Start plays the current clip, Stop rests on black. */
    gui_click(play(UI_ITEM_PLAYLIST_PLAY_START));
    ASSERT_TRUE(gui_pump_until([&] { return speed() == 1.0 && current() == c0; }, 15000));
    gui_click(play(UI_ITEM_PLAYLIST_PLAY_STOP));
    ASSERT_TRUE(gui_pump_until([&] { return current() == black; }, 15000));
    EXPECT_EQ(silent_box_text(), "");
    EXPECT_EQ(srvui_calls_outside_list(sim().calls(), 3), std::vector<std::string>{});
}

/* How the channel stops giving its status. */
enum class no_status { hang, result_below_0 };

struct silent_show_case {
    const char *name;
    int route;       /* pressed before the clips load */
    int parked_slot; /* the clip the channel then holds at the head of its list */
    bool cue;        /* put there by its row's CUE while the first clip plays */
    no_status how;
};

void PrintTo(const silent_show_case &c, std::ostream *os)
{
    *os << c.name;
}

class SrvuiSilentShowTest : public SrvuiWindowTest,
                            public testing::WithParamInterface<silent_show_case> {
protected:
    std::string label(int mode, int item)
    {
        return gtk_label_get_text(GTK_LABEL(app_->uis[mode][item]));
    }
    bool on_air(int slot)
    {
        return gtk_widget_get_visible(row_part(slot, "button_on_air_paused_item")) != 0;
    }
};

/* The first clip plays 4 s in, another waits at the head of the channel's
 * list; then the channel gives no status. The window says the channel is
 * not answering and still shows the clip the channel last said plays, with
 * its figures: a failed poll's zeroed status would name the head of the
 * list, frame its row as on air and zero the figures. Once the channel
 * answers, the footer no longer says it is silent. */
TEST_P(SrvuiSilentShowTest, ShowsTheClipLastReportedAndSaysItIsSilent)
{
    const silent_show_case &p = GetParam();
    call_timeout_scope shorter(TEST_HANG_CALL_TIMEOUT_MS);
    start();
    gui_click(play(p.route));
    load(4);
    const std::string c0 = cookie_of(0), parked = cookie_of(p.parked_slot);
    ASSERT_TRUE(gui_pump_until([&] { return current() == c0; }, 10000));
    gui_click(play(UI_ITEM_PLAYLIST_PLAY_START));
    ASSERT_TRUE(gui_pump_until([&] { return speed() == 1.0; }, 15000));
    sim().advance(100);
    if (p.cue) {
        GtkWidget *cue = row_part(p.parked_slot, "button_control");
        ASSERT_TRUE(gui_pump_until(
            [&] { return ui_button_dumb_get_style(cue) == UI_PLAYLIST_ITEM_CTL_CUE; }, 15000));
        gui_click(cue);
    }
    ASSERT_TRUE(gui_pump_until(
        [&] {
            std::vector<std::string> c = cookies();
            return !c.empty() && c[0] == parked && current() == c0;
        },
        15000))
        << ::testing::PrintToString(cookies());
    auto shows_c0 = [&] {
        return label(0, UI_ITEM_PREVIEW_WINDOW_HEADER_TITLE) == "c0.mxf" && on_air(0) &&
               !on_air(p.parked_slot) &&
               label(1, UI_ITEM_CLIP_POSITION_VALUE) == "00:00:04:00" &&
               label(1, UI_ITEM_CLIP_DURATION_VALUE) == "00:00:10:00";
    };
    /* The window has seen the parked clip on the server. */
    GtkWidget *parked_control = row_part(p.parked_slot, "button_control");
    ASSERT_TRUE(gui_pump_until(
        [&] {
            return shows_c0() &&
                   ui_button_dumb_get_style(parked_control) == UI_PLAYLIST_ITEM_CTL_PLAY_GREEN;
        },
        15000));

    if (p.how == no_status::hang)
        sim().hang();
    else
        sim().set_member("VeltroxIO.GetStatus", "result", sim::i4(-1));
    const std::string box = "Channel " + std::string(hostport()) + " is not answering";
    auto footer = [&] { return label(0, UI_ITEM_PREVIEW_WINDOW_HEADER_FOOTER); };
    ASSERT_TRUE(gui_pump_until([&] { return footer() == box; }, 20000));
    EXPECT_EQ(label(0, UI_ITEM_PREVIEW_WINDOW_HEADER_TITLE), "c0.mxf");
    EXPECT_TRUE(on_air(0));
    EXPECT_FALSE(on_air(p.parked_slot)) << "no row the channel never said plays is on air";
    EXPECT_EQ(label(1, UI_ITEM_CLIP_POSITION_VALUE), "00:00:04:00");
    EXPECT_EQ(label(1, UI_ITEM_CLIP_DURATION_VALUE), "00:00:10:00");
    EXPECT_EQ(label(1, UI_ITEM_CLIP_REMAIN_VALUE), "00:00:06:00");

    if (p.how == no_status::hang)
        sim().resume();
    else
        sim().clear_overrides("VeltroxIO.GetStatus");
    ASSERT_TRUE(gui_pump_until([&] { return footer() != box; }, 20000));
    EXPECT_TRUE(shows_c0());
}

const silent_show_case silent_show_cases[] = {
    {"CueThenHang", UI_ITEM_PLAYLIST_ROUTE_CONT, 2, true, no_status::hang},
    {"SingleParkedThenHang", UI_ITEM_PLAYLIST_ROUTE_SINGLE, 1, false, no_status::hang},
    {"CueThenResultBelowZero", UI_ITEM_PLAYLIST_ROUTE_CONT, 2, true, no_status::result_below_0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SrvuiSilentShowTest, testing::ValuesIn(silent_show_cases),
                         [](const testing::TestParamInfo<silent_show_case> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(SrvuiWindowTest, ScreenshotWithRowsAndThumbnails)
{
    start();
    load(4);
    ASSERT_TRUE(gui_pump_until(
        [&] {
            srvui_lock_guard guard(app_);
            for (int j = 0; j < 4; j++)
                if (!app_->playlist_rels[j].c->parent->priv[PLAYLIST_ITEM_PRIV_THUMB])
                    return false;
            return true;
        },
        10000));
    ASSERT_TRUE(gui_pump_until([&] { return cookies().size() >= 3; }, 10000));
    pixbuf_ptr shot;
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(app_->window);
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    std::string path = screen_save_beside_run(shot.get(), "VeltroxSrvUI-main-window.png");
    ASSERT_FALSE(path.empty());
    RecordProperty("screenshot", path);
}

} // namespace

#include "tests/support/library_rows.h"

namespace {

/* Answers the next library selection with these rows. */
std::shared_ptr<gui_responder> choose(std::vector<std::string> fulls)
{
    return gui_respond_to_next_dialog(
        [fulls](GtkDialog *d) {
            GtkTreeView *view = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
            GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
            gtk_tree_selection_unselect_all(sel);
            for (const std::string &f : fulls) {
                GtkTreeIter it;
                ASSERT_TRUE(library_rows_find(view, f, &it)) << f;
                gtk_tree_selection_select_iter(sel, &it);
            }
            gtk_button_clicked(GTK_BUTTON(gui_find_button(GTK_WIDGET(d), "_OK")));
        },
        gui_no_response, 20000);
}

TEST_F(SrvuiWindowTest, LibraryInsertionByToolbarAndLoadButton)
{
    start();
    load(3);
    auto media = [&](int slot) {
        srvui_lock_guard guard(app_);
        const veltrox_lib_subclip_t *c = app_->playlist_rels[slot].c;
        return std::string(c ? c->parent->full : "-");
    };

    /* Add items: after the last used slot. */
    auto r = choose({"/clips/c7.mxf", "/clips/c8.mxf"});
    gui_click(app_->uis[0][UI_ITEM_RIGHT_TOOLBAR_BUTTON_ADD_ITEM]);
    ASSERT_TRUE(gui_responder_wait(r, 20000));
    EXPECT_EQ(media(3), "/clips/c7.mxf");
    EXPECT_EQ(media(4), "/clips/c8.mxf");

    /* A row's load button: behind that row, pushing the rest down. */
    r = choose({"/clips/c9.mxf"});
    gui_click(row_part(1, "button_load_item"));
    ASSERT_TRUE(gui_responder_wait(r, 20000));
    EXPECT_EQ(media(1), "/clips/c1.mxf");
    EXPECT_EQ(media(2), "/clips/c9.mxf");
    EXPECT_EQ(media(3), "/clips/c2.mxf");
    EXPECT_EQ(media(5), "/clips/c8.mxf");

    /* A whole folder: its ten items after the last, one spare row after. */
    r = choose({"/clips"});
    gui_click(app_->uis[0][UI_ITEM_RIGHT_TOOLBAR_BUTTON_ADD_DIR]);
    ASSERT_TRUE(gui_responder_wait(r, 20000));
    EXPECT_EQ(media(6), "/clips/c0.mxf");
    EXPECT_EQ(media(15), "/clips/c9.mxf");
    EXPECT_EQ(media(16), "-");
    EXPECT_NE(app_->playlist_rels[20].w, nullptr);
}

} // namespace

#include "tests/support/gui_file_chooser.h"
#include "tests/support/long_press_watch.h"
#include "tests/support/temp_dir.h"

namespace {

TEST_F(SrvuiWindowTest, SaveAndOpenDialogs)
{
    temp_dir home("srvui_home");
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    start();
    load(2);

    /* Saving starts at HOME; the name gets its ".plt". */
    std::string first_folder;
    {
        gui_chooser_answer a(home.file("mine"), true,
                             [&](GtkFileChooser *fc) { first_folder = gui_chooser_folder(fc); });
        gui_click(app_->uis[0][UI_ITEM_RIGHT_TOOLBAR_BUTTON_SAVE_PLAYLIST]);
        EXPECT_TRUE(a.accepted);
        EXPECT_EQ(a.title, "Save File");
    }
    EXPECT_EQ(first_folder, home.path());
    std::ifstream saved(home.file("mine.plt"));
    std::string line;
    ASSERT_TRUE(std::getline(saved, line));
    EXPECT_EQ(line, "/clips/c0.mxf");

    /* Opening starts in the folder last used (the folder is kept cut at its
     * last "/") and adds the clips after the last used slot. */
    std::string second_folder;
    {
        gui_chooser_answer a(home.file("mine.plt"), false,
                             [&](GtkFileChooser *fc) { second_folder = gui_chooser_folder(fc); });
        gui_click(app_->uis[0][UI_ITEM_RIGHT_TOOLBAR_BUTTON_OPEN_PLAYLIST]);
        EXPECT_TRUE(a.accepted);
        EXPECT_EQ(a.title, "Open File");
    }
    EXPECT_EQ(second_folder, home.path());
    EXPECT_STREQ(app_->playlist_path, home.path().c_str());
    {
        srvui_lock_guard guard(app_);
        ASSERT_NE(app_->playlist_rels[3].c, nullptr);
        EXPECT_STREQ(app_->playlist_rels[3].c->parent->full, "/clips/c1.mxf");
    }
    setenv("HOME", old_home.c_str(), 1);
}

} // namespace

namespace {

/* A text playlist of many clips opened on a library that answers late: the
 * window's loop keeps running while a look-up is outstanding, the progress
 * shows how far the load has come, a Clear pressed meanwhile acts on
 * nothing, and the clips are looked up and added in the file's order. */
TEST_F(SrvuiWindowTest, ALongPlaylistOpenedKeepsTheWindowRunningAndShowsHowFarItHasCome)
{
    start();
    load(2);
    temp_dir home("srvui_long_open");
    std::string text;
    std::vector<std::string> expected_paths = {"/clips/c0.mxf", "/clips/c1.mxf"};
    std::vector<std::string> asked_expected;
    for (int i = 2; i < 8; i++) {
        std::string path = "/clips/c" + std::to_string(i) + ".mxf";
        text += path + "\n";
        expected_paths.push_back(path);
        asked_expected.push_back("string:\"" + path + "\"");
    }
    std::string file = home.write("six.plt", text);
    sim().clear_calls();
    char err[1024] = "";
    {
        long_press_watch watch(sim(), "VeltroxLib.LibMetaItem", [&] {
            gui_click(app_->uis[UI_MODE_ALL][UI_ITEM_RIGHT_TOOLBAR_BUTTON_CLEAR_PLAYLIST]);
        });
        stderr_capture quiet;
        EXPECT_EQ(_playlist_load_plt(app_, file.c_str(), err, sizeof(err)), 0);
        EXPECT_TRUE(watch.seen()) << "the window stood still while a look-up was outstanding";
        EXPECT_EQ(watch.text(), "Loading the playlist: 0 of 6");
    }
    EXPECT_STREQ(err, "");
    EXPECT_EQ(long_press_window(), nullptr);
    std::vector<std::string> asked;
    for (const sim::call &c : calls("VeltroxLib.LibMetaItem"))
        asked.push_back(c.params.at(0).repr());
    EXPECT_EQ(asked, asked_expected);
    std::vector<std::string> paths;
    {
        srvui_lock_guard guard(app_);
        for (const auto &rel : app_->playlist_rels)
            if (rel.c)
                paths.push_back(rel.c->parent->full);
    }
    EXPECT_EQ(paths, expected_paths) << "the Clear pressed during the load acted";
}

} // namespace
