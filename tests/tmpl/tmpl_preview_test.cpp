/* The live preview: the channel's one item rebuilt from the open pages and
 * the metadata pane, the timeline laid out for the selected layer, the
 * read-outs driven by the channel's status and the transport buttons; all on
 * Xvfb against the simulator's channel. */

#include "tmpl/preview_item.h"
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_op_metas.h"
#include "tmpl/tmpl_ui_key.h"

#include "common/timecode.h"
#include "common/timeline_subclip.h"
#include "tests/support/stderr_capture.h"
#include "tests/tmpl/tmpl_window_fixture.h"

#include <limits.h>

#include <fstream>
#include <functional>
#include <map>

namespace {

class TmplPreviewTest : public TmplWindowTest {
protected:
    /* A 250-frame preview clip. */
    void start_preview(bool with_io = true)
    {
        start(with_io, {"--media-id=preview clip", "--media-dur=00:00:10:00"});
    }

    sim::clip head()
    {
        auto w = sim().lock();
        return w->channel.playlist.empty() ? sim::clip() : w->channel.playlist[0];
    }
    int items() { return sim().lock()->channel.count(); }

    TimelineSubclip *timeline() { return TIMELINE_SUBCLIP(app_->ui[UI_TIMELINE]); }
    std::string readout(int id) { return gtk_entry_get_text(GTK_ENTRY(app_->ui[id])); }

    /* The channel's position and speed as the next polls will report them. */
    void channel_at(int pos, double speed = 0)
    {
        auto w = sim().lock();
        w->channel.pos = pos;
        w->channel.speed = speed;
    }

    bool polled(size_t more)
    {
        size_t n = sim().calls("VeltroxIO.GetStatus").size() + more;
        return gui_pump_until([&] { return sim().calls("VeltroxIO.GetStatus").size() >= n; },
                              5000);
    }

    std::vector<sim::value> last_params(const std::string &method)
    {
        std::vector<sim::call> all = sim().calls(method);
        return all.empty() ? std::vector<sim::value>() : all.back().params;
    }
};

const std::string layer_a = "comment: a\nin: 50\nout: -50\ntext: A\n" + std::string(keys) +
                            "key: 20 0/0:100%x100%:100\nkey: -30 0/0:100%x100%:100\n";

TEST_F(TmplPreviewTest, TheChannelCarriesTheOpenTemplatesInTabOrder)
{
    add_template("first", {layer_a});
    add_template("second", {});
    std::ofstream(metalist_) << "channel\tNews 24\n";
    start_preview();

    /* Prepared at start-up: the bare clip, before the metadata file is read. */
    sim::clip bare = head();
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(bare.name, "preview clip");
    EXPECT_EQ(bare.dur, 251); /* 0 to D */
    EXPECT_TRUE(bare.assets.empty());
    EXPECT_EQ(bare.vars, (std::map<std::string, std::string>{{"current.clip.ar", "*"}}));

    channel_at(42);
    ASSERT_NE(open("first"), nullptr);
    EXPECT_EQ(head().assets, std::vector<std::string>({"first"}));
    EXPECT_EQ(head().vars, (std::map<std::string, std::string>{{"current.clip.ar", "*"},
                                                               {"channel", "News 24"}}));
    EXPECT_EQ(items(), 1); /* the older item removed */
    EXPECT_EQ(sim().lock()->channel.pos, 42); /* where the operator was */

    ASSERT_NE(open("second"), nullptr);
    EXPECT_EQ(head().assets, std::vector<std::string>({"first", "second"}));
    GtkNotebook *notebook = GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]);
    gtk_notebook_reorder_child(notebook, gtk_notebook_get_nth_page(notebook, 1), 0);
    EXPECT_EQ(head().assets, std::vector<std::string>({"second", "first"}));
    EXPECT_EQ(items(), 1);

    /* Closing every page leaves the bare clip and an empty timeline. */
    for (int pages = 2; pages > 0; pages--) {
        GtkWidget *tab = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, 0));
        gui_click(gui_find_widget(tab, GTK_TYPE_BUTTON));
        ASSERT_TRUE(gui_pump_until([&] { return gtk_notebook_get_n_pages(notebook) < pages; },
                                   5000));
    }
    EXPECT_TRUE(head().assets.empty());
    EXPECT_EQ(head().vars.count("channel"), 1u);
    EXPECT_EQ(items(), 1);
    EXPECT_NE(timeline()->f_preview, 0);
    EXPECT_EQ(timeline()->keyframes.cnt, 0);
}

