/*
 * Reads the library browser's tree selection and turns it into what the rest of the browser acts
 * on: copies of the selected folder, clip and subclip records, and the refusal box for rows whose
 * path is too long. selected_rows gives the selected iters, and selected_too_long and
 * selected_records read the record columns of those rows. The library_get_selected_* functions
 * copy the records into calloc'd blocks that the caller frees. For a drag, the selection is copied
 * into lib->loader->drag at drag_begin, sent as pointers to those copies in drag_data_get, and
 * freed at drag_end or by library_dnd_release.
 */
#include "common/library/library_private.h"

#include "common/ui_dlg.h"
#include "common/ui_tree_press_hold.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The selected rows' iters, in selection order. */
static std::vector<GtkTreeIter> selected_rows(library_t *lib)
{
    std::vector<GtkTreeIter> rows;
    GtkTreeModel *model = NULL;
    // The caller owns the returned path list, freed below; a path that no longer resolves to an
    // iter is skipped.
    GList *paths = gtk_tree_selection_get_selected_rows(
        gtk_tree_view_get_selection(library_view(lib)), &model);
    for (GList *p = paths; p; p = p->next) {
        GtkTreeIter it;
        if (gtk_tree_model_get_iter(model, &it, (GtkTreePath *)p->data))
            rows.push_back(it);
    }
    g_list_free_full(paths, (GDestroyNotify)gtk_tree_path_free);
    return rows;
}

const char *library_too_long_name(const veltrox_lib_dir_t *dir, const veltrox_lib_item_t *item,
                                  const veltrox_lib_subclip_t *sub)
{
    // Checked in the order folder, clip, subclip's parent, so the first too-long record is
    // reported; a subclip is judged only by its parent clip.
    if (dir && dir->too_long)
        return dir->name;
    if (item && item->too_long)
        return item->name;
    if (sub && sub->parent && sub->parent->too_long)
        return sub->parent->name;
    return NULL;
}

GtkWidget *library_window(library_t *lib)
{
    // NULL when the tree is not built or is not yet inside a toplevel window, so the error box
    // then opens with no parent.
    GtkWidget *view = lib->ui[LIBRARY_UI_CLIPS_TREE];
    GtkWidget *top = view ? gtk_widget_get_toplevel(view) : NULL;
    return top && gtk_widget_is_toplevel(top) ? top : NULL;
}

void library_too_long_box(library_t *lib, const char *name)
{
    fprintf(stderr, "library: path of [%s] too long, refused\n", name);
    // The refusal goes both to stderr and to an error box over the browser window.
    std::string text = std::string(gettext("The path of this object is too long to be used:")) +
                       "\n" + name;
    ui_show_error(library_window(lib), gettext("Library"), text.c_str());
}

std::string library_row_title(const char *name, bool too_long)
{
    // A name such as clip.mov marked too long gives "clip.mov (path too long)", with the suffix
    // translated.
    return too_long ? std::string(name) + " " + gettext("(path too long)") : name;
}

