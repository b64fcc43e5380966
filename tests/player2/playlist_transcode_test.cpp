// Block transcode: the block's items rendered on the simulated library in
// cue order, then one transcoder request over the rendered files.

#include "client/strl.h"
#include "player2/control.h"
#include "player2/playlist_transcode.h"
#include "player2/ui_buttons.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_transcode.h"
#include "common/timecode.h"
#include "tests/player2/playlist_view_fixture.h"
#include "tests/support/call_timeout.h"
#include "tests/support/hang_guard.h"
#include "tests/support/library_rows.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// playlist_transcode_order writes the block's indices in cue order and returns how many there are:
// a plain block runs from idx to stop, while a loop block wraps from stop back to start, so idx 2
// in 1..3 gives 2, 3, 1.
TEST(PlaylistTranscodeOrder, CueOrderAndTheSourceList)
{
    struct {
        int idx, start, stop, loop;
        std::vector<int> want;
    } cases[] = {
        {0, 0, 2, 0, {0, 1, 2}},
        {1, 0, 2, 0, {1, 2}},
        {2, 1, 3, 1, {2, 3, 1}}, /* a loop block from its second row */
        {3, 3, 3, 0, {3}},
    };
    for (auto &c : cases) {
        // The buffer has room for the whole block, stop - start + 1 entries, and is then cut to
        // the returned count.
        std::vector<int> order(c.stop - c.start + 1, -1);
        int n = playlist_transcode_order(c.idx, c.start, c.stop, c.loop, order.data());
        order.resize(n);
        EXPECT_EQ(order, c.want) << c.idx << " " << c.start << " " << c.stop;
    }

    // The extra byte past PLAYLIST_TRANSCODE_LIST_MAX holds the terminator, and names are joined
    // with "|".
    char list[PLAYLIST_TRANSCODE_LIST_MAX + 1] = "";
    for (const char *name : {"a", "b", "c"})
        ASSERT_EQ(playlist_transcode_list_add(list, name), 0);
    EXPECT_STREQ(list, "a|b|c");
    std::string big(PLAYLIST_TRANSCODE_LIST_MAX - 5, 'x');
    // "a|b|c" is 5 characters, so a separator and MAX - 5 more make MAX + 1, which is one too
    // many; the refusal leaves the list as it was.
    EXPECT_EQ(playlist_transcode_list_add(list, big.c_str()), -36) << "one past the limit";
    EXPECT_STREQ(list, "a|b|c");
    // One character shorter, the list ends at exactly MAX characters and is accepted.
    EXPECT_EQ(playlist_transcode_list_add(list, big.c_str() + 1), 0);
    EXPECT_EQ(strlen(list), (size_t)PLAYLIST_TRANSCODE_LIST_MAX);
}

class PlaylistTranscode : public SimTest {
protected:
    std::unique_ptr<playlist_view> v;

    // Two players are set up, and player 0's server and the library both point at the simulator,
    // which is given two folders for the destination dialog to list.
    void SetUp() override
    {
        SimTest::SetUp();
        tc_setmode(TC_PAL);
        v.reset(new playlist_view(2));
        strlcpy(v->app->players.item[0].srv.url, url(), sizeof(v->app->players.item[0].srv.url));
        strlcpy(v->app->lib.url, url(), sizeof(v->app->lib.url));
        sim().lock()->library.add_folder("/clips/sport");
        sim().lock()->library.add_folder("/promo");
    }
    // The view is destroyed and pending GUI work drained before the simulator fixture is torn
    // down.
    void TearDown() override
    {
        v.reset();
        gui_drain();
        SimTest::TearDown();
    }

    instance_t *app() { return v->get(); }

    /* Items whose media id is their position. */
    void fill(const char *types)
    {
        // Only the items this call adds get a media id, copied from their title, which is their
        // position, so render calls name rows by index.
        int first = app()->playlist.count;
        v->fill(types);
        for (int i = first; i < app()->playlist.count; i++) {
            veltroxbox_event_t *e = app()->playlist.item[i].event;
            strlcpy(e->media_id, e->title, sizeof(e->media_id));
        }
    }

