#include "srv/ui_told.h"

#include <stdio.h>

#include <string>

#include "common/ui_dlg.h"
#include "srv/srvui_lock.h"
#include "srv/ui_playlist_rows.h"

gboolean ui_told_callback(gpointer data)
{
    instance_t *app = *static_cast<instance_t **>(data);
    /* The box runs its own loop: lines coming meanwhile wait for it and
     * are shown next, not in a box over it. */
    static bool showing;
    if (showing)
        return FALSE;
    showing = true;
    char title[INSTANCE_TEXT_SIZE + 16];
    snprintf(title, sizeof(title), "Channel %s", app->srv.host);
    for (;;) {
        std::string text;
        {
            srvui_lock_guard guard(app);
            text.swap(app->told);
        }
        if (text.empty())
            break;
        if (text.back() == '\n')
            text.pop_back();
        /* The rows first show what the channel holds. */
        ui_playlist_rels_redraw(app);
        /* An idle call runs without the GDK lock: the box takes it, as a
         * worker's box does. */
        ui_show_error_async_desc box;
        box.title = title;
        box.message = text.c_str();
        box.window = app->window;
        box.f_done = 0;
        ui_show_error_async(NULL, NULL, NULL, &box);
    }
    showing = false;
    return FALSE;
}
