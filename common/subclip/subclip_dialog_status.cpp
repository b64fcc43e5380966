#include "common/subclip/subclip_dialog_priv.h"

#include <stdio.h>

#include "common/timecode.h"
#include "common/timeline_subclip.h"

/* The status thread: copy under the lock, queue the display's update only
 * when the position or speed moved, and never wait for the GTK thread. */
void srv_status_received(srv_t *, veltrox_status_t *status, void *cookie, int)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)cookie;
    bool moved;
    {
        std::lock_guard<std::mutex> guard(dlg->status_lock);
        moved = !dlg->status_here || dlg->status.clip_pos != status->clip_pos ||
                dlg->status.playlist_speed != status->playlist_speed;
        dlg->status = *status;
        dlg->status_here = 1;
    }
    if (moved)
        g_idle_add(srv_status_update_cb, dlg);
}

gboolean srv_status_update_cb(gpointer data)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    veltrox_status_t status;
    {
        std::lock_guard<std::mutex> guard(dlg->status_lock);
        status = dlg->status;
    }
    gdk_threads_enter();
    char buf[TC_TEXT_MAX];
    snprintf(buf, sizeof(buf), "%.2fX", status.playlist_speed);
    ui_label_set_text_if_changed(dlg->entries[ENTRY_SPEED], buf);
    timeline_subclip_set_pos(TIMELINE_SUBCLIP(dlg->entries[ENTRY_TIMELINE]),
                             (gfloat)subclip_frames2sec(dlg->rate, status.clip_pos));
    /* Not under the operator's typing. */
    GtkWidget *curr = dlg->entries[ENTRY_CURR];
    if (!gtk_widget_is_focus(curr))
        gtk_entry_set_text(GTK_ENTRY(curr),
                           subclip_form_a(dlg->rate, status.clip_pos, dlg->timecode, buf));
    gdk_threads_leave();
    return FALSE;
}
