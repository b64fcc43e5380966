/*
 * Sets up the library browser on its tree view and tears it down again. library_init puts a root
 * folder row with a placeholder child into the store, installs the sort functions, and connects
 * the view's signals and the toolbar buttons. Expanding a folder row starts a load through the
 * loader; collapsing it cancels that load, drops the children and restores the placeholder.
 * library_release undoes this: it points the sort functions at keyless data, closes the loader and
 * empties the root. It also runs when the tree is destroyed, and the cleared tree slot keeps it
 * from running twice.
 */
#include "common/library/library_private.h"
#include "common/library/library_ops.h"
#include "common/library/library_ui.h"
#include "common/library/library_tasks.h"
#include "common/library/library_transcoder.h"
#include "common/library/library_transcoder_items.h"
#include "common/library/library_transfer.h"
#include "common/library/library_ui_select_item_dialog.h"
#include "common/subclip/library_subclip_dialog.h"

#include <gdk/gdkkeysyms.h>
#include <libintl.h>
#include <string.h>

// Each entry pairs a LIBRARY_COLUMN_ index with a title and a column type, and the -1 entry ends
// the table. Entries without a title hold a row's record pointers or its colour flags and values,
// not shown text.
const ui_column_desc_t library_columns[] = {
    {LIBRARY_COLUMN_THUMB, "TYPE", G_TYPE_OBJECT},
    {LIBRARY_COLUMN_TITLE, "NAME", G_TYPE_STRING},
    {LIBRARY_COLUMN_DUR, "DUR", G_TYPE_STRING},
    {LIBRARY_COLUMN_TIMECODE, "TIMECODE", G_TYPE_STRING},
    {LIBRARY_COLUMN_FRAME, "FRAME", G_TYPE_STRING},
    {LIBRARY_COLUMN_AUDIO, "AUDIO", G_TYPE_STRING},
    {LIBRARY_COLUMN_DATE, "DATE", G_TYPE_STRING},
    {LIBRARY_COLUMN_ITEM_DATA, NULL, G_TYPE_POINTER},
    {LIBRARY_COLUMN_DIR_DATA, NULL, G_TYPE_POINTER},
    {LIBRARY_COLUMN_SUBCLIP_DATA, NULL, G_TYPE_POINTER},
    {LIBRARY_COLUMN_BG_COLOR, NULL, G_TYPE_BOOLEAN},
    {LIBRARY_COLUMN_BG_COLOR_V, NULL, G_TYPE_STRING},
    {LIBRARY_COLUMN_FG_COLOR, NULL, G_TYPE_BOOLEAN},
    {LIBRARY_COLUMN_FG_COLOR_V, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

// Reads the UI slot that on_tree_destroy clears. A NULL here is what makes library_release return
// early.
GtkTreeView *library_view(library_t *lib) { return GTK_TREE_VIEW(lib->ui[LIBRARY_UI_CLIPS_TREE]); }

GtkTreeStore *library_store(library_t *lib)
{
    return GTK_TREE_STORE(gtk_tree_view_get_model(library_view(lib)));
}

/* Folders first whichever way the column sorts; then the column's texts,
 * names by their collation keys where the rows have them. */
static gint library_sort_iter_cmp_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b,
                                       gpointer user_data)
{
    // The sort data gives the column and the library. Its lib is NULL once library_release has
    // installed the keyless entries, and then no collation keys are used.
    const library_loader::sort_column *sc = (const library_loader::sort_column *)user_data;
    int column = sc->column;
    gpointer dir_a = NULL, dir_b = NULL, item_a = NULL, item_b = NULL;
    gtk_tree_model_get(model, a, LIBRARY_COLUMN_DIR_DATA, &dir_a, LIBRARY_COLUMN_ITEM_DATA,
                       &item_a, -1);
    gtk_tree_model_get(model, b, LIBRARY_COLUMN_DIR_DATA, &dir_b, LIBRARY_COLUMN_ITEM_DATA,
                       &item_b, -1);
    // True when exactly one of the two rows is a folder. GTK reverses the result for a descending
    // sort, so the sign is chosen from the current order. For example, in a descending sort a
    // folder row returns 1, and once reversed it still comes first.
    if (!dir_a != !dir_b) {
        gint col = 0;
        GtkSortType order = GTK_SORT_ASCENDING;
        gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model), &col, &order);
        int first = order == GTK_SORT_ASCENDING ? -1 : 1;
        return dir_a ? first : -first;
    }
    // Other columns have no order of their own, so their rows compare as equal.
    if (column != LIBRARY_COLUMN_TITLE && column != LIBRARY_COLUMN_DATE &&
        column != LIBRARY_COLUMN_TIMECODE)
        return 0;

    library_loader *loader = sc->lib ? sc->lib->loader : NULL;
    if (column == LIBRARY_COLUMN_TITLE && loader) {
        // The keys are looked up by the row's record pointer, the folder's if there is one, else
        // the item's. Both rows need a key; otherwise the comparison falls back to the title text
        // below.
        auto ka = loader->collation_keys.find(dir_a ? dir_a : item_a);
        auto kb = loader->collation_keys.find(dir_b ? dir_b : item_b);
        if (ka != loader->collation_keys.end() && kb != loader->collation_keys.end()) {
            int c = ka->second.compare(kb->second);
            // Turns the key comparison into -1, 0 or 1.
            return c < 0 ? -1 : c > 0;
        }
    }

    gchar *ta = NULL, *tb = NULL;
    gtk_tree_model_get(model, a, column, &ta, -1);
    gtk_tree_model_get(model, b, column, &tb, -1);
    // A row without text sorts before any row with text, and two rows without text compare as
    // equal.
    gint r = !ta && !tb ? 0 : !ta ? -1 : !tb ? 1 : g_utf8_collate(ta, tb);
    g_free(ta);
    g_free(tb);
    return r;
}