/* The name of the first selected row whose path is too long, else NULL. */
static const char *selected_too_long(library_t *lib)
{
    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    // Stops at the first too-long row in selection order.
    for (GtkTreeIter &it : selected_rows(lib)) {
        gpointer dir = NULL, item = NULL, sub = NULL;
        gtk_tree_model_get(model, &it, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA,
                           &item, LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
        const char *name = library_too_long_name((veltrox_lib_dir_t *)dir,
                                                 (veltrox_lib_item_t *)item,
                                                 (veltrox_lib_subclip_t *)sub);
        if (name)
            return name;
    }
    return NULL;
}

// True means the caller must not act; the box has already been shown.
bool library_selection_refused(library_t *lib)
{
    const char *name = selected_too_long(lib);
    if (name)
        library_too_long_box(lib, name);
    return name != NULL;
}

/* The records of one column of the selected rows, those of rows too long to
 * be acted on left out. */
static std::vector<void *> selected_records(library_t *lib, int column)
{
    std::vector<void *> recs;
    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    for (GtkTreeIter &it : selected_rows(lib)) {
        gpointer rec = NULL;
        gtk_tree_model_get(model, &it, column, &rec, -1);
        // Only the column's own record type is passed, so a row with nothing in that column yields
        // NULL and is left out.
        bool too_long =
            rec && library_too_long_name(
                       column == LIBRARY_COLUMN_DIR_DATA ? (veltrox_lib_dir_t *)rec : NULL,
                       column == LIBRARY_COLUMN_ITEM_DATA ? (veltrox_lib_item_t *)rec : NULL,
                       column == LIBRARY_COLUMN_SUBCLIP_DATA ? (veltrox_lib_subclip_t *)rec : NULL);
        if (rec && !too_long)
            recs.push_back(rec);
    }
    return recs;
}

// The copies are shallow: pointers inside a record still point into the rows. The result is NULL
// with *count 0 for an empty selection or a failed allocation.
template <class Rec> static Rec *copies_of(const std::vector<void *> &recs, int *count)
{
    *count = 0;
    if (recs.empty())
        return NULL;
    Rec *out = (Rec *)calloc(recs.size(), sizeof(Rec));
    if (!out)
        return NULL;
    for (size_t k = 0; k < recs.size(); k++)
        out[k] = *(Rec *)recs[k];
    *count = (int)recs.size();
    return out;
}

veltrox_lib_item_t *library_get_selected_items(library_t *lib, int *count)
{
    return copies_of<veltrox_lib_item_t>(selected_records(lib, LIBRARY_COLUMN_ITEM_DATA), count);
}

veltrox_lib_dir_t *library_get_selected_dirs(library_t *lib, int *count)
{
    return copies_of<veltrox_lib_dir_t>(selected_records(lib, LIBRARY_COLUMN_DIR_DATA), count);
}

/* The subclip copies come first in the block, their parents' copies after
 * them, so a collapse that frees the rows leaves the caller's copies whole. */
veltrox_lib_subclip_t *library_get_selected_subclips(library_t *lib, int *count)
{
    std::vector<void *> recs = selected_records(lib, LIBRARY_COLUMN_SUBCLIP_DATA);
    *count = 0;
    if (recs.empty())
        return NULL;
    size_t n = recs.size();
    // One allocation holds n subclips followed by n parent clips, so a single free of the returned
    // pointer releases both: for n=2 the block is sub0 sub1 parent0 parent1.
    char *block = (char *)calloc(1, n * (sizeof(veltrox_lib_subclip_t) + sizeof(veltrox_lib_item_t)));
    if (!block)
        return NULL;
    veltrox_lib_subclip_t *subs = (veltrox_lib_subclip_t *)block;
    veltrox_lib_item_t *parents = (veltrox_lib_item_t *)(block + n * sizeof(veltrox_lib_subclip_t));
    for (size_t k = 0; k < n; k++) {
        subs[k] = *(veltrox_lib_subclip_t *)recs[k];
        if (subs[k].parent) {
            parents[k] = *subs[k].parent;
            // The copy's parent now points to its own copy in the block; a subclip without a
            // parent keeps NULL, and its parent slot stays zeroed.
            subs[k].parent = &parents[k];
        }
    }
    *count = (int)n;
    return subs;
}

int library_unselect_all(library_t *lib)
{
    // The result is always 0.
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(library_view(lib)));
    return 0;
}

/* Drag source: the selection is copied when the drag begins and kept until
 * it ends, so the records the receiver reads outlive any row. */

static void drag_forget(library_loader *loader)
{
    // Each row owns its copies. The clip copy holds one reference on priv[0], released here, while
    // the subclip's parent copy holds none.
    for (library_drag_row &row : loader->drag) {
        if (row.item && row.item->priv[0])
            g_object_unref(row.item->priv[0]);
        free(row.dir);
        free(row.item);
        // The parent copy belongs to the subclip copy, so it is freed before the subclip copy that
        // points to it.
        if (row.subclip)
            free(row.subclip->parent);
        free(row.subclip);
    }
    loader->drag.clear();
}

// A shallow byte copy of one record, or NULL when there is no record or malloc fails.
template <class Rec> static Rec *dup_record(const void *rec)
{
    if (!rec)
        return NULL;
    Rec *copy = (Rec *)malloc(sizeof(Rec));
    if (copy)
        memcpy(copy, rec, sizeof(Rec));
    return copy;
}

