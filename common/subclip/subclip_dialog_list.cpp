/*
 * Keeps the editor's subclip list in a GtkListStore whose rows each hold a malloc'd copy of a
 * subclip record in the DATA column, with the text cells drawn from it. Fill copies the caller's
 * records in; add and save copy the edited subclip into a row; undo and row activation copy a row
 * back into the edited subclip. Rows and the edited subclip are matched by idx, where -1 means the
 * edited subclip has no row. subclip_dialog_list_create must run first, since it sets dlg->store,
 * and the records it still holds are freed with the view unless take has handed them over.
 */
#include "common/subclip/subclip_dialog_priv.h"

#include <libintl.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "common/timecode.h"
#include "common/ui_dlg.h"
#include "common/ui_text_keep.h"

#define _(text) gettext(text)

// Ended by the -1 entry; the DATA, colour and flag columns carry no heading.
const ui_column_desc_t library_subclips_columns[] = {
    {SUBCLIPS_COLUMN_IN, "IN", G_TYPE_STRING},
    {SUBCLIPS_COLUMN_OUT, "OUT", G_TYPE_STRING},
    {SUBCLIPS_COLUMN_DUR, "DUR", G_TYPE_STRING},
    {SUBCLIPS_COLUMN_TITLE, "TITLE", G_TYPE_STRING},
    {SUBCLIPS_COLUMN_DATA, NULL, G_TYPE_POINTER},
    {SUBCLIPS_COLUMN_BG_SET, NULL, G_TYPE_BOOLEAN},
    {SUBCLIPS_COLUMN_BG, NULL, G_TYPE_STRING},
    {SUBCLIPS_COLUMN_FG_SET, NULL, G_TYPE_BOOLEAN},
    {SUBCLIPS_COLUMN_FG, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

namespace {

GtkTreeModel *model(subclip_dialog_t *dlg) { return GTK_TREE_MODEL(dlg->store); }

// NULL for a row whose record was handed over by subclip_dialog_list_take.
veltrox_lib_subclip_t *row_record(subclip_dialog_t *dlg, GtkTreeIter *it)
{
    gpointer p = NULL;
    gtk_tree_model_get(model(dlg), it, SUBCLIPS_COLUMN_DATA, &p, -1);
    return (veltrox_lib_subclip_t *)p;
}

// A shallow copy: pointer members such as parent point where the source's did. NULL when malloc
// fails.
veltrox_lib_subclip_t *copy_of(const veltrox_lib_subclip_t *s)
{
    veltrox_lib_subclip_t *c = (veltrox_lib_subclip_t *)malloc(sizeof(*c));
    if (c)
        *c = *s;
    return c;
}

/* The row's cells from its record: frame counts as they are. */
void set_cells(subclip_dialog_t *dlg, GtkTreeIter *it, veltrox_lib_subclip_t *rec)
{
    char in[TC_TEXT_MAX], out[TC_TEXT_MAX], dur[TC_TEXT_MAX];
    // In and out get the display offset but the duration, being a length, does not: in PAL mode
    // mark_in 100 with timecode 90000 shows 01:00:04:00. A negative count shows as an empty cell.
    tc_frames2tc(rec->mark_in + dlg->timecode, in);
    tc_frames2tc(subclip_last_frame(rec) + dlg->timecode, out);
    tc_frames2tc(rec->duration, dur);
    char *title = ui_text_keep_shown(rec->title, NULL);
    // The store keeps its own copy of each string, so title can be freed right after. BG_SET FALSE
    // turns off any background colour the row had.
    gtk_list_store_set(dlg->store, it, SUBCLIPS_COLUMN_IN, in, SUBCLIPS_COLUMN_OUT, out,
                       SUBCLIPS_COLUMN_DUR, dur, SUBCLIPS_COLUMN_TITLE, title,
                       SUBCLIPS_COLUMN_DATA, rec, SUBCLIPS_COLUMN_BG_SET, FALSE,
                       SUBCLIPS_COLUMN_BG, "red", -1);
    g_free(title);
}

void append_row(subclip_dialog_t *dlg, veltrox_lib_subclip_t *rec)
{
    GtkTreeIter it;
    gtk_list_store_append(dlg->store, &it);
    set_cells(dlg, &it, rec);
}

/* The row holding index idx. */
bool find_row(subclip_dialog_t *dlg, int idx, GtkTreeIter *it)
{
    // Every idx from add or fill is at least 0, so -1 never matches a row. Rows without a record
    // are passed over.
    if (idx < 0)
        return false;
    for (gboolean ok = gtk_tree_model_get_iter_first(model(dlg), it); ok;
         ok = gtk_tree_model_iter_next(model(dlg), it)) {
        veltrox_lib_subclip_t *rec = row_record(dlg, it);
        if (rec && rec->idx == idx)
            return true;
    }
    return false;
}

void title_into(subclip_dialog_t *dlg, veltrox_lib_subclip_t *rec)
{
    strlcpy_utf8(rec->title, ui_text_keep_entry_get(dlg->entries[ENTRY_TITLE]),
                 sizeof(rec->title));
}

/* A row's record into the edited subclip, and the display after it. */
void load_row(subclip_dialog_t *dlg, veltrox_lib_subclip_t *rec)
{
    // The whole struct is copied, so the edited subclip's own parent is saved and put back.
    // f_dirty is cleared because the marks now match the row.
    veltrox_lib_item_t *parent = dlg->subclip->parent;
    *dlg->subclip = *rec;
    dlg->subclip->parent = parent;
    dlg->f_dirty = 0;
    subclip_dialog_show_title(dlg);
    subclip_dialog_show_marks(dlg, 1);
}

void on_row_activated(GtkTreeView *, GtkTreePath *path, GtkTreeViewColumn *, gpointer data)
{
    subclip_dialog_t *dlg = (subclip_dialog_t *)data;
    GtkTreeIter it;
    // Rows without a record are ignored.
    if (!gtk_tree_model_get_iter(model(dlg), &it, path))
        return;
    veltrox_lib_subclip_t *rec = row_record(dlg, &it);
    if (!rec)
        return;
    load_row(dlg, rec);
    subclip_dialog_focus_timeline(dlg);
}

// free(NULL) does nothing, so rows emptied by take are passed over safely.
void free_rows(gpointer data)
{
    /* Records still held by the store when it goes (an editor closed
     * before its list was taken). */
    GtkListStore *store = GTK_LIST_STORE(data);
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &it); ok;
         ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it)) {
        gpointer p = NULL;
        gtk_tree_model_get(GTK_TREE_MODEL(store), &it, SUBCLIPS_COLUMN_DATA, &p, -1);
        free(p);
    }
}

} // namespace

