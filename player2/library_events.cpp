/*
 * Turns library rows into playlist events. library_events_event fills a new event from a subclip
 * (parent path, title, duration, mark-in) or else from an item (path, name, duration).
 * library_row_activated adds that event on the current page's channel, and library_events_attach
 * registers that handler and passes the preview host to the library.
 */
#include "player2/library_events.h"

#include <math.h>
#include <stdio.h>

#include "client/strl.h"
#include "common/timecode.h"
#include "player2/instance.h"
#include "playlist/playlist_edit.h"
#include "playlist/playout_window.h"

veltroxbox_event_t *library_events_event(veltrox_lib_item_t *item, veltrox_lib_subclip_t *subclip)
{
    if (!item && !subclip)
        return NULL;
    veltroxbox_event_t *e = veltroxbox_event_create();
    if (!e)
        return NULL;
    char tc[TC_TEXT_MAX];
    if (subclip) {
        // A subclip without a parent gets an empty media id.
        strlcpy(e->media_id, subclip->parent ? subclip->parent->full : "", sizeof(e->media_id));
        strlcpy(e->title, subclip->title, sizeof(e->title));
        // The tc buffer is reused, which works because each text is copied out before the next
        // conversion.
        strlcpy(e->duration, tc_frames2tc(subclip->duration, tc), sizeof(e->duration));
        strlcpy(e->mark_in, tc_frames2tc(subclip->mark_in, tc), sizeof(e->mark_in));
        fprintf(stderr, "%s: [%d] duration=%d, mark_in=%d, duration=[%s], mark_in=[%s]\n",
                "library_subclips2playlist", 0, subclip->duration, subclip->mark_in, e->duration,
                e->mark_in);
    } else {
        strlcpy(e->media_id, item->full, sizeof(e->media_id));
        strlcpy(e->title, item->name, sizeof(e->title));
        /* A length the server could not measure reads as none. */
        double seconds = isfinite(item->duration) && item->duration > 0 ? item->duration : 0;
        strlcpy(e->duration, tc_frames2tc(tc_sec2frames(seconds), tc), sizeof(e->duration));
    }
    return e;
}

void library_row_activated(library_t *lib, veltrox_lib_item_t *item, veltrox_lib_subclip_t *subclip,
                           void *data)
{
    instance_t *app = static_cast<instance_t *>(data);
    // Nothing is added while the busy check refuses.
    if (playout_busy_refuses(app))
        return;
    if (subclip)
        fprintf(stderr, "%s: cnt=%d\n", "library_subclips2playlist", 1);
    playlist_item_t added = {};
    added.event = library_events_event(item, subclip);
    if (!added.event)
        return;
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
    // Pages 0 and 1 both give "A"; page 3 gives "C".
    char dst[2] = {(char)('A' + (page > 0 ? page - 1 : 0)), 0};
    strlcpy(added.event->dst, dst, sizeof(added.event->dst));
    playlist_item_add_from_library(app, 1, &added, 1);
    veltroxbox_event_destroy(&added.event);
}

void library_events_attach(instance_t *app)
{
    // Only a set preview host is copied, so an unset one leaves the library's value alone.
    if (app->preview.srv.host[0])
        strlcpy(app->lib.preview_io_host, app->preview.srv.host, sizeof(app->lib.preview_io_host));
    app->lib.row_activated_cb.proc = library_row_activated;
    app->lib.row_activated_cb.data = app;
}
