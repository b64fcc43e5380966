/* The live preview acts only on its own item and shows only what the
 * channel says of it: a failed poll changes no read-out and gives no
 * position; a refused insertion is told and nothing is removed after it
 * (nor ever another client's item); a channel that restarted with a
 * playlist of its own gets the preview item back, or the operator is told
 * it could not. The channel is a simulator of its own, so the library
 * answers while the channel does not. */

#include "tmpl/preview_item.h"
#include "tmpl/tmpl_ui_key.h"

#include "client/veltrox_mark.h"
#include "platform/platform_run_id.h"
#include "tests/support/stall_meter.h"
#include "tests/support/test_time.h"
#include "tests/tmpl/tmpl_window_fixture.h"

#include <functional>

namespace {

const std::string layer_a = "comment: a\nin: 50\nout: -50\ntext: A\n" + std::string(keys) +
                            "key: 20 0/0:100%x100%:100\n";

class TmplPreviewChannelTest : public TmplWindowTest {
protected:
    sim::server channel;

    void SetUp() override
    {
        TmplWindowTest::SetUp();
        ASSERT_TRUE(channel.start());
        veltrox_call_timeout_set(TEST_HANG_CALL_TIMEOUT_MS);
    }
    void TearDown() override
    {
        channel.resume();
        TmplWindowTest::TearDown();
        channel.stop();
        veltrox_call_timeout_set(0);
        veltrox_marks_clear();
    }

    /* The preview on the channel, a 250-frame clip (more: other options). */
    void start_channel(bool with_dur = true)
    {
        std::vector<std::string> args = {"--io=" + channel.hostport(), "--media-id=preview clip"};
        if (with_dur)
            args.push_back("--media-dur=00:00:10:00");
        start(false, args);
    }

    std::string readout(int id) { return gtk_entry_get_text(GTK_ENTRY(app_->ui[id])); }
    int state() { return app_->preview_state.load(); }
    bool own(const std::string &cookie) { return preview_item_is_own(app_, cookie.c_str()); }

    std::vector<sim::clip> items() { return channel.lock()->channel.playlist; }
    sim::clip on_air()
    {
        auto w = channel.lock();
        int i = w->channel.idx;
        return i >= 0 && i < w->channel.count() ? w->channel.playlist[i] : sim::clip();
    }
    size_t polls() { return channel.calls("VeltroxIO.GetStatus").size(); }

    /* The preview parked at p, as the read-outs show it. */
    void parked_at(int p)
    {
        channel.lock()->channel.pos = p;
        ASSERT_TRUE(gui_pump_until(
            [&] {
                return readout(UI_TIMELINE_POS_BEG) == std::to_string(p) &&
                       state() == PREVIEW_ITEM_ON_AIR && timeline_ui_get_current_pos(app_) == p;
            },
            test_ms(5000)));
    }

