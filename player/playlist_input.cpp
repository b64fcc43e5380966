/*
 * Maps the operator's keys, double clicks and toolbar buttons on the main window to playlist and
 * channel operations. The thin wrappers adapt the shared core's playout_t to this program's
 * record. playlist_keys and playlist_input hand those wrappers to the shared key handler.
 * playlist_input_connect wires each view to the shared grid handlers and each button to
 * on_button_click, which finds the button's id and dispatches it through instance_button_click.
 */
#include "player/playlist_input.h"

#include <gdk/gdkkeysyms.h>

#include "player/control.h"
#include "player/instance.h"
#include "player/playlist_item.h"
#include "player/playlist_preview.h"
#include "player/playlist_transcode.h"
#include "player/ui.h"
#include "player/ui_print2tape.h"
#include "playlist/playlist_dialog.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_input.h"
#include "playlist/playout_window.h"

namespace {

void play(playout_t *app) { control_route(instance_of(app), BUTTON_PLAYER_PLAY); }
void cue(playout_t *app) { control_route(instance_of(app), BUTTON_PLAYER_CUE); }
// Adds at the selection, not after it (after is 0).
void add(playout_t *app) { playlist_item_add(instance_of(app), 0); }
void edit(playout_t *app) { playlist_item_edit(instance_of(app)); }
void overlay(playout_t *app) { playlist_item_overlay(instance_of(app)); }
void preview(playout_t *app) { playlist_item_preview(instance_of(app)); }

// Each entry is a key, a flag passed to the shared handler, and its action. Upper and lower case
// share an action, and the all-zero entry ends the table.
const playlist_key_t playlist_keys[] = {
    {GDK_KEY_space, false, play},
    {GDK_KEY_Return, false, cue},
    {GDK_KEY_BackSpace, false, preview},
    {GDK_KEY_Insert, false, add},
    {GDK_KEY_e, false, edit},
    {GDK_KEY_E, false, edit},
    {GDK_KEY_p, true, overlay},
    {GDK_KEY_P, true, overlay},
    {0, false, NULL},
};

} // namespace

/* A double click of button 1 edits, of button 3 previews. */
const playlist_input_t playlist_input = {playlist_keys, edit, preview, playlist_editing_keys};

void instance_button_click(instance_t *app, int id)
{
    /* Help aside, every button acts on the playlist or a channel. */
    if (id != BUTTON_HELP && playout_busy_refuses(app))
        return;
    switch (id) {
    case BUTTON_PLAYLIST_ITEM_ADD: add(app); break;
    case BUTTON_PLAYLIST_ITEM_DEL: playlist_action_delete(app); break;
    case BUTTON_PLAYLIST_ITEM_EDIT: edit(app); break;
    case BUTTON_PLAYLIST_ITEM_PREVIEW: preview(app); break;
    case BUTTON_PLAYLIST_LOAD: playlist_action_load(app); break;
    case BUTTON_PLAYLIST_SAVE: playlist_action_save(app); break;
    case BUTTON_PLAYLIST_OVERLAY: overlay(app); break;
    case BUTTON_PLAYLIST_AMAP: playlist_item_amap(app); break;
    case BUTTON_PLAYLIST_BLOCK_SINGLE: playlist_block(app, 0); break;
    case BUTTON_PLAYLIST_BLOCK_LOOP: playlist_block(app, 1); break;
    case BUTTON_PLAYLIST_ITEM_UP: playlist_action_move_up(app); break;
    case BUTTON_PLAYLIST_ITEM_DOWN: playlist_action_move_down(app); break;
    case BUTTON_PLAYER_CUE:
    case BUTTON_PLAYER_PLAY:
    case BUTTON_PLAYER_PAUSE:
    case BUTTON_PLAYER_STOP: control_route(app, id); break;
    case BUTTON_PLAYER_P2P: instance_print2tape(app, NULL); break;
    case BUTTON_PLAYLIST_TRANSCODE: playlist_transcode(app); break;
    case BUTTON_HELP: ui_help_dialog(app); break;
    default: break;
    }
}

gboolean on_button_click(GtkWidget *button, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    // A linear search over ids 1 to BUTTON_LAST-1, returning TRUE only when the widget matched one
    // of them.
    for (int id = 1; id < BUTTON_LAST; id++) {
        if (app->buttons[id] == button) {
            instance_button_click(app, id);
            return TRUE;
        }
    }
    return FALSE;
}

void playlist_input_connect(instance_t *app)
{
    // Pages run from 0 to players.count inclusive, so two channels mean three views to wire.
    for (int page = 0; page <= app->players.count; page++) {
        GtkWidget *view = app->playlist_sep_grid[page];
        // The masks let each view deliver the key and button presses the two handlers below rely
        // on.
        gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
        g_signal_connect(view, "key-press-event", G_CALLBACK(playlist_grid_key), app);
        g_signal_connect(view, "button-press-event", G_CALLBACK(playlist_grid_button), app);
    }
    // Ids with no created button are skipped.
    for (int id = 1; id < BUTTON_LAST; id++)
        if (app->buttons[id])
            g_signal_connect(app->buttons[id], "clicked", G_CALLBACK(on_button_click), app);
}
