/*
 * Opens the shared print-to-tape dialog by filling a host record with the window, the VTR port and
 * delay, this program's transport button ids and two callbacks: route passes a button to
 * control_route, and block_url copies the server URL of the player holding the current block,
 * returning control_get_block_info's error unchanged with url untouched.
 */
#include "player/ui_print2tape.h"

#include "client/strl.h"
#include "player/control.h"
#include "player/instance.h"
#include "player/ui_images.h"
#include "playlist/print2tape.h"

namespace {

int route(void *app, int button)
{
    return control_route(static_cast<instance_t *>(app), button);
}

int block_url(void *app, char *url, size_t size)
{
    int idx, start, stop;
    player_t *player = NULL;
    int r = control_get_block_info(static_cast<instance_t *>(app), &idx, &start, &stop, &player);
    if (r < 0)
        return r;
    strlcpy(url, player->srv.url, size);
    return 0;
}

} // namespace

print2tape_t *instance_print2tape(instance_t *app, const print2tape_durations_t *durations)
{
    print2tape_host_t host = {};
    host.app = app;
    host.window = app->window;
    host.port = app->p2t.port;
    host.delay = app->p2t.delay;
    host.button_cue = BUTTON_PLAYER_CUE;
    host.button_play = BUTTON_PLAYER_PLAY;
    host.button_stop = BUTTON_PLAYER_STOP;
    host.route = route;
    host.block_url = block_url;
    host.durations = durations;
    host.go_image = p2t_go_image;
    return print2tape(&host);
}
