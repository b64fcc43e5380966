/*
 * Turns a library item or subclip into a flat playlist item and adds it on a row's double click.
 * library_events_attach registers that handler with the library and passes the preview host on to
 * it.
 */
#include "player/library_events.h"

#include <math.h>
#include <string.h>

#include "client/strl.h"
#include "common/timecode.h"
#include "playlist/playlist_edit.h"
#include "playlist/playout_window.h"

namespace {

/* Frames of a timecode text; none (or an unreadable one) reads 0. */
int timecode_frames(const char *text)
{
    // Empty text is not parsed, and any non-positive result reads as 0.
    int f = text[0] ? tc_tc2frames(text) : 0;
    return f > 0 ? f : 0;
}

} // namespace

int library_events_item(const veltrox_lib_item_t *item, const veltrox_lib_subclip_t *subclip,
                        playlist_item_t *out)
{
    memset(out, 0, sizeof(*out));
    out->int_idx = -1;
    // A subclip wins: item is ignored whenever subclip is given, and a subclip with no parent gets
    // an empty id and timecode 0.
    if (subclip) {
        const veltrox_lib_item_t *parent = subclip->parent;
        strlcpy(out->id, parent ? parent->full : "", sizeof(out->id));
        strlcpy(out->title, subclip->title, sizeof(out->title));
        out->timecode = parent ? timecode_frames(parent->timecode) : 0;
        out->dur = subclip->duration;
        out->in = subclip->mark_in;
        return 0;
    }
    if (!item)
        return -22;
    strlcpy(out->id, item->full, sizeof(out->id));
    strlcpy(out->title, item->name, sizeof(out->title));
    out->timecode = timecode_frames(item->timecode);
    /* A length the server could not measure reads as none. */
    double seconds = isfinite(item->duration) && item->duration > 0 ? item->duration : 0;
    // NaN, infinite, zero or negative durations all become 0 seconds before conversion to frames.
    out->dur = tc_sec2frames(seconds);
    return 0;
}

void library_row_activated(library_t *lib, veltrox_lib_item_t *item, veltrox_lib_subclip_t *subclip,
                           void *data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (playout_busy_refuses(app))
        return;
    playlist_item_t added;
    if (library_events_item(item, subclip, &added))
        return;
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(app->playlist_notebook));
    // Page 0 and page 1 both map to channel 0, and page n above 0 maps to channel n-1.
    added.player = page > 0 ? page - 1 : 0;
    playlist_item_add_from_library(app, 1, &added, 1);
}

void library_events_attach(instance_t *app)
{
    // An empty preview host leaves the library's own value as it was.
    if (app->preview.host[0])
        strlcpy(app->lib.preview_io_host, app->preview.host, sizeof(app->lib.preview_io_host));
    app->lib.row_activated_cb.proc = library_row_activated;
    app->lib.row_activated_cb.data = app;
}