    /* Renders answer "r-<media id>.mxf"; the ids in fail are refused with
     * code. */
    void renders(const strings &fail = {}, size_t name_len = 0, int code = -5)
    {
        // The first render parameter is the media id. A listed id gets a bare status with code,
        // and any other id gets result 0 and "r-<id>.mxf", padded with 'x' up to name_len: id "0"
        // with 259 gives 7 characters plus 252 x's.
        sim().handle("VeltroxLib.LibTemplateBuild", [fail, name_len, code](
                                                        sim::world &,
                                                        const std::vector<sim::value> &p) {
            for (const std::string &f : fail)
                if (p[0].s == f)
                    return sim::reply::status(code);
            std::string name = "r-" + p[0].s + ".mxf";
            if (name_len > name.size())
                name += std::string(name_len - name.size(), 'x');
            return sim::reply::ok(sim::st({{"result", sim::i4(0)}, {"value", sim::str(name)}}));
        });
    }

    // These are the media ids of every render call in the order they were made, which is what the
    // cue-order tests compare.
    strings rendered_ids()
    {
        strings out;
        for (const sim::call &c : calls("VeltroxLib.LibTemplateBuild"))
            out.push_back(c.params[0].s);
        return out;
    }

    /* One run through the Transcode block button: settings answers the
     * settings dialog (it is accepted), the name is typed, pick answers the
     * destination dialog when one is expected. */
    int run(std::function<void(GtkDialog *)> settings, const char *name,
            std::function<void(GtkDialog *)> pick = nullptr,
            gint pick_response = GTK_RESPONSE_ACCEPT)
    {
        // Each responder is armed from inside the previous dialog's callback, so the chain follows
        // the order settings, name, destination. The lambdas capture locals by reference, which
        // holds because the dialogs come up while playlist_transcode runs within this frame.
        std::shared_ptr<gui_responder> name_r, pick_r;
        auto settings_r = gui_respond_to_next_dialog([&](GtkDialog *d) {
            if (settings)
                settings(d);
            name_r = gui_respond_to_next_dialog([&](GtkDialog *n) {
                gui_dialog_set_entry(n, name);
                if (pick)
                    pick_r = gui_respond_to_next_dialog(pick, pick_response, 10000);
            }, GTK_RESPONSE_ACCEPT, 10000);
        }, GTK_RESPONSE_ACCEPT);
        int r;
        {
            hang_guard guard("a block transcode", 30000);
            r = playlist_transcode(app());
        }
        // Every armed responder must have answered; the destination dialog is checked only when
        // one was expected.
        EXPECT_TRUE(settings_r->answered);
        EXPECT_TRUE(name_r && name_r->answered);
        if (pick) {
            EXPECT_TRUE(pick_r && pick_r->answered) << "destination dialog";
        }
        return r;
    }

    std::vector<sim::transcoder_request> queued() { return sim().lock()->queues.transcodes; }

    // Selects the given folder rows in the destination dialog's tree view, and the expectation
    // fails if the selection does not succeed.
    static std::function<void(GtkDialog *)> pick(const strings &rows)
    {
        return [rows](GtkDialog *d) {
            GtkTreeView *view = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
            EXPECT_TRUE(library_rows_select(view, rows));
        };
    }
};

TEST_F(PlaylistTranscode, PlainBlockRendersEveryItemIntoOneRequest)
{
    renders();
    fill("[-]");
    v->select({0});
    run(nullptr, "promo", pick({"/clips/sport"}));
    // There is one render per item in row order, then a single request whose sources are the
    // rendered names joined by "|" and whose destination is folder, name and profile suffix.
    EXPECT_EQ(rendered_ids(), (strings{"0", "1", "2"}));
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].src_object, "r-0.mxf|r-1.mxf|r-2.mxf");
    EXPECT_EQ(q[0].factory, "mltp");
    EXPECT_EQ(q[0].profile, "1080i50/xdcam");
    EXPECT_EQ(q[0].dst_object, "/clips/sport/promo_1080i50_xdcam");
}

TEST_F(PlaylistTranscode, LoopBlockFromItsSecondRowWraps)
{
    renders();
    // The items are 0 "I", 1 "(", 2 "=" and 3 ")"; selecting 2 inside the loop block renders 2 and
    // 3, then wraps to 1.
    fill("I(=)");
    v->select({2});
    // The destination dialog is rejected, so the root "/" becomes the folder, and the slash before
    // the name doubles it.
    run(nullptr, "loop", [](GtkDialog *) {}, GTK_RESPONSE_REJECT);
    EXPECT_EQ(rendered_ids(), (strings{"2", "3", "1"}));
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].src_object, "r-2.mxf|r-3.mxf|r-1.mxf");
    EXPECT_EQ(q[0].dst_object, "//loop_1080i50_xdcam") << "a cancelled pick gives the root";
}

