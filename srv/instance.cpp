/*
 * Makes, starts and tears down the application record. Options are parsed into a zeroed record,
 * and instance_init brings up the network, console and recursive lock. Release and then destroy
 * undo the run, freeing whatever clips, server list and queued commands remain.
 */
#include "srv/instance.h"

#include <stdlib.h>

#include "common/app_close.h"
#include "common/library/library_ui_select_item_dialog.h"
#include "platform/platform_console.h"
#include "platform/platform_net.h"
#include "srv/control.h"
#include "srv/instance_opt.h"
#include "srv/playlist_item.h"
#include "srv/srvui_lock.h"

instance_t *instance_create(int argc, char **argv)
{
    instance_t *app = new instance_t(); /* value-initialised: all zero */
    // A non-zero parse result writes the usage and marks the record, but the record is still
    // returned, so the caller must pass it to instance_destroy either way.
    if (instance_opt(argc, argv, app)) {
        instance_usage();
        app->f_opts_failed = 1;
    }
    return app;
}

int instance_init(instance_t *app)
{
    platform_net_startup();
    if (!app->f_show_console)
        platform_console_hide();
    return srvui_lock_init(app);
}

int instance_lib_dialog_create(instance_t *app)
{
    return library_ui_select_item_dialog_create(&app->lib_dialog_ctx, app->window,
                                                "Select Library Items", app->srv.url);
}

int instance_lib_dialog_destroy(instance_t *app)
{
    return library_ui_select_item_dialog_destroy(&app->lib_dialog_ctx);
}

void instance_release(instance_t *app)
{
    // Waits for the stop thread before destroying the lock, since that thread still takes the lock
    // while stopping the thumbnail worker.
    app_close_join(&app->window, &app->f_exit, app->th_stop_wait);
    pthread_mutex_destroy(&app->lock);
    if (!app->f_show_console)
        platform_console_show();
}

void instance_destroy(instance_t *app)
{
    if (!app)
        return;
    // Every slot's clip is passed to the free, empty slots included, because that free returns at
    // once for NULL.
    for (auto &rel : app->playlist_rels)
        playlist_item_clip_free(rel.c);
    free(app->playlist_srv.items);
    delete app->playlist_srv.index;
    for (int i = 0; i < app->cmd_queue.len; i++)
        control_async_cmd_release(app->cmd_queue.list[i]);
    free(app->cmd_queue.list);
    delete app;
}
