// VeltroxPlayerUI cueing a full block on a channel that answers each clip late.

#include <stdio.h>

#include <string>
#include <vector>

#include "tests/player/player_window_fixture.h"
#include "tests/playlist/playout_long_cue.h"

namespace {

// Adds nothing to PlayerWindow; it only gives these tests their own fixture name.
class PlayerLongCue : public PlayerWindow {};

TEST_F(PlayerLongCue, WindowDrawsAndCountsWhileKeysWaitForTheEnd)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> names;
    // Fills the playlist to PLAYLIST_MAX_ITEMS, so the cued block is as long as the playlist
    // allows.
    for (int i = 0; i < PLAYLIST_MAX_ITEMS; i++) {
        char id[32];
        // Ids are zero-padded to four digits, so item 7 becomes "clips/c0007".
        snprintf(id, sizeof(id), "clips/c%04d", i);
        names.push_back(id);
        // Makes a single block across every row: row 0 opens it, the last row closes it, and every
        // row in between is body.
        add(id).type = i == 0                        ? PLAYLIST_ITEM_BLOCK_BEGIN
                       : i == PLAYLIST_MAX_ITEMS - 1 ? PLAYLIST_ITEM_BLOCK_END
                                                     : PLAYLIST_ITEM_BLOCK_BODY;
    }
    draw();
    // The ids go to the helper in row order, next to the method name used for each clip and the
    // list of channel calls.
    playout_long_cue(app_, sim(0), GTK_WIDGET(view()), "VeltroxIO.PlaylistAppend2", names,
                     playout_long_cue_calls({"Stop", "PlaylistClear", "CuePlay", "Pause", "CuePlay",
                                             "Pause"},
                                            "PlaylistAppend2"));
}

} // namespace