TEST_F(PlaylistTranscode, DestinationFolderRules)
{
    renders();
    // One transfer target is offered; choosing it in the settings skips the folder dialog.
    sim().lock()->queues.targets = {{"t1", "ftp", "Archive"}};
    fill("I");
    v->select({0});
    /* A transfer target: the root, no folder dialog. */
    run([](GtkDialog *d) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(gui_find_named(GTK_WIDGET(d), "transfer_target")), 1);
    }, "news");
    // No LibState call shows that the folder dialog, which lists the library, was never built.
    EXPECT_TRUE(calls("VeltroxLib.LibState").empty()) << "no folder dialog was made";
    /* Two folders picked: the root too. */
    run(nullptr, "two", pick({"/clips/sport", "/promo"}));
    auto q = queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].dst_object, "//news_1080i50_xdcam");
    EXPECT_EQ(q[0].transfer_target, "t1");
    EXPECT_EQ(q[1].dst_object, "//two_1080i50_xdcam");
}

/* An item whose render is refused (mark-out before mark-in) is named with
 * the server's answer before any request goes out; the operator chooses
 * whether the shorter file is requested. */
TEST_F(PlaylistTranscode, ARefusedRenderIsToldAndTheOperatorChooses)
{
    const struct {
        gint answer;
        size_t requests;
    } cases[] = {{GTK_RESPONSE_CANCEL, 0}, {GTK_RESPONSE_OK, 1}};
    // Item "1" is refused with -22 on every render. The first case cancels at the question and the
    // second accepts it.
    renders({"1"}, 0, -22);
    fill("[-]");
    v->select({0});
    for (auto &c : cases) {
        // Call records are cleared so each case counts only its own renders and requests.
        sim().clear_calls();
        std::shared_ptr<gui_responder> question, name_r, pick_r;
        size_t requests_at_question = 99;
        auto settings = gui_respond_to_next_dialog([&](GtkDialog *) {
            question = gui_respond_to_next_dialog([&](GtkDialog *) {
                // This is taken while the question is up, so a request sent earlier would show
                // here.
                requests_at_question = calls("VeltroxFileTranscoder.RequestAdd").size();
                if (c.answer == GTK_RESPONSE_OK)
                    name_r = gui_respond_to_next_dialog([&](GtkDialog *n) {
                        gui_dialog_set_entry(n, "part");
                        pick_r = gui_respond_to_next_dialog(pick({"/promo"}), GTK_RESPONSE_ACCEPT,
                                                            10000);
                    }, GTK_RESPONSE_ACCEPT, 10000);
            }, c.answer, 10000);
        }, GTK_RESPONSE_ACCEPT);
        int r;
        {
            hang_guard guard("a block transcode", 30000);
            r = playlist_transcode(app());
        }
        ASSERT_TRUE(question && question->answered) << "the operator was not asked";
        EXPECT_EQ(requests_at_question, 0u) << "a request went out before the question";
        // Rows are numbered from 1 with the media id in parentheses, followed by the server's code
        // and its text.
        EXPECT_NE(question->text.find("row 2 (1) was refused by the server (-22: Invalid argument)"),
                  std::string::npos)
            << question->text;
        EXPECT_EQ(rendered_ids(), (strings{"0", "1", "2"}));
        EXPECT_EQ(queued().size(), c.requests) << "answer " << c.answer;
        if (c.answer == GTK_RESPONSE_CANCEL) {
            EXPECT_EQ(r, 0);
            EXPECT_FALSE(name_r) << "no name asked after Cancel";
        } else {
            EXPECT_TRUE(name_r && name_r->answered && pick_r && pick_r->answered);
            ASSERT_EQ(queued().size(), 1u);
            // When accepted, the request goes out with the refused render left out of the sources.
            EXPECT_EQ(queued()[0].src_object, "r-0.mxf|r-2.mxf");
            EXPECT_EQ(queued()[0].dst_object, "/promo/part_1080i50_xdcam");
        }
    }
}

