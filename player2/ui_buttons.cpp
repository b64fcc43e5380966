/*
 * Turns toolbar and transport button presses into playlist and channel operations. on_button_click
 * finds the pressed widget's id by its slot in the record's buttons, and instance_button_click
 * runs that id's operation, refusing all but help while playout_busy_refuses holds. The
 * print-to-tape dialog is driven through a host record whose two callbacks route buttons to the
 * channels and look up the selected block's channel URL.
 */
#include "player2/ui_buttons.h"

#include <stdio.h>

#include "player2/control.h"
#include "player2/instance.h"
#include "player2/playlist_preview.h"
#include "player2/playlist_transcode.h"
#include "playlist/playlist_dialog.h"
#include "playlist/playlist_edit.h"
#include "player2/playlist_item_edit.h"
#include "playlist/print2tape.h"
#include "player2/ui.h"
#include "player2/ui_images.h"

#include "client/strl.h"
#include "playlist/playout_window.h"

namespace {

int p2t_route(void *app, int button)
{
    return control_route(static_cast<instance_t *>(app), button);
}

// Looks up the block of the first selected row and copies its channel's server URL into url,
// truncated to size; a negative lookup result is returned as it is and url is left unwritten.
int p2t_block_url(void *app, char *url, size_t size)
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
    // Zero-initialised, so any field not set below stays zero or NULL.
    print2tape_host_t host = {};
    host.app = app;
    host.window = app->window;
    host.port = app->p2t.port;
    host.delay = app->p2t.delay;
    host.button_cue = BUTTON_PLAYER_CUE;
    host.button_play = BUTTON_PLAYER_PLAY;
    host.button_stop = BUTTON_PLAYER_STOP;
    host.route = p2t_route;
    host.block_url = p2t_block_url;
    host.durations = durations;
    host.go_image = p2t_go_image;
    return print2tape(&host);
}

void instance_button_click(instance_t *app, int id)
{
    /* Help aside, every button acts on the playlist or a channel. */
    if (id != BUTTON_HELP && playout_busy_refuses(app))
        return;
    switch (id) {
    case BUTTON_PLAYLIST_ITEM_ADD:
        playlist_item_add(app, 0);
        break;
    case BUTTON_PLAYLIST_ITEM_EDIT:
        playlist_item_edit(app);
        break;
    case BUTTON_PLAYLIST_TRANSCODE:
        playlist_transcode(app);
        break;
    case BUTTON_PLAYLIST_ITEM_DEL:
        playlist_delete_selected_items(app);
        break;
    case BUTTON_PLAYLIST_ITEM_PREVIEW:
        playlist_item_preview(app, 0);
        break;
    case BUTTON_PLAYLIST_ITEM_UP:
        playlist_item_swap(app, -1);
        break;
    case BUTTON_PLAYLIST_ITEM_DOWN:
        playlist_item_swap(app, 1);
        break;
    case BUTTON_PLAYLIST_LOAD:
        playlist_load(app);
        break;
    case BUTTON_PLAYLIST_SAVE:
        playlist_save(app);
        break;
    case BUTTON_PLAYLIST_BLOCK_LOOP:
        playlist_block(app, 1);
        break;
    case BUTTON_PLAYLIST_BLOCK_SINGLE:
        playlist_block(app, 0);
        break;
    // The four transport buttons go straight to control_route, with their own id as the button.
    case BUTTON_PLAYER_CUE:
    case BUTTON_PLAYER_PLAY:
    case BUTTON_PLAYER_PAUSE:
    case BUTTON_PLAYER_STOP:
        control_route(app, id);
        break;
    case BUTTON_PLAYER_P2P:
        instance_print2tape(app, NULL);
        break;
    case BUTTON_HELP:
        ui_help_dialog(app);
        break;
    }
}

gboolean on_button_click(GtkWidget *button, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    fprintf(stderr, "on_button_click\n");

    // Ids are scanned from the first button id up to BUTTON_LAST; a widget found in no slot yields
    // FALSE and nothing runs.
    for (int id = BUTTON_PLAYLIST_ITEM_ADD; id < BUTTON_LAST; id++) {
        if (app->buttons[id] == button) {
            instance_button_click(app, id);
            return TRUE;
        }
    }
    return FALSE;
}
