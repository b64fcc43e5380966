// VeltroxPlayer2UI against a channel that takes connections and never answers.

#include "client/veltrox_mark.h"
#include "events/veltroxbox_event.h"
#include "player2/control.h"
#include "player2/playlist_ply.h"
#include "tests/player2/main_window_fixture.h"
#include "tests/playlist/playout_hang.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/home_dir.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>

namespace {

// Fixture that loads a one-clip block on channel A through the Open dialog before the hang helpers
// run.
class HangTest : public playout_hang_fixture<MainWindowTest> {
protected:
    home_dir home{"hang"};

    /* A block of one clip on channel A, loaded and shown. */
    void start_with_block()
    {
        {
            std::ofstream out(home.file("one.ply"));
            veltroxbox_event_t *e = veltroxbox_event_create();
            // One item of start type 'I', written as its composed line, a tab and channel A, the
            // layout the loader reads.
            e->start_type = 'I';
            snprintf(e->title, sizeof(e->title), "one");
            snprintf(e->media_id, sizeof(e->media_id), "/clips/one.mxf");
            snprintf(e->duration, sizeof(e->duration), "00:00:04:00");
            char *line = veltroxbox_event_compose_string(e, NULL);
            out << line << "\tA\n";
            free(line);
            veltroxbox_event_destroy(&e);
        }
        start();
        // Waits for the first status poll, so the channel is up before the load.
        ASSERT_TRUE(pump_until([&] { return status_polls(0) >= 1; }));
        gui_chooser_answer load(home.file("one.ply"), false);
        gtk_widget_grab_focus(view());
        // Ctrl+O on the focused playlist opens the chooser, which is answered with one.ply.
        gui_send_key(view(), GDK_KEY_o, GDK_CONTROL_MASK);
        ASSERT_TRUE(load.accepted);
        ASSERT_EQ(app_->playlist.count, 1);
    }

    GtkWidget *view() { return app_->playlist_sep_grid[0]; }
    GtkWidget *cue() { return app_->buttons[BUTTON_PLAYER_CUE]; }
};

TEST_F(HangTest, CueStallsOnceThenFailsAtOnceAndCloseIsQuick)
{
    start_with_block();
    // Two cues: the first stalls on the silent channel, the second fails at once.
    playout_hang_cue_twice(app_, sim(0), view(), cue());
    // Even with the channel hung, the close has to finish in under 3 s.
    EXPECT_LT(close_and_wait(), 3000);
}

TEST_F(HangTest, ChannelAnsweringAgainTakesTheNextCue)
{
    start_with_block();
    playout_hang_cue_twice(app_, sim(0), view(), cue());
    // The names given are the channel calls the helper expects from the next cue, the same ones
    // the long cue test lists.
    playout_hang_answers_again(app_, sim(0), cue(),
                               {"Stop", "PlaylistClear", "CuePlay", "Pause",
                                "PlaylistInsertTemplate", "PlaylistLoop"});
}

} // namespace
