#include "ingest/ui_schdrec_rows.h"

#include <vector>

#include "ingest/schdrec_rows.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_schdrec.h"
#include "platform/platform_mutex.h"

namespace {

/* Rows added one by one to the view up to this many; more are a rebuild. */
constexpr int rebuild_added = 64;

/* The store's rows are the list's, one for one: otherwise it is rebuilt. */
bool store_holds_list(app_base_t *ctx)
{
    GtkListStore *store = ctx->model[0];
    return store && gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), NULL) ==
                        ctx->reclist.count;
}

std::vector<char> selected_rows(app_base_t *ctx, int count)
{
    std::vector<char> selected(count, 0);
    if (!ctx->grid[0])
        return selected;
    GList *paths = gtk_tree_selection_get_selected_rows(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->grid[0])), NULL);
    for (GList *l = paths; l; l = l->next) {
        GtkTreePath *path = static_cast<GtkTreePath *>(l->data);
        const int row = gtk_tree_path_get_depth(path) == 1 ? gtk_tree_path_get_indices(path)[0]
                                                           : -1;
        if (row >= 0 && row < count)
            selected[row] = 1;
        gtk_tree_path_free(path);
    }
    g_list_free(paths);
    return selected;
}

/* The rows of the items that were selected selected again. */
void reselect(app_base_t *ctx, const schdrec_rows_t &rows, const std::vector<char> &selected)
{
    if (!ctx->grid[0])
        return;
    GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->grid[0]));
    for (int j = 0; j < (int)rows.from.size(); j++) {
        const int from = rows.from[j];
        if (from < 0 || from >= (int)selected.size() || !selected[from])
            continue;
        GtkTreePath *path = gtk_tree_path_new_from_indices(j, -1);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_path_free(path);
    }
}

void store_list(app_base_t *ctx, const reclist_item_t *listed, int n)
{
    platform_lock_guard guard(&ctx->lock);
    for (int j = 0; j < n; j++)
        ctx->reclist.items[j] = listed[j];
    ctx->reclist.count = n;
}

} // namespace

void ui_schdrec_plan_rows(app_base_t *ctx, const reclist_item_t *listed, int n)
{
    n = n < 0 ? 0 : n > RECLIST_ITEMS_MAX ? RECLIST_ITEMS_MAX : n;
    const int shown = ctx->reclist.count; /* written on this thread only */
    schdrec_rows_t rows;
    schdrec_rows_follow(ctx->reclist.items, shown, listed, n, &rows);
    const bool holds = store_holds_list(ctx);
    if (!rows.changed && (holds || !ctx->model[0]))
        return;
    /* A store that does not hold the list has no rows of its items. */
    const std::vector<char> selected =
        holds ? selected_rows(ctx, shown) : std::vector<char>(shown, 0);
    int new_rows = 0;
    for (int j = 0; j < n; j++)
        new_rows += rows.from[j] < 0 || !rows.stays[rows.from[j]];
    if (!holds || new_rows > rebuild_added) {
        /* Another plan: a view detached takes its rows at once, where it
         * would lay out each row added to it; the selection follows. */
        store_list(ctx, listed, n);
        ui_grid_rebuild(ctx, 0);
        reselect(ctx, rows, selected);
        return;
    }

    GtkListStore *store = ctx->model[0];
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    /* The rows that go, from the last so that the others keep their place. */
    for (int i = shown - 1; i >= 0; i--) {
        GtkTreeIter iter;
        if (!rows.stays[i] && gtk_tree_model_iter_nth_child(model, &iter, NULL, i))
            gtk_list_store_remove(store, &iter);
    }
    store_list(ctx, listed, n);

    /* The rows that stay are in the listing's order: the others go in
     * between, and a row moved keeps its selection. */
    GtkTreeSelection *selection =
        ctx->grid[0] ? gtk_tree_view_get_selection(GTK_TREE_VIEW(ctx->grid[0])) : NULL;
    GtkTreeIter iter;
    bool have = gtk_tree_model_get_iter_first(model, &iter);
    for (int j = 0; j < n; j++) {
        const int from = rows.from[j];
        if (from >= 0 && rows.stays[from] && have) {
            if (!rows.same[j])
                ui_schdrec_item_set(ctx, store, &iter, j, 0);
            have = gtk_tree_model_iter_next(model, &iter);
            continue;
        }
        GtkTreeIter added;
        gtk_list_store_insert_before(store, &added, have ? &iter : NULL);
        ui_schdrec_item_set(ctx, store, &added, j, 0);
        if (from >= 0 && selected[from] && selection)
            gtk_tree_selection_select_iter(selection, &added);
    }
    while (have) /* none: every row that stays was walked */
        have = gtk_list_store_remove(store, &iter);
}

void ui_schdrec_grid_redraw(app_base_t *ctx, int grid)
{
    if (grid != 0 || !store_holds_list(ctx))
        ui_grid_rebuild(ctx, grid);
}
