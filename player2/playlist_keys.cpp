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

const playlist_key_t keys[] = {
    {GDK_KEY_space, false, play},
    {GDK_KEY_Return, false, cue},
    {GDK_KEY_Insert, false, add},
    {GDK_KEY_e, false, edit},
    {GDK_KEY_E, false, edit},
    {GDK_KEY_BackSpace, false, preview_read_only},
    {GDK_KEY_Delete, false, playlist_action_delete},
    {GDK_KEY_c, true, playlist_action_copy},
    {GDK_KEY_C, true, playlist_action_copy},
    {GDK_KEY_x, true, playlist_action_cut},
    {GDK_KEY_X, true, playlist_action_cut},
    {GDK_KEY_v, true, playlist_action_paste},
    {GDK_KEY_V, true, playlist_action_paste},
    {GDK_KEY_o, true, playlist_action_load},
    {GDK_KEY_O, true, playlist_action_load},
    {GDK_KEY_s, true, playlist_action_save},
    {GDK_KEY_S, true, playlist_action_save},
    // The arrows a keyboard sends, main block and keypad, besides the
    // technical-set arrows that no keyboard sends.
    {GDK_KEY_uparrow, true, playlist_action_move_up},
    {GDK_KEY_Up, true, playlist_action_move_up},
    {GDK_KEY_KP_Up, true, playlist_action_move_up},
    {GDK_KEY_downarrow, true, playlist_action_move_down},
    {GDK_KEY_Down, true, playlist_action_move_down},
    {GDK_KEY_KP_Down, true, playlist_action_move_down},
    {0, false, NULL},
};

} // namespace

// Button 1 edits the item and button 3 previews it read-only.
const playlist_input_t playlist_keys = {keys, edit, preview_read_only};
