#include "player2/playlist_preview.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/veltrox_io.h"
#include "client/veltrox_lib.h"
#include "client/veltrox_mark.h"
#include "common/srv/srv_result.h"
#include "common/subclip/subclip_dialog.h"
#include "common/subclip/subclip_own.h"
#include "common/ui_dlg.h"
#include "common/timecode.h"
#include "player2/control.h"
#include "player2/instance.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_preview.h"
#include "playlist/ui_playlist.h"

namespace {

const char func[] = "playlist_item_preview";

/* The item this preview cued leaves the channel with the preview; one that
 * could not be taken off is told. */
void take_off(instance_t *app, const char *cookie)
{
    /* A channel that has just gone silent is asked nothing more: the
     * operator was told of it once. */
    if (!veltrox_server_answering(app->preview.srv.url)) {
        fprintf(stderr, "%s: [%s] not answering: the cued item is left there\n", func,
                app->preview.srv.url);
        return;
    }
    int r = subclip_own_remove(app->preview.srv.url, cookie);
    if (r != 0) {
        fprintf(stderr, "%s: the cued item was not taken off [%s] (%d)\n", func,
                app->preview.srv.url, r);
        srv_result_tell(app->window, "PREVIEW", r,
                        "the removal of the item from the preview channel",
                        "The item may still be on the preview channel.");
    }
}

/* Cues the event behind whatever the preview channel holds, tagged with
 * `cookie`, makes it current by the index the channel's list gives it and
 * reads its status back; false after logging the failing step. A channel
 * that does not make the item current is told, and the item taken off. */
bool cue_alone(instance_t *app, playlist_item_t *item, const char *cookie,
               veltrox_status_t *status)
{
    char *url = app->preview.srv.url;
    int r, idx = -1;
    bool cued = false;
    /* A stop or pause the channel did not confirm is told: the channel may
     * still play what it played. */
    if ((r = veltrox_stop(url)) != 0) {
        fprintf(stderr, "%s: veltrox_stop([%s])=%d failed\n", func, url, r);
        subclip_preview_told(app->window, r, "the stop of the preview channel");
    } else if ((r = veltrox_cue_play(url)) != 0) {
        fprintf(stderr, "%s: veltrox_cue_play([%s])=%d failed\n", func, url, r);
    } else if ((r = veltrox_pause(url)) != 0) {
        fprintf(stderr, "%s: veltrox_pause([%s])=%d failed\n", func, url, r);
        subclip_preview_told(app->window, r, "the pause of the preview channel");
    } else if ((r = cue_func_tagged(app, &app->preview, item->event, 0, 1, &item->event,
                                    cookie)) < 0) {
        fprintf(stderr, "%s: cue_func([%s])=%d failed\n", func, url, r);
    } else if ((cued = true, r = subclip_own_find(url, cookie, &idx)) != 0) {
        fprintf(stderr, "%s: the cued item is not in the list of [%s] (%d)\n", func, url, r);
    } else if ((r = veltrox_playlist_seek_to(url, idx, 0)) != 0) {
        fprintf(stderr, "%s: veltrox_playlist_seek_to([%s], %d, 0)=%d failed\n", func, url, idx,
                r);
    } else if ((r = veltrox_getstatus(url, status)) != 0) {
        fprintf(stderr, "%s: veltrox_getstatus([%s])=%d failed\n", func, url, r);
    } else if (strcmp(status->cookie, cookie) != 0) {
        fprintf(stderr, "%s: [%s] plays another item than the cued one\n", func, url);
        ui_show_error(app->window, "PREVIEW",
                      "The preview channel did not make the cued item current: it is not "
                      "shown.");
    } else {
        return true;
    }
    fprintf(stderr, "%s: cue failed\n", func);
    if (cued)
        take_off(app, cookie);
    return false;
}

/* The trimmed range back into the event as timecodes. */
void write_marks(veltroxbox_event_t *e, const veltrox_lib_subclip_t *s)
{
    char buf[TC_TEXT_MAX];
    snprintf(e->mark_in, sizeof(e->mark_in), "%s", tc_frames2tc(s->mark_in, buf));
    snprintf(e->duration, sizeof(e->duration), "%s", tc_frames2tc(s->duration, buf));
    snprintf(e->mark_out, sizeof(e->mark_out), "%s",
             tc_frames2tc(s->mark_in + s->duration - 1, buf));
}

} // namespace

void playlist_item_preview(instance_t *app, int ro)
{
    int idx = playlist_get_first_selected_item_idx(app);
    if (idx < 0 || idx >= app->playlist.count)
        return;
    if (!app->preview.srv.host[0]) {
        playlist_preview_refuse(app->window);
        return;
    }
    playlist_item_t *item = &app->playlist.item[idx];
    veltroxbox_event_t *e = item->event;
    char *url = app->preview.srv.url;

    char name[260] = "";
    int r = veltrox_io_basename_item(url, e->media_id, NULL, name, NULL);
    if (r != 0)
        fprintf(stderr, "%s: veltrox_io_basename_item([%s], [%s])=%d failed\n", func, url,
                e->media_id, r);
    veltrox_lib_item_t *lib_item = NULL;
    r = veltrox_lib_meta_item(url, name, &lib_item);
    if (r != 0) {
        fprintf(stderr, "%s: veltrox_lib_meta_item([%s], [%s])=%d failed\n", func, url, name, r);
        fprintf(stderr, "%s: cue failed\n", func);
        return;
    }
    veltrox_status_t status;
    char cookie[SUBCLIP_OWN_COOKIE_SIZE];
    subclip_own_cookie("preview", cookie, sizeof(cookie));
    if (!cue_alone(app, item, cookie, &status)) {
        free(lib_item);
        return;
    }

    int in = 0, out = 0;
    cue_event_in_out(e, &in, &out);
    veltrox_lib_subclip_t sub;
    if (ro) {
        /* The item's own length: the channel may hold other clips. The
         * editor takes the item off when it closes. */
        lib_item->duration = tc_frames2sec(status.clip_dur);
        playlist_preview_cued(app->window, &app->preview.srv, lib_item, status.clip_dur, cookie,
                              &sub);
    } else {
        if (playlist_preview_subclip(app->window, &app->preview.srv, lib_item, in, out - in + 1,
                                     NULL, 0, SUBCLIP_EDIT, &sub)) {
            fprintf(stderr, "%s: clip_updated, mark_in=%d, duration=%d\n", func, sub.mark_in,
                    sub.duration);
            write_marks(e, &sub);
            ui_playlist_draw_item(app, idx);
        }
        /* The editor cued and took off a clip of its own; the item cued
         * here goes too. */
        take_off(app, cookie);
    }
    free(lib_item);
}
