#include "tests/srv/srvui_window_fixture.h"

#include "srv/ui_playlist_item.h"
#include "tests/srv/srvui_call_indexes.h"

#include <algorithm>

namespace {

class SrvuiRefusedTest : public SrvuiWindowTest {
protected:
    std::string label(int mode, int item)
    {
        return gtk_label_get_text(GTK_LABEL(app_->uis[mode][item]));
    }
    std::string header() { return label(0, UI_ITEM_PREVIEW_WINDOW_HEADER_TITLE); }
    int style(int slot, const char *key) { return ui_button_dumb_get_style(row_part(slot, key)); }
    bool on_air(int slot)
    {
        return gtk_widget_get_visible(row_part(slot, "button_on_air_paused_item")) != 0;
    }
    bool loop_shown(int slot)
    {
        return style(slot, "button_loop_item") != 0 &&
               label(1, UI_ITEM_PLAYLIST_DURATION_VALUE) == "LOOP" &&
               label(1, UI_ITEM_PLAYLIST_REMAIN_VALUE) == "LOOP";
    }
    std::string media_in(int slot)
    {
        srvui_lock_guard guard(app_);
        const veltrox_lib_subclip_t *c = app_->playlist_rels[slot].c;
        return c ? c->parent->name : "-";
    }
    int channel_repeat(const std::string &cookie)
    {
        auto w = sim().lock();
        for (const auto &c : w->channel.playlist)
            if (c.cookie == cookie)
                return c.repeat;
        return 0;
    }

    /* Clips 0..n-1 loaded from a text playlist; c0 on air once Start has
     * been pressed. */
    void playing(int n)
    {
        start();
        load(n);
        ASSERT_TRUE(gui_pump_until(
            [&] {
                return current() == cookie_of(0) &&
                       style(0, "button_control") == UI_PLAYLIST_ITEM_CTL_PLAY &&
                       style(1, "button_control") == UI_PLAYLIST_ITEM_CTL_PLAY_GREEN;
            },
            15000));
        gui_click(play(UI_ITEM_PLAYLIST_PLAY_START));
        ASSERT_TRUE(gui_pump_until(
            [&] { return speed() == 1.0 && on_air(0) && header() == "c0.mxf"; }, 15000));
    }

    /* Presses `button` while the channel refuses `method` with -5: the box
     * the operator is shown, answered. */
    std::string press_refused(const char *method, GtkWidget *button)
    {
        sim().reply_with(method, sim::st({{"result", sim::i4(-5)}}));
        auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 20000);
        gui_click(button);
        EXPECT_TRUE(gui_responder_wait(box, 20000)) << method << ": the operator is told";
        sim().clear_overrides(method);
        return box->text;
    }
};

/* Each press the channel refuses is told once, in the shared words; the
 * press sends nothing after the refused call, and the window goes on
 * showing what the channel holds: c0 on air and playing, its row in place,
 * its loop unlit. */
