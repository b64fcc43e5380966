/*
 * Maps key presses and double clicks on a playlist view to operator operations. playlist_grid_key
 * walks a fixed table of key values: the first entry whose key matches and whose modifier rule is
 * met runs its action, and the event is consumed. playlist_grid_button reacts only to double
 * clicks of buttons 1 and 3.
 */
#include "player2/playlist_input.h"

#include <gdk/gdkkeysyms.h>

#include "player2/control.h"
#include "player2/instance.h"
#include "player2/playlist_preview.h"
#include "playlist/playlist_dialog.h"
#include "player2/playlist_item_edit.h"
#include "playlist/playlist_edit.h"

namespace {

void play(instance_t *app) { control_route(app, BUTTON_PLAYER_PLAY); }
void cue(instance_t *app) { control_route(app, BUTTON_PLAYER_CUE); }
// Cut copies before deleting, so the clipboard holds every selected item, even cued ones that the
// delete leaves in place.
void cut(instance_t *app)
{
    playlist_item_copy(app);
    playlist_delete_selected_items(app);
}
void copy(instance_t *app) { playlist_item_copy(app); }
void del(instance_t *app) { playlist_delete_selected_items(app); }
void paste(instance_t *app) { playlist_item_paste(app, 0); }
void add(instance_t *app) { playlist_item_add(app, 0); }
void edit(instance_t *app) { playlist_item_edit(app); }
void load(instance_t *app) { playlist_load(app); }
void save(instance_t *app) { playlist_save(app); }
void move_up(instance_t *app) { playlist_item_swap(app, -1); }
void move_down(instance_t *app) { playlist_item_swap(app, 1); }
void preview_read_only(instance_t *app) { playlist_item_preview(app, 1); }

typedef struct playlist_key_desc {
    guint keyval;
    bool ctrl; /* needs the control modifier; otherwise modifiers are not looked at */
    void (*action)(instance_t *app);
} playlist_key_t;

const playlist_key_t playlist_keys[] = {
    {GDK_KEY_space, false, play},
    {GDK_KEY_Return, false, cue},
    {GDK_KEY_Insert, false, add},
    {GDK_KEY_e, false, edit},
    {GDK_KEY_E, false, edit},
    {GDK_KEY_BackSpace, false, preview_read_only},
    {GDK_KEY_Delete, false, del},
    {GDK_KEY_c, true, copy},
    {GDK_KEY_C, true, copy},
    {GDK_KEY_x, true, cut},
    {GDK_KEY_X, true, cut},
    {GDK_KEY_v, true, paste},
    {GDK_KEY_V, true, paste},
    {GDK_KEY_o, true, load},
    {GDK_KEY_O, true, load},
    {GDK_KEY_s, true, save},
    {GDK_KEY_S, true, save},
    // The arrows a keyboard sends, main block and keypad, besides the
    // technical-set arrows that no keyboard sends.
    {GDK_KEY_uparrow, true, move_up},
    {GDK_KEY_Up, true, move_up},
    {GDK_KEY_KP_Up, true, move_up},
    {GDK_KEY_downarrow, true, move_down},
    {GDK_KEY_Down, true, move_down},
    {GDK_KEY_KP_Down, true, move_down},
};

} // namespace

gboolean playlist_grid_key(GtkWidget *view, GdkEventKey *event, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    bool ctrl = event->state & GDK_CONTROL_MASK;

    for (const playlist_key_t &key : playlist_keys) {
        // Entries without ctrl also fire while control is held, and the first match wins, so
        // Ctrl+E runs edit because no ctrl entry for e exists.
        if (key.keyval == event->keyval && (ctrl || !key.ctrl)) {
            key.action(app);
            return TRUE;
        }
    }
    // Unlisted keys return FALSE and the view keeps its own handling; a plain Up arrow matches no
    // entry, since the arrow entries all need control.
    return FALSE;
}

gboolean playlist_grid_button(GtkWidget *view, GdkEventButton *event, gpointer data)
{
    // Single presses go back to the view, so it can still change the selection before a double
    // click acts on it.
    if (event->type != GDK_2BUTTON_PRESS)
        return FALSE;
    // Button 1 edits the item and button 3 previews it read-only. The
    // double click is the operator's either way, never the view's.
    if (event->button == 1)
        playlist_item_edit(static_cast<instance_t *>(data));
    if (event->button == 3)
        playlist_item_preview(static_cast<instance_t *>(data), 1);
    return event->button == 1 || event->button == 3;
}
