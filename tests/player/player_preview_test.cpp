// VeltroxPlayerUI's item preview on simulated servers: which channel the
// subclip editor plays the item on, when it may only view, and the
// refusals.

#include "tests/player/player_window_fixture.h"

#include <gdk/gdkkeysyms.h>

#include "client/strl.h"
#include "common/subclip/subclip_dialog_priv.h"
#include "player/control.h"
#include "player/playlist_input.h"
#include "player/playlist_preview.h"
#include "playlist/control_status.h"
#include "tests/support/call_timeout.h"
#include "tests/support/test_time.h"

namespace {

const char clip[] = "/clips/news.mxf";

class PlayerPreview : public PlayerWindow {
protected:
    /* One channel (and with_preview a preview channel of its own) and one
     * item of the library clip, in 1 s for 2 s, selected. */
    void start_with_item(bool with_preview)
    {
        std::vector<std::string> args;
        if (with_preview) {
            preview_.reset(new sim::server());
            ASSERT_TRUE(preview_->start());
            preview_->lock()->library.add_item(clip, 10);
            args.push_back("--io-preview=" + preview_->hostport());
        }
        start(1, args);
        sim(0).lock()->library.add_item(clip, 10);
        playlist_item_t &item = add(clip);
        item.in = 25;
        item.dur = 50;
        draw();
        select({0});
        ASSERT_TRUE(status_heard());
    }

    /* The channel's status thread has reported at least once. */
    bool status_heard()
    {
        return gui_pump_until(
            [this] {
                veltrox_status_t st;
                return control_status_last(&app_->players.item[0], &st) == 0;
            },
            5000);
    }

    void cue_range(int start, int length)
    {
        app_->players.item[0].playlist_start = start;
        app_->players.item[0].playlist_length = length;
    }

    /* Answers the next box, which must be a refusal titled title. */
    void expect_box(const char *title, const char *text, std::function<void()> act)
    {
        auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 5000, false);
        act();
        ASSERT_TRUE(box->answered);
        EXPECT_EQ(box->title, title);
        EXPECT_NE(box->text.find(text), std::string::npos) << box->text;
    }

    size_t meta_calls(sim::server &s) { return s.calls("VeltroxLib.LibMetaItem").size(); }

    std::unique_ptr<sim::server> preview_;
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

} // namespace

/* Without a preview channel a cued item, or one whose channel is busy,
 * cannot be shown: the editor would re-cue a channel on air. */
TEST_F(PlayerPreview, NoChannelFreeGivesTheBox)
{
    start_with_item(false);
    cue_range(0, 1);
    expect_box("NO WAY TO PREVIEW", "No available player for preview",
               [&] { playlist_item_preview(app_); });

    cue_range(0, -1);
    sim(0).lock()->channel.status = 1; /* playing something else */
    sim(0).lock()->channel.speed = 1;
    ASSERT_TRUE(gui_pump_until(
        [this] {
            veltrox_status_t st;
            return control_status_last(&app_->players.item[0], &st) == 0 && st.status == 1;
        },
        5000));
    expect_box("NO WAY TO PREVIEW", "No available player for preview",
               [&] { gui_send_key(GTK_WIDGET(view()), GDK_KEY_BackSpace); });

    /* An item naming no configured channel has no channel to show it on. */
    app_->playlist.item[0].player = 3;
    sim(0).lock()->channel.status = 0;
    expect_box("NO WAY TO PREVIEW", "No available player for preview",
               [&] { playlist_item_preview(app_); });
    EXPECT_EQ(meta_calls(sim(0)), 0u);
}

/* An idle channel of its own shows the item for trimming: the saved range
 * and title go back into the item. */
TEST_F(PlayerPreview, IdleOwnChannelTrimsTheItem)
{
    start_with_item(false);
    auto editor = in_editor(
        [&](subclip_dialog_t *dlg) {
            EXPECT_EQ(dlg->f_ro, SUBCLIP_EDIT);
            EXPECT_EQ(dlg->srv, &app_->players.item[0].srv);
            EXPECT_EQ(dlg->subclip->idx, 1);
            EXPECT_EQ(dlg->subclip->mark_in, 25);
            EXPECT_EQ(dlg->subclip->duration, 50);
            EXPECT_STREQ(dlg->subclip->title, clip);
            gtk_entry_set_text(GTK_ENTRY(dlg->entries[ENTRY_TITLE]), "Evening news");
        },
        GTK_RESPONSE_ACCEPT);
    instance_button_click(app_, BUTTON_PLAYLIST_ITEM_PREVIEW);
    EXPECT_TRUE(editor->answered);
    EXPECT_STREQ(app_->playlist.item[0].title, "Evening news");
    EXPECT_EQ(app_->playlist.item[0].in, 25);
    EXPECT_EQ(app_->playlist.item[0].dur, 50);
    EXPECT_EQ(meta_calls(sim(0)), 1u);
}

