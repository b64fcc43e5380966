/*
 * Builds and shows the "Channel HOST is not answering" message, both at a press refused because
 * the control thread reports the channel silent and from that thread's idle callback. The silent
 * flag is read under the application lock, and the box is shown only after the lock has been
 * released.
 */
#include "srv/ui_silent.h"

#include <stdio.h>

#include "common/srv/srv_silent.h"
#include "srv/control.h"
#include "srv/srvui_lock.h"
#include "srv/ui_playlist_rows.h"

namespace {

void channel_name(instance_t *app, char *buf, size_t size)
{
    snprintf(buf, size, "Channel %s", app->srv.host);
}

void tell(instance_t *app)
{
    char name[INSTANCE_TEXT_SIZE + 16];
    channel_name(app, name, sizeof(name));
    srv_silent_show(app->window, name);
}

} // namespace

void ui_silent_text(instance_t *app, char *buf, size_t size)
{
    char name[INSTANCE_TEXT_SIZE + 16];
    channel_name(app, name, sizeof(name));
    srv_silent_text(name, buf, size);
}

int ui_silent_refuses(instance_t *app)
{
    int silent;
    {
        srvui_lock_guard guard(app);
        silent = control_channel_silent(app);
    }
    if (silent)
        tell(app);
    return silent;
}

gboolean ui_silent_callback(gpointer data)
{
    // data points to the instance pointer, not to the instance.
    instance_t *app = *static_cast<instance_t **>(data);
    tell(app);
    /* A refused unload put its clip back. */
    ui_playlist_rels_redraw(app);
    return FALSE;
}
