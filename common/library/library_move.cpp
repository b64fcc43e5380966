/*
 * Handles the move command. The operator picks one destination folder in a picker that stays on
 * the library between presses. The selected folders and items are then moved into it through
 * library_move_items_into, and the selection copies and the picker's lists are freed.
 */
#include "common/library/library_ops.h"
#include "common/library/library_ui_select_item_dialog.h"

#include <stdlib.h>

gboolean library_move_items_srv(GtkWidget *widget, gpointer data)
{
    library_t *lib = (library_t *)data;
    if (library_selection_refused(lib))
        return TRUE;
    // The picker is created once and reused; only on creation does its starting path become the
    // root.
    if (!lib->select_item_dialog.ctx) {
        if (library_ui_select_item_dialog_create(&lib->select_item_dialog.ctx, NULL, "Select PATH",
                                                 lib->url) < 0)
            return TRUE;
        strlcpy(lib->select_item_dialog.path, "/", sizeof(lib->select_item_dialog.path));
    }

    int items_cnt = 0, dirs_cnt = 0;
    veltrox_lib_item_t *items = library_get_selected_items(lib, &items_cnt);
    veltrox_lib_dir_t *dirs = library_get_selected_dirs(lib, &dirs_cnt);
    int paths_cnt = 0, picked_items_cnt = 0;
    char **paths = NULL, **picked_items = NULL;
    int n = library_ui_select_item_dialog_run(lib->select_item_dialog.ctx,
                                              lib->select_item_dialog.path, &paths_cnt, &paths,
                                              &picked_items_cnt, &picked_items);
    /* Exactly one folder; items picked in the dialog do not count. */
    if (n > 0 && paths_cnt == 1) {
        // Stored before moving, so the next press reopens the picker at this folder.
        strlcpy(lib->select_item_dialog.path, paths[0], sizeof(lib->select_item_dialog.path));
        library_move_items_into(lib, paths[0], dirs, dirs_cnt, items, items_cnt);
    }
    // Freed on every path out, including when nothing was chosen or moved.
    library_ui_select_item_dialog_list_destroy(&paths);
    library_ui_select_item_dialog_list_destroy(&picked_items);
    free(items);
    free(dirs);
    return TRUE;
}
