// VeltroxPlayer2UI cueing a full block on a channel that answers each insert late.

#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "events/veltroxbox_event.h"
#include "playlist/ui_playlist.h"
#include "playlist/playlist_model.h"
#include "tests/player2/main_window_fixture.h"
#include "tests/playlist/playout_long_cue.h"

namespace {

class Player2LongCue : public MainWindowTest {
protected:
    /* A full block on channel A; the media ids in row order. */
    std::vector<std::string> fill()
    {
        std::vector<std::string> names;
        playlist_lock_guard lock(app_, false);
        for (int i = 0; i < PLAYLIST_MAX_ITEMS; i++) {
            veltroxbox_event_t *e = veltroxbox_event_create();
            e->start_type = i == 0 ? '[' : i == PLAYLIST_MAX_ITEMS - 1 ? ']' : '-';
            snprintf(e->title, sizeof(e->title), "item %d", i);
            snprintf(e->media_id, sizeof(e->media_id), "/clips/c%04d.mxf", i);
            snprintf(e->duration, sizeof(e->duration), "00:00:10:00");
            snprintf(e->dst, sizeof(e->dst), "A");
            names.push_back(e->media_id);
            app_->playlist.item[app_->playlist.count++] = playlist_item_t{e, 0, 0, 0};
        }
        return names;
    }
};

/* The close's stop thread, started a little way into the cue. */
struct stopper {
    instance_t *app;
    std::thread th;
    std::atomic<int> f_returned{0};

    static gboolean midway(gpointer data)
    {
        stopper *s = static_cast<stopper *>(data);
        if (s->app->busy.done.load() < 20)
            return TRUE;
        s->th = std::thread([s] {
            ui_busy_stop(&s->app->busy);
            s->f_returned = 1;
        });
        return FALSE;
    }
};

TEST_F(Player2LongCue, WindowDrawsAndCountsWhileKeysWaitForTheEnd)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> names = fill();
    ui_playlist_draw(app_);
    playout_long_cue(app_, sim(0), app_->playlist_sep_grid[0], "VeltroxIO.PlaylistInsertTemplate",
                     names,
                     playout_long_cue_calls({"Stop", "PlaylistClear", "CuePlay", "Pause"},
                                            "PlaylistInsertTemplate"));
}

} // namespace

namespace {

/* The program closing while a cue is on its way: the stop thread's stop
 * ends the cue at its next item, without a wait on the rest of the block,
 * and the rows not sent are marked. */
TEST_F(Player2LongCue, StopOfTheCloseEndsTheCueAtItsNextItem)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    fill();
    ui_playlist_draw(app_);
    gui_click_row(app_->playlist_sep_grid[0], 0);
    sim(0).delay("VeltroxIO.PlaylistInsertTemplate", 20);
    sim(0).clear_calls();
    stopper stop{app_};
    guint source = gdk_threads_add_timeout(5, stopper::midway, &stop);
    gui_send_key(app_->playlist_sep_grid[0], GDK_KEY_Return);
    if (!stop.th.joinable())
        g_source_remove(source);
    ASSERT_TRUE(stop.th.joinable()) << "the cue ended before the stop";
    EXPECT_TRUE(gui_pump_until([&] { return stop.f_returned.load() == 1; }, 5000))
        << "the stop waits for the cue's end, and no longer";
    stop.th.join();

    size_t sent = sim(0).calls("VeltroxIO.PlaylistInsertTemplate").size();
    EXPECT_GE(sent, 20u);
    EXPECT_LT(sent, (size_t)PLAYLIST_MAX_ITEMS) << "the cue went on to the block's end";
    EXPECT_NE(app_->playlist.item[PLAYLIST_MAX_ITEMS - 1].error & PLAYLIST_ITEM_ERROR_CUE, 0)
        << "the last row was never sent";
    EXPECT_EQ(ui_busy_active(&app_->busy), 0);
}

} // namespace
