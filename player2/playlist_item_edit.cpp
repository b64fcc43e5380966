#include "player2/playlist_item_edit.h"

#include <stdio.h>

#include "player2/instance.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_model.h"
#include "player2/ui.h"
#include "playlist/ui_playlist.h"

void playlist_item_add(instance_t *app, int after)
{
    int idx = playlist_insert_position(app, after);
    int t;
    if (!playlist_insert_check(app, idx, &t) || !playlist_insert_room(app, 1))
        return;
    fprintf(stderr, "allowed insert into idx=%d\n", idx);

    playlist_item_t item = {NULL, -1, 0, 0};
    if (ui_playlist_item_dialog(app, &item)) {
        item.event->start_type = playlist_start_to_start_type(t);
        playlist_insert_items(app, idx, &item, 1);
    }
    // The playlist holds its own clone.
    if (item.event)
        veltroxbox_event_destroy(&item.event);
}

void playlist_item_edit(instance_t *app)
{
    int idx = playlist_get_first_selected_item_idx(app);
    if (idx < 0 || idx >= app->playlist.count || playlist_idx_cued(app, idx, NULL))
        return;

    // The dialog lets go of the event of the record it is given; the copy
    // holds a reference of its own so the live item's event survives that.
    playlist_item_t copy = app->playlist.item[idx];
    veltroxbox_event_addref(copy.event);

    if (!ui_playlist_item_dialog(app, &copy)) {
        veltroxbox_event_destroy(&copy.event);
        return;
    }

    veltroxbox_event_t *old = app->playlist.item[idx].event;
    app->playlist.item[idx].event = copy.event;
    veltroxbox_event_destroy(&old);
    ui_playlist_draw_item(app, idx);
}
