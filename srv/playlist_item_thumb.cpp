/*
 * Keeps clip thumbnails in a fixed cache that one worker thread fills. A request records a wanted
 * path in a free entry and signals the condition. The worker takes each due entry, fetches its
 * picture with the lock released, stores it and posts it to the rows on the GTK thread. Cache,
 * condition and worker share the application lock, and start must precede any request because it
 * zeroes the cache and creates the condition that requests signal.
 */
#include "srv/playlist_item_thumb.h"

#include "client/strl.h"
#include "common/library/library.h"

#include "common/ui_g_idle_wrap.h"
#include "srv/srvui_lock.h"
#include "srv/ui_playlist_rels.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

playlist_item_thumb_cache_t playlist_item_thumb_cache[PLAYLIST_ITEM_THUMB_CACHE_SIZE];
static pthread_cond_t playlist_item_thumb_cond;

G_IDLE_WRAP(ui_playlist_rels_thumb_ready)

static int64_t playlist_item_thumb_now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Gives whole milliseconds: 5 s and 250000000 ns give 5250.
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

int playlist_item_thumb_fetch(const char *url, const char *full, GdkPixbuf **pixbuf)
{
    /* The library's own fetch and decode; it reads only the endpoint. */
    library_t lib = {};
    strlcpy(lib.url, url, sizeof(lib.url));
    return library_thumb_item(&lib, (char *)full, (char *)"c", PLAYLIST_ITEM_THUMB_WIDTH,
                              PLAYLIST_ITEM_THUMB_HEIGHT, pixbuf);
}

/* The first pending entry whose back-off is over; the earliest end of a
 * back-off goes to *retry_at_ms (0: none). Lock held. */
static playlist_item_thumb_cache_t *playlist_item_thumb_next(int64_t now, int64_t *retry_at_ms)
{
    *retry_at_ms = 0;
    for (auto &e : playlist_item_thumb_cache) {
        if (!e.full || e.pixbuf)
            continue;
        // An entry that never failed has retry_at_ms 0 and is always due. For example, pending
        // entries due at 7000 and 4000 with now at 3000 give NULL and 4000.
        if (e.retry_at_ms <= now)
            return &e;
        if (!*retry_at_ms || e.retry_at_ms < *retry_at_ms)
            *retry_at_ms = e.retry_at_ms;
    }
    return NULL;
}

static void *playlist_item_thumb_proc(void *arg)
{
    instance_t *app = (instance_t *)arg;
    char url[sizeof(app->srv.url)];
    memcpy(url, app->srv.url, sizeof(url));

    pthread_mutex_lock(&app->lock);
    while (!app->f_exit) {
        int64_t retry_at_ms;
        playlist_item_thumb_cache_t *e = playlist_item_thumb_next(playlist_item_thumb_now_ms(),
                                                                  &retry_at_ms);
        if (!e) {
            /* The predicate was tested under the lock just now, so a request
             * made since wakes this wait. */
            fprintf(stderr, "%s: waiting for new thumb request\n", __FUNCTION__);
            if (retry_at_ms) {
                struct timespec until = {(time_t)(retry_at_ms / 1000),
                                         (long)(retry_at_ms % 1000) * 1000000};
                // The deadline is absolute on the monotonic clock, the clock the condition was
                // created with.
                pthread_cond_timedwait(&playlist_item_thumb_cond, &app->lock, &until);
            } else {
                pthread_cond_wait(&playlist_item_thumb_cond, &app->lock);
            }
            continue;
        }
        /* The path stays put: entries are never freed while the worker runs. */
        const char *full = e->full;
        // The lock is released for the network fetch, so requests and the GTK thread are not held
        // up by it.
        pthread_mutex_unlock(&app->lock);

        fprintf(stderr, "%s: getting thumb for [%s]\n", __FUNCTION__, full);
        GdkPixbuf *pixbuf = NULL;
        int r = playlist_item_thumb_fetch(url, full, &pixbuf);

        pthread_mutex_lock(&app->lock);
        if (r == 0) {
            e->pixbuf = pixbuf;
            e->retry_at_ms = 0;
        } else {
            // The pause doubles per earlier failure from 1000 ms and is capped at 60000. Failures
            // 0, 1 and 5 give 1000, 2000 and 32000 ms; from 6 on, 64000 is cut to 60000.
            int shift = e->failures < 6 ? e->failures : 6;
            int64_t pause = (int64_t)PLAYLIST_ITEM_THUMB_RETRY_MS << shift;
            if (pause > PLAYLIST_ITEM_THUMB_RETRY_MAX_MS)
                pause = PLAYLIST_ITEM_THUMB_RETRY_MAX_MS;
            e->failures++;
            e->retry_at_ms = playlist_item_thumb_now_ms() + pause;
            fprintf(stderr, "%s: no thumb for [%s], r=%d, next try in %d ms\n", __FUNCTION__,
                    full, r, (int)pause);
        }
        // The picture stays owned by the cache, and during shutdown it is not handed over. The
        // lock is dropped for the hand-over so the GTK thread, which holds this lock while
        // redrawing rows, is not blocked by the worker.
        if (r == 0 && !app->f_exit) {
            pthread_mutex_unlock(&app->lock);
            G_IDLE_WRAP_RUN_ui_playlist_rels_thumb_ready(app, full, pixbuf);
            pthread_mutex_lock(&app->lock);
        }
    }
    pthread_mutex_unlock(&app->lock);
    return NULL;
}

