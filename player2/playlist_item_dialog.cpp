// The event item dialog over one playlist item.

#include "events/ui_bus_item_dialog.h"
#include "player2/instance.h"
#include "player2/playlist_item_edit.h"

int ui_playlist_item_dialog(instance_t *app, playlist_item_t *item)
{
    veltroxbox_event_t *e =
        item->event ? veltroxbox_event_clone(item->event) : veltroxbox_event_create();
    if (!e)
        return 0;

    ui_bus_item_dialog_t ctx = {};
    /* A radio button per configured channel; no start rule, which blocks
     * give their items. */
    ctx.opts_flags = UI_BUS_ITEM_PLAYER;
    for (int i = 0; i < app->players.count && i < UI_BUS_ITEM_CHANNELS; i++)
        ctx.opts_flags |= UI_BUS_ITEM_CHANNEL(i);
    ctx.lib_url = app->lib.url;
    ctx.top = app->window;

    if (!ui_bus_item_dialog(&ctx, &e)) {
        veltroxbox_event_destroy(&e);
        return 0;
    }
    if (item->event)
        veltroxbox_event_destroy(&item->event);
    item->event = e;
    return 1;
}
