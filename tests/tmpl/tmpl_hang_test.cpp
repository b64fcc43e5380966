/* The live preview against a channel that takes connections and never
 * answers: re-inserting the preview ends at the first call left unanswered. */

#include "client/veltrox_mark.h"
#include "tests/support/stall_meter.h"
#include "tests/tmpl/tmpl_window_fixture.h"

namespace {

const int call_timeout_ms = 1000;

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
        TmplWindowTest::TearDown();
        channel.stop();
        veltrox_call_timeout_set(0);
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
    EXPECT_LE(meter.longest_ms(), call_timeout_ms + 500) << "one call time-out at most";
    EXPECT_LE(channel_commands(), 1u) << "nothing after the call that got no answer";
    std::string box = "Channel " + channel.hostport() + " is not answering";
    EXPECT_EQ(silent_box_text(), box);

    meter.reset();
    ASSERT_NE(open("second"), nullptr);
    EXPECT_LT(meter.longest_ms(), 100 + 150) << "the marked channel fails at once";
    EXPECT_LE(channel_commands(), 1u);
    EXPECT_EQ(silent_box_text(), box);

    EXPECT_LT(gui_close_main_window(window()), 3000);
}

} // namespace
