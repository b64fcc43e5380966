// VeltroxPlayerUI's block transcode on a simulated library: each item's
// range rendered with the transcode mode as its key, one request over the
// rendered files, the destination being the typed name.

#include "tests/player/player_window_fixture.h"

#include "player/control.h"
#include "player/playlist_input.h"
#include "player/playlist_transcode.h"
#include "tests/support/hang_guard.h"

namespace {

using strings = std::vector<std::string>;

class PlayerTranscode : public PlayerWindow {
protected:
    /* A block of one item per id, each in 1 s for 2 s, the first selected. */
    void block(const strings &ids)
    {
        start(1);
        for (size_t i = 0; i < ids.size(); i++) {
            playlist_item_t &item = add(ids[i].c_str());
            item.in = 25;
            item.dur = 50;
            item.type = ids.size() == 1        ? PLAYLIST_ITEM_BLOCK_SINGLE
                        : i == 0               ? PLAYLIST_ITEM_BLOCK_BEGIN
                        : i + 1 == ids.size() ? PLAYLIST_ITEM_BLOCK_END
                                               : PLAYLIST_ITEM_BLOCK_BODY;
        }
        draw();
        select({0});
    }

    /* Renders answer "r-<id>"; the ids in fail are refused. */
    void renders(const strings &fail = {})
    {
        sim(0).handle("VeltroxLib.LibTemplateBuild",
                      [fail](sim::world &, const std::vector<sim::value> &p) {
                          for (const std::string &f : fail)
                              if (p[0].s == f)
                                  return sim::reply::status(-5);
                          return sim::reply::ok(sim::st(
                              {{"result", sim::i4(0)}, {"value", sim::str("r-" + p[0].s)}}));
                      });
    }

    std::vector<sim::call> render_calls() { return sim(0).calls("VeltroxLib.LibTemplateBuild"); }

    std::vector<sim::transcoder_request> queued() { return sim(0).lock()->queues.transcodes; }

    /* One run through the button: the settings dialog accepted as it
     * opens, name typed into the name question. With question, the items
     * left out are expected to be told first, and that question is
     * answered OK. */
    void run(const char *name, std::shared_ptr<gui_responder> *question = nullptr)
    {
        std::shared_ptr<gui_responder> name_r;
        auto ask_name = [&] {
            name_r = gui_respond_to_next_dialog(
                [name](GtkDialog *n) { gui_dialog_set_entry(n, name); }, GTK_RESPONSE_ACCEPT,
                10000);
        };
        auto settings_r = gui_respond_to_next_dialog(
            [&](GtkDialog *) {
                if (question)
                    *question = gui_respond_to_next_dialog([&](GtkDialog *) { ask_name(); },
                                                           GTK_RESPONSE_OK, 10000);
                else
                    ask_name();
            },
            GTK_RESPONSE_ACCEPT);
        {
            hang_guard guard("a block transcode", 30000);
            instance_button_click(app_, BUTTON_PLAYLIST_TRANSCODE);
        }
        EXPECT_TRUE(settings_r->answered);
        EXPECT_TRUE(name_r && name_r->answered);
    }
};

} // namespace

/* The extension goes, the mode and encoder follow; an item without
 * duration is never sent to render and a refused render is left out, both
 * told to the operator before the shorter block is requested. */
TEST_F(PlayerTranscode, RendersTheBlockAndNamesTheDestination)
{
    block({"a", "b", "c", "d"});
    renders({"c"});
    app_->playlist.item[1].dur = 0;
    std::shared_ptr<gui_responder> question;
    run("name.mov", &question);
    ASSERT_TRUE(question && question->answered) << "the left-out items were not told";
    EXPECT_NE(question->text.find("The render of row 2 (b) was not sent: it has no duration."),
              std::string::npos)
        << question->text;
    EXPECT_NE(question->text.find(
                  "The render of row 3 (c) was refused by the server (-5: Input/output error)."),
              std::string::npos)
        << question->text;

    std::vector<sim::call> calls = render_calls();
    ASSERT_EQ(calls.size(), 3u) << "the item without duration is not rendered";
    EXPECT_EQ(calls[0].params[0].s, "a");
    EXPECT_EQ(calls[0].params[2].i, 25) << "in";
    EXPECT_EQ(calls[0].params[3].i, 74) << "out, the last frame";
    EXPECT_EQ(calls[0].params[5].members.at("VeltroxIO.mode_name").s, "1080i50");
    EXPECT_EQ(calls[1].params[0].s, "c");
    EXPECT_EQ(calls[2].params[0].s, "d");

    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].src_object, "r-a|r-d");
    EXPECT_EQ(q[0].dst_object, "name_1080i50_xdcam");
    EXPECT_EQ(q[0].factory, "mltp");
}

/* The name question's filter keeps "/" out of a typed name; a name that
 * carries a folder all the same keeps the dots of its folders. */
TEST(PlayerTranscodeName, ExtensionCutOnlyInTheFileName)
{
    const struct {
        const char *typed, *want;
    } cases[] = {
        {"name.mov", "name"},       {"name.tar.gz", "name.tar"}, {"name", "name"},
        {"a.b/name", "a.b/name"},   {"a.b/name.mxf", "a.b/name"}, {"/x.y/z.", "/x.y/z"},
    };
    for (auto &c : cases) {
        char dst[260];
        playlist_transcode_dst_name(c.typed, dst, sizeof(dst));
        EXPECT_STREQ(dst, c.want) << c.typed;
    }
}

/* Every render failing, or an empty name: nothing is submitted. */
TEST_F(PlayerTranscode, NothingRenderedOrNoNameSubmitsNothing)
{
    block({"a", "b"});
    renders({"a", "b"});
    std::shared_ptr<gui_responder> error;
    auto settings = gui_respond_to_next_dialog(
        [&](GtkDialog *) { error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000, false); },
        GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(playlist_transcode(app_), -2);
    ASSERT_TRUE(error && error->answered);
    EXPECT_TRUE(queued().empty());

    renders();
    run("");
    EXPECT_EQ(render_calls().size(), 4u);
    EXPECT_TRUE(queued().empty());
}

/* A request the transcoder refuses: the operator is told, not only the log. */
TEST_F(PlayerTranscode, ARefusedRequestIsToldToTheOperator)
{
    block({"a"});
    renders();
    sim(0).reply_with("VeltroxFileTranscoder.RequestAdd", sim::st({{"result", sim::i4(-28)}}));
    std::shared_ptr<gui_responder> name_r, error;
    auto settings = gui_respond_to_next_dialog(
        [&](GtkDialog *) {
            name_r = gui_respond_to_next_dialog(
                [&](GtkDialog *n) {
                    gui_dialog_set_entry(n, "full");
                    error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000, false);
                },
                GTK_RESPONSE_ACCEPT, 10000);
        },
        GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(playlist_transcode(app_), -28);
    ASSERT_TRUE(name_r && name_r->answered);
    ASSERT_TRUE(error && error->answered) << "no box told of the refusal";
    EXPECT_NE(error->text.find("The transcode request was refused by the server (-28"),
              std::string::npos)
        << error->text;
}
