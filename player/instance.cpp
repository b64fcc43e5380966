#include "player/instance.h"

#include <stdio.h>

#include "client/strl.h"
#include "common/app_close.h"
#include "common/library/library_stat.h"
#include "common/library/library_stat_thread.h"
#include "platform/platform_console.h"
#include "platform/platform_mutex.h"
#include "platform/platform_net.h"
#include "player/control.h"
#include "player/instance_opt.h"
#include "player/library_events.h"
#include "player/playlist_input.h"
#include "player/ui.h"
#include "player/ui_playlist.h"
#include "playlist/control_status.h"
#include "playlist/playlist_dnd.h"
#include "playlist/playlist_model.h"
#include "playlist/playout_life.h"
#include "playlist/ui_channel.h"

instance_t *instance_create(int argc, char **argv)
{
    instance_t *app = new instance_t(); /* value-initialised: all zero */
    strlcpy(app->highlight.bg, "red", sizeof(app->highlight.bg));

    if (instance_opt(argc, argv, app) || !app->players.count)
        instance_usage();
    else
        app->window = ui_create(app);
    return app;
}

int instance_init(instance_t *app)
{
    platform_net_startup();
    if (app->f_hide_console)
        platform_console_hide();

    app->close = app_close_t{&app->f_exit, &app->th_stop_wait, instance_stop_wait, app, NULL};
    app_close_connect(app->window, &app->close);

    playlist_input_connect(app);

    control_init(app);

    platform_mutex_init_recursive(&app->players.lock);
    platform_mutex_init_recursive(&app->playlist.lock);

    library_init(&app->lib);
    library_events_attach(app);

    for (int i = 0; i < app->players.count; i++) {
        player_t *player = &app->players.item[i];
        settings_update(player->settings);
        srv_init(&player->srv);
        srv_status_cb_add(&player->srv, ui_update_player, player);
        srv_status_cb_add(&player->srv, ui_update_play_label, player);
        control_status_attach(player);
        srv_run(&player->srv);
    }
    if (app->preview.host[0]) {
        srv_init(&app->preview);
        srv_run(&app->preview);
    }

    playlist_init(app);

    library_stat_notify_add(&app->lib, ui_library_stat_update, app);
    if (pthread_create(&app->th_clock_update_timer, NULL, clock_update_timer_proc, app) == 0)
        app->f_clock_started = 1;
    else
        fprintf(stderr, "%s: the clock thread did not start\n", __func__);
    if (app->lib.host[0])
        library_stat_notify(&app->lib, 1);
    library_stat_thread_start(&app->lib_stat_notify_th, &app->lib, &app->f_exit);
    return 0;
}

void *instance_stop_wait(void *arg)
{
    instance_t *app = static_cast<instance_t *>(arg);

    /* Both may be waiting for the GTK thread, which still runs: joined
     * before anything they hand over to goes away. */
    library_stat_thread_join(&app->lib_stat_notify_th);
    if (app->f_clock_started) {
        pthread_join(app->th_clock_update_timer, NULL);
        app->f_clock_started = 0;
    }
    for (int i = 0; i < app->players.count; i++)
        srv_stop(&app->players.item[i].srv);
    if (app->preview.host[0])
        srv_stop(&app->preview);

    app_close_finish(app->window, &app->f_exit);
    return NULL;
}

int instance_release(instance_t *app)
{
    playout_life_release(app, &app->preview);
    return 0;
}

int instance_destroy(instance_t **papp)
{
    if (!papp || !*papp)
        return -22;
    instance_t *app = *papp;
    *papp = NULL;

    ui_playlist_overlays_release(app);
    playout_life_free(app);
    delete app;
    return 0;
}
