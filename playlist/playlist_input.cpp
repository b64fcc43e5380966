#include "playlist/playlist_input.h"

#include "playlist/playlist_dialog.h"
#include "playlist/playlist_edit.h"
#include "playlist/playout.h"

void playlist_action_cut(playout_t *app)
{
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

gboolean playlist_grid_key(GtkWidget *view, GdkEventKey *event, gpointer data)
{
    playout_t *app = static_cast<playout_t *>(data);
    const playlist_input_t *input = app->view->input;
    if (!input)
        return FALSE;
    bool ctrl = event->state & GDK_CONTROL_MASK;

    for (const playlist_key_t *key = input->keys; key && key->keyval; key++) {
        if (key->keyval == event->keyval && (ctrl || !key->ctrl)) {
            key->action(app);
            return TRUE;
        }
    }
    return FALSE;
}

gboolean playlist_grid_button(GtkWidget *view, GdkEventButton *event, gpointer data)
{
    playout_t *app = static_cast<playout_t *>(data);
    const playlist_input_t *input = app->view->input;
    if (!input || event->type != GDK_2BUTTON_PRESS)
        return FALSE;
    // The double click is the operator's, never the view's.
    void (*action)(playout_t *) = event->button == 1   ? input->double_click_1
                                  : event->button == 3 ? input->double_click_3
                                                       : NULL;
    if (!action)
        return FALSE;
    action(app);
    return TRUE;
}
