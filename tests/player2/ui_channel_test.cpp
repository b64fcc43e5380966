#include "tests/player2/main_window_fixture.h"

#include "player2/control.h"
#include "playlist/playlist_model.h"
#include "player2/playlist_ply.h"
#include "player2/ui_playlist_row.h"
#include "tests/playlist/playout_odd_status.h"
#include "tests/playlist/playout_restart.h"
#include "tests/support/screen_probe.h"

#include <stdio.h>

#include <iostream>

namespace {

/* What one row of the playlist store shows. */
struct row_look {
    std::string rem;
    bool bg_set = false;
    std::string bg;
    bool fg_set = false;
    std::string fg;
};

class UiChannelTest : public MainWindowTest {
protected:
    /* Gives each simulated channel the same three clips of 10 s. */
    void give_clips()
    {
        for (auto &s : sims_) {
            auto w = s->lock();
            w->channel.playlist.clear();
            for (const char *name : {"/media/opener", "/media/news", "/media/closer"}) {
                sim::clip c;
                c.name = name;
                c.dur = 250;
                c.length = 250;
                w->channel.playlist.push_back(c);
            }
        }
    }

    void set_state(int i, int status, double speed, int idx = 0, double pos = 0)
    {
        auto w = sim(i).lock();
        w->channel.status = status;
        w->channel.speed = speed;
        w->channel.idx = idx;
        w->channel.pos = pos;
    }

    /* Appends one item per type character, on channel dst, titled by its
     * playlist index; error gives every one of them that error. */
    void add_items(const std::string &types, const char *dst, int error = 0)
    {
        for (char t : types) {
            veltroxbox_event_t *e = veltroxbox_event_create();
            e->start_type = t;
            snprintf(e->title, sizeof(e->title), "item %d", app_->playlist.count);
            snprintf(e->media_id, sizeof(e->media_id), "media-%d", app_->playlist.count);
            snprintf(e->dst, sizeof(e->dst), "%s", dst);
            playlist_item_t item = {e, 0, 0, 0};
            int at = app_->playlist.count;
            ASSERT_EQ(playlist_model_insert(app_, at, &item, 1), 0);
            veltroxbox_event_destroy(&e);
            app_->playlist.item[at].error = error;
        }
    }

    /* Marks items start.. as cued on player p, as a cue would, and puts
     * their names on the first clips of the channel's playlist. */
    void cue(int p, int start, int length)
    {
        for (int n = 0; n < length; n++)
            app_->playlist.item[start + n].int_idx = n;
        app_->players.item[p].playlist_start = start;
        app_->players.item[p].playlist_length = length;
        auto w = sim(p).lock();
        for (int n = 0; n < length && n < w->channel.count(); n++)
            w->channel.playlist[n].name = app_->playlist.item[start + n].event->media_id;
    }

    row_look row(int idx)
    {
        row_look look;
        GtkTreeModel *m = app_->playlist_model;
        GtkTreeIter it;
        for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
            int i;
            gchar *rem, *bg, *fg;
            gboolean bg_set, fg_set;
            gtk_tree_model_get(m, &it, PLAYLIST_COLUMN_IDX, &i, PLAYLIST_COLUMN_REM, &rem,
                               PLAYLIST_COLUMN_BG_SET, &bg_set, PLAYLIST_COLUMN_BG, &bg,
                               PLAYLIST_COLUMN_FG_SET, &fg_set, PLAYLIST_COLUMN_FG, &fg, -1);
            if (i == idx) {
                look = {rem ? rem : "", bg_set != FALSE, bg ? bg : "", fg_set != FALSE, fg ? fg : ""};
                idx = -2;
            }
            g_free(rem);
            g_free(bg);
            g_free(fg);
        }
        EXPECT_EQ(idx, -2) << "no row shows the item";
        return look;
    }

    int rows_on_page(int page)
    {
        GtkTreeModel *m = gtk_tree_view_get_model(GTK_TREE_VIEW(app_->playlist_sep_grid[page]));
        return gtk_tree_model_iter_n_children(m, NULL);
    }

    std::string state_text(int i) { return label_text(app_->players.item[i].label_state); }

    /* The overall state image shown: 0 nothing, 1 playing, 2 paused; -1 for
     * none or more than one. */
    int play_image()
    {
        int shown = -1;
        for (int i = 0; i < 3; i++)
            if (gtk_widget_get_visible(app_->play_label[i]))
                shown = shown == -1 ? i : -2;
        return shown < 0 ? -1 : shown;
    }