TEST_F(TmplPreviewTest, TheTimelineShowsTheSelectedLayerAndItsKeyframes)
{
    add_template("first", {layer_a, std::string("comment: b\n") + keys});
    start_preview();
    EXPECT_FLOAT_EQ(timeline()->length, 10.0f);
    tmpl_ctx_t *ctx = open("first");
    ASSERT_NE(ctx, nullptr);

    /* IN 50, OUT 200; markers start, end, IN+20, OUT-30. */
    EXPECT_EQ(timeline()->f_preview, 0);
    EXPECT_FLOAT_EQ(timeline()->mark_in, 2.0f);
    EXPECT_FLOAT_EQ(timeline()->mark_out, 8.0f);
    ASSERT_EQ(timeline()->keyframes.cnt, 4);
    const float at[] = {2.0f, 8.0f, 2.8f, 6.8f};
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(timeline()->keyframes.pos[k], at[k]) << k;
        EXPECT_EQ(timeline()->keyframes.flag[k], k == 0 ? 1 : 0) << k;
        EXPECT_EQ(GPOINTER_TO_INT(timeline()->keyframes.data[k]), k);
    }

    /* A marker picked on the timeline becomes the edited keyframe... */
    g_signal_emit_by_name(timeline(), "timeline_subclip_signal_key_selected1",
                          GINT_TO_POINTER(3));
    EXPECT_EQ(ctx->current_keyframe, 3);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ctx->ui[UI_KEY_POS_VAL])), "-30");
    EXPECT_EQ(timeline()->keyframes.flag[3], 1);
    EXPECT_EQ(timeline()->keyframes.flag[0], 0);
    /* ...and a double click seeks the channel to it. */
    g_signal_emit_by_name(timeline(), "timeline_subclip_signal_key_selected2",
                          GINT_TO_POINTER(3));
    std::vector<sim::value> seek = last_params("VeltroxIO.PlaylistSeekTo");
    ASSERT_EQ(seek.size(), 2u);
    EXPECT_EQ(seek[1], sim::i4(170));

    /* Dragging the position pauses and seeks. */
    size_t pauses = sim().calls("VeltroxIO.Pause").size();
    g_signal_emit_by_name(timeline(), "timeline_subclip_signal_pos_modified", 2.0f);
    EXPECT_EQ(sim().calls("VeltroxIO.Pause").size(), pauses + 1);
    EXPECT_EQ(last_params("VeltroxIO.PlaylistSeek"), std::vector<sim::value>({sim::i4(50)}));

    /* Another layer lays out again without re-inserting. */
    size_t inserts = sim().calls("VeltroxIO.PlaylistInsertTemplate").size();
    select_row(ctx->ui[UI_LAYER_LIST], 1);
    EXPECT_EQ(timeline()->keyframes.cnt, 2);
    EXPECT_FLOAT_EQ(timeline()->mark_in, 0.0f);
    EXPECT_EQ(sim().calls("VeltroxIO.PlaylistInsertTemplate").size(), inserts);
}

TEST_F(TmplPreviewTest, ReadoutsFollowTheStatusOnlyWhenItMoves)
{
    add_template("first", {layer_a});
    start_preview();
    ASSERT_NE(open("first"), nullptr);

    channel_at(100);
    ASSERT_TRUE(gui_pump_until([&] { return readout(UI_TIMELINE_POS_BEG) == "100"; }, 5000));
    EXPECT_EQ(readout(UI_TIMELINE_POS_CURR), "00:00:04:00");
    EXPECT_EQ(readout(UI_TIMELINE_POS_END), "-150");
    EXPECT_EQ(readout(UI_TIMELINE_POS_IN), "50");
    EXPECT_EQ(readout(UI_TIMELINE_POS_OUT), "-100");
    EXPECT_FLOAT_EQ(timeline()->pos, 4.0f);

    /* The same position and speed: the read-outs are not written again. */
    gtk_entry_set_text(GTK_ENTRY(app_->ui[UI_TIMELINE_POS_BEG]), "untouched");
    ASSERT_TRUE(polled(3));
    EXPECT_EQ(readout(UI_TIMELINE_POS_BEG), "untouched");

    /* A new speed at the same position redraws. */
    channel_at(100, 2);
    EXPECT_TRUE(gui_pump_until([&] { return readout(UI_TIMELINE_POS_BEG) == "100"; }, 5000));

    /* Outside the layer the IN and OUT read-outs are empty. */
    channel_at(220);
    ASSERT_TRUE(gui_pump_until([&] { return readout(UI_TIMELINE_POS_BEG) == "220"; }, 5000));
    EXPECT_EQ(readout(UI_TIMELINE_POS_IN), "");
    EXPECT_EQ(readout(UI_TIMELINE_POS_OUT), "");
}