/* With a preview channel a cued item opens there, read-only; a double
 * click of button 3 does it. */
TEST_F(PlayerPreview, CuedItemOpensReadOnlyOnThePreviewChannel)
{
    start_with_item(true);
    cue_range(0, 1);
    auto editor = in_editor(
        [&](subclip_dialog_t *dlg) {
            EXPECT_EQ(dlg->f_ro, SUBCLIP_VIEW);
            EXPECT_EQ(dlg->srv, &app_->preview);
            EXPECT_EQ(dlg->entries[ENTRY_MARK_IN], nullptr) << "no marks to set";
        },
        GTK_RESPONSE_CLOSE);
    gui_double_click(GTK_WIDGET(view()), 3);
    EXPECT_TRUE(gui_responder_wait(editor));
    EXPECT_STREQ(app_->playlist.item[0].title, clip);
    EXPECT_EQ(meta_calls(*preview_), 1u);
    EXPECT_EQ(meta_calls(sim(0)), 0u) << "the item's own channel is left alone";
}

/* A server that gives no answer has not said the clip is missing: the
 * operator reads that it is not answering, not that the item is gone. */
TEST_F(PlayerPreview, SilentServerIsToldAsNotAnswering)
{
    start_with_item(true);
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    preview_->hang();
    auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_CLOSE, test_ms(10000), false);
    playlist_item_preview(app_);
    ASSERT_TRUE(gui_responder_wait(box, test_ms(10000)));
    EXPECT_EQ(box->title, "Not answering");
    EXPECT_NE(box->text.find("Server " + preview_->hostport() + " is not answering"),
              std::string::npos)
        << box->text;
    preview_->resume();
}

/* A clip the server does not know: the operator is told its id and the
 * item stays as it was. */
TEST_F(PlayerPreview, UnknownClipGivesItsBox)
{
    start_with_item(false);
    strlcpy(app_->playlist.item[0].id, "/clips/gone.mxf", sizeof(app_->playlist.item[0].id));
    playlist_item_t before = app_->playlist.item[0];
    expect_box("Item not found on a server", "/clips/gone.mxf",
               [&] { playlist_item_preview(app_); });
    EXPECT_EQ(memcmp(&before, &app_->playlist.item[0], sizeof(before)), 0);
}

/* A status answered with a positive result is a failed poll: its zeroed
 * record does not make a channel another station plays idle, and the
 * preview leaves that channel alone. */
TEST_F(PlayerPreview, PositiveStatusResultIsNoIdleChannel)
{
    start_with_item(false);
    {
        auto w = sim(0).lock();
        w->channel.playlist.push_back(sim::clip{"/clips/other.mxf", 0, 250});
        w->channel.status = 1;
        w->channel.speed = 1;
    }
    sim(0).set_member("VeltroxIO.GetStatus", "result", sim::i4(1));
    player_t *player = &app_->players.item[0];
    ASSERT_TRUE(gui_pump_until(
        [&] {
            veltrox_status_t st;
            return control_status_last(player, &st) == 1;
        },
        5000));
    /* The panel showed the idle channel before: it now shows the failed
     * poll, not an idle channel with no items. */
    EXPECT_TRUE(gui_pump_until(
        [&] { return std::string(gtk_label_get_text(GTK_LABEL(player->label_state))) != "idle"; },
        5000));
    EXPECT_STRNE(gtk_label_get_text(GTK_LABEL(player->label_items_count)), "0");

    sim(0).clear_calls();
    expect_box("NO WAY TO PREVIEW", "No available player for preview",
               [&] { gui_send_key(GTK_WIDGET(view()), GDK_KEY_BackSpace); });
    for (const sim::call &c : sim(0).calls()) {
        if (c.method.rfind("VeltroxIO.", 0) == 0)
            EXPECT_EQ(c.method, "VeltroxIO.GetStatus") << "nothing is sent to the channel";
    }
}
