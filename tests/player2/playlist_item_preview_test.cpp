#include "player2/playlist_preview.h"

#include "client/strl.h"
#include "common/subclip/subclip_dialog_priv.h"
#include "common/timecode.h"
#include "player2/control.h"
#include "player2/ui_buttons.h"
#include "tests/player2/playlist_input_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char clip[] = "/clips/news.mxf";

/* A playlist of one clip item whose preview channel is the simulator. */
struct preview_playlist : playlist_input {
    explicit preview_playlist(bool with_preview = true)
    {
        tc_setmode(TC_PAL);
        sim.lock()->library.add_item(clip, 10);
        fill("I");
        veltroxbox_event_t *e = app->playlist.item[0].event;
        strlcpy(e->media_id, clip, sizeof(e->media_id));
        strlcpy(e->mark_in, "00:00:01:00", sizeof(e->mark_in));
        strlcpy(e->mark_out, "00:00:02:00", sizeof(e->mark_out));
        ui_playlist_draw(get());
        if (!with_preview)
            return;
        srv_t &srv = app->preview.srv;
        strlcpy(srv.host, sim.hostport().c_str(), sizeof(srv.host));
        strlcpy(srv.url, sim.url().c_str(), sizeof(srv.url));
        srv_init(&srv);
        srv_run(&srv);
        running = true;
    }
    ~preview_playlist()
    {
        if (running) {
            srv_stop(&app->preview.srv);
            srv_release(&app->preview.srv);
        }
    }

    veltroxbox_event_t *event() { return app->playlist.item[0].event; }

    /* The channel's commands in order, without the status polls. */
    std::vector<std::string> commands()
    {
        std::vector<std::string> out;
        for (const sim::call &c : sim.calls())
            if (c.method.rfind("VeltroxIO.", 0) == 0 && c.method != "VeltroxIO.GetStatus" &&
                c.method != "VeltroxIO.LibBasenameItem")
                out.push_back(c.method.substr(10));
        return out;
    }

    bool running = false;
};

/* Runs act in the editor once it shows, then answers it. */
std::shared_ptr<gui_responder> in_editor(std::function<void(subclip_dialog_t *)> act,
                                         gint response)
{
    return gui_respond_to_next_dialog(
        [act](GtkDialog *d) {
            subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
            ASSERT_NE(dlg, nullptr);
            act(dlg);
        },
        response, 8000);
}

bool wait_pos(subclip_dialog_t *dlg, int pos)
{
    return gui_pump_until(
        [dlg, pos] {
            std::lock_guard<std::mutex> g(dlg->status_lock);
            return dlg->status_here && dlg->status.clip_pos == pos;
        },
        3000);
}

} // namespace

/* The Preview button trims: the item is cued alone, the editor cues its
 * file, and a saved mark-in lands in the item's marks. */
TEST(PlaylistItemPreview, TrimWritesTheMarksBack)
{
    preview_playlist v;
    v.focus_select(0);
    v.app->buttons[BUTTON_PLAYLIST_ITEM_PREVIEW] = gtk_button_new();
    g_object_ref_sink(v.app->buttons[BUTTON_PLAYLIST_ITEM_PREVIEW]);
    auto editor = in_editor(
        [&](subclip_dialog_t *dlg) {
            EXPECT_EQ(dlg->f_ro, SUBCLIP_EDIT);
            EXPECT_EQ(dlg->subclip->mark_in, 25);
            EXPECT_EQ(dlg->subclip->duration, 26);
            v.sim.lock()->channel.pos = 30;
            ASSERT_TRUE(wait_pos(dlg, 30));
            gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_i);
        },
        GTK_RESPONSE_ACCEPT);
    instance_button_click(v.get(), BUTTON_PLAYLIST_ITEM_PREVIEW);
    g_object_unref(v.app->buttons[BUTTON_PLAYLIST_ITEM_PREVIEW]);
    EXPECT_TRUE(editor->answered);
    EXPECT_STREQ(v.event()->mark_in, "00:00:01:05");
    EXPECT_STREQ(v.event()->duration, "00:00:00:21");
    EXPECT_STREQ(v.event()->mark_out, "00:00:02:00");
    /* Each clip is sought by its index and taken off again: the editor's
     * at its close, the item after it. */
    std::vector<std::string> want = {
        "Stop",           "CuePlay",        "Pause",          "PlaylistInsertTemplate",
        "PlaylistItems",  "PlaylistSeekTo", "Stop",           "CuePlayWithData",
        "Pause",          "PlaylistAppend", "PlaylistItems",  "PlaylistSeekTo",
        "Stop",           "PlaylistItems",  "PlaylistRemove", "PlaylistItems",
        "PlaylistItems",  "PlaylistRemove", "PlaylistItems"};
    EXPECT_EQ(v.commands(), want);
    EXPECT_TRUE(v.sim.lock()->channel.playlist.empty());
}