TEST_F(TmplPreviewTest, TransportButtonsSeekPlayAndActOnThePage)
{
    add_template("first", {layer_a});
    start_preview();

    /* Without a page the mark buttons do nothing. */
    size_t stores = sim().calls("VeltroxLib.LibTemplateSet").size();
    gui_click(app_->ui[UI_BTN_TIMELINE_MARKIN]);
    EXPECT_EQ(sim().calls("VeltroxLib.LibTemplateSet").size(), stores);

    tmpl_ctx_t *ctx = open("first");
    ASSERT_NE(ctx, nullptr);
    const struct {
        int button;
        int seek; /* to, sent as computed */
    } seeks[] = {{UI_BTN_TIMELINE_ONE_SEC_MINUS, -15},
                 {UI_BTN_TIMELINE_ONE_SEC_PLUS, 35},
                 {UI_BTN_TIMELINE_STEP_BACK, 9},
                 {UI_BTN_TIMELINE_STEP_FORWARD, 11}};
    for (const auto &c : seeks) {
        at_position(10); /* a seek moves it */
        gui_click(app_->ui[c.button]);
        EXPECT_EQ(last_params("VeltroxIO.PlaylistSeek"), std::vector<sim::value>({sim::i4(c.seek)}))
            << c.button;
    }

    size_t plays = sim().calls("VeltroxIO.Play").size();
    gui_click(app_->ui[UI_BTN_TIMELINE_PLAY]);
    EXPECT_EQ(sim().calls("VeltroxIO.Play").size(), plays + 1);
    size_t pauses = sim().calls("VeltroxIO.Pause").size();
    gui_click(app_->ui[UI_BTN_TIMELINE_PAUSE]);
    EXPECT_EQ(sim().calls("VeltroxIO.Pause").size(), pauses + 1);

    /* The marks act as the page's IN and OUT buttons. */
    at_position(60);
    gui_click(app_->ui[UI_BTN_TIMELINE_MARKIN]);
    EXPECT_EQ(ctx->runtime->layers[0]->in, 60);
    EXPECT_NE(sim().lock()->templates.store["first"].layers.at(0).find("\nin: 60\n"),
              std::string::npos);
    EXPECT_FLOAT_EQ(timeline()->mark_in, 2.4f);
    gui_click(app_->ui[UI_BTN_TIMELINE_GOTO_MARKOUT]);
    EXPECT_EQ(last_params("VeltroxIO.PlaylistSeekTo"),
              std::vector<sim::value>({sim::i4(0), sim::i4(200)}));
}

TEST_F(TmplPreviewTest, RemovalStopsAtThePlaylistCount)
{
    start_preview();
    {
        /* Three older preview items of this run behind the current one. */
        auto w = sim().lock();
        for (int i = 0; i < 3; i++) {
            sim::clip older;
            older.cookie = std::string(app_->preview_run) + "/" + std::to_string(900 + i);
            w->channel.insert(w->channel.count(), older);
        }
    }
    int before = items(); /* 4 */
    /* A server that answers every removal and removes nothing. */
    sim().reply_with("VeltroxIO.PlaylistRemove", sim::st({{"result", sim::i4(0)}}));
    sim().clear_calls();
    EXPECT_EQ(timeline_ui_reinsert(app_), 0);
    /* The new item makes before + 1 listed: one try more than those. */
    EXPECT_EQ(sim().calls("VeltroxIO.PlaylistRemove").size(), (size_t)before + 2);
}

/* The clean-up after an insertion removes this run's older preview items
 * and leaves every other item, another client's or an earlier run's. */
TEST_F(TmplPreviewTest, OnlyThisRunsOlderPreviewItemsAreRemoved)
{
    add_template("first", {layer_a});
    start_preview();
    {
        auto w = sim().lock();
        for (const char *cookie : {"other-client", "VeltroxTmplUI-0000000000000001/1", ""}) {
            sim::clip other;
            other.name = "/media/other.mxf";
            other.cookie = cookie;
            w->channel.insert(w->channel.count(), other);
        }
    }
    ASSERT_NE(open("first"), nullptr);
    std::vector<std::string> cookies;
    for (const sim::clip &c : sim().lock()->channel.playlist)
        cookies.push_back(c.cookie);
    ASSERT_EQ(cookies.size(), 4u) << ::testing::PrintToString(cookies);
    EXPECT_TRUE(preview_item_is_own(app_, cookies[0].c_str()));
    EXPECT_EQ(head().assets, std::vector<std::string>({"first"}));
    EXPECT_EQ(std::vector<std::string>(cookies.begin() + 1, cookies.end()),
              (std::vector<std::string>{"other-client", "VeltroxTmplUI-0000000000000001/1", ""}));
}

