#include "playlist/playout_life.h"

#include "common/app_close.h"
#include "common/library/library.h"
#include "common/library/library_icons.h"
#include "common/settings/settings.h"
#include "platform/platform_console.h"
#include "playlist/control_route.h"
#include "playlist/control_status.h"
#include "playlist/playlist_model.h"
#include "playlist/ui_channel.h"

void playout_life_release(playout_t *app, srv_t *preview)
{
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

    pthread_mutex_destroy(&app->players.lock);
    pthread_mutex_destroy(&app->list->lock);

    if (app->f_hide_console)
        platform_console_show();
}

void playout_life_free(playout_t *app)
{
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