static void on_drag_begin(GtkWidget *w, GdkDragContext *ctx, gpointer data)
{
    library_t *lib = (library_t *)data;
    gtk_drag_set_icon_stock(ctx, "gtk-dnd", 0, 0);

    // Copies left by an earlier drag are freed first, so rows never pile up across drags.
    drag_forget(lib->loader);
    /* A row that may not travel keeps the whole drag empty; the box comes
     * when the drag has ended. */
    const char *refused = selected_too_long(lib);
    // drag_refused keeps the refused name until on_drag_end shows the box; with no refusal it is
    // emptied, and on_drag_end then shows nothing.
    lib->loader->drag_refused = refused ? refused : "";
    if (refused)
        return;
    GtkTreeModel *model = GTK_TREE_MODEL(library_store(lib));
    for (GtkTreeIter &it : selected_rows(lib)) {
        gpointer dir = NULL, item = NULL, sub = NULL;
        gtk_tree_model_get(model, &it, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA,
                           &item, LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
        library_drag_row row;
        row.dir = dup_record<veltrox_lib_dir_t>(dir);
        row.item = dup_record<veltrox_lib_item_t>(item);
        // The copy shares priv[0] with the row, so it takes its own reference to keep that object
        // alive after the row is gone.
        if (row.item && row.item->priv[0])
            g_object_ref(row.item->priv[0]);
        row.subclip = dup_record<veltrox_lib_subclip_t>(sub);
        if (row.subclip)
            row.subclip->parent = dup_record<veltrox_lib_item_t>(row.subclip->parent);
        if (row.subclip && row.subclip->parent)
            row.subclip->parent->priv[0] = NULL; /* no reference taken for it */
        lib->loader->drag.push_back(row);
    }
}

static void on_drag_data_get(GtkWidget *w, GdkDragContext *ctx, GtkSelectionData *sel,
                             guint info, guint time, gpointer data)
{
    library_t *lib = (library_t *)data;
    // The payload lives in the loader rather than on the stack. It holds three pointers per row,
    // with NULL where the row has no such record, and those pointers mean something only within
    // this process.
    std::vector<char> &payload = lib->loader->drag_payload;
    payload.clear();
    for (const library_drag_row &row : lib->loader->drag) {
        const void *ptrs[3] = {row.dir, row.item, row.subclip};
        payload.insert(payload.end(), (const char *)ptrs, (const char *)ptrs + sizeof(ptrs));
    }
    // A refused or empty drag sets no data at all.
    if (payload.empty())
        return;
    gtk_selection_data_set(sel, gtk_selection_data_get_target(sel), 8,
                           (const guchar *)payload.data(), (gint)payload.size());
}

static void on_drag_end(GtkWidget *w, GdkDragContext *ctx, gpointer data)
{
    library_t *lib = (library_t *)data;
    // After release the loader may already be gone when the drag ends.
    if (!lib->loader)
        return;
    drag_forget(lib->loader);
    std::string refused;
    // The swap empties drag_refused before the box opens, so the next drag starts with no old
    // refusal.
    refused.swap(lib->loader->drag_refused);
    if (!refused.empty())
        library_too_long_box(lib, refused.c_str());
}

void library_dnd_attach(library_t *lib)
{
    static GtkTargetEntry targets[] = {{(gchar *)LIBRARY_ROWS_TARGET, 0, 0}};
    GtkWidget *view = GTK_WIDGET(library_view(lib));
    // Drags start with button 1 only, offer only copying, and use the single rows target.
    gtk_drag_source_set(view, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
    g_signal_connect(view, "drag_begin", G_CALLBACK(on_drag_begin), lib);
    g_signal_connect(view, "drag_data_get", G_CALLBACK(on_drag_data_get), lib);
    g_signal_connect(view, "drag_end", G_CALLBACK(on_drag_end), lib);
    // A drag from a row of a multi-row selection carries every selected row.
    ui_tree_press_hold_attach(GTK_TREE_VIEW(view));
}

void library_dnd_release(library_t *lib)
{
    // Frees any drag copies still held by a drag that never reached drag_end.
    if (lib->loader)
        drag_forget(lib->loader);
}