    /* Another client's item on the channel. */
    void other_client_item()
    {
        sim::clip other;
        other.name = "/media/other.mxf";
        other.dur = other.length = 500;
        other.cookie = "other-client-7";
        auto w = channel.lock();
        w->channel.insert(w->channel.count(), other);
    }
    /* The items of the run whose mark is `run`. */
    int count_run(const std::string &run)
    {
        int n = 0;
        for (const sim::clip &c : items())
            n += c.cookie.rfind(run + "/", 0) == 0;
        return n;
    }
    /* The program closes as its operator closes it. */
    void close_run()
    {
        gui_close_main_window(app_->ui[UI_WINDOW]);
        instance_release(app_);
        instance_destroy(&app_);
    }
    int count_cookie(const std::string &cookie)
    {
        int n = 0;
        for (const sim::clip &c : items())
            n += c.cookie == cookie;
        return n;
    }
};

/* What takes a position from the channel: each one a press. */
struct position_press {
    const char *name;
    std::function<void(instance_t *, tmpl_ctx_t *)> press;
};

const position_press position_presses[] = {
    {"attribute Set IN relative from BEGIN",
     [](instance_t *, tmpl_ctx_t *ctx) { gui_click(ctx->ui[UI_BTN_ATTR_IN_BEG]); }},
    {"preview Set MARK-IN", [](instance_t *app, tmpl_ctx_t *) { gui_click(app->ui[UI_BTN_TIMELINE_MARKIN]); }},
    {"attribute DUR from OUT",
     [](instance_t *, tmpl_ctx_t *ctx) { gui_click(ctx->ui[UI_BTN_ATTR_DUR_BEG]); }},
    {"keyframe ADD", [](instance_t *, tmpl_ctx_t *ctx) { gui_click(ctx->ui[UI_BTN_KEY_ADD]); }},
    {"keyframe Set POS from BEGIN",
     [](instance_t *, tmpl_ctx_t *ctx) {
         ctx->current_keyframe = 2;
         tmpl_ui_key_reload(ctx);
         gui_click(ctx->ui[UI_BTN_KEY_POS_BEG]);
     }},
    {"step one frame forward",
     [](instance_t *app, tmpl_ctx_t *) { gui_click(app->ui[UI_BTN_TIMELINE_STEP_FORWARD]); }},
};

enum class no_status { hang, fault };

struct silent_case {
    const char *name;
    no_status how;
};

class TmplPreviewSilentTest : public TmplPreviewChannelTest,
                              public testing::WithParamInterface<silent_case> {};

/* Parked at frame 100, the channel stops giving its status: the read-outs
 * keep 100 (a failed poll's zeroes are nobody's), and every press that
 * takes a position from the channel is refused with the "Not answering"
 * box, storing nothing and sending nothing. Answering again, the press
 * takes the channel's position. */
TEST_P(TmplPreviewSilentTest, ReadoutsKeepThePositionAndNothingIsTakenFromASilentChannel)
{
    add_template("alpha", {layer_a});
    start_channel();
    tmpl_ctx_t *ctx = open("alpha");
    ASSERT_NE(ctx, nullptr);
    veltrox_lib_tmpl_layer_t *layer = ctx->runtime->layers[0];
    parked_at(100);

    if (GetParam().how == no_status::hang)
        channel.hang();
    else
        channel.fault("VeltroxIO.GetStatus", 1, "status unavailable");
    ASSERT_TRUE(gui_pump_until([&] { return state() == PREVIEW_ITEM_SILENT; }, test_ms(10000)));
    size_t more = polls() + 2;
    ASSERT_TRUE(gui_pump_until([&] { return polls() >= more; }, test_ms(20000)));
    EXPECT_EQ(readout(UI_TIMELINE_POS_BEG), "100");
    EXPECT_EQ(readout(UI_TIMELINE_POS_CURR), "00:00:04:00");
    EXPECT_EQ(readout(UI_TIMELINE_POS_IN), "50");

    const std::string box = "Channel " + channel.hostport() + " is not answering";
    const std::string stored = sim().lock()->templates.store["alpha"].layers.at(0);
    for (const position_press &p : position_presses) {
        SCOPED_TRACE(p.name);
        silent_box_close();
        sim().clear_calls();
        channel.clear_calls();
        int keys_before = layer->keys.count;
        p.press(app_, ctx);
        EXPECT_TRUE(gui_pump_until([&] { return silent_box_text() == box; }, test_ms(5000)));
        EXPECT_EQ(layer->in, 50);
        EXPECT_EQ(layer->keys.count, keys_before);
        EXPECT_EQ(layer->keys.list[2].pos, 20);
        EXPECT_TRUE(sim().calls("VeltroxLib.LibTemplateSet").empty()) << "nothing stored";
        for (const sim::call &c : channel.calls())
            EXPECT_EQ(c.method, "VeltroxIO.GetStatus") << "nothing sent";
    }
    EXPECT_EQ(sim().lock()->templates.store["alpha"].layers.at(0), stored);

    /* Answering again: the position is the channel's. */
    silent_box_close();
    if (GetParam().how == no_status::hang)
        channel.resume();
    else
        channel.clear_overrides("VeltroxIO.GetStatus");
    channel.lock()->channel.pos = 120;
    ASSERT_TRUE(gui_pump_until(
        [&] { return state() == PREVIEW_ITEM_ON_AIR && readout(UI_TIMELINE_POS_BEG) == "120"; },
        test_ms(20000)));
    ASSERT_TRUE(gui_pump_until([&] { return veltrox_server_answering(channel.url().c_str()) != 0; },
                               test_ms(20000)));
    gui_click(ctx->ui[UI_BTN_ATTR_IN_BEG]);
    EXPECT_EQ(layer->in, 120);
    EXPECT_NE(sim().lock()->templates.store["alpha"].layers.at(0).find("\nin: 120\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Preview, TmplPreviewSilentTest,
                         testing::Values(silent_case{"Hung", no_status::hang},
                                         silent_case{"StatusFault", no_status::fault}),
                         [](const testing::TestParamInfo<silent_case> &i) {
                             return std::string(i.param.name);
                         });

/* The channel refuses the insertion (-5) when beta opens: the operator is
 * told once for the press, the channel keeps the item with alpha and
 * another client's item, and nothing is removed. */
TEST_F(TmplPreviewChannelTest, ARefusedInsertionIsToldAndRemovesNothing)
{
    add_template("alpha", {layer_a});
    add_template("beta", {});
    other_client_item();
    start_channel();
    ASSERT_NE(open("alpha"), nullptr);
    ASSERT_EQ(items().size(), 2u);
    const sim::clip alpha = items()[0];
    ASSERT_TRUE(own(alpha.cookie));
    EXPECT_EQ(alpha.assets, std::vector<std::string>{"alpha"});
    EXPECT_EQ(count_cookie("other-client-7"), 1) << "another client's item is never removed";

    channel.reply_with("VeltroxIO.PlaylistInsertTemplate", sim::st({{"result", sim::i4(-5)}}));
    channel.clear_calls();
    auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000));
    ASSERT_NE(open("beta"), nullptr);
    ASSERT_TRUE(gui_responder_wait(box, test_ms(10000)));
    EXPECT_EQ(box->title, "PREVIEW");
    EXPECT_NE(box->text.find("The insertion of the preview item was refused by the server (-5"),
              std::string::npos)
        << box->text;
    EXPECT_GE(channel.calls("VeltroxIO.PlaylistInsertTemplate").size(), 1u);
    EXPECT_TRUE(channel.calls("VeltroxIO.PlaylistRemove").empty());
    EXPECT_TRUE(channel.calls("VeltroxIO.PlaylistSeekTo").empty());
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[0].cookie, alpha.cookie);
    EXPECT_EQ(count_cookie("other-client-7"), 1);
    /* One box for the press, however many insertions it made. */
    gui_pump(200);
    EXPECT_EQ(box_text("PREVIEW"), "");
}

