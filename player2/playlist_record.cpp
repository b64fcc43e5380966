// The shared playout core's view of this program's items (each owning one
// automation event, its type kept as a start_type character and its channel
// as the first letter of dst) and of its rows, status line, file formats,
// channel panel pictures, keys and library drops.

#include "player2/instance.h"

#include "client/strl.h"
#include "player2/library_events.h"
#include "player2/playlist_keys.h"
#include "player2/playlist_ply.h"
#include "player2/ui.h"
#include "player2/ui_images.h"
#include "player2/ui_playlist_row.h"
#include "playlist/playlist_dialog.h"

namespace {

playlist_item_t *item_of(void *item)
{
    return static_cast<playlist_item_t *>(item);
}

const veltroxbox_event_t *event_of(const void *item)
{
    return static_cast<const playlist_item_t *>(item)->event;
}

/* A record without an event cannot be cloned: it names nothing to play. */
int clone(void *dst, const void *src)
{
    playlist_item_t copy = *static_cast<const playlist_item_t *>(src);
    copy.event = veltroxbox_event_clone(copy.event);
    if (!copy.event)
        return -12;
    *item_of(dst) = copy;
    return 0;
}

void release(void *item)
{
    veltroxbox_event_destroy(&item_of(item)->event);
}

int type(const void *item)
{
    const veltroxbox_event_t *e = event_of(item);
    return playlist_start_type_to_start(e ? e->start_type : '\0');
}

void set_type(void *item, int t)
{
    veltroxbox_event_t *e = item_of(item)->event;
    if (e)
        e->start_type = playlist_start_to_start_type(t);
}

int channel(const void *item)
{
    const veltroxbox_event_t *e = event_of(item);
    int letter = e ? (unsigned char)e->dst[0] : 0;
    return letter < 'A' ? -1 : letter - 'A';
}

void set_channel(void *item, int idx)
{
    veltroxbox_event_t *e = item_of(item)->event;
    if (!e)
        return;
    char dst[2] = {(char)('A' + idx), 0};
    strlcpy(e->dst, dst, sizeof(e->dst));
}

/* The playing row is found again by its event, held by a reference so a
 * freed event's address cannot come back as another row's. */
void *row_ref(void *item)
{
    veltroxbox_event_t *e = item_of(item)->event;
    return e && veltroxbox_event_addref(e) > 0 ? e : NULL;
}

void row_unref(void **ref)
{
    veltroxbox_event_t *e = static_cast<veltroxbox_event_t *>(*ref);
    veltroxbox_event_destroy(&e);
    *ref = NULL;
}

int row_is(const void *item, const void *ref)
{
    return event_of(item) == ref;
}

/* The event is cued under its media id. */
const char *clip_name(const void *item)
{
    const veltroxbox_event_t *e = event_of(item);
    return e ? e->media_id : NULL;
}

const playlist_record_t record = {
    sizeof(playlist_item_t), clone, release, type, set_type,
    channel, set_channel, offsetof(playlist_item_t, int_idx), offsetof(playlist_item_t, error),
    offsetof(playlist_item_t, del), row_ref, row_unref, row_is, clip_name,
};

void draw(playout_t *app) { ui_playlist_draw(instance_of(app)); }
void draw_item(playout_t *app, int idx) { ui_playlist_draw_item(instance_of(app), idx); }
void draw_item_same_blocks(playout_t *app, int idx)
{
    ui_playlist_draw_item_same_blocks(instance_of(app), idx);
}
void select_item(playout_t *app, int idx) { ui_playlist_select_item(instance_of(app), idx); }
void set_status(playout_t *app, const char *text) { ui_set_status(instance_of(app), text, 0); }

const ui_playlist_io_funcs playlist_io[] = {
    {"VeltroxBox playlist (*.ply)", "*.ply", playlist_load_ply, playlist_save_ply},
    {NULL, NULL, NULL, NULL},
};

/* A library row's event on channel "A". */
int library_row(playout_t *app, const veltrox_lib_item_t *item,
                const veltrox_lib_subclip_t *subclip, void *record)
{
    veltroxbox_event_t *e = library_events_event(const_cast<veltrox_lib_item_t *>(item),
                                                 const_cast<veltrox_lib_subclip_t *>(subclip));
    if (!e)
        return -12;
    strlcpy(e->dst, "A", sizeof(e->dst));
    item_of(record)->event = e;
    return 0;
}

const playout_view_t view = {
    PLAYLIST_COLUMN_IDX, draw, draw_item, select_item, set_status, playlist_io,
    playlist_columns, ui_playlist_item_store_set, PLAYLIST_COLUMN_REM, PLAYLIST_COLUMN_CH,
    PLAYLIST_COLUMN_BG_SET, {inline_image_status_offline, inline_image_status_online},
    &playlist_keys, library_row, draw_item_same_blocks,
};

} // namespace

template <> const playlist_record_t *playlist_record_of<playlist_item_t>()
{
    return &record;
}

template <> const playout_view_t *playout_view_of<playlist_item_t>()
{
    return &view;
}
