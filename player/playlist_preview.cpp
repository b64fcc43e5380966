#include "player/playlist_preview.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "client/strl.h"
#include "client/veltrox_lib.h"
#include "common/srv/srv_silent.h"
#include "common/subclip/subclip_dialog.h"
#include "common/ui_dlg.h"
#include "player/instance.h"
#include "playlist/control_status.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_preview.h"

#define _(text) gettext(text)

namespace {

const char func[] = "playlist_item_preview";

/* Nothing cued, played or recorded there: the editor's own cue takes
 * nothing off air. A channel not heard from yet counts as busy. */
bool channel_idle(player_t *player)
{
    veltrox_status_t status;
    return player->playlist_length <= 0 && control_status_last(player, &status) == 0 &&
           status.status == 0;
}

/* The channel the editor plays the item on, NULL when none may. */
srv_t *preview_server(instance_t *app, int idx, bool cued)
{
    if (app->preview.host[0])
        return &app->preview;
    if (cued)
        return NULL;
    player_t *own = playlist_get_player_at_pos(app, idx);
    if (!own || !channel_idle(own))
        return NULL;
    return &own->srv;
}

} // namespace

void playlist_item_preview(instance_t *app)
{
    int idx = playlist_get_first_selected_item_idx(app);
    if (idx < 0 || idx >= app->playlist.count)
        return;
    playlist_item_t *item = &app->playlist.item[idx];
    bool ro = playlist_idx_cued(app, idx, NULL);
    srv_t *srv = preview_server(app, idx, ro);
    if (!srv) {
        playlist_preview_refuse(app->window);
        return;
    }

    veltrox_lib_item_t *lib_item = NULL;
    int r = veltrox_lib_meta_item(srv->url, item->id, &lib_item);
    if (r != 0 || !lib_item) {
        fprintf(stderr, "%s: veltrox_lib_meta_item([%s], [%s])=%d failed\n", func, srv->url,
                item->id, r);
        free(lib_item);
        /* A server that gave no answer has not said the item is missing. */
        std::string name = std::string("Server ") + srv->host;
        if (!srv_silent_check(app->window, name.c_str(), r))
            ui_show_error(app->window, _("Item not found on a server"), item->id);
        return;
    }

    veltrox_lib_subclip_t sub;
    int saved = playlist_preview_subclip(app->window, srv, lib_item, item->in, item->dur,
                                         item->title, item->timecode,
                                         ro ? SUBCLIP_VIEW : SUBCLIP_EDIT, &sub);
    if (saved && !ro) {
        item->in = sub.mark_in;
        item->dur = sub.duration;
        strlcpy(item->title, sub.title, sizeof(item->title));
    }
    free(lib_item);
    app->view->draw_item(app, idx);
}
