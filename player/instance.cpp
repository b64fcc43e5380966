/*
 * Drives the player instance's life on the shared playout_life core. Create builds it with the
 * player's options and UI, and init starts the services in order. instance_stop_wait joins the
 * threads when the window closes. Release and destroy tear down what is left.
 */
#include "player/instance.h"

#include <stdio.h>

#include "common/app_close.h"
#include "common/library/library_stat.h"
#include "common/library/library_stat_thread.h"
#include "player/control.h"
#include "player/instance_opt.h"
#include "player/library_events.h"
#include "player/playlist_input.h"
#include "player/ui.h"
#include "player/ui_playlist.h"
#include "playlist/playlist_dnd.h"
#include "playlist/playlist_model.h"
#include "playlist/playout_life.h"

instance_t *instance_create(int argc, char **argv)
{
    return playout_life_create(argc, argv, instance_opt, instance_usage, ui_create);
}

int instance_init(instance_t *app)
{
    playout_life_start(app);

    // Ties the window's close to instance_stop_wait, with app as its argument, through f_exit and
    // th_stop_wait.
    app->close = app_close_t{&app->f_exit, &app->th_stop_wait, instance_stop_wait, app, NULL};
    app_close_connect(app->window, &app->close);

    playlist_input_connect(app);

    control_init(app);

    playout_life_init_library(app);
    library_events_attach(app);

    playout_life_run_channels(app, &app->preview);

    playlist_init(app);

    library_stat_notify_add(&app->lib, ui_library_stat_update, app);
    // f_clock_started is set only when the thread starts, so instance_stop_wait joins only a
    // thread that exists.
    if (pthread_create(&app->th_clock_update_timer, NULL, clock_update_timer_proc, app) == 0)
        app->f_clock_started = 1;
    else
        fprintf(stderr, "%s: the clock thread did not start\n", __func__);
    // The first notify is sent only when a library host is set.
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
    // The preview channels stop only after both threads have been joined.
    playout_life_stop_channels(app, &app->preview);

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
    // The overlay release is handed to the shared teardown as its callback.
    return playout_life_destroy(papp, ui_playlist_overlays_release);
}