static void on_scrolled(GtkAdjustment *adj, gpointer data)
{
    // Each change of the vertical scroll position asks the loader about the rows now in view.
    library_loader_visible_first((library_t *)data);
}

static void on_row_expanded(GtkTreeView *view, GtkTreeIter *it, GtkTreePath *path, gpointer data)
{
    library_t *lib = (library_t *)data;
    // Expansions made while the loader refills the tree are its own, so they must not start
    // another load.
    if (lib->loader->refilling)
        return;
    gpointer dir = NULL;
    gtk_tree_model_get(gtk_tree_view_get_model(view), it, LIBRARY_COLUMN_DIR_DATA, &dir, -1);
    const char *too_long = library_too_long_name((veltrox_lib_dir_t *)dir, NULL, NULL);
    // A folder whose name is too long is collapsed again before anything loads, and the box
    // explains why.
    if (too_long) {
        gtk_tree_view_collapse_row(view, path);
        library_too_long_box(lib, too_long);
        return;
    }
    library_load_start(lib, it);
}

static void on_row_collapsed(GtkTreeView *view, GtkTreeIter *it, GtkTreePath *path, gpointer data)
{
    library_t *lib = (library_t *)data;
    if (lib->loader->refilling)
        return;
    GtkTreeStore *store = library_store(lib);
    // The folder's pending load is cancelled before its rows go, so a load does not fill rows that
    // are being removed. The placeholder child then lets the row be expanded again.
    library_load_cancel(lib, library_row_record(GTK_TREE_MODEL(store), it));
    library_remove_children(lib, store, it);
    library_add_fake(store, it);
}

