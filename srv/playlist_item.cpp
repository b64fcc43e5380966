#include "srv/playlist_item.h"

#include "common/timecode.h"
#include "platform/platform_run_id.h"
#include "srv/playlist_item_thumb.h"

#include <inttypes.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Ids come from a counter rather than addresses, which are reused after a
 * clip is freed and would make a new clip look like an old server entry.
 * The counter is the low half; the high half is the run's own, never 0, so
 * the clips an earlier run (or another station) left on the channel are
 * never taken for this run's, and no id is the black clip's 0. */
static std::atomic<uint32_t> playlist_item_next_count{1};

uint64_t playlist_item_id_new(void)
{
    uint64_t run = platform_run_id();
    uint32_t tag = (uint32_t)(run ^ (run >> 32));
    return (uint64_t)(tag ? tag : 1) << 32 | playlist_item_next_count++;
}

playlist_item_opts_t *playlist_item_opts(const veltrox_lib_subclip_t *c)
{
    if (!c || !c->parent)
        return NULL;
    return (playlist_item_opts_t *)c->parent->priv[PLAYLIST_ITEM_PRIV_OPTS];
}

veltrox_lib_subclip_t *playlist_item_clip_new(instance_t *app, const char *path)
{
    veltrox_lib_item_t *item = NULL;
    int r = veltrox_lib_meta_item(app->srv.url, (char *)path, &item);
    if (r < 0 || !item) {
        fprintf(stderr, "%s:%d veltrox_lib_meta_item(%s) failed, r=%d\n", __FUNCTION__, __LINE__,
                path, r);
        free(item);
        return NULL;
    }
    veltrox_lib_subclip_t *c = (veltrox_lib_subclip_t *)calloc(1, sizeof(*c));
    playlist_item_opts_t *opts = (playlist_item_opts_t *)calloc(1, sizeof(*opts));
    if (!c || !opts) {
        free(c);
        free(opts);
        free(item);
        return NULL;
    }
    c->idx = -1;
    c->mark_in = 0;
    c->duration = tc_sec2frames(item->duration);
    c->parent = item;
    opts->id = playlist_item_id_new();
    item->priv[PLAYLIST_ITEM_PRIV_THUMB] = playlist_item_thumb_req(app, item->full);
    item->priv[PLAYLIST_ITEM_PRIV_OPTS] = opts;
    return c;
}

int playlist_item_clip_out(const veltrox_lib_subclip_t *c)
{
    long long out = (long long)c->mark_in + c->duration - 1;
    return out < INT_MIN ? INT_MIN : out > INT_MAX ? INT_MAX : (int)out;
}

void playlist_item_clip_free(veltrox_lib_subclip_t *c)
{
    if (!c)
        return;
    if (c->parent) {
        free(c->parent->priv[PLAYLIST_ITEM_PRIV_OPTS]);
        free(c->parent);
    }
    free(c);
}

void playlist_item_cookie_format(uint64_t id, char dst[PLAYLIST_ITEM_COOKIE_SIZE])
{
    snprintf(dst, PLAYLIST_ITEM_COOKIE_SIZE, "%016" PRIX64, id);
}

void playlist_item_cookie(const veltrox_lib_subclip_t *c, char dst[PLAYLIST_ITEM_COOKIE_SIZE])
{
    const playlist_item_opts_t *opts = playlist_item_opts(c);
    playlist_item_cookie_format(opts ? opts->id : 0, dst);
}

int playlist_item_cookie_parse(const char *cookie, uint64_t *id)
{
    if (strlen(cookie) != 16)
        return -1;
    uint64_t v = 0;
    for (int i = 0; i < 16; i++) {
        char ch = cookie[i];
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return -1;
        v = v << 4 | (uint64_t)d;
    }
    *id = v;
    return 0;
}
