#ifndef SRV_PLAYLIST_ITEM_THUMB_H
#define SRV_PLAYLIST_ITEM_THUMB_H

/* One process-wide cache of clip thumbnails keyed by the media's full path,
 * and a worker thread that fetches the missing ones from the channel
 * server's library and hands each to the rows on the GTK thread. Guarded by
 * the application lock; entries are never evicted during a run. */

#include "srv/srvui_app.h"

#define PLAYLIST_ITEM_THUMB_CACHE_SIZE 4096
#define PLAYLIST_ITEM_THUMB_WIDTH 80
#define PLAYLIST_ITEM_THUMB_HEIGHT 48

/* A failed fetch is tried again after this pause, doubled per failure up to
 * the cap, while the other entries go ahead. */
#define PLAYLIST_ITEM_THUMB_RETRY_MS 1000
#define PLAYLIST_ITEM_THUMB_RETRY_MAX_MS 60000

typedef struct playlist_item_thumb_cache_desc {
    char *full;        /* NULL: free entry */
    GdkPixbuf *pixbuf; /* NULL while pending */
    int failures;
    int64_t retry_at_ms; /* monotonic; 0 when not waiting after a failure */
} playlist_item_thumb_cache_t;

extern playlist_item_thumb_cache_t playlist_item_thumb_cache[PLAYLIST_ITEM_THUMB_CACHE_SIZE];

/* Zeroes the cache and starts the worker; returns pthread_create's result
 * (negated) or the condition's. */
int playlist_item_thumb_start(instance_t *app);
/* After f_exit is set: wakes and joins the worker (a fetch in progress ends
 * first; nothing is handed over after it) and empties the cache. Not on the
 * GTK thread while the worker may be handing a picture over. */
void playlist_item_thumb_stop(instance_t *app);
/* The finished picture of `full`, or NULL: pending, just requested, or no
 * room left in the cache. */
GdkPixbuf *playlist_item_thumb_req(instance_t *app, const char *full);

/* The picture of `full` on the channel server, scaled into 80 by 48, through
 * the library's thumbnail fetch: 0 and a new pixbuf in *pixbuf, or -1 when
 * the call failed or the data is no picture. */
int playlist_item_thumb_fetch(const char *url, const char *full, GdkPixbuf **pixbuf);

#endif
