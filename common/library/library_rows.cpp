/*
 * Builds and tears down the library tree's rows: folder, item and subclip rows are inserted with
 * every cell in one call, item cells are formatted from the record, and records are freed before
 * their rows are removed. Folder and item rows are registered in the loader's record-to-iter map
 * when inserted. library_free_row_records cancels any load of a row and drops it from that map,
 * from the collation keys and from the thumbnail wishes, so a late answer finds nothing. The store
 * owns no record: freeing happens here, children before parents, and library_remove_children pairs
 * it with removal.
 */
#include "common/library/library_private.h"

#include "common/timecode.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

void library_duration_text(double seconds, char *buf, size_t size)
{
    buf[0] = 0;
    // Figures above 2e7 seconds leave the cell empty as well.
    if (!isfinite(seconds) || seconds < 0 || seconds > 2e7 /* frames stay within int */)
        return;
    char tc[TC_TEXT_MAX];
    // The timecode text is cut to size by strlcpy.
    strlcpy(buf, tc_frames2tc(tc_sec2frames(seconds), tc), size);
}

/* Each row goes in with all its cells at once: one signal to the view per
 * row, which is most of the cost of a large folder. Every real row leaves
 * its text uncoloured (background flag FALSE, colour "red"). */

/* Each row is known to the loader by its record from the moment it is in. */
static void remember_row(library_t *lib, const void *rec, GtkTreeIter *it)
{
    // Without a loader, or for a NULL record, nothing is remembered; a record inserted again
    // replaces its old iter.
    if (lib->loader && rec)
        lib->loader->rows[rec] = *it;
}

void library_insert_dir_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                            GtkTreeIter *parent, int position, veltrox_lib_dir_t *dir,
                            const char *title, const char *dur)
{
    // The caller's title is shown rather than dir->name, and too_long decides how it is marked.
    std::string shown = library_row_title(title, dir->too_long);
    gtk_tree_store_insert_with_values(
        store, it, parent, position, LIBRARY_COLUMN_THUMB, lib->icons[LIBRARY_ICON_DIR],
        LIBRARY_COLUMN_TITLE, shown.c_str(), LIBRARY_COLUMN_DUR, dur, LIBRARY_COLUMN_FRAME, "",
        LIBRARY_COLUMN_AUDIO, "", LIBRARY_COLUMN_ITEM_DATA, NULL, LIBRARY_COLUMN_DIR_DATA, dir,
        LIBRARY_COLUMN_SUBCLIP_DATA, NULL, LIBRARY_COLUMN_BG_COLOR, FALSE,
        LIBRARY_COLUMN_BG_COLOR_V, "red", -1);
    remember_row(lib, dir, it);
}

namespace {

/* The text cells of an item row. */
struct item_cells {
    // The other cells start empty and stay empty when the item lacks their figures.
    char dur[TC_TEXT_MAX + 8], frame[32] = "", audio[40] = "", date[32] = "";

    explicit item_cells(const veltrox_lib_item_t *item)
    {
        library_duration_text(item->duration, dur, sizeof(dur));
        // Only when both are non-zero, e.g. "1920x1080".
        if (item->width && item->height)
            snprintf(frame, sizeof(frame), "%dx%d", item->width, item->height);
        // 2 channels at 48000 give "2 ch, 48000 hz".
        if (item->channels && item->sample_rate)
            snprintf(audio, sizeof(audio), "%d ch, %d hz", item->channels, item->sample_rate);
        // The change time is shown in local time; a failed conversion or a text too long for the
        // cell leaves it empty.
        time_t ctime_s = (time_t)item->stat_ctime;
        struct tm local;
        if (!localtime_r(&ctime_s, &local) ||
            !strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &local))
            date[0] = 0;
    }
};

} // namespace

void library_insert_item_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                             GtkTreeIter *parent, int position, veltrox_lib_item_t *item)
{
    item_cells c(item);
    // priv[0] holds the fetched thumbnail, whose reference the record owns; until it comes the
    // clip icon is shown.
    GdkPixbuf *thumb = (GdkPixbuf *)item->priv[0];
    std::string shown = library_row_title(item->name, item->too_long);
    gtk_tree_store_insert_with_values(
        store, it, parent, position, LIBRARY_COLUMN_THUMB,
        thumb ? thumb : lib->icons[LIBRARY_ICON_CLIP], LIBRARY_COLUMN_TITLE, shown.c_str(),
        LIBRARY_COLUMN_DUR, c.dur, LIBRARY_COLUMN_TIMECODE, item->timecode, LIBRARY_COLUMN_FRAME,
        c.frame, LIBRARY_COLUMN_AUDIO, c.audio, LIBRARY_COLUMN_DATE, c.date,
        LIBRARY_COLUMN_ITEM_DATA, item, LIBRARY_COLUMN_DIR_DATA, NULL, LIBRARY_COLUMN_SUBCLIP_DATA,
        NULL, LIBRARY_COLUMN_BG_COLOR, FALSE, LIBRARY_COLUMN_BG_COLOR_V, "red", -1);
    remember_row(lib, item, it);
}

void library_set_item_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                          veltrox_lib_item_t *item)
{
    item_cells c(item);
    GdkPixbuf *thumb = (GdkPixbuf *)item->priv[0];
    std::string shown = library_row_title(item->name, item->too_long);
    // Only the shown cells change; the data columns keep pointing at the same record.
    gtk_tree_store_set(store, it, LIBRARY_COLUMN_THUMB,
                       thumb ? thumb : lib->icons[LIBRARY_ICON_CLIP], LIBRARY_COLUMN_TITLE,
                       shown.c_str(), LIBRARY_COLUMN_DUR, c.dur, LIBRARY_COLUMN_TIMECODE,
                       item->timecode, LIBRARY_COLUMN_FRAME, c.frame, LIBRARY_COLUMN_AUDIO,
                       c.audio, LIBRARY_COLUMN_DATE, c.date, -1);
}