TEST_F(SrvuiRefusedTest, RefusedPressesAreToldAndTheRowsStayAsTheChannelHoldsThem)
{
    playing(3);
    const std::string c0 = cookie_of(0), c1 = cookie_of(1);
    const struct {
        const char *what;
        const char *method;
        int slot;
        const char *button;
        const char *told;
    } presses[] = {
        {"unload on air", "VeltroxIO.PlaylistRemove", 0, "button_on_air_paused_item",
         "The unload of c0.mxf was refused by the server (-5: "},
        {"unload next", "VeltroxIO.PlaylistRemove", 1, "button_unload_item",
         "The unload of c1.mxf was refused by the server (-5: "},
        {"loop", "VeltroxIO.PlaylistRepeatClip", 0, "button_loop_item",
         "The loop of c0.mxf was refused by the server (-5: "},
        {"green play", "VeltroxIO.PlaylistMove", 1, "button_control",
         "The play of c1.mxf was refused by the server (-5: "},
    };
    for (const auto &p : presses) {
        SCOPED_TRACE(p.what);
        const size_t at = sim().calls().size();
        std::string text = press_refused(p.method, row_part(p.slot, p.button));
        EXPECT_NE(text.find(p.told), std::string::npos) << text;
        EXPECT_EQ(srvui_commands_since(sim().calls(), at), std::vector<std::string>{p.method})
            << "nothing follows the refused call";
        EXPECT_EQ(cookies(), (std::vector<std::string>{black, c0, c1}));
        EXPECT_EQ(current(), c0);
        EXPECT_EQ(speed(), 1.0);
        gui_drain();
        EXPECT_EQ(media_in(0), "c0.mxf") << "the row stays";
        EXPECT_EQ(media_in(1), "c1.mxf");
        EXPECT_TRUE(on_air(0));
        EXPECT_FALSE(on_air(1));
        EXPECT_EQ(header(), "c0.mxf");
        EXPECT_FALSE(loop_shown(0)) << "the channel plays c0 once";
    }

    /* Taken now, the loop is the channel's: lit, and the next press ends it. */
    gui_click(row_part(0, "button_loop_item"));
    ASSERT_TRUE(gui_pump_until([&] { return channel_repeat(c0) >= 2 && loop_shown(0); }, 15000));
    gui_click(row_part(0, "button_loop_item"));
    ASSERT_TRUE(gui_pump_until([&] { return channel_repeat(c0) == 1 && !loop_shown(0); }, 15000));
}

/* A loop set on a clip not yet on the channel goes with it when the
 * arranging puts it there; refused, the row shows it playing once. */
TEST_F(SrvuiRefusedTest, LoopOfAClipNotYetOnTheChannelReachesItOrIsTold)
{
    playing(4);
    const struct {
        const char *what;
        bool refused;
        int slot; /* set looping; put on the channel by Next */
    } cases[] = {{"taken", false, 2}, {"refused", true, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cookie = cookie_of(c.slot);
        ASSERT_EQ(channel_repeat(cookie), 0) << "not on the channel yet";
        gui_click(row_part(c.slot, "button_loop_item"));
        ASSERT_TRUE(gui_pump_until([&] { return style(c.slot, "button_loop_item") != 0; }, 5000));
        std::shared_ptr<gui_responder> box;
        if (c.refused) {
            sim().reply_with("VeltroxIO.PlaylistRepeatClip", sim::st({{"result", sim::i4(-5)}}));
            box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 20000);
        }
        gui_click(play(UI_ITEM_PLAYLIST_PLAY_NEXT));
        if (c.refused) {
            ASSERT_TRUE(gui_responder_wait(box, 20000));
            EXPECT_NE(box->text.find("The loop of c" + std::to_string(c.slot) +
                                     ".mxf was refused by the server (-5: "),
                      std::string::npos)
                << box->text;
            ASSERT_TRUE(gui_pump_until(
                [&] {
                    return channel_repeat(cookie) == 1 && style(c.slot, "button_loop_item") == 0;
                },
                15000));
            sim().clear_overrides("VeltroxIO.PlaylistRepeatClip");
        } else {
            ASSERT_TRUE(gui_pump_until(
                [&] {
                    return channel_repeat(cookie) >= 2 && style(c.slot, "button_loop_item") != 0;
                },
                15000));
        }
    }
}

/* The channel refuses the rest clip at start-up, and then the first clip:
 * the operator is told of each once, and once the channel takes them the
 * rest clip and the loaded clips reach it. */