int playlist_item_thumb_start(instance_t *app)
{
    memset(playlist_item_thumb_cache, 0, sizeof(playlist_item_thumb_cache));
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // The monotonic clock makes pthread_cond_timedwait's absolute deadline match the times the
    // worker computes with playlist_item_thumb_now_ms.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    int r = pthread_cond_init(&playlist_item_thumb_cond, &attr);
    pthread_condattr_destroy(&attr);
    if (r)
        return -r;
    r = pthread_create(&app->th_thumb, NULL, playlist_item_thumb_proc, app);
    if (r)
        pthread_cond_destroy(&playlist_item_thumb_cond);
    return -r;
}

void playlist_item_thumb_stop(instance_t *app)
{
    {
        srvui_lock_guard guard(app);
        // Broadcasts under the lock, so a worker that is between its check of f_exit and its wait
        // still wakes.
        pthread_cond_broadcast(&playlist_item_thumb_cond);
    }
    pthread_join(app->th_thumb, NULL);
    pthread_cond_destroy(&playlist_item_thumb_cond);
    // Entries are freed only after the join, since the worker reads entry paths outside the lock.
    for (auto &e : playlist_item_thumb_cache) {
        free(e.full);
        if (e.pixbuf)
            g_object_unref(e.pixbuf);
    }
    memset(playlist_item_thumb_cache, 0, sizeof(playlist_item_thumb_cache));
}

GdkPixbuf *playlist_item_thumb_req(instance_t *app, const char *full)
{
    fprintf(stderr, "%s:%d full=[%s]\n", __FUNCTION__, __LINE__, full);
    srvui_lock_guard guard(app);
    fprintf(stderr, "%s:%d searching #1\n", __FUNCTION__, __LINE__);
    playlist_item_thumb_cache_t *free_entry = NULL;
    for (auto &e : playlist_item_thumb_cache) {
        if (e.full && strcmp(e.full, full) == 0) {
            fprintf(stderr, "%s:%d ret=%p\n", __FUNCTION__, __LINE__, (void *)e.pixbuf);
            // The cached picture is returned without a new reference, and it is NULL while its
            // fetch is pending. It stays valid until playlist_item_thumb_stop releases it.
            return e.pixbuf;
        }
        if (!e.full && !free_entry)
            free_entry = &e;
    }
    fprintf(stderr, "%s:%d searching #2\n", __FUNCTION__, __LINE__);
    // With all 4096 entries in use the path is not recorded, and nothing frees an entry before
    // stop, so each later request for it also returns NULL.
    if (!free_entry || !(free_entry->full = strdup(full))) {
        fprintf(stderr, "%s: out of cache space\n", __FUNCTION__);
        return NULL;
    }
    pthread_cond_broadcast(&playlist_item_thumb_cond);
    fprintf(stderr, "%s:%d ret=NULL\n", __FUNCTION__, __LINE__);
    return NULL;
}