bool library_item_same(const veltrox_lib_item_t *a, const veltrox_lib_item_t *b)
{
    // Strings are compared by content and numbers exactly, so any difference in a duration double
    // counts as a change.
    return !strcmp(a->name, b->name) && !strcmp(a->full, b->full) &&
           a->stat_ino == b->stat_ino && a->stat_size == b->stat_size &&
           a->stat_mtime == b->stat_mtime && a->stat_ctime == b->stat_ctime &&
           !strcmp(a->format_name, b->format_name) && a->duration == b->duration &&
           a->duration_f == b->duration_f && a->duration_v == b->duration_v &&
           a->duration_a == b->duration_a && a->nb_frames == b->nb_frames &&
           a->nb_streams == b->nb_streams && a->width == b->width && a->height == b->height &&
           a->dar_num == b->dar_num && a->dar_den == b->dar_den && a->sar_num == b->sar_num &&
           a->sar_den == b->sar_den && a->r_frame_rate_num == b->r_frame_rate_num &&
           a->r_frame_rate_den == b->r_frame_rate_den && !strcmp(a->sample_fmt, b->sample_fmt) &&
           a->sample_rate == b->sample_rate && a->channels == b->channels &&
           !strcmp(a->timecode, b->timecode) && a->subclips == b->subclips;
}

void library_insert_subclip_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                                GtkTreeIter *parent, int position, veltrox_lib_subclip_t *sub)
{
    char dur[TC_TEXT_MAX], in[TC_TEXT_MAX];
    // Subclip duration and mark-in are frame counts and are formatted directly.
    tc_frames2tc(sub->duration, dur);
    tc_frames2tc(sub->mark_in, in);
    // Subclip rows are not registered with the loader.
    gtk_tree_store_insert_with_values(
        store, it, parent, position, LIBRARY_COLUMN_THUMB, lib->icons[LIBRARY_ICON_SUBCLIP],
        LIBRARY_COLUMN_TITLE, sub->title, LIBRARY_COLUMN_DUR, dur, LIBRARY_COLUMN_TIMECODE, in,
        LIBRARY_COLUMN_FRAME, "", LIBRARY_COLUMN_AUDIO, "", LIBRARY_COLUMN_ITEM_DATA, NULL,
        LIBRARY_COLUMN_DIR_DATA, NULL, LIBRARY_COLUMN_SUBCLIP_DATA, sub,
        LIBRARY_COLUMN_BG_COLOR, FALSE, LIBRARY_COLUMN_BG_COLOR_V, "red", -1);
}

std::string library_collation_key(const char *name)
{
    // A NULL key from GLib becomes an empty string.
    gchar *key = g_utf8_collate_key(name, -1);
    std::string out = key ? key : "";
    g_free(key);
    return out;
}

void library_add_fake(GtkTreeStore *store, GtkTreeIter *parent)
{
    GtkTreeIter fake;
    // A row with no cells set, which gives the parent an expander until its real children come.
    gtk_tree_store_append(store, &fake, parent);
}

void *library_row_record(GtkTreeModel *model, GtkTreeIter *it)
{
    gpointer dir = NULL, item = NULL, sub = NULL;
    gtk_tree_model_get(model, it, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
    // Folder first, then item, then subclip; NULL for the placeholder row.
    return dir ? dir : item ? item : sub;
}

void library_free_row_records(library_t *lib, GtkTreeModel *model, GtkTreeIter *it)
{
    GtkTreeIter child;
    // Children first, so a folder's subtree is freed before the folder itself.
    if (gtk_tree_model_iter_children(model, &child, it)) {
        do
            library_free_row_records(lib, model, &child);
        while (gtk_tree_model_iter_next(model, &child));
    }

    gpointer dir = NULL, item = NULL, sub = NULL;
    gtk_tree_model_get(model, it, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
    // Subclip records are not loader keys, so only folder and item records are unregistered.
    void *rec = dir ? dir : item;
    if (rec) {
        library_load_cancel(lib, rec); /* a late answer must not find a freed row */
        if (lib->loader) {
            lib->loader->collation_keys.erase(rec);
            lib->loader->rows.erase(rec);
            lib->loader->thumb_wanted.erase(rec);
        }
    }
    if (item) {
        veltrox_lib_item_t *record = (veltrox_lib_item_t *)item;
        // Drops the record's reference to its thumbnail.
        if (record->priv[0])
            g_object_unref(record->priv[0]);
        free(record);
    }
    // The root folder record lives in lib and is not freed here.
    if (dir && dir != &lib->root_dir)
        free(dir);
    // For a row that is not a subclip, sub is NULL and free does nothing.
    free(sub);
    /* The cells keep the addresses until the caller removes the row: a
     * change of them here would re-sort the siblings under the walk. */
}

void library_remove_children(library_t *lib, GtkTreeStore *store, GtkTreeIter *parent)
{
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    GtkTreeIter child;
    // The first child is taken again each time, because removing it brings the next one to the
    // front; the loop ends when none remain.
    while (gtk_tree_model_iter_children(model, &child, parent)) {
        library_free_row_records(lib, model, &child);
        gtk_tree_store_remove(store, &child);
    }
}
