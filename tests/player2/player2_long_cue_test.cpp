// VeltroxPlayer2UI cueing a full block on a channel that answers each insert late.

#include <stdio.h>

#include <string>
#include <vector>

#include "events/veltroxbox_event.h"
#include "playlist/ui_playlist.h"
#include "playlist/playlist_model.h"
#include "tests/player2/main_window_fixture.h"
#include "tests/playlist/playout_long_cue.h"

namespace {

class Player2LongCue : public MainWindowTest {};

TEST_F(Player2LongCue, WindowDrawsAndCountsWhileKeysWaitForTheEnd)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> names;
    {
        playlist_lock_guard lock(app_, false);
        for (int i = 0; i < PLAYLIST_MAX_ITEMS; i++) {
            veltroxbox_event_t *e = veltroxbox_event_create();
            ASSERT_TRUE(e);
            e->start_type = i == 0 ? '[' : i == PLAYLIST_MAX_ITEMS - 1 ? ']' : '-';
            snprintf(e->title, sizeof(e->title), "item %d", i);
            snprintf(e->media_id, sizeof(e->media_id), "/clips/c%04d.mxf", i);
            snprintf(e->duration, sizeof(e->duration), "00:00:10:00");
            snprintf(e->dst, sizeof(e->dst), "A");
            names.push_back(e->media_id);
            app_->playlist.item[app_->playlist.count++] = playlist_item_t{e, 0, 0, 0};
        }
    }
    ui_playlist_draw(app_);
    playout_long_cue(app_, sim(0), app_->playlist_sep_grid[0], "VeltroxIO.PlaylistInsertTemplate",
                     names,
                     playout_long_cue_calls({"Stop", "PlaylistClear", "CuePlay", "Pause"},
                                            "PlaylistInsertTemplate"));
}

} // namespace
