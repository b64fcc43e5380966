/*
 * Builds and redraws the window's rows for the slot table app->playlist_rels, fills slots from the
 * library selection dialog, and clears the table. Each slot pairs a row widget w with a clip c.
 * Rows are made once per slot and stay there while clips move between slots. The dialog path picks
 * a target slot, runs the dialog, and builds the clips on the long-press worker. Then, under the
 * lock, it inserts them, adds rows up to one spare empty row, and redraws; the error box reporting
 * dropped clips comes only after the lock is released. Clear marks every clip for deletion, packs
 * the clips to the front and queues a command for the control thread.
 */
#include "srv/ui_playlist_rows.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/library/library_ui_select_item_dialog.h"
#include "common/srv/srv_long_press.h"
#include "common/ui_dlg.h"
#include "srv/control.h"
#include "srv/playlist_item.h"
#include "srv/srvui_lock.h"
#include "srv/ui_silent.h"
#include "srv/ui_playlist_item.h"
#include "srv/ui_playlist_rels.h"

int ui_playlist_rels_append(instance_t *app, GtkWidget *parent, int cnt)
{
    srvui_lock_guard guard(app);
    auto &rels = app->playlist_rels;
    // A NULL parent is taken from the first row's "parent_vbox" data, which is set below on every
    // row made here; with no first row either, the call fails with -22.
    if (!parent && rels[0].w)
        parent = GTK_WIDGET(g_object_get_data(G_OBJECT(rels[0].w), "parent_vbox"));
    if (!parent)
        return -22;
    // Only rows made for slots without a clip count against cnt. With cnt 1, clips in slots 0 to 2
    // without rows, and slot 3 empty, rows are made for slots 0, 1, 2 and 3. A negative cnt never
    // reaches zero, so every slot without a row gets one.
    for (int j = 0; j < PLAYLIST_RELS_MAX && cnt; j++) {
        if (rels[j].w)
            continue;
        GtkWidget *row = ui_playlist_item_create(app);
        rels[j].w = row;
        gtk_box_pack_start(GTK_BOX(parent), row, FALSE, FALSE, 0);
        gtk_widget_show(row);
        g_object_set_data(G_OBJECT(row), "parent_vbox", parent);
        if (!rels[j].c)
            cnt--;
    }
    return 0;
}

int ui_playlist_rels_redraw(instance_t *app)
{
    srvui_lock_guard guard(app);
    for (auto &rel : app->playlist_rels) {
        // The walk assumes rows and clips fill the table from slot 0 with no gap; a slot that has
        // a clip but no row is passed over, not redrawn.
        if (!rel.w && !rel.c)
            break;
        if (rel.w)
            ui_playlist_item_redraw(app, rel.w, rel.c);
    }
    return 0;
}

int ui_playlist_rels_after_last(instance_t *app)
{
    srvui_lock_guard guard(app);
    // The scan runs from the end, so gaps do not matter: clips in slots 0 and 5 give 6, not 2.
    for (int j = PLAYLIST_RELS_MAX - 1; j >= 0; j--)
        if (app->playlist_rels[j].c)
            return j + 1;
    return 0;
}

namespace {

/* The library paths of the selection: the items, or with use_dirs every
 * item of each selected folder (not recursive). */
std::vector<std::string> selection_paths(instance_t *app, int use_dirs, char **dirs, int dirs_cnt,
                                         char **items, int items_cnt)
{
    std::vector<std::string> paths;
    if (!use_dirs) {
        // A NULL entry ends the list early even when items_cnt says there are more.
        for (int i = 0; i < items_cnt && items && items[i]; i++)
            paths.push_back(items[i]);
        return paths;
    }
    // Each folder's listing is freed item by item once its full path has been copied into the
    // vector. A non-positive count adds nothing, and the list pointer is still freed.
    for (int d = 0; d < dirs_cnt && dirs && dirs[d]; d++) {
        veltrox_lib_item_t **list = NULL;
        int n = veltrox_lib_list_items(app->srv.url, dirs[d], &list);
        for (int i = 0; i < n; i++) {
            paths.push_back(list[i]->full);
            free(list[i]);
        }
        free(list);
    }
    return paths;
}

/* The operator learns what did not fit before a save makes it final. */
void tell_dropped(instance_t *app, int dropped)
{
    char text[256];
    // The message is cut to fit the 256-byte buffer.
    snprintf(text, sizeof(text), gettext("Clips dropped: %d (the playlist holds no more than %d)"),
             dropped, PLAYLIST_RELS_MAX);
    ui_show_error(app->window, gettext("Playlist is full"), text);
}

} // namespace

