#ifndef VELTROX_TEST_SRVUI_SERVER_STATE_H
#define VELTROX_TEST_SRVUI_SERVER_STATE_H

/* Puts a playlist on the simulated channel, as the control thread would have
 * left it, and hands its status to the program's status callback, so the
 * window's displays and rows can be checked without the control thread. */

#include "tests/srv/srvui_fixture.h"

#include <string>
#include <vector>

struct srvui_server_clip {
    int slot;       /* -1: the black clip */
    int dur = 250;  /* one pass */
    int repeat = 1;
};

class SrvuiServerTest : public SrvuiTest {
protected:
    /* The channel's playlist: the clips in order, `current` playing at
     * `pos` frames with speed `speed`. Then the status callback runs. */
    void server_is(const std::vector<srvui_server_clip> &clips, int current, double speed = 1,
                   int pos = 0)
    {
        {
            auto w = sim().lock();
            w->channel.playlist.clear();
            for (const srvui_server_clip &c : clips) {
                sim::clip clip;
                clip.name = c.slot < 0 ? "black.png" : media(c.slot);
                clip.cookie = c.slot < 0 ? PLAYLIST_ITEM_COOKIE_BLACK : cookie_of(c.slot);
                clip.dur = clip.length = c.dur;
                clip.repeat = c.repeat;
                w->channel.playlist.push_back(clip);
            }
            w->channel.idx = current;
            w->channel.pos = pos;
            w->channel.speed = speed;
            w->channel.status = 1;
            w->channel.gen++;
        }
        veltrox_status_t status = {};
        ASSERT_EQ(veltrox_getstatus(url(), &status), 0);
        control_get_playlist(&app->srv, &status, app, 1);
    }
};

#endif