    /* Waits for the next two polls of every channel, so the views show what
     * the simulators say now. */
    bool settle()
    {
        std::vector<size_t> seen;
        for (size_t i = 0; i < sims_.size(); i++)
            seen.push_back(status_polls(i));
        return pump_until([&] {
            for (size_t i = 0; i < sims_.size(); i++)
                if (status_polls(i) < seen[i] + 2)
                    return false;
            return true;
        });
    }
};

struct panel_case {
    const char *name;
    int status;
    double speed;
    const char *state;
    int image;
    bool highlighted;
};

void PrintTo(const panel_case &c, std::ostream *os)
{
    *os << c.name;
}

class PanelTable : public UiChannelTest, public ::testing::WithParamInterface<panel_case> {
};

TEST_P(PanelTable, ShowsTheChannelState)
{
    const panel_case &c = GetParam();
    start_sims(1);
    give_clips();
    {
        auto w = sim(0).lock();
        w->channel.rec.name = "/record/take_7";
        w->channel.rec.dur = 500;
    }
    set_state(0, c.status, c.speed, 1, 50);
    start();

    player_t *p = &app_->players.item[0];
    /* The panel and the overall image are two callbacks of one poll. */
    ASSERT_TRUE(pump_until([&] { return state_text(0) == c.state && play_image() == c.image; }))
        << state_text(0) << " " << play_image();
    EXPECT_EQ(label_text(p->label_tc_cur), "00:00:12:00"); /* clip 1 at 50 */
    EXPECT_EQ(label_text(p->label_tc_rem), "00:00:18:00");
    EXPECT_EQ(label_text(p->label_items_count), "3");
    EXPECT_EQ(label_text(p->label_clip), c.status < 0 ? "take_7" : "news");
    EXPECT_TRUE(gtk_widget_get_visible(p->icons_status[1]));
    EXPECT_FALSE(gtk_widget_get_visible(p->icons_status[0]));

    GtkRcStyle *rc = gtk_widget_get_modifier_style(p->main_frame);
    bool bg_modified = rc->color_flags[GTK_STATE_NORMAL] & GTK_RC_BG;
    EXPECT_EQ(bg_modified, c.highlighted);
    if (c.highlighted) {
        GdkColor red;
        gdk_color_parse("red", &red);
        EXPECT_TRUE(gdk_color_equal(&rc->bg[GTK_STATE_NORMAL], &red));
    }

    /* The channel stops answering: empty texts, offline lamp, frame kept. */
    sim(0).fault("VeltroxIO.GetStatus", 1, "down");
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_visible(p->icons_status[0]) && play_image() == 0; }));
    for (GtkWidget *label : {p->label_tc_cur, p->label_tc_rem, p->label_items_count,
                             p->label_state, p->label_clip})
        EXPECT_EQ(label_text(label), "");
    EXPECT_FALSE(gtk_widget_get_visible(p->icons_status[1]));
    rc = gtk_widget_get_modifier_style(p->main_frame);
    EXPECT_EQ((bool)(rc->color_flags[GTK_STATE_NORMAL] & GTK_RC_BG), c.highlighted);
}

const panel_case panel_cases[] = {
    {"Idle", 0, 0, "idle", 0, false},
    {"Paused", 1, 0, "paused", 2, false},
    {"Playing", 1, 1, "playing", 1, false},
    {"VariSpeedPlay", 1, 2.5, "vari play", 1, false},
    {"Recording", -1, 1, "recording", 0, true},
    {"CueRecord", -1, 0, "cue record", 0, true},
};

INSTANTIATE_TEST_SUITE_P(UiChannel, PanelTable, ::testing::ValuesIn(panel_cases),
                         [](const testing::TestParamInfo<panel_case> &i) { return i.param.name; });

TEST_F(UiChannelTest, OverallImageWeighsPlayingAgainstPaused)
{
    start_sims(2);
    give_clips();
    start();

    struct {
        double speed_a, speed_b; /* -1: idle */
        int image;
    } cases[] = {
        {1, 0, 1},   /* a tie goes to playing */
        {0, 0, 2},
        {0, -1, 2},
        {-1, -1, 0},
        {2, -1, 1},
    };
    for (const auto &c : cases) {
        set_state(0, c.speed_a < 0 ? 0 : 1, c.speed_a < 0 ? 0 : c.speed_a);
        set_state(1, c.speed_b < 0 ? 0 : 1, c.speed_b < 0 ? 0 : c.speed_b);
        ASSERT_TRUE(settle());
        EXPECT_EQ(play_image(), c.image) << c.speed_a << " / " << c.speed_b;
    }
}