/* Without "--media-dur" the channel refuses every insertion (its out point
 * lies before its in point): told at start, and the channel's own clips
 * stay. */
TEST_F(TmplPreviewChannelTest, WithoutADurationTheRefusalIsToldAndTheChannelKeepsItsClips)
{
    other_client_item();
    other_client_item();
    auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000));
    start_channel(false);
    ASSERT_TRUE(gui_responder_wait(box, test_ms(10000)));
    EXPECT_NE(box->text.find("The insertion of the preview item was refused by the server (-22"),
              std::string::npos)
        << box->text;
    EXPECT_TRUE(channel.calls("VeltroxIO.PlaylistRemove").empty());
    EXPECT_EQ(count_cookie("other-client-7"), 2);
}

struct restart_case {
    const char *name;
    bool put_back_refused;
};

class TmplPreviewRestartTest : public TmplPreviewChannelTest,
                               public testing::WithParamInterface<restart_case> {};

/* Parked at frame 100, the channel restarts playing a filler of its own.
 * The preview item is put back where the preview was, the filler left
 * alone; or, the channel refusing it, the operator is told, and the
 * read-outs never follow the filler, nor does a press take its position. */
TEST_P(TmplPreviewRestartTest, ThePreviewItemIsBackOrTheOperatorIsTold)
{
    add_template("alpha", {layer_a});
    start_channel();
    tmpl_ctx_t *ctx = open("alpha");
    ASSERT_NE(ctx, nullptr);
    parked_at(100);

    std::shared_ptr<gui_responder> box;
    if (GetParam().put_back_refused) {
        channel.reply_with("VeltroxIO.PlaylistInsertTemplate", sim::st({{"result", sim::i4(-5)}}));
        box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(20000));
    }
    channel.clear_calls();
    sim::clip filler;
    filler.name = "/restart/filler.mxf";
    filler.dur = filler.length = 250;
    ASSERT_TRUE(channel.restart({filler}));
    channel.advance(7);

    if (!GetParam().put_back_refused) {
        ASSERT_TRUE(gui_pump_until(
            [&] {
                sim::clip c = on_air();
                return own(c.cookie) && c.assets == std::vector<std::string>{"alpha"} &&
                       channel.lock()->channel.pos == 100 &&
                       state() == PREVIEW_ITEM_ON_AIR;
            },
            test_ms(20000)));
        EXPECT_EQ(count_cookie(""), 1) << "the channel's own filler stays";
        EXPECT_EQ(readout(UI_TIMELINE_POS_BEG), "100");
        return;
    }

    ASSERT_TRUE(gui_responder_wait(box, test_ms(20000)));
    EXPECT_NE(box->text.find("The insertion of the preview item was refused by the server (-5"),
              std::string::npos)
        << box->text;
    EXPECT_EQ(state(), PREVIEW_ITEM_ELSEWHERE);
    /* The filler plays on: none of its positions is the preview's. */
    channel.advance(55);
    size_t more = polls() + 3;
    ASSERT_TRUE(gui_pump_until([&] { return polls() >= more; }, test_ms(20000)));
    EXPECT_EQ(readout(UI_TIMELINE_POS_BEG), "100");
    EXPECT_EQ(timeline_ui_get_current_pos(app_), 100);
    EXPECT_EQ(channel.calls("VeltroxIO.PlaylistInsertTemplate").size(), 1u)
        << "put back once until it is seen again";

    auto refused = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000));
    gui_click(ctx->ui[UI_BTN_ATTR_IN_BEG]);
    ASSERT_TRUE(gui_responder_wait(refused, test_ms(10000)));
    EXPECT_NE(refused->text.find("the preview channel is not on the preview item"),
              std::string::npos)
        << refused->text;
    EXPECT_EQ(ctx->runtime->layers[0]->in, 50);
}