static void on_row_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *col,
                             gpointer data)
{
    library_t *lib = (library_t *)data;
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeIter it;
    if (!gtk_tree_model_get_iter(model, &it, path))
        return;
    gpointer dir = NULL, item = NULL, sub = NULL;
    gtk_tree_model_get(model, &it, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
    // Activating a folder only toggles it. Expanding it goes through on_row_expanded, which does
    // the loading.
    if (dir) {
        if (gtk_tree_view_row_expanded(view, path))
            gtk_tree_view_collapse_row(view, path);
        else
            gtk_tree_view_expand_row(view, path, FALSE);
        return;
    }
    const char *too_long = library_too_long_name(NULL, (veltrox_lib_item_t *)item,
                                                 (veltrox_lib_subclip_t *)sub);
    if (too_long) {
        library_too_long_box(lib, too_long);
        return;
    }
    // Either record may be NULL. The callback runs for a clip or a subclip row, never for a
    // folder.
    if ((item || sub) && lib->row_activated_cb.proc)
        lib->row_activated_cb.proc(lib, (veltrox_lib_item_t *)item, (veltrox_lib_subclip_t *)sub,
                                   lib->row_activated_cb.data);
}

/* Keys that would change rows elsewhere are the toolbar's, not the tree's. */
static gboolean on_key_press(GtkWidget *w, GdkEventKey *event, gpointer data)
{
    switch (event->keyval) {
    case GDK_BackSpace:
    case GDK_Insert:
    case GDK_Delete:
    case GDK_KP_Insert:
    case GDK_KP_Delete:
        // TRUE stops the tree view's own handling of these keys.
        return TRUE;
    default:
        return FALSE;
    }
}

/* A right double click opens the subclip editor of the selection. */
static gboolean on_button_press(GtkWidget *w, GdkEventButton *event, gpointer data)
{
    // GTK delivers GDK_2BUTTON_PRESS after the second press. Any other press returns FALSE, so
    // ordinary clicks and selection work as usual.
    if (event->type != GDK_2BUTTON_PRESS || event->button != 3)
        return FALSE;
    library_subclip_dialog((library_t *)data);
    return TRUE;
}

static gboolean on_subclip_clicked(GtkWidget *button, gpointer data)
{
    library_subclip_dialog((library_t *)data);
    return FALSE;
}

static void on_cursor_changed(GtkTreeView *view, gpointer data)
{
    library_t *lib = (library_t *)data;
    GtkWidget *button = lib->ui[LIBRARY_UI_BUTTON_SUBCLIP_DLG];
    if (!button)
        return;
    GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
    gboolean one = FALSE;
    // The button is enabled only when exactly one row is selected and that row is a clip or a
    // subclip. A folder, or no row or several rows, disables it.
    if (gtk_tree_selection_count_selected_rows(sel) == 1) {
        GtkTreeModel *model = NULL;
        GList *rows = gtk_tree_selection_get_selected_rows(sel, &model);
        GtkTreeIter it;
        if (rows && gtk_tree_model_get_iter(model, &it, (GtkTreePath *)rows->data)) {
            gpointer item = NULL, sub = NULL;
            gtk_tree_model_get(model, &it, LIBRARY_COLUMN_ITEM_DATA, &item,
                               LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
            one = item || sub;
        }
        // The selected paths belong to the caller and are freed whether or not one was read.
        g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
    }
    gtk_widget_set_sensitive(button, one);
}

/* The program's window may go before library_release runs (its close
 * destroys the window first): the rows and their records go with the tree. */
static void on_tree_destroy(GtkWidget *view, gpointer data)
{
    library_t *lib = (library_t *)data;
    // Clearing the slot after the release makes any later library_release see no view and return
    // at once.
    library_release(lib);
    lib->ui[LIBRARY_UI_CLIPS_TREE] = NULL;
}

void library_dnd_attach(library_t *lib);

/* The toolbar's buttons that the pane filled in. */
static void library_connect_buttons(library_t *lib)
{
    static const struct {
        int slot;
        gboolean (*handler)(GtkWidget *, gpointer);
    } buttons[] = {
        {LIBRARY_UI_BUTTON_DELETE_ITEMS, library_delete_items_srv},
        {LIBRARY_UI_BUTTON_RENAME_ITEM, library_rename_item_srv},
        {LIBRARY_UI_BUTTON_CREATE_DIR, library_create_dir_srv},
        {LIBRARY_UI_BUTTON_MOVE_ITEMS, library_move_items_srv},
        {LIBRARY_UI_BUTTON_FIND, library_search_cb},
        {LIBRARY_UI_BUTTON_FIND_NEXT, library_search_next_cb},
        {LIBRARY_UI_BUTTON_SUBCLIP_DLG, on_subclip_clicked},
    };
    // Buttons that the pane did not create have an empty slot and are skipped.
    for (const auto &b : buttons)
        if (lib->ui[b.slot])
            g_signal_connect(lib->ui[b.slot], "clicked", G_CALLBACK(b.handler), lib);

    /* The queue windows and dialogs take the browser itself. */
    static const struct {
        int slot;
        void (*handler)(GtkWidget *, library_t *);
    } queue_buttons[] = {
        {LIBRARY_UI_BUTTON_TRANSFER_LIST, library_transfer_list},
        {LIBRARY_UI_BUTTON_TRANSFER_EXPORT,
         [](GtkWidget *w, library_t *l) { library_transfer_export(w, l); }},
        {LIBRARY_UI_BUTTON_TRANSCODER_LIST, library_transcoder_list},
        {LIBRARY_UI_BUTTON_AUDIONORM_ITEM, library_audionorm_item},
        {LIBRARY_UI_BUTTON_TRANSCODER_ITEM, library_transcoder_item},
    };
    for (const auto &b : queue_buttons)
        if (lib->ui[b.slot])
            g_signal_connect(lib->ui[b.slot], "clicked", G_CALLBACK(b.handler), lib);
}
void library_dnd_release(library_t *lib);

int library_init(library_t *lib)
{
    GtkTreeView *view = library_view(lib);
    // -22 is returned when there is no tree view to attach to.
    if (!view)
        return -22;
    lib->last_search = -1;
    g_rec_mutex_init(&lib->lock);
    // The loader must exist before the sort functions, because their data points into
    // loader->sort_columns.
    lib->loader = new library_loader;

    GtkTreeStore *store = library_store(lib);
    GtkTreeSortable *sortable = GTK_TREE_SORTABLE(store);
    static const int sort_columns[] = {LIBRARY_COLUMN_TITLE, LIBRARY_COLUMN_DATE,
                                       LIBRARY_COLUMN_TIMECODE};
    // Three sort columns are handled: title, date and timecode. Their sort data lives in the
    // loader, which is why library_release replaces it before closing the loader.
    for (int k = 0; k < 3; k++) {
        int column = sort_columns[k];
        lib->loader->sort_columns[k] = {lib, column};
        gtk_tree_sortable_set_sort_func(sortable, column, library_sort_iter_cmp_func,
                                        &lib->loader->sort_columns[k], NULL);
        GtkTreeViewColumn *vc = gtk_tree_view_get_column(view, column);
        if (vc)
            gtk_tree_view_column_set_sort_column_id(vc, column);
    }
    // The default order is set only after the sort functions are installed, so the first sort
    // already uses them.
    gtk_tree_sortable_set_sort_column_id(sortable, LIBRARY_COLUMN_TITLE, GTK_SORT_ASCENDING);

    strlcpy(lib->root_dir.name, "/", sizeof(lib->root_dir.name));
    strlcpy(lib->root_dir.full, "/", sizeof(lib->root_dir.full));
    gtk_tree_store_clear(store);
    GtkTreeIter root;
    // The root row stands for root_dir and shows the translated heading. Its placeholder child
    // gives it an expander before anything is loaded.
    library_insert_dir_row(lib, store, &root, NULL, -1, &lib->root_dir, gettext("LIBRARY"), "<dir>");
    library_add_fake(store, &root);
    gtk_tree_view_collapse_all(view);

    GtkAdjustment *vadj = gtk_tree_view_get_vadjustment(view);
    if (vadj) {
        // The adjustment is referenced, and the handler id is kept with it in the loader.
        lib->loader->vadj = GTK_ADJUSTMENT(g_object_ref(vadj));
        lib->loader->vadj_handler =
            g_signal_connect(vadj, "value-changed", G_CALLBACK(on_scrolled), lib);
    }

    library_dnd_attach(lib);
    g_signal_connect(view, "row-expanded", G_CALLBACK(on_row_expanded), lib);
    g_signal_connect(view, "row-collapsed", G_CALLBACK(on_row_collapsed), lib);
    g_signal_connect(view, "cursor-changed", G_CALLBACK(on_cursor_changed), lib);
    g_signal_connect(view, "row-activated", G_CALLBACK(on_row_activated), lib);
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), lib);
    // Without this mask the view would get no button-press-event.
    gtk_widget_add_events(GTK_WIDGET(view), GDK_BUTTON_PRESS_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), lib);
    library_connect_buttons(lib);
    g_signal_connect(view, "destroy", G_CALLBACK(on_tree_destroy), lib);
    if (lib->ui[LIBRARY_UI_BUTTON_SHOW])
        g_signal_connect(lib->ui[LIBRARY_UI_BUTTON_SHOW], "clicked", G_CALLBACK(library_show_cb), lib);
    if (lib->ui[LIBRARY_UI_BUTTON_HIDE])
        g_signal_connect(lib->ui[LIBRARY_UI_BUTTON_HIDE], "clicked", G_CALLBACK(library_hide_cb), lib);
    return 0;
}

int library_release(library_t *lib)
{
    GtkTreeView *view = library_view(lib);
    // A second call, or one after the tree was destroyed, does nothing and still returns 0.
    if (!view || !lib->loader)
        return 0;
    library_tasks_release(lib);
    if (lib->select_item_dialog.ctx) /* the move's own, made on first use */
        library_ui_select_item_dialog_destroy(&lib->select_item_dialog.ctx);
    /* The sort outlives the loader's keys: it goes back to the names. */
    static library_loader::sort_column keyless[3];
    for (int k = 0; k < 3; k++) {
        keyless[k] = {NULL, lib->loader->sort_columns[k].column};
        gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(library_store(lib)), keyless[k].column,
                                        library_sort_iter_cmp_func, &keyless[k], NULL);
    }
    library_dnd_release(lib);
    library_loader_close(lib);
    GtkTreeStore *store = library_store(lib);
    GtkTreeIter root;
    // Only the root's children are removed; the root row itself stays in the store.
    if (gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &root))
        library_remove_children(lib, store, &root);
    // The lock is cleared last, after all the steps above that run with it still set up.
    g_rec_mutex_clear(&lib->lock);
    return 0;
}