TEST_F(UiChannelTest, EachPanelShowsItsChannelSettings)
{
    start_sims(2);
    {
        auto w = sim(1).lock();
        w->settings.values["mode"] = "576i50";
        w->settings.values["playback_osd"] = "clock";
    }
    start();
    /* The compact panel in the frame "settings" (a table lists its cells
     * last first). */
    const char *shown[] = {"<none>\nOSD:\nHD 1080i 50\nTV mode:\nsettings",
                           "clock\nOSD:\nSD 576i 50\nTV mode:\nsettings"};
    for (int i = 0; i < 2; i++) {
        std::string text = gui_widget_text(app_->players.item[i].main_frame);
        EXPECT_NE(text.find(shown[i]), std::string::npos) << text;
    }
}

TEST_F(UiChannelTest, PreviewRightDoubleClickOpensThePreviewChannelSettings)
{
    sim::server preview;
    ASSERT_TRUE(preview.start());
    start({"--io-preview=" + preview.hostport()});
    auto r = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_REJECT);
    gui_double_click(app_->buttons[BUTTON_PLAYLIST_ITEM_PREVIEW], 3);
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(r->title, "Channel settings");
    EXPECT_EQ(preview.calls("VeltroxIO.SettingsGetModes").size(), 1u);
    close_and_wait(); /* before the preview channel goes */
}

