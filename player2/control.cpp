/*
 * Connects the transport buttons to the shared block router. control_route hands the router the
 * button with BUTTON_PLAYER_CUE as its base, together with a cue table whose item hook sends one
 * playlist item as a one-event insert through cue_func. control_init starts the server client pool
 * under the program's name and version.
 */
#include "player2/control.h"

#include "client/veltrox.h"
#include "common/srv/srv_pool.h"
#include "player2/instance.h"
#include "playlist/control_route.h"

// A transport button minus BUTTON_PLAYER_CUE gives its command. For example, PLAY is 12 − 11 = 1,
// which must equal CONTROL_PLAY, so reordering either enum fails the build.
static_assert(BUTTON_PLAYER_PLAY - BUTTON_PLAYER_CUE == CONTROL_PLAY &&
                  BUTTON_PLAYER_PAUSE - BUTTON_PLAYER_CUE == CONTROL_PAUSE &&
                  BUTTON_PLAYER_STOP - BUTTON_PLAYER_CUE == CONTROL_STOP,
              "the transport buttons follow the commands' order");

void control_init(instance_t *app)
{
    srv_pool_start(INSTANCE_APP_NAME, INSTANCE_APP_VERSION);
}

namespace {

/* One event as one templated insert. */
int cue_item(playout_t *app, player_t *player, int j, int n)
{
    (void)n;
    // The item's event goes alone, so its index among the referable events is 0 and the count is
    // 1; n is ignored.
    veltroxbox_event_t *e = instance_of(app)->playlist.item[j].event;
    veltroxbox_event_t *events[1] = {e};
    return cue_func(instance_of(app), player, e, 0, 1, events);
}

// Only the per-item hook is set; the router calls cue_item for each item it cues.
const control_cue_t cue = {NULL, cue_item};

} // namespace

int control_route(instance_t *app, int button)
{
    return control_route_button(app, button, BUTTON_PLAYER_CUE, &cue);
}