TEST_F(TmplPreviewTest, MoreThan260PagesSendTheFirst260)
{
    start_preview();
    GtkNotebook *notebook = GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]);
    /* Bare pages carrying only a template record, added without the
     * notebook's handlers: one insertion is made at the end. */
    g_signal_handlers_block_by_func(notebook, (gpointer)tmpl_op_added_page, app_);
    g_signal_handlers_block_by_func(notebook, (gpointer)tmpl_op_switch_page, app_);
    for (int i = 0; i < 261; i++) {
        tmpl_ctx_t *ctx = new tmpl_ctx_t();
        ctx->runtime = veltrox_lib_tmpl_template_create(("t" + std::to_string(i)).c_str(), NULL);
        GtkWidget *page = gtk_label_new(NULL);
        g_object_set_data_full(G_OBJECT(page), "ctx", ctx, [](gpointer data) {
            tmpl_ctx_t *c = static_cast<tmpl_ctx_t *>(data);
            veltrox_lib_tmpl_template_release(&c->runtime);
            delete c;
        });
        gtk_notebook_append_page(notebook, page, NULL);
    }
    g_signal_handlers_unblock_by_func(notebook, (gpointer)tmpl_op_added_page, app_);
    g_signal_handlers_unblock_by_func(notebook, (gpointer)tmpl_op_switch_page, app_);

    timeline_ui_reinsert(app_);
    std::vector<std::string> assets = head().assets;
    ASSERT_EQ(assets.size(), 260u);
    EXPECT_EQ(assets.front(), "t0");
    EXPECT_EQ(assets.back(), "t259");
}

TEST_F(TmplPreviewTest, WithoutADurationTheTimelineIsEmpty)
{
    start(false);
    EXPECT_EQ(timeline()->length, 0.0f);
    EXPECT_EQ(readout(UI_TIMELINE_POS_BEG), ""); /* no status thread */
}

TEST_F(TmplPreviewTest, AFailedOpenStillRebuildsTheChannelItem)
{
    add_template("first", {layer_a});
    start_preview();
    ASSERT_NE(open("first"), nullptr);
    GtkNotebook *notebook = GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]);

    sim().fault("VeltroxLib.LibTemplateGet", 1, "down");
    /* Meanwhile the channel lost its item. */
    sim().lock()->channel.playlist.clear();
    select_template("first");
    auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    gui_send_key(list(), GDK_Return);
    ASSERT_TRUE(gui_responder_wait(box));
    EXPECT_NE(box->text.find("Error happens during template opening"), std::string::npos) << box->text;
    ASSERT_TRUE(gui_pump_until([&] { return items() == 1; }, 5000));
    EXPECT_EQ(gtk_notebook_get_n_pages(notebook), 1);
    EXPECT_EQ(head().assets, std::vector<std::string>({"first"}));
}

TEST_F(TmplPreviewTest, PagesGoneWithTheWindowAreNotReinserted)
{
    add_template("first", {layer_a});
    add_template("second", {});
    start_preview();
    ASSERT_NE(open("first"), nullptr);
    ASSERT_NE(open("second"), nullptr);
    size_t inserts = sim().calls("VeltroxIO.PlaylistInsertTemplate").size();
    EXPECT_EQ(head().assets, std::vector<std::string>({"first", "second"}));
    gui_close_main_window(window());
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_EQ(sim().calls("VeltroxIO.PlaylistInsertTemplate").size(), inserts);
    /* The close took the preview item off, and put no emptier one there. */
    EXPECT_EQ(items(), 0);
}

/* A metadata list file holding a value that is not UTF-8: the pair is
 * named at start and never reaches the pane or the channel; the other pairs
 * go on being inserted, and once the pair is typed again as UTF-8 the next
 * re-insertion carries it. */