TEST_F(SrvuiRefusedTest, RestClipRefusedAtStartIsToldAndPutBackLater)
{
    sim().reply_with("VeltroxIO.PlaylistAppend", sim::st({{"result", sim::i4(-5)}}));
    auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 20000);
    start(false);
    ASSERT_TRUE(gui_responder_wait(box, 20000)) << "the operator is told";
    EXPECT_NE(box->text.find("The rest clip black.png was refused by the server (-5: "),
              std::string::npos)
        << box->text;
    box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 20000);
    load(2);
    ASSERT_TRUE(gui_responder_wait(box, 20000));
    EXPECT_EQ(box->text.find("The cue of c0.mxf was refused by the server (-5: "), 0u)
        << box->text;
    EXPECT_EQ(box->text.find("refused", 20), box->text.rfind("refused")) << "told once";
    const size_t appends = calls("VeltroxIO.PlaylistAppend").size();
    ASSERT_TRUE(gui_pump_until(
        [&] { return calls("VeltroxIO.PlaylistAppend").size() >= appends + 2; }, 15000));
    EXPECT_LE(calls("VeltroxIO.PlaylistAppend").size(), appends + 12)
        << "the refused calls are tried again at a modest rate";
    sim().clear_overrides("VeltroxIO.PlaylistAppend");
    const std::string c0 = cookie_of(0);
    ASSERT_TRUE(gui_pump_until(
        [&] {
            std::vector<std::string> c = cookies();
            return std::count(c.begin(), c.end(), black) == 1 &&
                   std::count(c.begin(), c.end(), c0) == 1 && current() == c0 &&
                   header() == "c0.mxf";
        },
        15000))
        << ::testing::PrintToString(cookies());
}

/* The channel the program starts on is not empty, or is restarted empty
 * after a ".plt" was opened: the window names no clip the channel does not
 * hold, the channel gets its rest clip and the loaded clips back, and Start
 * plays the first of them. */
class SrvuiChannelNotAsLeftTest : public SrvuiRefusedTest,
                                  public testing::WithParamInterface<bool> {};

TEST_P(SrvuiChannelNotAsLeftTest, GetsTheLoadedClipsAndStartPlaysTheFirst)
{
    const bool restarted = GetParam(); /* else: four clips of its own at start-up */
    if (restarted) {
        start();
        load(3);
        ASSERT_TRUE(gui_pump_until(
            [&] { return current() == cookie_of(0) && header() == "c0.mxf"; }, 15000));
        /* The put-back waits until the window has seen the empty channel. */
        sim().hold("VeltroxIO.PlaylistAppend");
        ASSERT_TRUE(sim().restart({}));
        ASSERT_TRUE(gui_pump_until(
            [&] {
                srvui_lock_guard guard(app_);
                return app_->playlist_srv.f_fresh && app_->playlist_srv.items_count == 0;
            },
            20000));
        ASSERT_TRUE(gui_pump_until([&] { return header().empty(); }, 5000))
            << "no clip is named while the channel holds none";
        EXPECT_FALSE(on_air(0));
        sim().release("VeltroxIO.PlaylistAppend");
    } else {
        {
            auto w = sim().lock();
            for (int i = 6; i < 10; i++) {
                sim::clip own;
                own.name = "/clips/c" + std::to_string(i) + ".mxf";
                own.cookie = "own" + std::to_string(i);
                own.dur = own.length = 250;
                w->channel.playlist.push_back(own);
            }
        }
        start(false);
        load(3);
    }
    const std::string c0 = cookie_of(0);
    ASSERT_TRUE(gui_pump_until(
        [&] {
            std::vector<std::string> k = cookies();
            return std::count(k.begin(), k.end(), black) == 1 && current() == c0 &&
                   header() == "c0.mxf" && on_air(0);
        },
        20000))
        << ::testing::PrintToString(cookies());
    gui_click(play(UI_ITEM_PLAYLIST_PLAY_START));
    ASSERT_TRUE(gui_pump_until([&] { return speed() == 1.0 && current() == c0; }, 15000));
}

INSTANTIATE_TEST_SUITE_P(Cases, SrvuiChannelNotAsLeftTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "RestartedEmpty" : "LeftoverClips");
                         });

} // namespace