TEST_F(UiChannelTest, PlayingRowFollowsTheClipIndex)
{
    start_sims(1);
    give_clips();
    start({"--playing-item-color=#FF00FF:#0000FF"});
    add_items("[-]", "A");
    cue(0, 0, 3);
    ui_playlist_draw(app_);

    set_state(0, 1, 1, 1, 50);
    ASSERT_TRUE(pump_until([&] { return row(1).rem == "00:00:08:00"; })) << row(1).rem;
    row_look playing = row(1);
    EXPECT_TRUE(playing.fg_set);
    EXPECT_EQ(playing.fg, "#FF00FF");
    EXPECT_TRUE(playing.bg_set);
    EXPECT_EQ(playing.bg, "#0000FF");
    EXPECT_EQ(row(0).rem, "");
    EXPECT_EQ(row(2).rem, "");

    set_state(0, 1, 1, 2, 0);
    ASSERT_TRUE(pump_until([&] { return row(2).rem == "00:00:10:00"; })) << row(2).rem;
    row_look left = row(1);
    EXPECT_EQ(left.rem, "");
    EXPECT_FALSE(left.fg_set);
    EXPECT_FALSE(left.bg_set);

    /* Paused on that row: no remaining time shown. */
    set_state(0, 1, 0, 2, 100);
    ASSERT_TRUE(pump_until([&] { return row(2).rem.empty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(row(2).rem, "");
}

/* After a server restart the channel plays a playlist of its own: no row
 * is drawn as playing, the channel panel names what plays. */
TEST_F(UiChannelTest, ARestartedServerPlayingItsOwnPlaylistMarksNoRow)
{
    start_sims(1);
    start({"--playing-item-color=#FF00FF:#0000FF"});
    add_items("[-]", "A");
    ui_playlist_draw(app_);
    playout_restart_marks_no_row(app_, sim(0), 3);
}

/* Rows above the playing one come and go; clearing the previous playing row
 * must find that row, not whatever holds its old index now (here a row whose
 * cue failed, drawn red). */
class MovedRows : public UiChannelTest {
protected:
    void SetUp() override
    {
        UiChannelTest::SetUp();
        start_sims(1);
        give_clips();
        start({"--playing-item-color=#FF00FF:#0000FF"});
    }

    /* The channel plays its block's first item on row playing; after change()
     * that item is on row playing_after, the red one on error_after and the
     * block's next cued item on next_after. */
    void check(int playing, const std::function<void()> &change, int playing_after,
               int error_after, int next_after)
    {
        ui_playlist_draw(app_);
        set_state(0, 1, 1, 0, 0);
        ASSERT_TRUE(pump_until([&] { return !row(playing).rem.empty(); }));

        change();
        ui_playlist_draw(app_);
        ASSERT_TRUE(pump_until([&] { return !row(playing_after).rem.empty(); }));
        ASSERT_TRUE(settle());
        EXPECT_TRUE(row(error_after).bg_set);
        EXPECT_EQ(row(error_after).bg, "red");

        set_state(0, 1, 1, 1, 0);
        ASSERT_TRUE(pump_until([&] { return !row(next_after).rem.empty(); }));
        ASSERT_TRUE(settle());
        EXPECT_EQ(row(playing_after).rem, "");
        EXPECT_FALSE(row(playing_after).bg_set);
        EXPECT_TRUE(row(error_after).bg_set);
        EXPECT_EQ(row(error_after).bg, "red");
    }
};

TEST_F(MovedRows, InsertAbove)
{
    add_items("I", "A");
    add_items("I", "B", PLAYLIST_ITEM_ERROR_CUE);
    add_items("[-]", "A");
    cue(0, 2, 3);
    check(2, [&] {
        veltroxbox_event_t *e = veltroxbox_event_create();
        e->start_type = 'I';
        snprintf(e->dst, sizeof(e->dst), "A");
        playlist_item_t item = {e, 0, 0, 0};
        ASSERT_EQ(playlist_model_insert(app_, 0, &item, 1), 0);
        veltroxbox_event_destroy(&e);
    }, 3, 2, 4);
}

TEST_F(MovedRows, DeleteAbove)
{
    add_items("I", "A");
    add_items("[", "A");
    add_items("-", "A", PLAYLIST_ITEM_ERROR_CUE);
    add_items("]", "A");
    cue(0, 1, 3);
    app_->playlist.item[2].int_idx = -1; /* its cue failed */
    app_->playlist.item[3].int_idx = 1;
    sim(0).lock()->channel.playlist[1].name = app_->playlist.item[3].event->media_id;
    check(1, [&] {
        int first = 0;
        ASSERT_EQ(playlist_model_delete(app_, &first, 1), 1);
    }, 0, 1, 2);
}

TEST_F(UiChannelTest, StatusNumbersAreShownOnlyAsTheyCanBeMeant)
{
    start_sims(1);
    start();
    add_items("I", "A");
    cue(0, 0, 1);
    ui_playlist_draw(app_);
    playout_odd_status_check(app_, sim(0));
}

TEST_F(UiChannelTest, UnterminatedBlockShowsOnlyOnTheAllChannelsPage)
{
    start_sims(2);
    start();
    add_items("I", "A");
    add_items("[]", "B");
    add_items("[-", "A"); /* no item ends this block */
    ui_playlist_draw(app_);

    EXPECT_EQ(rows_on_page(0), 5);
    EXPECT_EQ(rows_on_page(1), 1);
    EXPECT_EQ(rows_on_page(2), 2);

    /* Ending the block puts it on its channel's page. */
    add_items("]", "A");
    ui_playlist_draw(app_);
    EXPECT_EQ(rows_on_page(0), 6);
    EXPECT_EQ(rows_on_page(1), 4);
}

TEST_F(UiChannelTest, ScreenshotOfTheMainWindow)
{
    start_sims(2);
    give_clips();
    start({"--playing-item-color=#FFFFFF:#2060C0"});

    /* A playlist loaded from a file, as the operator would. */
    add_items("[-]", "A");
    add_items("(=)", "B");
    add_items("I", "A");
    std::string ply = testing::TempDir() + "player2_screenshot_" + std::to_string(getpid()) + ".ply";
    char err[1024] = "";
    ASSERT_EQ(playlist_save_ply(app_, ply.c_str(), err, sizeof(err)), 0) << err;
    playlist_release(app_);
    app_->playlist.count = 0;
    ASSERT_EQ(playlist_load_ply(app_, ply.c_str(), err, sizeof(err)), 0) << err;
    unlink(ply.c_str());
    ASSERT_EQ(app_->playlist.count, 7);
    ui_playlist_draw(app_);

    cue(0, 0, 3);
    set_state(0, 1, 1, 1, 80);
    set_state(1, 1, 0, 0, 0);
    ASSERT_TRUE(pump_until([&] { return !row(1).rem.empty() && state_text(1) == "paused"; }));

    /* Drawn into a picture of its own, so that windows of other tests on
     * the same display cannot cover it; not one colour all over. */
    pixbuf_ptr shot;
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(app_->window);
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    std::string path = screen_save_beside_run(shot.get(), "VeltroxPlayer2UI-main-window.png");
    ASSERT_FALSE(path.empty());
    RecordProperty("screenshot", path);
}

} // namespace
