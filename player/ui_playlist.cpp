/*
 * Fills this program's playlist view rows from playlist items and keeps the pictures they need.
 * Block icons and the nine overlay position pictures are loaded once into the instance record, and
 * overlay thumbnails are fetched by name on first use into a growing name/picture cache held there
 * too. ui_playlist_item_store_set reads one item's type, channel, overlay and times and writes its
 * list-store row, drawing on both. ui_playlist_overlays_release frees the cache and position
 * pictures, after which names are fetched again.
 */
#include "player/ui_playlist.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/timecode.h"
#include "player/instance.h"
#include "player/ui.h"
#include "player/ui_images.h"
#include "playlist/playlist_model.h"
#include "playlist/ui_playlist.h"

#define _(text) gettext(text)

// One entry per model column in the order of playlist_column, ending at the -1 entry; a NULL title
// marks a column kept in the model and not shown.
const ui_column_desc_t playlist_columns[] = {
    {PLAYLIST_COLUMN_REM, "REM", G_TYPE_STRING},
    {PLAYLIST_COLUMN_BLOCK, "B", G_TYPE_OBJECT},
    {PLAYLIST_COLUMN_CH, "CH", G_TYPE_STRING},
    {PLAYLIST_COLUMN_OV, "Ov", G_TYPE_OBJECT},
    {PLAYLIST_COLUMN_OP, "OP", G_TYPE_OBJECT},
    {PLAYLIST_COLUMN_AMAP, "AMAP", G_TYPE_STRING},
    {PLAYLIST_COLUMN_TIMECODE, "TIMECODE", G_TYPE_STRING},
    {PLAYLIST_COLUMN_TITLE, "TITLE", G_TYPE_STRING},
    {PLAYLIST_COLUMN_IN, "IN", G_TYPE_STRING},
    {PLAYLIST_COLUMN_DUR, "DUR", G_TYPE_STRING},
    {PLAYLIST_COLUMN_ID, "ID", G_TYPE_STRING},
    {PLAYLIST_COLUMN_IDX, NULL, G_TYPE_INT},
    {PLAYLIST_COLUMN_BG_SET, NULL, G_TYPE_BOOLEAN},
    {PLAYLIST_COLUMN_BG, NULL, G_TYPE_STRING},
    {PLAYLIST_COLUMN_FG_SET, NULL, G_TYPE_BOOLEAN},
    {PLAYLIST_COLUMN_FG, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

namespace {

/* Appends a name and its picture (may be NULL) to the cache. */
void overlays_cache_add(overlays_cache_t *c, const char *name, GdkPixbuf *pixbuf)
{
    // Both arrays are parallel and NULL-terminated: with n = 2 entries they grow to 4 slots, the
    // new pair at 2 and the terminators at 3. The cache takes over the picture reference.
    int n = 0;
    while (c->name && c->name[n])
        n++;
    c->name = static_cast<char **>(realloc(c->name, (n + 2) * sizeof(char *)));
    c->pixbuf = static_cast<GdkPixbuf **>(realloc(c->pixbuf, (n + 2) * sizeof(GdkPixbuf *)));
    c->name[n] = strdup(name);
    c->pixbuf[n] = pixbuf;
    c->name[n + 1] = NULL;
    c->pixbuf[n + 1] = NULL;
}

} // namespace

void ui_playlist_load_icons(instance_t *app)
{
    // Indexed by item type, so the order follows the type values named beside each picture.
    static const guint8 *const blocks[PLAYOUT_BLOCK_ICONS] = {
        inline_image_block_type_block_middle, /* PLAYLIST_ITEM_BLOCK_BODY */
        inline_image_block_type_block_start,  /* PLAYLIST_ITEM_BLOCK_BEGIN */
        inline_image_block_type_block_end,    /* PLAYLIST_ITEM_BLOCK_END */
        inline_image_block_type_block_single, /* PLAYLIST_ITEM_BLOCK_SINGLE */
        inline_image_block_type_loop_middle,  /* PLAYLIST_ITEM_LOOP_BODY */
        inline_image_block_type_loop_start,   /* PLAYLIST_ITEM_LOOP_BEGIN */
        inline_image_block_type_loop_end,     /* PLAYLIST_ITEM_LOOP_END */
        inline_image_block_type_block_loop,   /* PLAYLIST_ITEM_LOOP_SINGLE */
    };
    static const guint8 *const positions[9] = {
        inline_image_overlay_pos_LT, inline_image_overlay_pos_CT, inline_image_overlay_pos_RT,
        inline_image_overlay_pos_LM, inline_image_overlay_pos_CM, inline_image_overlay_pos_RM,
        inline_image_overlay_pos_LB, inline_image_overlay_pos_CB, inline_image_overlay_pos_RB,
    };
    ui_playlist_make_block_icons(app, blocks);
    // Only empty slots are decoded, so a second call keeps the pictures it already has; one that
    // fails to decode stays NULL.
    for (int p = 0; p < 9; p++)
        if (!app->overlays_cache.pos_icons[p])
            app->overlays_cache.pos_icons[p] =
                gdk_pixbuf_new_from_inline(-1, positions[p], FALSE, NULL);
}

int ui_playlist_overlay_pos_index(const char *pos)
{
    /* A code is two characters; anything shorter is no position. */
    if (!pos[0] || !pos[1])
        return 0;
    char col = pos[0], row = pos[1];
    // Row offset from the second character, column from the first: "RB" gives 6 + 2 = 8, "CM" 3 +
    // 1 = 4, an unknown "XX" 0.
    int r = row == 'B' ? 6 : row == 'M' ? 3 : 0;
    int c = col == 'C' ? 1 : col == 'R' ? 2 : 0;
    return r + c;
}

GdkPixbuf *ui_playlist_overlay_thumb(instance_t *app, const char *name)
{
    overlays_cache_t *c = &app->overlays_cache;
    // A name seen before returns its cached picture, NULL included, so a failed fetch is not tried
    // again.
    for (int i = 0; c->name && c->name[i]; i++)
        if (!strcmp(c->name[i], name))
            return c->pixbuf[i];

    char status[300 + PLAYLIST_PLT_TEXT];
    snprintf(status, sizeof(status), _("loading overlay [%s]"), name);
    ui_set_status(app, status, 0);

    char src[PLAYLIST_PLT_TEXT];
    // The library call receives a writable copy, cut to PLAYLIST_PLT_TEXT bytes.
    snprintf(src, sizeof(src), "%s", name);
    GdkPixbuf *full = NULL, *thumb = NULL;
    if (library_thumb_overlay(&app->lib, src, &full) == 0 && full) {
        // Scaled to 16 x 16 whatever its shape, and only the small copy is kept; a failed fetch
        // caches NULL under the name.
        thumb = gdk_pixbuf_scale_simple(full, 16, 16, GDK_INTERP_BILINEAR);
        g_object_unref(full);
    }
    overlays_cache_add(c, name, thumb);
    return thumb;
}

void ui_playlist_overlays_release(instance_t *app)
{
    overlays_cache_t *c = &app->overlays_cache;
    for (int i = 0; c->name && c->name[i]; i++) {
        free(c->name[i]);
        if (c->pixbuf[i])
            g_object_unref(c->pixbuf[i]);
    }
    free(c->name);
    free(c->pixbuf);
    c->name = NULL;
    c->pixbuf = NULL;
    for (GdkPixbuf *&icon : c->pos_icons)
        if (icon) {
            g_object_unref(icon);
            icon = NULL;
        }
}

void ui_playlist_item_store_set(playout_t *base, int i, GtkListStore *store, GtkTreeIter *iter)
{
    instance_t *app = instance_of(base);
    const playlist_item_t *item = &app->playlist.item[i];
    int type = app->rec->type(item);

    char ch[2] = {0, 0};
    /* A channel that is not configured shows no letter: kept as read. */
    if ((type & PLAYLIST_ITEM_BIT_BEGIN) && item->player >= 0 && item->player < app->players.count)
        ch[0] = (char)('A' + item->player);

    GdkPixbuf *ov = NULL, *op = NULL;
    if (item->overlay.name[0]) {
        op = app->overlays_cache.pos_icons[ui_playlist_overlay_pos_index(item->overlay.pos)];
        ov = ui_playlist_overlay_thumb(app, item->overlay.name);
    }

    char tc[TC_TEXT_MAX] = "", in[TC_TEXT_MAX], dur[TC_TEXT_MAX];
    // Timecode 0 leaves the cell empty; IN and DUR always show and get their own buffers, since
    // all texts are read by the one store call.
    if (item->timecode)
        tc_frames2tc(item->timecode, tc);
    // Rows with a nonzero error get the red background; the REM cell starts empty and the
    // foreground colour stays unset.
    gtk_list_store_set(store, iter,
                       PLAYLIST_COLUMN_REM, "",
                       PLAYLIST_COLUMN_BLOCK, app->playlist.block_icons[type],
                       PLAYLIST_COLUMN_CH, ch,
                       PLAYLIST_COLUMN_OV, ov,
                       PLAYLIST_COLUMN_OP, op,
                       PLAYLIST_COLUMN_AMAP, item->amap,
                       PLAYLIST_COLUMN_TIMECODE, tc,
                       PLAYLIST_COLUMN_TITLE, item->title,
                       PLAYLIST_COLUMN_IN, tc_frames2tc(item->in, in),
                       PLAYLIST_COLUMN_DUR, tc_frames2tc(item->dur, dur),
                       PLAYLIST_COLUMN_ID, item->id,
                       PLAYLIST_COLUMN_IDX, i,
                       PLAYLIST_COLUMN_BG_SET, item->error != 0,
                       PLAYLIST_COLUMN_BG, "red",
                       PLAYLIST_COLUMN_FG_SET, FALSE,
                       -1);
}
