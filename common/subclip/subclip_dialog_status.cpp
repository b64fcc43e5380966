#include "common/subclip/subclip_dialog_priv.h"

#include <stdio.h>
#include <string.h>

#include "common/timecode.h"
#include "common/timeline_subclip.h"

bool subclip_dialog_status_is_own(const subclip_dialog_t *dlg, const veltrox_status_t *status)
{
    /* A failed poll's zeroed numbers are nobody's. */
    if (status->result != 0)
        return false;
    return !dlg->own_cookie[0] || strcmp(status->cookie, dlg->own_cookie) == 0;
}

/* The status thread: copy under the lock, queue the display's update only
 * when the position of the editor's clip or the speed moved, and never
 * wait for the GTK thread. Another clip's position is never shown as the
 * clip's: the display keeps the last one of the editor's clip. */
void srv_status_received(srv_t *, veltrox_status_t *status, void *cookie, int)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)cookie;
    const bool own = subclip_dialog_status_is_own(dlg, status);
    bool moved;
    {
        std::lock_guard<std::mutex> guard(dlg->status_lock);
        moved = !dlg->status_here || dlg->status.playlist_speed != status->playlist_speed ||
                (own && (!dlg->own_here || dlg->own_pos != status->clip_pos));
        dlg->status = *status;
        dlg->status_here = 1;
        dlg->own_here = own;
        if (own) {
            dlg->own_pos = status->clip_pos;
            dlg->own_idx = status->clip_idx;
        }
    }
    if (moved)
        g_idle_add(srv_status_update_cb, dlg);
}

gboolean srv_status_update_cb(gpointer data)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    veltrox_status_t status;
    int pos;
    {
        std::lock_guard<std::mutex> guard(dlg->status_lock);
        status = dlg->status;
        pos = dlg->own_pos;
    }
    gdk_threads_enter();
    char buf[TC_TEXT_MAX];
    snprintf(buf, sizeof(buf), "%.2fX", status.playlist_speed);
    ui_label_set_text_if_changed(dlg->entries[ENTRY_SPEED], buf);
    timeline_subclip_set_pos(TIMELINE_SUBCLIP(dlg->entries[ENTRY_TIMELINE]),
                             (gfloat)subclip_frames2sec(dlg->rate, pos));
    /* Not under the operator's typing. */
    GtkWidget *curr = dlg->entries[ENTRY_CURR];
    if (!gtk_widget_is_focus(curr))
        gtk_entry_set_text(GTK_ENTRY(curr),
                           subclip_form_a(dlg->rate, pos, dlg->timecode, buf));
    gdk_threads_leave();
    return FALSE;
}
