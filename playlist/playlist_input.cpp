/*
 * Turns key presses and double clicks on a playlist view into the program's actions. A key is
 * looked up first in the program's own table and then in its more_keys table, and the first
 * matching row wins. A double click of button 1 or 3 runs the matching hook. An event that matches
 * runs its action only when playout_busy_refuses allows it, and is consumed either way.
 */
#include "playlist/playlist_input.h"

#include <gdk/gdkkeysyms.h>

#include "playlist/playlist_dialog.h"
#include "playlist/playlist_edit.h"
#include "playlist/playout.h"
#include "playlist/playout_window.h"

void playlist_action_cut(playout_t *app)
{
    // A cued row is copied into the clipboard but stays in the playlist, because the delete skips
    // cued rows.
    playlist_item_copy(app);
    playlist_delete_selected_items(app);
}
void playlist_action_copy(playout_t *app) { playlist_item_copy(app); }
void playlist_action_delete(playout_t *app) { playlist_delete_selected_items(app); }
void playlist_action_paste(playout_t *app) { playlist_item_paste(app, 0); }
void playlist_action_load(playout_t *app) { playlist_load(app); }
void playlist_action_save(playout_t *app) { playlist_save(app); }
void playlist_action_move_up(playout_t *app) { playlist_item_swap(app, -1); }
void playlist_action_move_down(playout_t *app) { playlist_item_swap(app, 1); }

// Both cases are listed because the keyval changes with Shift or Caps Lock; every row except
// Delete needs Control.
const playlist_key_t playlist_editing_keys[] = {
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

/* The row of keys for this event, or NULL. */
static const playlist_key_t *find_key(const playlist_key_t *key, const GdkEventKey *event)
{
    // A row with ctrl set needs Control, and a row without it matches with or without Control.
    // Other modifiers are not checked, so Ctrl+Shift+C matches through the GDK_KEY_C row. The scan
    // stops at a NULL table or at the row with keyval 0.
    bool ctrl = event->state & GDK_CONTROL_MASK;
    for (; key && key->keyval; key++)
        if (key->keyval == event->keyval && (ctrl || !key->ctrl))
            return key;
    return NULL;
}

gboolean playlist_grid_key(GtkWidget *view, GdkEventKey *event, gpointer data)
{
    playout_t *app = static_cast<playout_t *>(data);
    const playlist_input_t *input = app->view->input;
    if (!input)
        return FALSE;
    const playlist_key_t *key = find_key(input->keys, event);
    // The program's own keys come first, so they take over an editing key with the same keyval.
    if (!key)
        key = find_key(input->more_keys, event);
    if (!key)
        return FALSE;
    /* Every key of the table acts on the playlist or a channel. */
    if (!playout_busy_refuses(app))
        key->action(app);
    // A matched key is consumed even when the busy check refused its action, so the view never
    // acts on it.
    return TRUE;
}

gboolean playlist_grid_button(GtkWidget *view, GdkEventButton *event, gpointer data)
{
    playout_t *app = static_cast<playout_t *>(data);
    const playlist_input_t *input = app->view->input;
    // Single presses return FALSE and reach the view, which keeps selection and dragging working.
    if (!input || event->type != GDK_2BUTTON_PRESS)
        return FALSE;
    // The double click is the operator's, never the view's.
    void (*action)(playout_t *) = event->button == 1   ? input->double_click_1
                                  : event->button == 3 ? input->double_click_3
                                                       : NULL;
    if (!action)
        return FALSE;
    if (!playout_busy_refuses(app))
        action(app);
    return TRUE;
}
