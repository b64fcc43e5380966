#include "common/library/library_private.h"

#include "common/timecode.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>

void library_duration_text(double seconds, char *buf, size_t size)
{
    buf[0] = 0;
    if (!isfinite(seconds) || seconds < 0 || seconds > 2e7 /* frames stay within int */)
        return;
    char tc[TC_TEXT_MAX];
    strlcpy(buf, tc_frames2tc(tc_sec2frames(seconds), tc), size);
}

/* Each row goes in with all its cells at once: one signal to the view per
 * row, which is most of the cost of a large folder. Every real row leaves
 * its text uncoloured (background flag FALSE, colour "red"). */

void library_insert_dir_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                            GtkTreeIter *parent, int position, veltrox_lib_dir_t *dir,
                            const char *title, const char *dur)
{
    std::string shown = library_row_title(title, dir->too_long);
    gtk_tree_store_insert_with_values(
        store, it, parent, position, LIBRARY_COLUMN_THUMB, lib->icons[LIBRARY_ICON_DIR],
        LIBRARY_COLUMN_TITLE, shown.c_str(), LIBRARY_COLUMN_DUR, dur, LIBRARY_COLUMN_FRAME, "",
        LIBRARY_COLUMN_AUDIO, "", LIBRARY_COLUMN_ITEM_DATA, NULL, LIBRARY_COLUMN_DIR_DATA, dir,
        LIBRARY_COLUMN_SUBCLIP_DATA, NULL, LIBRARY_COLUMN_BG_COLOR, FALSE,
        LIBRARY_COLUMN_BG_COLOR_V, "red", -1);
}

void library_insert_item_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                             GtkTreeIter *parent, int position, veltrox_lib_item_t *item)
{
    char dur[TC_TEXT_MAX + 8], frame[32] = "", audio[40] = "", date[32] = "";
    library_duration_text(item->duration, dur, sizeof(dur));
    if (item->width && item->height)
        snprintf(frame, sizeof(frame), "%dx%d", item->width, item->height);
    if (item->channels && item->sample_rate)
        snprintf(audio, sizeof(audio), "%d ch, %d hz", item->channels, item->sample_rate);
    time_t ctime_s = (time_t)item->stat_ctime;
    struct tm local;
    if (!localtime_r(&ctime_s, &local) || !strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &local))
        date[0] = 0;

    GdkPixbuf *thumb = (GdkPixbuf *)item->priv[0];
    std::string shown = library_row_title(item->name, item->too_long);
    gtk_tree_store_insert_with_values(
        store, it, parent, position, LIBRARY_COLUMN_THUMB,
        thumb ? thumb : lib->icons[LIBRARY_ICON_CLIP], LIBRARY_COLUMN_TITLE, shown.c_str(),
        LIBRARY_COLUMN_DUR, dur, LIBRARY_COLUMN_TIMECODE, item->timecode, LIBRARY_COLUMN_FRAME,
        frame, LIBRARY_COLUMN_AUDIO, audio, LIBRARY_COLUMN_DATE, date, LIBRARY_COLUMN_ITEM_DATA,
        item, LIBRARY_COLUMN_DIR_DATA, NULL, LIBRARY_COLUMN_SUBCLIP_DATA, NULL,
        LIBRARY_COLUMN_BG_COLOR, FALSE, LIBRARY_COLUMN_BG_COLOR_V, "red", -1);
}

void library_insert_subclip_row(library_t *lib, GtkTreeStore *store, GtkTreeIter *it,
                                GtkTreeIter *parent, int position, veltrox_lib_subclip_t *sub)
{
    char dur[TC_TEXT_MAX], in[TC_TEXT_MAX];
    tc_frames2tc(sub->duration, dur);
    tc_frames2tc(sub->mark_in, in);
    gtk_tree_store_insert_with_values(
        store, it, parent, position, LIBRARY_COLUMN_THUMB, lib->icons[LIBRARY_ICON_SUBCLIP],
        LIBRARY_COLUMN_TITLE, sub->title, LIBRARY_COLUMN_DUR, dur, LIBRARY_COLUMN_TIMECODE, in,
        LIBRARY_COLUMN_FRAME, "", LIBRARY_COLUMN_AUDIO, "", LIBRARY_COLUMN_ITEM_DATA, NULL,
        LIBRARY_COLUMN_DIR_DATA, NULL, LIBRARY_COLUMN_SUBCLIP_DATA, sub,
        LIBRARY_COLUMN_BG_COLOR, FALSE, LIBRARY_COLUMN_BG_COLOR_V, "red", -1);
}

std::string library_collation_key(const char *name)
{
    gchar *key = g_utf8_collate_key(name, -1);
    std::string out = key ? key : "";
    g_free(key);
    return out;
}

void library_add_fake(GtkTreeStore *store, GtkTreeIter *parent)
{
    GtkTreeIter fake;
    gtk_tree_store_append(store, &fake, parent);
}

void *library_row_record(GtkTreeModel *model, GtkTreeIter *it)
{
    gpointer dir = NULL, item = NULL, sub = NULL;
    gtk_tree_model_get(model, it, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
    return dir ? dir : item ? item : sub;
}

void library_free_row_records(library_t *lib, GtkTreeModel *model, GtkTreeIter *it)
{
    GtkTreeIter child;
    if (gtk_tree_model_iter_children(model, &child, it)) {
        do
            library_free_row_records(lib, model, &child);
        while (gtk_tree_model_iter_next(model, &child));
    }

    gpointer dir = NULL, item = NULL, sub = NULL;
    gtk_tree_model_get(model, it, LIBRARY_COLUMN_DIR_DATA, &dir, LIBRARY_COLUMN_ITEM_DATA, &item,
                       LIBRARY_COLUMN_SUBCLIP_DATA, &sub, -1);
    void *rec = dir ? dir : item;
    if (rec) {
        library_load_cancel(lib, rec); /* a late answer must not find a freed row */
        if (lib->loader)
            lib->loader->collation_keys.erase(rec);
    }
    if (item) {
        veltrox_lib_item_t *record = (veltrox_lib_item_t *)item;
        if (record->priv[0])
            g_object_unref(record->priv[0]);
        free(record);
    }
    if (dir && dir != &lib->root_dir)
        free(dir);
    free(sub);
    /* The cells keep the addresses until the caller removes the row: a
     * change of them here would re-sort the siblings under the walk. */
}

void library_remove_children(library_t *lib, GtkTreeStore *store, GtkTreeIter *parent)
{
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    GtkTreeIter child;
    while (gtk_tree_model_iter_children(model, &child, parent)) {
        library_free_row_records(lib, model, &child);
        gtk_tree_store_remove(store, &child);
    }
}
