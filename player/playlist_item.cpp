/*
 * Runs the dialogs that change playlist items. Add and edit work on one item: edit redraws its
 * row, and add inserts through the shared edit code. Overlay and audio map fill one dialog from a
 * copy of the first selected item, then copy the result into the whole selection through
 * selection_dialog, which redraws every row.
 */
#include "player/playlist_item.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/strl.h"
#include "player/instance.h"
#include "player/ui_dialogs.h"
#include "playlist/playlist_edit.h"
#include "playlist/playlist_model.h"

namespace {

/* Runs set(first selected item's copy) and on 1 hands the copy to apply for
 * every selected item, then redraws every row. */
template <class Dialog, class Apply>
void selection_dialog(instance_t *app, Dialog dialog, Apply apply)
{
    int count = 0;
    // The index array is freed at the end, and on NULL there is nothing to show.
    int *idxs = playlist_get_selected_items_idx(app, &count);
    if (!idxs)
        return;
    // The dialog edits a copy, so a cancel leaves every item untouched.
    playlist_item_t chosen = app->playlist.item[idxs[0]];
    if (dialog(&chosen)) {
        // Indices outside the playlist are skipped rather than written.
        for (int i = 0; i < count; i++)
            if (idxs[i] >= 0 && idxs[i] < app->playlist.count)
                apply(&app->playlist.item[idxs[i]], &chosen);
        app->view->draw(app);
    }
    free(idxs);
}

} // namespace

void playlist_item_add(instance_t *app, int after)
{
    int idx = playlist_insert_position(app, after);
    int t;
    // Both a refused position and a full playlist end before the dialog opens. t is the type the
    // check chose, and it overwrites whatever the dialog set.
    if (!playlist_insert_check(app, idx, &t) || !playlist_insert_room(app, 1))
        return;

    playlist_item_t item = {};
    if (ui_playlist_item_dialog(app, &item)) {
        item.type = t;
        playlist_insert_items(app, idx, &item, 1);
    }
}

void playlist_item_edit(instance_t *app)
{
    int idx = playlist_get_first_selected_item_idx(app);
    // Without a selection idx is negative.
    if (idx < 0 || idx >= app->playlist.count || playlist_idx_cued(app, idx, NULL))
        return;

    playlist_item_t copy = app->playlist.item[idx];
    if (!ui_playlist_item_dialog(app, &copy))
        return;
    app->playlist.item[idx] = copy;
    app->view->draw_item(app, idx);
}

void playlist_item_overlay(instance_t *app)
{
    selection_dialog(
        app,
        [app](playlist_item_t *chosen) {
            /* The position as at most two characters. */
            chosen->overlay.pos[2] = '\0';
            return ui_playlist_overlay_dialog(app, chosen->overlay.name, chosen->overlay.pos);
        },
        [](playlist_item_t *item, const playlist_item_t *chosen) {
            strlcpy(item->overlay.name, chosen->overlay.name, sizeof(item->overlay.name));
            // Three bytes keep at most two characters of the position, matching the cut made
            // before the dialog.
            strlcpy(item->overlay.pos, chosen->overlay.pos, 3);
        });
}

void playlist_item_amap(instance_t *app)
{
    selection_dialog(
        app, [app](playlist_item_t *chosen) { return ui_playlist_amap_dialog(app, chosen->amap); },
        [](playlist_item_t *item, const playlist_item_t *chosen) {
            strlcpy(item->amap, chosen->amap, sizeof(item->amap));
        });
}
