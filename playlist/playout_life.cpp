/*
 * Carries the shared playout record through its life in a fixed order: defaults on the new record,
 * network start-up and console hiding, the recursive locks and the library, then each channel's
 * connection wired to its callbacks and started. Later the channels are stopped from the stop
 * thread, released after the main loop, and the panels, icons and path the record owns are freed.
 * Release joins the stop thread before detaching and releasing channels. The locks are destroyed
 * only after the playlist, library and control are released.
 */
#include "playlist/playout_life.h"

#include "client/strl.h"
#include "common/app_close.h"
#include "common/library/library.h"
#include "common/library/library_icons.h"
#include "common/settings/settings.h"
#include "platform/platform_console.h"
#include "platform/platform_mutex.h"
#include "platform/platform_net.h"
#include "playlist/control_route.h"
#include "playlist/control_silent.h"
#include "playlist/control_status.h"
#include "playlist/playlist_model.h"
#include "playlist/ui_channel.h"

void playout_life_defaults(playout_t *app)
{
    // Only the background gets a default; an empty fg is skipped by parse_highlight, so p_fg stays
    // unset unless a foreground is given.
    strlcpy(app->highlight.bg, "red", sizeof(app->highlight.bg));
}

void playout_life_start(playout_t *app)
{
    // Sockets come up here, before run_channels opens any connection.
    platform_net_startup();
    if (app->f_hide_console)
        platform_console_hide();
}

void playout_life_init_library(playout_t *app)
{
    // Recursive, so a thread that already holds one of these locks can take it again through
    // nested calls.
    platform_mutex_init_recursive(&app->players.lock);
    platform_mutex_init_recursive(&app->list->lock);
    library_init(&app->lib);
}

void playout_life_run_channels(playout_t *app, srv_t *preview)
{
    for (int i = 0; i < app->players.count; i++) {
        player_t *player = &app->players.item[i];
        settings_update(player->settings);
        srv_init(&player->srv);
        // Callbacks and controls are attached before srv_run starts the channel's status thread.
        srv_status_cb_add(&player->srv, ui_update_player, player);
        srv_status_cb_add(&player->srv, ui_update_play_label, player);
        control_status_attach(player);
        control_silent_attach(player);
        srv_run(&player->srv);
    }
    // An empty host means no --io-preview was given; the same test skips the preview in stop and
    // release.
    if (preview->host[0]) {
        srv_init(preview);
        srv_run(preview);
    }
}

void playout_life_stop_channels(playout_t *app, srv_t *preview)
{
    /* A cue on its way holds the playlist lock that the status callbacks
     * wait for: it ends at its next item before the channels are joined. */
    ui_busy_stop(&app->busy);
    for (int i = 0; i < app->players.count; i++)
        srv_stop(&app->players.item[i].srv);
    if (preview->host[0])
        srv_stop(preview);
}

void playout_life_release(playout_t *app, srv_t *preview)
{
    // Waits for the stop thread, which runs stop_channels, so the channels are stopped before
    // their status callbacks are detached below.
    app_close_join(&app->window, &app->f_exit, app->th_stop_wait);

    for (int i = 0; i < app->players.count; i++) {
        player_t *player = &app->players.item[i];
        control_status_detach(player);
        srv_release(&player->srv);
        ui_channel_forget_playing_row(player);
    }
    if (preview->host[0])
        srv_release(preview);

    playlist_release(app);
    library_release(&app->lib);
    control_release(app);

    // Destroyed after the playlist, library and control are released, so nothing released above is
    // left to take them.
    pthread_mutex_destroy(&app->players.lock);
    pthread_mutex_destroy(&app->list->lock);

    // Brings back the console that playout_life_start hid.
    if (app->f_hide_console)
        platform_console_show();
}

void playout_life_free(playout_t *app)
{
    // Walks every slot of the array, not just the first count, so unused slots' settings are
    // released too.
    for (player_t &player : app->players.item)
        settings_release(&player.settings);
    for (GdkPixbuf *&icon : app->list->block_icons)
        if (icon)
            g_object_unref(icon);
    if (app->lib_ui.icon)
        g_object_unref(app->lib_ui.icon);
    library_icons_release(&app->lib);
    g_free(app->list->path);
}