TEST_F(PlaylistTranscode, AllFailingSendsNothingAndNamesEachItem)
{
    // Every item is refused, so the run returns -2 and shows an error box instead of asking for a
    // name.
    renders({"0", "1", "2"});
    fill("[-]");
    v->select({0});
    std::shared_ptr<gui_responder> error;
    auto settings = gui_respond_to_next_dialog([&](GtkDialog *) {
        error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000, false);
    }, GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(playlist_transcode(app()), -2);
    ASSERT_TRUE(error && error->answered);
    EXPECT_NE(error->text.find("nothing was sent"), std::string::npos) << error->text;
    // Each row is listed with the code the handler returned, which is -5 by default.
    for (const char *row : {"row 1 (0)", "row 2 (1)", "row 3 (2)"})
        EXPECT_NE(error->text.find(std::string(row) + " was refused by the server (-5"),
                  std::string::npos)
            << error->text;
    EXPECT_TRUE(queued().empty());
}

/* A render without an answer ends the run: the silent server is asked
 * nothing more, and the operator reads that its outcome is unknown. */
TEST_F(PlaylistTranscode, AnUnansweredRenderEndsTheRunWithNoRequest)
{
    renders();
    fill("[-]");
    v->select({0});
    // Calls time out quickly here, and the first render goes unanswered.
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    sim().hang_after("VeltroxLib.LibTemplateBuild");
    std::shared_ptr<gui_responder> error;
    auto settings = gui_respond_to_next_dialog([&](GtkDialog *) {
        error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000), false);
    }, GTK_RESPONSE_ACCEPT);
    EXPECT_LT(playlist_transcode(app()), 0);
    ASSERT_TRUE(error && error->answered);
    EXPECT_NE(error->text.find("The server did not answer the render of row 1 (0)"),
              std::string::npos)
        << error->text;
    // Rows never rendered are named as not sent, and nothing is called refused, since the server
    // gave no answer.
    EXPECT_NE(error->text.find("row 2 (1) was not sent"), std::string::npos) << error->text;
    EXPECT_EQ(error->text.find("refused"), std::string::npos) << error->text;
    // Only the first render was tried, and no transcode request followed it.
    EXPECT_EQ(rendered_ids(), strings{"0"});
    EXPECT_TRUE(calls("VeltroxFileTranscoder.RequestAdd").empty());
}

/* A refused request is told with the server's answer; one whose answer is
 * lost (the server queued it) is told as of unknown outcome, with where to
 * look, never as failed: a resubmit would transcode the block twice. */
TEST_F(PlaylistTranscode, ARefusedOrUnansweredRequestIsToldAsWhatItIs)
{
    const struct {
        bool lost;
        const char *told, *not_told;
        size_t queued;
    } cases[] = {
        {false, "The transcode request was refused by the server (-28: No space left on device).",
         "did not answer", 0},
        {true,
         "The server did not answer the transcode request: it may have been carried out all the "
         "same.",
         "failed", 1},
    };
    fill("I");
    v->select({0});
    for (auto &c : cases) {
        // Overrides from the previous case are dropped, and the render handler is installed again
        // before this case sets how the request is answered.
        sim().clear_overrides();
        renders();
        std::optional<call_timeout_scope> quick;
        if (c.lost) {
            quick.emplace(TEST_HANG_CALL_TIMEOUT_MS);
            // The request gets no answer, yet the simulator still queues it, which is why one
            // transcode is expected in this case.
            sim().hang_after("VeltroxFileTranscoder.RequestAdd");
        } else {
            // A result of -28 refuses the request, which is shown as "No space left on device".
            sim().reply_with("VeltroxFileTranscoder.RequestAdd", sim::st({{"result", sim::i4(-28)}}));
        }
        std::shared_ptr<gui_responder> error;
        // The destination dialog is rejected, giving the root, and its responder arms the one for
        // the error box that follows.
        int r = run(nullptr, "full", [&](GtkDialog *) {
            error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000), false);
        }, GTK_RESPONSE_REJECT);
        EXPECT_LT(r, 0);
        ASSERT_TRUE(error && error->answered) << "no box told of it";
        EXPECT_NE(error->text.find(c.told), std::string::npos) << error->text;
        EXPECT_EQ(error->text.find(c.not_told), std::string::npos) << error->text;
        if (c.lost) {
            // An unknown outcome also points the operator at the transcoder list.
            EXPECT_NE(error->text.find("transcoder list"), std::string::npos) << error->text;
        }
        EXPECT_EQ(queued().size(), c.queued);
    }
}

