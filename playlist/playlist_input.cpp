#include "playlist/playlist_input.h"

#include "playlist/playout.h"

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