INSTANTIATE_TEST_SUITE_P(Preview, TmplPreviewRestartTest,
                         testing::Values(restart_case{"PutBack", false},
                                         restart_case{"PutBackRefused", true}),
                         [](const testing::TestParamInfo<restart_case> &i) {
                             return std::string(i.param.name);
                         });

/* Two runs one after the other on a channel that also holds another
 * client's item: the first run's close takes its preview items off, so the
 * second run finds none of them (nor plays one after its own item), and its
 * own close leaves the channel with the other client's item alone. */
TEST_F(TmplPreviewChannelTest, ASecondRunFindsNoneOfTheFirstRunsPreviewItems)
{
    add_template("alpha", {layer_a});
    other_client_item();
    start_channel();
    ASSERT_NE(open("alpha"), nullptr);
    const std::string first_run = app_->preview_run;
    ASSERT_EQ(count_run(first_run), 1);
    ASSERT_EQ(count_cookie("other-client-7"), 1);
    close_run();
    EXPECT_EQ(count_run(first_run), 0);
    EXPECT_EQ(count_cookie("other-client-7"), 1) << "another client's item stays";

    platform_run_id_renew();
    start_channel();
    const std::string second_run = app_->preview_run;
    ASSERT_NE(second_run, first_run);
    ASSERT_TRUE(gui_pump_until([&] { return state() == PREVIEW_ITEM_ON_AIR; }, test_ms(10000)));
    EXPECT_EQ(count_run(first_run), 0);
    EXPECT_EQ(count_run(second_run), 1);
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[1].cookie, "other-client-7") << "what follows the preview item";
    close_run();
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].cookie, "other-client-7");
}

/* A channel that does not answer at close keeps the preview item (it may
 * hold it or not); the close is not held longer than a call's time-out. */
TEST_F(TmplPreviewChannelTest, ASilentChannelAtCloseKeepsTheItemAndTheCloseEnds)
{
    other_client_item();
    start_channel();
    ASSERT_TRUE(gui_pump_until([&] { return state() == PREVIEW_ITEM_ON_AIR; }, test_ms(10000)));
    const std::string run = app_->preview_run;
    channel.hang();
    close_run();
    channel.resume();
    EXPECT_EQ(count_run(run), 1);
    EXPECT_EQ(count_cookie("other-client-7"), 1);
    EXPECT_TRUE(channel.calls("VeltroxIO.PlaylistRemove").empty());
}

} // namespace