TEST_F(PlaylistTranscode, OverLongSourceListIsRefusedNotCut)
{
    /* A rendered name holds up to 259 characters: 17 of them pass 4095. */
    renders({}, 259);
    // '[' plus fifteen '-' plus ']' makes 17 items, and 17 × 259 plus 16 separators is 4419
    // characters, so the run returns -36 rather than sending a cut list.
    fill("[---------------]");
    v->select({0});
    std::shared_ptr<gui_responder> error;
    auto settings = gui_respond_to_next_dialog([&](GtkDialog *) {
        error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000, false);
    }, GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(playlist_transcode(app()), -36);
    ASSERT_TRUE(error && error->answered);
    EXPECT_TRUE(queued().empty());
}

TEST_F(PlaylistTranscode, CancelsAndNoBlockSendNothing)
{
    renders();
    // A block with no closing "]" cannot be transcoded: the run returns -2 and nothing is
    // rendered.
    fill("[-");
    v->select({0});
    EXPECT_EQ(playlist_transcode(app()), -2) << "an unterminated block";
    EXPECT_TRUE(rendered_ids().empty());

    // Items 2 "]" and 3 "I" are added, so row 3 is a single item.
    fill("]I");
    v->select({3});
    // Rejecting the settings dialog returns 0 before anything is rendered.
    gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_REJECT);
    EXPECT_EQ(playlist_transcode(app()), 0) << "settings cancelled";
    EXPECT_TRUE(rendered_ids().empty());

    // Renders happen before the name is asked, so item 3 is rendered, but an empty name sends no
    // request.
    run(nullptr, ""); /* an empty name */
    EXPECT_EQ(rendered_ids(), strings{"3"});
    EXPECT_TRUE(queued().empty());
}

TEST_F(PlaylistTranscode, RowsDeletedDuringTheRunStillRenderFromHeldEvents)
{
    renders();
    fill("[-]");
    v->select({0});
    // Every row is deleted while the settings dialog is open, yet all three still render, because
    // the run works from the events it already holds.
    run([&](GtkDialog *) {
        /* While the dialog is up the operator empties the playlist. */
        int all[] = {0, 1, 2};
        playlist_model_delete(app(), all, 3);
        ui_playlist_draw(app());
    }, "held", pick({"/promo"}));
    EXPECT_EQ(app()->playlist.count, 0);
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].src_object, "r-0.mxf|r-1.mxf|r-2.mxf");
}

TEST_F(PlaylistTranscode, ModeNameIsTheLastPairOfARender)
{
    fill("I");
    veltroxbox_event_t *e = app()->playlist.item[0].event;
    veltroxbox_event_add_meta(&e, "k", "v");
    strlcpy(e->ar, "16:9", sizeof(e->ar));
    cue_pairs_t p;
    // The mode name is appended after the event's metadata and clip pairs, so it comes last among
    // the keys.
    cue_pairs_build(app(), "template_build", e, 0, 1, &e, "1080i50", &p);
    strings keys(p.keys, p.keys + cue_pairs_count(&p));
    EXPECT_EQ(keys, (strings{"current.meta.k", "current.clip.ar", "VeltroxIO.mode_name"}));
    EXPECT_STREQ(p.values[2], "1080i50");
    cue_pairs_release(&p);

    cue_pairs_build(app(), "template_build", e, 0, 1, &e, "", &p);
    EXPECT_EQ(cue_pairs_count(&p), 2) << "no mode, no pair";
    cue_pairs_release(&p);

    char dst[260] = "";
    // template_build sends the media id as the first parameter and the pairs as a struct in the
    // sixth, mode name included.
    EXPECT_EQ(template_build(app(), e, 0, 1, &e, dst, "1080i50"), 0);
    EXPECT_STREQ(dst, "render-1.mxf");
    auto params = params_of("VeltroxLib.LibTemplateBuild");
    EXPECT_EQ(params[0].s, "0");
    EXPECT_EQ(params[5].members.at("VeltroxIO.mode_name").s, "1080i50");
}

TEST_F(PlaylistTranscode, TheToolbarButtonRunsIt)
{
    renders();
    fill("I");
    v->select({0});
    // Rejecting the settings dialog ends the run. Only its title is checked, to show that the
    // button reached the transcode.
    auto settings = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_REJECT);
    instance_button_click(app(), BUTTON_PLAYLIST_TRANSCODE);
    EXPECT_TRUE(settings->answered);
    EXPECT_EQ(settings->title, "Transcode settings");
}

} // namespace
