/* The live preview against a channel that takes connections and never
 * answers: re-inserting the preview ends at the first call left unanswered.
 * The library hung, then answering again: nothing polls it, so its mark
 * expires and the next open reaches it. */

#include "client/veltrox_mark.h"
#include "tests/support/stall_meter.h"
#include "tests/support/test_time.h"
#include "tests/tmpl/tmpl_window_fixture.h"

namespace {

const int call_timeout_ms = TEST_HANG_CALL_TIMEOUT_MS;

class TmplHangTest : public TmplWindowTest {
protected:
    sim::server channel;

    void SetUp() override
    {
        TmplWindowTest::SetUp();
        ASSERT_TRUE(channel.start());
        veltrox_call_timeout_set(call_timeout_ms);
    }
    void TearDown() override
    {
        channel.resume();
        sim().resume();
        TmplWindowTest::TearDown();
        channel.stop();
        veltrox_call_timeout_set(0);
        veltrox_mark_expiry_set(0);
    }

    int pages() { return gtk_notebook_get_n_pages(GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK])); }

    /* Return on `name` in the list; true when a page opened for it. */
    bool try_open(const std::string &name)
    {
        select_template(name);
        int before = pages();
        gui_send_key(list(), GDK_Return);
        gui_pump(50);
        return pages() == before + 1;
    }

    size_t channel_commands()
    {
        size_t n = 0;
        for (const sim::call &c : channel.calls())
            n += c.method != "VeltroxIO.GetStatus";
        return n;
    }
};

TEST_F(TmplHangTest, OpeningTemplatesStallsOnceThenFailsAtOnceAndCloseIsQuick)
{
    add_template("first", {});
    add_template("second", {});
    start(false, {"--io=" + channel.hostport(), "--media-id=preview clip",
                  "--media-dur=00:00:10:00"});
    ASSERT_GE(channel.calls("VeltroxIO.PlaylistInsertTemplate").size(), 1u);

    channel.hang();
    channel.clear_calls();
    stall_meter meter;
    ASSERT_NE(open("first"), nullptr);
    EXPECT_LE(meter.longest_ms(), call_timeout_ms + test_ms(500)) << "one call time-out at most";
    EXPECT_LE(channel_commands(), 1u) << "nothing after the call that got no answer";
    std::string box = "Channel " + channel.hostport() + " is not answering";
    EXPECT_EQ(silent_box_text(), box);

    meter.reset();
    ASSERT_NE(open("second"), nullptr);
    EXPECT_LT(meter.longest_ms(), call_timeout_ms / 2) << "the marked channel fails at once";
    EXPECT_LE(channel_commands(), 1u);
    EXPECT_EQ(silent_box_text(), box);

    gui_close_main_window(window()); /* how soon: the hang bench */
}

/* A transport press on the preview's channel that gets no answer is told;
 * the next press is refused at once and told again. */
TEST_F(TmplHangTest, TransportPressOnASilentChannelIsTold)
{
    start(false, {"--io=" + channel.hostport(), "--media-id=preview clip",
                  "--media-dur=00:00:10:00"});
    channel.hang();
    channel.clear_calls();
    gui_click(app_->ui[UI_BTN_TIMELINE_PLAY]);
    const std::string box = "Channel " + channel.hostport() + " is not answering";
    EXPECT_TRUE(gui_pump_until([&] { return silent_box_text() == box; }, 15000));
    EXPECT_EQ(channel.calls("VeltroxIO.Play").size(), 1u);

    /* The marked channel fails the press at once: no call reaches it. */
    silent_box_close();
    gui_click(app_->ui[UI_BTN_TIMELINE_STEP_FORWARD]);
    EXPECT_TRUE(gui_pump_until([&] { return silent_box_text() == box; }, 15000));
    EXPECT_EQ(channel.calls("VeltroxIO.PlaylistSeek").size(), 0u) << "refused without a call";
}

/* An open while the library hangs costs one time-out and says so; the next
 * one is refused at once and says so too; after the mark's interval an
 * open reaches the library, answering again, and opens the template whole. */
TEST_F(TmplHangTest, LibraryAnsweringAgainOpensTheNextTemplateWhole)
{
    add_template("first", {std::string("comment: a\n") + keys});
    add_template("second",
                 {std::string("comment: b\n") + keys, std::string("comment: c\n") + keys});
    veltrox_mark_expiry_set(2000);
    start(false, {"--io=" + channel.hostport(), "--media-id=preview clip",
                  "--media-dur=00:00:10:00"});
    ASSERT_EQ(names(), (std::vector<std::string>{"first", "second"}));
    const std::string box = "Library " + std::string(hostport()) + " is not answering";

    sim().hang();
    stall_meter meter;
    EXPECT_FALSE(try_open("first"));
    /* One call, so one time-out; the figures are the hang bench's. */
    EXPECT_EQ(calls("VeltroxLib.LibTemplateGet").size(), 1u);
    EXPECT_LT(meter.longest_ms(), 4 * call_timeout_ms) << "one call time-out, not several";
    EXPECT_EQ(silent_box_text(), box);

    /* Refused because of the mark: at once, without a call, and said. */
    silent_box_close();
    meter.reset();
    EXPECT_FALSE(try_open("second"));
    EXPECT_EQ(calls("VeltroxLib.LibTemplateGet").size(), 1u) << "refused without a call";
    EXPECT_LT(meter.longest_ms(), call_timeout_ms / 2) << "no time-out waited";
    EXPECT_EQ(silent_box_text(), box);

    /* Answering again: an open after the mark's interval reaches it. */
    sim().resume();
    channel.clear_calls();
    ASSERT_TRUE(gui_pump_until([&] { return try_open("second"); }, 15000));
    EXPECT_EQ(calls("VeltroxLib.LibTemplateGet").size(), 2u);
    EXPECT_TRUE(veltrox_server_answering(url()));
    ASSERT_EQ(pages(), 1);
    tmpl_ctx_t *ctx = tmpl_ui_body_ctx(
        gtk_notebook_get_nth_page(GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]), 0));
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(column_texts(ctx->ui[UI_LAYER_LIST], 1), (std::vector<std::string>{"b", "c"}));
    /* The preview was inserted again with the opened template. */
    std::vector<sim::call> inserts = channel.calls("VeltroxIO.PlaylistInsertTemplate");
    ASSERT_FALSE(inserts.empty());
    std::string sent;
    for (const sim::value &v : inserts.back().params)
        sent += v.repr();
    EXPECT_NE(sent.find("\"second\""), std::string::npos) << sent;
}

} // namespace
