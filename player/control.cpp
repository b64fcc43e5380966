/*
 * Builds VeltroxPlayerUI's cue on the shared transport core. control_route passes
 * control_route_button the cue button's id as the transport base, together with a table of two
 * steps: cue_first, which starts the channel at the first item and pauses it, and cue_item, which
 * appends one playlist item as a clip to the server at player->srv.url.
 */
#include "player/control.h"

#include "client/strl.h"
#include "client/veltrox.h"
#include "client/veltrox_io.h"
#include "common/srv/srv_pool.h"
#include "player/instance.h"
#include "playlist/control_route.h"

static_assert(BUTTON_LAST <= PLAYOUT_BUTTONS, "every id has a slot in the record");
// Reordering either enum fails the build here instead of leaving the offsets unequal.
static_assert(BUTTON_PLAYER_PLAY - BUTTON_PLAYER_CUE == CONTROL_PLAY &&
                  BUTTON_PLAYER_PAUSE - BUTTON_PLAYER_CUE == CONTROL_PAUSE &&
                  BUTTON_PLAYER_STOP - BUTTON_PLAYER_CUE == CONTROL_STOP,
              "the transport buttons follow the commands' order");

void control_init(instance_t *app)
{
    // app is not used; the pool is started with the program's name and version alone.
    srv_pool_start(INSTANCE_APP_NAME, INSTANCE_APP_VERSION);
}

namespace {

playlist_item_t *item_at(playout_t *app, int j)
{
    // j must index an existing item; it is not checked against the playlist.
    return &instance_of(app)->playlist.item[j];
}

/* The channel starts at the material's own timecode when the first item
 * has one. */
int cue_first(playout_t *app, player_t *player, int j)
{
    char *url = player->srv.url;
    int timecode = item_at(app, j)->timecode;
    // A timecode of 0 counts as none and takes plain CuePlay.
    int r = timecode ? control_checked(app, player, "CuePlayWithData",
                                       veltrox_cue_play_with_data(url, timecode))
                     : control_checked(app, player, "CuePlay", veltrox_cue_play(url));
    if (control_halts(r))
        return r;
    /* No clip goes into a channel not known to be paused. */
    r = control_checked(app, player, "Pause", veltrox_pause(url));
    // Any non-negative pause result counts as success.
    return r < 0 ? r : 0;
}

int cue_item(playout_t *app, player_t *player, int j, int n)
{
    (void)n;
    const playlist_item_t *item = item_at(app, j);
    // The clip names no cookie; what it does not carry stays 0.
    veltrox_io_clip_t clip = {};
    strlcpy(clip.name, item->id, sizeof(clip.name));
    clip.in = item->in;
    clip.dur = item->dur;
    strlcpy(clip.overlay_name, item->overlay.name, sizeof(clip.overlay_name));
    strlcpy(clip.overlay_pos, item->overlay.pos, sizeof(clip.overlay_pos));
    strlcpy(clip.amap, item->amap, sizeof(clip.amap));
    return veltrox_playlist_append2(player->srv.url, &clip);
}

const control_cue_t cue = {cue_first, cue_item};

} // namespace

int control_route(instance_t *app, int button)
{
    return control_route_button(app, button, BUTTON_PLAYER_CUE, &cue);
}
