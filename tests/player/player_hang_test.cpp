// VeltroxPlayerUI against a channel that takes connections and never answers.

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
};

TEST_F(PlayerHang, CueOfThreeStallsOnceThenFailsAtOnceAndCloseIsQuick)
{
    start_with_block();
    playout_hang_cue_twice(app_, sim(0), GTK_WIDGET(view()), cue());
    EXPECT_LT(close_and_wait(), 3000);
}

TEST_F(PlayerHang, ChannelAnsweringAgainClearsTheLineAndTakesTheNextCue)
{
    start_with_block();
    playout_hang_cue_twice(app_, sim(0), GTK_WIDGET(view()), cue());
    playout_hang_answers_again(app_, sim(0), cue(),
                               {"Stop", "PlaylistClear", "CuePlay", "Pause", "CuePlay", "Pause",
                                "PlaylistAppend2", "PlaylistAppend2", "PlaylistAppend2",
                                "PlaylistLoop"});
}

} // namespace
