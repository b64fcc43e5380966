// VeltroxPlayerUI against a channel that takes connections and never answers.

#include <algorithm>
#include <atomic>

#include "client/veltrox_mark.h"
#include "player/control.h"
#include "tests/player/player_window_fixture.h"
#include "tests/playlist/playout_hang.h"

namespace {

class PlayerHang : public playout_hang_fixture<PlayerWindow> {
protected:
    /* A block of three clips on channel A. */
    void start_with_block()
    {
        start();
        ASSERT_FALSE(HasFatalFailure());
        add("clips/one").type = PLAYLIST_ITEM_BLOCK_BEGIN;
        add("clips/two").type = PLAYLIST_ITEM_BLOCK_BODY;
        add("clips/three").type = PLAYLIST_ITEM_BLOCK_END;
        draw();
    }

    GtkWidget *cue() { return app_->buttons[BUTTON_PLAYER_CUE]; }

    /* A block of four clips on channel A, of the types given. */
    void start_with_four(bool loop)
    {
        start();
        ASSERT_FALSE(HasFatalFailure());
        const char *names[] = {"clips/one", "clips/two", "clips/three", "clips/four"};
        for (int i = 0; i < 4; i++)
            add(names[i]).type = loop ? (i == 0 ? PLAYLIST_ITEM_LOOP_BEGIN
                                         : i == 3 ? PLAYLIST_ITEM_LOOP_END : PLAYLIST_ITEM_LOOP_BODY)
                                      : (i == 0 ? PLAYLIST_ITEM_BLOCK_BEGIN
                                         : i == 3 ? PLAYLIST_ITEM_BLOCK_END : PLAYLIST_ITEM_BLOCK_BODY);
        draw();
    }

    /* The channel carries out the third clip's insert of a cue but answers
     * it only after the call time-out. */
    void answer_third_append_late()
    {
        sim::handler append = sim(0).handler_of("VeltroxIO.PlaylistAppend2");
        ASSERT_TRUE(append);
        appends_ = 0;
        sim(0).handle("VeltroxIO.PlaylistAppend2",
                      [this, append](sim::world &w, const std::vector<sim::value> &p) {
                          sim::reply r = append(w, p);
                          if (++appends_ == 3)
                              r.delay_ms = playout_hang_call_timeout_ms + 1500;
                          return r;
                      });
    }
    std::atomic<int> appends_{0};

    std::string line() { return gtk_label_get_text(GTK_LABEL(app_->status_label)); }