GtkWidget *subclip_dialog_list_create(subclip_dialog_t *dlg)
{
    GtkWidget *view =
        ui_create_treeview_list(dlg->dialog, "treeview_library_subclips", library_subclips_columns);
    gtk_widget_set_name(view, "treeview_library_subclips");
    dlg->store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)),
                                GTK_SELECTION_MULTIPLE);
    g_signal_connect(view, "row-activated", G_CALLBACK(on_row_activated), dlg);
    // The extra reference keeps the store alive until free_rows has run when the view is
    // destroyed. The lambda captures nothing, so it converts to the destroy callback.
    g_object_set_data_full(G_OBJECT(view), "subclip_rows", g_object_ref(dlg->store),
                           [](gpointer store) {
                               free_rows(store);
                               g_object_unref(store);
                           });
    dlg->entries[ENTRY_SUBCLIPS_LIST] = view;
    return view;
}

void subclip_dialog_list_fill(subclip_dialog_t *dlg)
{
    int n = 0;
    // Rows hold copies, so the caller's array and records stay the caller's. n counts every entry,
    // including any whose copy failed, so the next added index follows the caller's whole list.
    for (veltrox_lib_subclip_t **p = dlg->subclips; p && *p; p++, n++) {
        veltrox_lib_subclip_t *rec = copy_of(*p);
        if (rec)
            append_row(dlg, rec);
    }
    dlg->subclips_cnt = n;
    GtkTreeIter it;
    if (find_row(dlg, dlg->subclip->idx, &it))
        gtk_tree_selection_select_iter(
            gtk_tree_view_get_selection(GTK_TREE_VIEW(dlg->entries[ENTRY_SUBCLIPS_LIST])), &it);
}

int subclip_dialog_check_range(subclip_dialog_t *dlg)
{
    // Zero or negative duration means no frame lies between the marks.
    if (dlg->subclip->duration > 0)
        return 0;
    ui_show_error(dlg->dialog, _("EMPTY SUBCLIP"), _("The mark out is before the mark in"));
    return -22;
}

int subclip_dialog_list_add(subclip_dialog_t *dlg)
{
    if (subclip_dialog_check_range(dlg) < 0)
        return -22;
    veltrox_lib_subclip_t *rec = copy_of(dlg->subclip);
    if (!rec)
        return -12;
    // After a fill of 3 entries the first add gets idx 3 and the counter becomes 4.
    rec->idx = dlg->subclips_cnt++;
    title_into(dlg, rec);
    append_row(dlg, rec);
    // Detaches the edited subclip from the new row, so a following Save adds another row rather
    // than overwriting this one.
    dlg->subclip->idx = -1;
    dlg->subclips_dirty++;
    dlg->f_dirty = 0;
    return 0;
}

