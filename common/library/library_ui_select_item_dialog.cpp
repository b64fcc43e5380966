#include "common/library/library_ui_select_item_dialog.h"

#include "common/library/library.h"
#include "common/library/library_icons.h"
#include "common/library/library_stat.h"
#include "common/library/library_ui.h"

#include <stdlib.h>
#include <string.h>

typedef struct library_ui_select_item_dialog_desc {
    library_t lib;
    GtkWidget *dlg;
    GtkWidget *box;
    GtkWidget *vbox;
    char title[260];
} library_ui_select_item_dialog_t;

/* An activated item answers the dialog; subclips do nothing. */
static void library_ui_select_item_dialog_row_activated(library_t *lib, veltrox_lib_item_t *item,
                                                        veltrox_lib_subclip_t *subclip, void *data)
{
    auto *ctx = (library_ui_select_item_dialog_t *)data;
    if (item)
        gtk_dialog_response(GTK_DIALOG(ctx->dlg), GTK_RESPONSE_ACCEPT);
}

int library_ui_select_item_dialog_create(void **pp, GtkWidget *window, const char *title,
                                         char *lib_url)
{
    if (!pp)
        return -22;
    auto *ctx = (library_ui_select_item_dialog_t *)calloc(1, sizeof(library_ui_select_item_dialog_t));
    if (!ctx)
        return -12;
    strlcpy(ctx->lib.url, lib_url ? lib_url : "", sizeof(ctx->lib.url));
    strlcpy(ctx->title, title ? title : "", sizeof(ctx->title));

    GtkWidget *tree = NULL, *search_bar = NULL;
    library_ui_create_browser(&ctx->lib, NULL, &tree, &search_bar);
    ctx->vbox = gtk_vbox_new(FALSE, 2);
    gtk_widget_set_size_request(ctx->vbox, 1000, 600);
    gtk_box_pack_start(GTK_BOX(ctx->vbox), tree, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(ctx->vbox), search_bar, FALSE, FALSE, 0);
    gtk_widget_show_all(ctx->vbox);

    library_init(&ctx->lib);
    ctx->lib.row_activated_cb.proc = library_ui_select_item_dialog_row_activated;
    ctx->lib.row_activated_cb.data = ctx;
    library_stat_notify(&ctx->lib, 1); /* gauge and amend index */

    ctx->dlg = gtk_dialog_new_with_buttons(ctx->title, window ? GTK_WINDOW(window) : NULL,
                                           GTK_DIALOG_MODAL, GTK_STOCK_OK, GTK_RESPONSE_ACCEPT,
                                           GTK_STOCK_CANCEL, GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(ctx->dlg), GTK_RESPONSE_ACCEPT);
    ctx->box = gtk_dialog_get_content_area(GTK_DIALOG(ctx->dlg));
    gtk_box_pack_start(GTK_BOX(ctx->box), ctx->vbox, TRUE, TRUE, 0);
    *pp = ctx;
    return 0;
}

/* A NULL-terminated heap list of copies of the full paths. */
template <typename T>
static char **paths_list(T *records, int count)
{
    char **list = (char **)calloc((size_t)count + 1, sizeof(char *));
    for (int k = 0; list && k < count; k++)
        list[k] = strdup(records[k].full);
    return list;
}

int library_ui_select_item_dialog_run(void *p, char *item_select, int *p_paths_cnt,
                                      char ***p_paths_list, int *p_items_cnt,
                                      char ***p_items_list)
{
    auto *ctx = (library_ui_select_item_dialog_t *)p;
    if (p_paths_cnt)
        *p_paths_cnt = 0;
    if (p_paths_list)
        *p_paths_list = NULL;
    if (p_items_cnt)
        *p_items_cnt = 0;
    if (p_items_list)
        *p_items_list = NULL;
    if (!ctx)
        return 0;

    /* The rows kept from the last run catch up with what the library did
     * since (another client, a restart); a failed poll leaves them and
     * writes its own line. A first answer after failed ones has no index
     * to count the changes from: the rows loaded meanwhile list again. */
    const bool had_index = ctx->lib.f_amend_polled != 0;
    if (library_stat_notify(&ctx->lib, 1) == 0 && !had_index)
        library_reload_open_dirs(&ctx->lib);
    /* Before the dialog shows: the walk may run the main loop while it
     * loads folders, and an answer then would find no run to end. */
    if (item_select)
        library_select_item(&ctx->lib, item_select);
    else
        library_unselect_all(&ctx->lib);
    gint r = gtk_dialog_run(GTK_DIALOG(ctx->dlg));
    /* Hidden, not destroyed: the next run finds its rows as they were. */
    gtk_widget_hide(ctx->dlg);
    /* Closed, cancelled or gone during the run: nothing chosen. */
    if (r == GTK_RESPONSE_DELETE_EVENT || r == GTK_RESPONSE_CANCEL || r == GTK_RESPONSE_REJECT ||
        r == GTK_RESPONSE_NONE)
        return 0;
    if (library_selection_refused(&ctx->lib))
        return 0;

    int total = 0;
    if (p_items_cnt && p_items_list) {
        int count = 0;
        veltrox_lib_item_t *items = library_get_selected_items(&ctx->lib, &count);
        if (items && count > 0 && (*p_items_list = paths_list(items, count))) {
            *p_items_cnt = count;
            total += count;
        }
        free(items);
    }
    if (p_paths_cnt && p_paths_list) {
        int count = 0;
        veltrox_lib_dir_t *dirs = library_get_selected_dirs(&ctx->lib, &count);
        if (dirs && count > 0 && (*p_paths_list = paths_list(dirs, count))) {
            *p_paths_cnt = count;
            total += count;
        }
        free(dirs);
    }
    return total;
}

int library_ui_select_item_dialog_destroy(void **pp)
{
    if (!pp || !*pp)
        return -22;
    auto *ctx = (library_ui_select_item_dialog_t *)*pp;
    library_release(&ctx->lib);
    gtk_widget_destroy(ctx->dlg);
    library_icons_release(&ctx->lib);
    free(ctx);
    *pp = NULL;
    return 0;
}

int library_ui_select_item_dialog_list_destroy(char ***plist)
{
    if (!plist)
        return -22;
    if (*plist) {
        for (char **s = *plist; *s; s++)
            free(*s);
        free(*plist);
    }
    *plist = NULL;
    return 0;
}
