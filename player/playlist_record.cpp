// The shared playout core's view of this program's rows, status line and
// file formats; the flat record itself is the core's.

#include "player/instance.h"

#include "player/ui.h"
#include "player/ui_playlist.h"
#include "playlist/playlist_dialog.h"

namespace {

void draw(playout_t *app) { ui_playlist_draw(instance_of(app)); }
void draw_item(playout_t *app, int idx) { ui_playlist_draw_item(instance_of(app), idx); }
void select_item(playout_t *app, int idx) { ui_playlist_select_item(instance_of(app), idx); }
void set_status(playout_t *app, const char *text) { ui_set_status(instance_of(app), text, 0); }

const ui_playlist_io_funcs playlist_io[] = {
    {"Text formatted playlist (*.plt)", "*.plt", playlist_load_plt, playlist_save_plt},
    {"Xml formatted playlist (*.plx)", "*.plx", playlist_load_plx, playlist_save_plx},
    {NULL, NULL, NULL, NULL},
};

const playout_view_t view = {PLAYLIST_COLUMN_IDX, draw, draw_item, select_item, set_status,
                             playlist_io};

} // namespace

template <> const playout_view_t *playout_view_of<playlist_item_t>()
{
    return &view;
}
