/*
 * Supplies this program's part of the shared playlist views: the store's column table, the block
 * icon set and the fill of one row from an item's event. The shared code builds and walks the
 * store and calls ui_playlist_item_store_set with the shared playout record, which instance_of
 * maps back to this program's record.
 */
#include "player2/ui_playlist_row.h"

#include "player2/instance.h"
#include "player2/ui_images.h"
#include "playlist/playlist_model.h"
#include "playlist/ui_playlist.h"

// Must follow enum playlist_column in order and type; the entry of -1 ends the table, and entries
// with no title carry the row's index and colour flags.
const ui_column_desc_t playlist_columns[] = {
    {PLAYLIST_COLUMN_REM, "REM", G_TYPE_STRING},
    {PLAYLIST_COLUMN_BLOCK, "B", G_TYPE_OBJECT},
    {PLAYLIST_COLUMN_CH, "CH", G_TYPE_STRING},
    {PLAYLIST_COLUMN_TYPE, "T", G_TYPE_STRING},
    {PLAYLIST_COLUMN_TITLE, "TITLE", G_TYPE_STRING},
    {PLAYLIST_COLUMN_IN, "IN", G_TYPE_STRING},
    {PLAYLIST_COLUMN_DUR, "DUR", G_TYPE_STRING},
    {PLAYLIST_COLUMN_ID, "ID", G_TYPE_STRING},
    {PLAYLIST_COLUMN_AMAP, "AMAP", G_TYPE_STRING},
    {PLAYLIST_COLUMN_ASSETS, "ASSETS", G_TYPE_STRING},
    {PLAYLIST_COLUMN_IDX, NULL, G_TYPE_INT},
    {PLAYLIST_COLUMN_BG_SET, NULL, G_TYPE_BOOLEAN},
    {PLAYLIST_COLUMN_BG, NULL, G_TYPE_STRING},
    {PLAYLIST_COLUMN_FG_SET, NULL, G_TYPE_BOOLEAN},
    {PLAYLIST_COLUMN_FG, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

void ui_playlist_load_block_icons(instance_t *app)
{
    // Ordered by the start-type value that indexes block_icons, as the trailing names show.
    static const guint8 *const icons[INSTANCE_BLOCK_ICONS] = {
        inline_image_block_type_block_middle, /* PLAYLIST_ITEM_BLOCK_BODY */
        inline_image_block_type_block_start,  /* PLAYLIST_ITEM_BLOCK_BEGIN */
        inline_image_block_type_block_end,    /* PLAYLIST_ITEM_BLOCK_END */
        inline_image_block_type_block_single, /* PLAYLIST_ITEM_BLOCK_SINGLE */
        inline_image_block_type_loop_middle,  /* PLAYLIST_ITEM_LOOP_BODY */
        inline_image_block_type_loop_start,   /* PLAYLIST_ITEM_LOOP_BEGIN */
        inline_image_block_type_loop_end,     /* PLAYLIST_ITEM_LOOP_END */
        inline_image_block_type_block_loop,   /* PLAYLIST_ITEM_LOOP_SINGLE */
    };
    ui_playlist_make_block_icons(app, icons);
}

// The caller holds the playlist lock and i is below the playlist count. CH gets the destination
// letter only when the start type has the begin bit, and the background is flagged red only for an
// item with an error. REM and the foreground flag are reset, so the playing colours are dropped.
void ui_playlist_item_store_set(playout_t *shared, int i, GtkListStore *store, GtkTreeIter *iter)
{
    instance_t *app = instance_of(shared);
    const playlist_item_t *item = &app->playlist.item[i];
    const veltroxbox_event_t *e = item->event;
    int type = playlist_start_type_to_start(e->start_type);

    char ch[2] = {0, 0};
    if (type & PLAYLIST_ITEM_BIT_BEGIN)
        ch[0] = e->dst[0];
    char t[2] = {(char)e->event_type, 0};

    gtk_list_store_set(store, iter,
                       PLAYLIST_COLUMN_REM, "",
                       PLAYLIST_COLUMN_BLOCK, app->playlist.block_icons[type],
                       PLAYLIST_COLUMN_CH, ch,
                       PLAYLIST_COLUMN_TYPE, t,
                       PLAYLIST_COLUMN_TITLE, e->title,
                       PLAYLIST_COLUMN_IN, e->mark_in,
                       PLAYLIST_COLUMN_DUR, e->duration,
                       PLAYLIST_COLUMN_ID, e->media_id,
                       PLAYLIST_COLUMN_AMAP, e->audio_map,
                       PLAYLIST_COLUMN_ASSETS, e->assets,
                       PLAYLIST_COLUMN_IDX, i,
                       PLAYLIST_COLUMN_BG_SET, item->error != 0,
                       PLAYLIST_COLUMN_BG, "red",
                       PLAYLIST_COLUMN_FG_SET, FALSE,
                       -1);
}