int subclip_dialog_list_save(subclip_dialog_t *dlg)
{
    GtkTreeIter it;
    // An edited subclip with no row, for example one just added or deleted, is saved as a new row.
    if (!find_row(dlg, dlg->subclip->idx, &it))
        return subclip_dialog_list_add(dlg);
    if (subclip_dialog_check_range(dlg) < 0)
        return -22;
    veltrox_lib_subclip_t *rec = copy_of(dlg->subclip);
    if (!rec)
        return -12;
    title_into(dlg, rec);
    // The old record is freed before set_cells stores the new pointer in its place. The row keeps
    // the edited subclip's idx.
    free(row_record(dlg, &it));
    set_cells(dlg, &it, rec);
    dlg->subclips_dirty++;
    dlg->f_dirty = 0;
    return 0;
}

void subclip_dialog_list_undo(subclip_dialog_t *dlg)
{
    GtkTreeIter it;
    if (!find_row(dlg, dlg->subclip->idx, &it))
        return;
    // find_row only succeeds on a row with a record, so this is never NULL. Edits made since the
    // row was loaded are dropped.
    load_row(dlg, row_record(dlg, &it));
    subclip_dialog_seek(dlg, dlg->subclip->mark_in);
    dlg->subclips_dirty++;
}

void subclip_dialog_list_delete(subclip_dialog_t *dlg)
{
    GtkTreeSelection *sel =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(dlg->entries[ENTRY_SUBCLIPS_LIST]));
    // Paths become row references first, because each removal shifts the paths of later rows while
    // references follow their rows.
    GList *paths = gtk_tree_selection_get_selected_rows(sel, NULL);
    std::vector<GtkTreeRowReference *> refs;
    for (GList *l = paths; l; l = l->next) {
        refs.push_back(gtk_tree_row_reference_new(model(dlg), (GtkTreePath *)l->data));
        gtk_tree_path_free((GtkTreePath *)l->data);
    }
    g_list_free(paths);
    for (GtkTreeRowReference *ref : refs) {
        GtkTreePath *path = gtk_tree_row_reference_get_path(ref);
        GtkTreeIter it;
        if (path && gtk_tree_model_get_iter(model(dlg), &it, path)) {
            veltrox_lib_subclip_t *rec = row_record(dlg, &it);
            // Deleting the edited subclip's row detaches it, so a later Save adds it again.
            if (rec && rec->idx == dlg->subclip->idx)
                dlg->subclip->idx = -1;
            gtk_list_store_remove(dlg->store, &it);
            free(rec);
        }
        gtk_tree_path_free(path);
        gtk_tree_row_reference_free(ref);
    }
    dlg->subclips_dirty++;
}

veltrox_lib_subclip_t **subclip_dialog_list_peek(subclip_dialog_t *dlg)
{
    int n = gtk_tree_model_iter_n_children(model(dlg), NULL);
    veltrox_lib_subclip_t **list =
        (veltrox_lib_subclip_t **)calloc((size_t)n + 1, sizeof(*list));
    int k = 0;
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model(dlg), &it); ok && list && k < n;
         ok = gtk_tree_model_iter_next(model(dlg), &it)) {
        veltrox_lib_subclip_t *rec = row_record(dlg, &it);
        if (rec)
            list[k++] = rec;
    }
    return list;
}

veltrox_lib_subclip_t **subclip_dialog_list_take(subclip_dialog_t *dlg)
{
    int n = gtk_tree_model_iter_n_children(model(dlg), NULL);
    veltrox_lib_subclip_t **list =
        (veltrox_lib_subclip_t **)calloc((size_t)n + 1, sizeof(*list));
    int k = 0;
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model(dlg), &it); ok;
         ok = gtk_tree_model_iter_next(model(dlg), &it)) {
        veltrox_lib_subclip_t *rec = row_record(dlg, &it);
        // If the array cannot be allocated, the records are freed instead. Either way the DATA
        // cell is cleared, so free_rows will not free them later.
        if (list && rec)
            list[k++] = rec;
        else
            free(rec);
        gtk_list_store_set(dlg->store, &it, SUBCLIPS_COLUMN_DATA, NULL, -1);
    }
    // Unlike peek, no rows with a record gives NULL rather than an empty array.
    if (list && k == 0) {
        free(list);
        list = NULL;
    }
    return list;
}