TEST_F(TmplPreviewTest, ALatin1MetadataValueIsNamedAtStartAndNeverSent)
{
    add_template("first", {layer_a});
    std::ofstream(metalist_) << "channel\tNews 24\n"
                             << "city\tK\xf6ln\n";
    auto report = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    start_preview();
    ASSERT_TRUE(gui_responder_wait(report));
    EXPECT_NE(report->text.find("1 skipped, not valid UTF-8 (a character cut short?): line 2\n"),
              std::string::npos)
        << report->text;

    EXPECT_EQ(timeline_ui_reinsert(app_), 0);
    ASSERT_TRUE(gui_pump_until([&] { return items() == 1 && head().vars.count("channel"); }, 5000));
    EXPECT_EQ(head().vars.count("city"), 0u);

    GtkTreeModel *pane =
        gtk_tree_view_get_model(GTK_TREE_VIEW(app_->ui[UI_TMPL_METALIST]));
    GtkTreeIter it;
    gtk_list_store_append(GTK_LIST_STORE(pane), &it);
    gtk_list_store_set(GTK_LIST_STORE(pane), &it, TMPL_METAS_COLUMN_NAME, "city",
                       TMPL_METAS_COLUMN_VALUE, "K\xc3\xb6ln", -1);
    ASSERT_NE(open("first"), nullptr);
    EXPECT_EQ(head().assets, std::vector<std::string>({"first"}));
    EXPECT_EQ(head().vars.at("city"), "K\xc3\xb6ln");
    EXPECT_EQ(items(), 1);
}

/* Status numbers at the ends of int: the re-insertion and the read-outs
 * hold them without overflow (the sanitizer build stops on one). */
TEST_F(TmplPreviewTest, StatusNumbersAtTheEndsOfIntAreHeld)
{
    add_template("first", {layer_a});
    start_preview();
    ASSERT_NE(open("first"), nullptr);
    for (int n : {INT_MAX, INT_MIN}) {
        SCOPED_TRACE(n);
        for (const char *member : {"playlist_count", "clip_pos", "playlist_pos", "playlist_dur",
                                   "clip_dur", "clip_idx"})
            sim().set_member("VeltroxIO.GetStatus", member, sim::i4(n));
        ASSERT_TRUE(gui_pump_until(
            [&] { return readout(UI_TIMELINE_POS_BEG) == std::to_string(n); }, 5000));
        EXPECT_EQ(readout(UI_TIMELINE_POS_END), n == INT_MAX ? "2147483397" : "-2147483648");

        sim().clear_calls();
        EXPECT_EQ(timeline_ui_reinsert(app_), 0);
        EXPECT_EQ(last_params("VeltroxIO.PlaylistSeekTo"),
                  std::vector<sim::value>({sim::i4(0), sim::i4(n)}));
        /* The old item goes, found in the channel's list whatever count
         * the status gives. */
        EXPECT_EQ(sim().calls("VeltroxIO.PlaylistRemove").size(), 1u);
        EXPECT_EQ(items(), 1);
    }
}

} // namespace

/* A stop or pause the preview channel refuses is not taken as done: the
 * operator is told with its answer, and what depended on it is not sent. */
TEST_F(TmplPreviewTest, RefusedStopOrPauseIsToldAndEndsItsStep)
{
    const struct {
        const char *what;
        const char *method;
        std::function<void()> act;
        std::vector<const char *> not_sent; /* the steps after it, left out */
    } cases[] = {
        {"stop at start", "VeltroxIO.Stop", [&] { start_preview(); },
         {"VeltroxIO.CuePlay", "VeltroxIO.PlaylistInsertTemplate"}},
        {"pause button", "VeltroxIO.Pause", [&] { gui_click(app_->ui[UI_BTN_TIMELINE_PAUSE]); }, {}},
        {"timeline drag", "VeltroxIO.Pause",
         [&] {
             g_signal_emit_by_name(app_->ui[UI_TIMELINE], "timeline_subclip_signal_pos_modified",
                                   (gfloat)2.0);
         },
         {"VeltroxIO.PlaylistSeek"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().clear_overrides();
        sim().reply_with(c.method, sim::st({{"result", sim::i4(-5)}}));
        sim().clear_calls();
        auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000);
        c.act();
        ASSERT_TRUE(gui_responder_wait(box, 10000));
        EXPECT_EQ(box->title, "PREVIEW");
        std::string told = std::string("The ") + (c.method[10] == 'S' ? "stop" : "pause") +
                           " of the preview channel was refused by the server (-5";
        EXPECT_NE(box->text.find(told), std::string::npos) << box->text;
        EXPECT_EQ(sim().calls(c.method).size(), 1u);
        for (const char *m : c.not_sent)
            EXPECT_TRUE(sim().calls(m).empty()) << m;
    }
}