/* BackSpace views the item as cued, and the view's close takes it off. */
TEST(PlaylistItemPreview, BackSpaceOpensReadOnly)
{
    preview_playlist v;
    v.focus_select(0);
    auto editor = in_editor(
        [&](subclip_dialog_t *dlg) {
            EXPECT_EQ(dlg->f_ro, SUBCLIP_VIEW_CUED);
            EXPECT_EQ(dlg->entries[ENTRY_MARK_IN], nullptr);
            EXPECT_EQ(dlg->subclip->mark_in, 0);
            EXPECT_EQ(dlg->subclip->duration, 26);
        },
        GTK_RESPONSE_CLOSE);
    gui_send_key(v.view(), GDK_KEY_BackSpace);
    EXPECT_TRUE(gui_responder_wait(editor));
    EXPECT_STREQ(v.event()->mark_in, "00:00:01:00");
    std::vector<std::string> want = {"Stop",           "CuePlay", "Pause",
                                     "PlaylistInsertTemplate", "PlaylistItems",
                                     "PlaylistSeekTo", "Stop",  "PlaylistItems",
                                     "PlaylistRemove", "PlaylistItems"};
    EXPECT_EQ(v.commands(), want);
    EXPECT_TRUE(v.sim.lock()->channel.playlist.empty());
}

/* Without a preview channel the operator is told so and nothing is sent. */
TEST(PlaylistItemPreview, NoPreviewChannel)
{
    preview_playlist v(false);
    v.focus_select(0);
    auto refusal = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 5000, false);
    playlist_item_preview(v.get(), 0);
    EXPECT_TRUE(refusal->answered);
    EXPECT_EQ(refusal->title, "NO WAY TO PREVIEW");
    EXPECT_NE(refusal->text.find("No available player for preview"), std::string::npos);
    EXPECT_TRUE(v.commands().empty());
}

/* A preview whose channel refuses its stop or pause ends there, and the
 * operator is told with the channel's answer rather than left with no
 * editor and no word. */
TEST(PlaylistItemPreview, RefusedStopOrPauseIsToldAndEndsThePreview)
{
    const struct {
        const char *method;
        const char *told;
        std::vector<std::string> sent;
    } cases[] = {
        {"VeltroxIO.Stop", "The stop of the preview channel was refused by the server (-5",
         {"Stop"}},
        {"VeltroxIO.Pause", "The pause of the preview channel was refused by the server (-5",
         {"Stop", "CuePlay", "Pause"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        preview_playlist v;
        v.focus_select(0);
        v.sim.reply_with(c.method, sim::st({{"result", sim::i4(-5)}}));
        auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 5000);
        playlist_item_preview(v.get(), 0);
        ASSERT_TRUE(gui_responder_wait(box));
        EXPECT_EQ(box->title, "PREVIEW");
        EXPECT_NE(box->text.find(c.told), std::string::npos) << box->text;
        EXPECT_EQ(v.commands(), c.sent);
    }
}

/* The preview channel plays two clips of its own (20 s each) when the item
 * is viewed: the view is the item's, its length and its positions, never
 * the channel's whole list nor another clip's; its close leaves the
 * channel's clips as they were. A channel that keeps another clip current
 * is told, and the item taken off. */
TEST(PlaylistItemPreview, ViewOnAChannelThatHoldsOtherClipsIsTheItemsOwn)
{
    const struct {
        const char *what;
        bool made_current;
    } cases[] = {{"made current", true}, {"another clip kept current", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        preview_playlist v;
        {
            auto w = v.sim.lock();
            for (const char *name : {"/media/opener", "/media/close"}) {
                sim::clip own;
                own.name = name;
                own.dur = own.length = 500;
                own.cookie = "station";
                w->channel.playlist.push_back(own);
            }
            w->channel.status = 1;
            w->channel.speed = 1;
        }
        if (!c.made_current)
            v.sim.reply_with("VeltroxIO.PlaylistSeekTo", sim::st({{"result", sim::i4(0)}}));
        v.focus_select(0);
        std::shared_ptr<gui_responder> shown;
        if (c.made_current)
            shown = in_editor(
                [&](subclip_dialog_t *dlg) {
                    EXPECT_EQ(dlg->subclip->duration, 26) << "the item's length";
                    v.sim.lock()->channel.pos = 12;
                    EXPECT_TRUE(gui_pump_until(
                        [&] {
                            std::lock_guard<std::mutex> g(dlg->status_lock);
                            return dlg->own_here && dlg->own_pos == 12;
                        },
                        5000));
                    EXPECT_EQ(v.sim.lock()->channel.idx, 2);
                },
                GTK_RESPONSE_CLOSE);
        else
            shown = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 8000);
        gui_send_key(v.view(), GDK_KEY_BackSpace);
        ASSERT_TRUE(gui_responder_wait(shown));
        if (!c.made_current) {
            EXPECT_EQ(shown->title, "PREVIEW");
            EXPECT_NE(shown->text.find("did not make the cued item current"), std::string::npos)
                << shown->text;
        }
        std::vector<std::string> left;
        for (const sim::clip &k : v.sim.lock()->channel.playlist)
            left.push_back(k.name);
        EXPECT_EQ(left, (std::vector<std::string>{"/media/opener", "/media/close"}));
    }
}
