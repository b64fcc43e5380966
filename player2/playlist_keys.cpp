/*
 * Defines this program's playlist view keys and double-click actions as one playlist_input_t. Each
 * action gets its instance by passing the playout_t it is given to instance_of.
 */
#include "player2/playlist_keys.h"

#include <gdk/gdkkeysyms.h>

#include "player2/control.h"
#include "player2/instance.h"
#include "player2/playlist_item_edit.h"
#include "player2/playlist_preview.h"
#include "playlist/playlist_dialog.h"
#include "playlist/playlist_edit.h"

namespace {

void play(playout_t *app) { control_route(instance_of(app), BUTTON_PLAYER_PLAY); }
void cue(playout_t *app) { control_route(instance_of(app), BUTTON_PLAYER_CUE); }
void add(playout_t *app) { playlist_item_add(instance_of(app), 0); }
void edit(playout_t *app) { playlist_item_edit(instance_of(app)); }
void preview_read_only(playout_t *app) { playlist_item_preview(instance_of(app), 1); }

// The zero entry with a NULL action marks the end of the table.
const playlist_key_t keys[] = {
    {GDK_KEY_space, false, play},
    {GDK_KEY_Return, false, cue},
    {GDK_KEY_Insert, false, add},
    {GDK_KEY_e, false, edit},
    {GDK_KEY_E, false, edit},
    {GDK_KEY_BackSpace, false, preview_read_only},
    {0, false, NULL},
};

} // namespace

// Button 1 edits the item and button 3 previews it read-only.
const playlist_input_t playlist_keys = {keys, edit, preview_read_only, playlist_editing_keys};