    /* The channel answers polls again, and a few more have come in. */
    bool polls_answered()
    {
        if (!gui_pump_until([&] { return veltrox_server_answering(sim(0).url().c_str()) != 0; }, 8000))
            return false;
        size_t polls = sim(0).calls("VeltroxIO.GetStatus").size();
        return gui_pump_until([&] { return sim(0).calls("VeltroxIO.GetStatus").size() > polls + 2; },
                              5000);
    }
};

TEST_F(PlayerHang, CueOfThreeStallsOnceThenFailsAtOnceAndCloseIsQuick)
{
    start_with_block();
    playout_hang_cue_twice(app_, sim(0), GTK_WIDGET(view()), cue());
    EXPECT_LT(close_and_wait(), 3000);
}

TEST_F(PlayerHang, ChannelAnsweringAgainKeepsTheWordAndTakesTheNextCue)
{
    start_with_block();
    playout_hang_cue_twice(app_, sim(0), GTK_WIDGET(view()), cue());
    playout_hang_answers_again(app_, sim(0), cue(),
                               {"Stop", "PlaylistClear", "CuePlay", "Pause", "CuePlay", "Pause",
                                "PlaylistAppend2", "PlaylistAppend2", "PlaylistAppend2",
                                "PlaylistLoop"});
}

/* The third clip of a four-clip cue is carried out but answered after the
 * call time-out: the fourth is never sent and is marked so; the third is
 * drawn as the channel's list holds it once the channel answers again; the
 * word stays on the line whatever the polls bring. */
TEST_F(PlayerHang, CueWithALateInsertMarksRowsAsTheChannelHoldsThem)
{
    start_with_four(false);
    ASSERT_NO_FATAL_FAILURE(answer_third_append_late());
    gui_click_row(GTK_WIDGET(view()), 0);
    sim(0).clear_calls();
    gui_click(cue());

    std::vector<std::string> sent = playout_hang_commands(sim(0));
    sent.erase(std::remove(sent.begin(), sent.end(), "PlaylistItems"), sent.end()); /* the read-back */
    EXPECT_EQ(sent,
              (std::vector<std::string>{"Stop", "PlaylistClear", "CuePlay", "Pause", "CuePlay",
                                        "Pause", "PlaylistAppend2", "PlaylistAppend2",
                                        "PlaylistAppend2"}))
        << "nothing after the insert that got no answer";
    playlist_item_t *items = app_->playlist.item;
    EXPECT_EQ(items[0].int_idx, 0);
    EXPECT_EQ(items[1].int_idx, 1);
    EXPECT_EQ(items[2].error, 0) << "not refused: unknown until the channel tells";
    EXPECT_EQ(items[3].error, PLAYLIST_ITEM_ERROR_CUE) << "never sent";
    EXPECT_EQ(items[3].int_idx, -1);
    const std::string word = line();
    EXPECT_NE(word.find("did not answer the cue of row 3 on Channel A"), std::string::npos) << word;
    EXPECT_NE(word.find("Row not sent: 4."), std::string::npos) << word;

    /* The channel holds the third clip: its row is drawn cued. */
    EXPECT_TRUE(gui_pump_until([&] { return items[2].int_idx == 2; }, 10000));
    EXPECT_EQ(items[2].error, 0);
    EXPECT_EQ(sim(0).lock()->channel.count(), 3);
    EXPECT_TRUE(polls_answered());
    EXPECT_EQ(line(), word) << "the polls leave the word";
    EXPECT_EQ(items[3].error, PLAYLIST_ITEM_ERROR_CUE);
}

/* A re-cue, or a loop block's cue, one of whose calls is carried out but
 * answered after the time-out: the operator reads that the press was not
 * carried out, and reads it still once the channel answers again. */
TEST_F(PlayerHang, UnansweredStepOfACueIsToldUntilTheNextPress)
{
    const struct {
        const char *what;
        const char *held;
        bool loop;
        const char *word;
    } cases[] = {
        {"stop", "VeltroxIO.Stop", false, "Channel A is not answering: the block was not cued"},
        {"clear", "VeltroxIO.PlaylistClear", false,
         "Channel A is not answering: the block was not cued"},
        {"first pause", "VeltroxIO.Pause", false,
         "Channel A is not answering: the block was not cued"},
        {"loop", "VeltroxIO.PlaylistLoop", true,
         "The server did not answer the loop setting of Channel A: it may have been carried out "
         "all the same."},
    };
    start_with_four(false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; i++)
            app_->playlist.item[i].type =
                c.loop ? (i == 0 ? PLAYLIST_ITEM_LOOP_BEGIN
                          : i == 3 ? PLAYLIST_ITEM_LOOP_END : PLAYLIST_ITEM_LOOP_BODY)
                       : (i == 0 ? PLAYLIST_ITEM_BLOCK_BEGIN
                          : i == 3 ? PLAYLIST_ITEM_BLOCK_END : PLAYLIST_ITEM_BLOCK_BODY);
        draw();
        ASSERT_TRUE(polls_answered());
        gui_click_row(GTK_WIDGET(view()), 0);
        gui_click(cue());
        ASSERT_EQ(line(), "");
        gui_click_row(GTK_WIDGET(view()), 2);
        sim(0).hold(c.held);
        gui_click(cue());
        EXPECT_EQ(line(), c.word);
        sim(0).release(c.held);
        EXPECT_TRUE(polls_answered());
        EXPECT_EQ(line(), c.word) << "the polls leave the word";
        sim(0).clear_overrides();
    }
}

/* Two cues in a row: the first leaves its third row unknown, and the
 * operator cues the block again from that row while the read-back's look
 * at the channel's list is on its way. The second cue's clear makes the
 * first cue's row no longer the question: the rows are drawn as the second
 * cue put them, whatever the late look at the list then finds. */
TEST_F(PlayerHang, SecondCueWhileAReadBackIsOnItsWayKeepsItsOwnRows)
{
    start_with_four(false);
    ASSERT_NO_FATAL_FAILURE(answer_third_append_late());
    sim(0).hold("VeltroxIO.PlaylistItems");
    gui_click_row(GTK_WIDGET(view()), 0);
    gui_click(cue());
    playlist_item_t *items = app_->playlist.item;
    ASSERT_EQ(items[2].int_idx, -1) << "unknown until the channel tells";

    /* The channel answers again; its list is being read back. */
    ASSERT_TRUE(gui_pump_until([&] { return sim(0).held("VeltroxIO.PlaylistItems") > 0; }, 15000));
    gui_click_row(GTK_WIDGET(view()), 2);
    gui_click(cue());
    EXPECT_EQ(items[2].int_idx, 0);
    EXPECT_EQ(items[3].int_idx, 1);
    EXPECT_EQ(items[2].error, 0);
    EXPECT_EQ(items[3].error, 0);
    sim(0).release("VeltroxIO.PlaylistItems");
    ASSERT_TRUE(polls_answered());
    EXPECT_EQ(items[2].int_idx, 0) << "the second cue's place, not the first's";
    EXPECT_EQ(items[2].error, 0);
    EXPECT_EQ(items[3].int_idx, 1);
    EXPECT_EQ(sim(0).lock()->channel.count(), 2);
}

} // namespace
