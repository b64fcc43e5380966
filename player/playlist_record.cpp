// The shared playout core's view of this program's rows, keys, status line,
// file formats and library rows; the flat record itself is the core's.

#include "player/instance.h"

#include "player/library_events.h"
#include "player/playlist_input.h"
#include "player/ui.h"
#include "player/ui_images.h"
#include "player/ui_playlist.h"
#include "playlist/playlist_dialog.h"
#include "playlist/ui_playlist.h"

namespace {

// Each wrapper forwards the core's playout_t to this program's ui_ functions, and set_status
// passes lock 0.
void draw(playout_t *app) { ui_playlist_draw(app); }
void draw_item(playout_t *app, int idx) { ui_playlist_draw_item(app, idx); }
void draw_item_same_blocks(playout_t *app, int idx) { ui_playlist_draw_item_same_blocks(app, idx); }
void select_item(playout_t *app, int idx) { ui_playlist_select_item(app, idx); }
void set_status(playout_t *app, const char *text) { ui_set_status(instance_of(app), text, 0); }

// File formats for the load and save dialogs, each row a filter name, a glob, a loader and a
// saver. The NULL row ends the list.
const ui_playlist_io_funcs playlist_io[] = {
    {"Text formatted playlist (*.plt)", "*.plt", playlist_load_plt, playlist_save_plt},
    {"Xml formatted playlist (*.plx)", "*.plx", playlist_load_plx, playlist_save_plx},
    {NULL, NULL, NULL, NULL},
};

// The core's library hook: record is a playlist_item_t buffer filled by library_events_item, which
// returns 0 or -22.
int library_row(playout_t *, const veltrox_lib_item_t *item, const veltrox_lib_subclip_t *subclip,
                void *record)
{
    return library_events_item(item, subclip, static_cast<playlist_item_t *>(record));
}

// The entries are positional and must stay in playout_view_t's field order.
const playout_view_t view = {
    PLAYLIST_COLUMN_IDX, draw, draw_item, select_item, set_status, playlist_io,
    playlist_columns, ui_playlist_item_store_set, PLAYLIST_COLUMN_REM, PLAYLIST_COLUMN_CH,
    PLAYLIST_COLUMN_BG_SET, {inline_image_status_offline, inline_image_status_online},
    &playlist_input, library_row, draw_item_same_blocks,
};

} // namespace

// The shared core finds this view table through this specialization for the flat item type.
template <> const playout_view_t *playout_view_of<playlist_item_t>()
{
    return &view;
}