int ui_playlist_item_dialog(instance_t *app, GtkWidget *row, int use_dirs)
{
    int idx;
    fprintf(stderr, "%s:%d item_widget=%p\n", "ui_playlist_item_dialog", __LINE__, (void *)row);
    if (row) {
        idx = ui_playlist_rels_widget_idx(app, row);
        fprintf(stderr, "%s:%d item_widget_idx=%d\n", "ui_playlist_item_dialog", __LINE__, idx);
        // A row that belongs to no slot ends the call quietly, before any dialog is opened.
        if (idx < 0)
            return 0;
    } else {
        idx = ui_playlist_rels_after_last(app);
    }
    fprintf(stderr, "%s:%d item_widget=%p, item_widget_idx=%d\n", "ui_playlist_item_dialog",
            __LINE__, (void *)row, idx);

    int dirs_cnt = 0, items_cnt = 0;
    char **dirs = NULL, **items = NULL;
    int r = library_ui_select_item_dialog_run(app->lib_dialog_ctx, NULL, &dirs_cnt, &dirs,
                                              &items_cnt, &items);
    fprintf(stderr, "%s:%d r=%d, dirs_cnt=%d, items_cnt=%d\n", "ui_playlist_item_dialog", __LINE__,
            r, dirs_cnt, items_cnt);
    // The dialog's result must be positive; with use_dirs at least one folder must also be chosen.
    // The two lists are destroyed on every path below.
    if (r > 0 && (!use_dirs || dirs_cnt > 0)) {
        std::vector<std::string> paths;
        std::vector<veltrox_lib_subclip_t *> clips;
        // i lives outside the worker so that, afterwards, paths.size() - i counts the paths never
        // looked at. Example: 200 paths that all resolve stop at i = 128 with 128 clips, so 72 are
        // dropped. Paths whose look-up fails are skipped, not counted.
        size_t i = 0;
        /* A look-up in the library for each clip (and a listing for each
         * folder), made off the window's thread. */
        srv_long_press_run(app->window, gettext("Adding clips"), use_dirs ? dirs_cnt : items_cnt,
                           [&](srv_long_press_t *progress) {
            paths = selection_paths(app, use_dirs, dirs, dirs_cnt, items, items_cnt);
            // The total given to srv_long_press_run was only a guess from the dialog's counts;
            // once the paths are known it is replaced by the number of look-ups that can be made.
            progress->total = (int)std::min(paths.size(), (size_t)PLAYLIST_RELS_MAX);
            srv_long_press_step(progress, 0);
            /* No more than the table holds: the rest would be pushed off its end. */
            for (; i < paths.size() && clips.size() < PLAYLIST_RELS_MAX; i++) {
                srv_long_press_step(progress, (int)i);
                veltrox_lib_subclip_t *c = playlist_item_clip_new(app, paths[i].c_str());
                if (!c)
                    continue;
                fprintf(stderr, "[%5d] %s\n", (int)i, paths[i].c_str());
                clips.push_back(c);
            }
            srv_long_press_step(progress, progress->total);
        });
        int dropped = (int)(paths.size() - i);
        if (!clips.empty()) {
            srvui_lock_guard guard(app);
            int pushed_off = 0;
            // The insert frees clips pushed past the last slot and counts them in pushed_off,
            // which joins the paths that were never looked at.
            ui_playlist_rels_insert_clips(app, idx, clips.data(), (int)clips.size(), &pushed_off);
            dropped += pushed_off;
            // Making rows here covers every newly filled slot without a row, plus one further
            // empty slot, so a free row follows the clips.
            ui_playlist_rels_append(app, NULL, 1);
            ui_playlist_rels_redraw(app);
        }
        // The guard's scope has closed by now, so the error box runs without the application lock
        // held.
        if (dropped > 0)
            tell_dropped(app, dropped);
    }
    library_ui_select_item_dialog_list_destroy(&dirs);
    library_ui_select_item_dialog_list_destroy(&items);
    return 0;
}

int ui_playlist_rels_clear(instance_t *app)
{
    // ui_silent_refuses has already shown the message, so a refused clear returns without a box of
    // its own.
    if (ui_silent_refuses(app))
        return -110;
    srvui_lock_guard guard(app);
    auto &rels = app->playlist_rels;
    int to = 0;
    // Clips are packed to the front in order: clips in slots 2 and 5 end up in slots 0 and 1. The
    // slot is emptied before the clip is stored, so when to equals j the clip stays where it is
    // instead of being cleared.
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
        veltrox_lib_subclip_t *c = rels[j].c;
        if (!c)
            continue;
        playlist_item_opts(c)->f_delete++;
        rels[j].c = NULL;
        rels[to++].c = c;
    }
    // The clips stay in the table, marked, after this returns; the only other step is a command
    // queued for the control thread.
    control_cmd_enqueue(app, NULL);
    ui_playlist_rels_redraw(app);
    return 0;
}

namespace {

// Redraws one slot's row, if the slot has one, with whatever clip it holds (possibly NULL).
void row_redraw(instance_t *app, int slot)
{
    if (app->playlist_rels[slot].w)
        ui_playlist_item_redraw(app, app->playlist_rels[slot].w, app->playlist_rels[slot].c);
}

} // namespace

void ui_playlist_rows_hook(instance_t *app)
{
    // The table's single-slot redraw is reached elsewhere only through this pointer.
    app->ui.row_redraw = row_redraw;
}
