/*
 * Gives each cued clip a cookie built from the run id and a per-process counter, and finds or
 * removes a channel's clips by that cookie through the playlist calls. find reads the whole list
 * on every call and frees it before returning.
 */
#include "common/subclip/subclip_own.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "client/veltrox_io.h"
#include "platform/platform_run_id.h"

namespace {

// Atomic, so cues made on different threads still get distinct numbers. The first cue is 1.
std::atomic<unsigned> cues{0};

/* The list's index of the first clip of cookie, -1 when none; the list
 * call's result in *r. */
int find(char *url, const char *cookie, int *r, int *count)
{
    int gen = 0, pos = 0, cur = 0;
    veltrox_io_clip_t *items = NULL;
    int n = veltrox_playlist_items(url, &gen, &pos, &cur, &items);
    *r = n;
    *count = n < 0 ? 0 : n;
    int at = -1;
    for (int i = 0; i < n && at < 0; i++)
        if (strcmp(items[i].cookie, cookie) == 0)
            at = i;
    free(items);
    return at;
}

} // namespace

void subclip_own_cookie(const char *who, char *buf, size_t size)
{
    snprintf(buf, size, "%s-%016" PRIX64 "/%u", who, platform_run_id(), ++cues);
}

int subclip_own_find(char *url, const char *cookie, int *idx)
{
    int r = 0, n = 0;
    int at = find(url, cookie, &r, &n);
    if (r < 0)
        return r;
    if (at < 0)
        return -2;
    *idx = at;
    return 0;
}

int subclip_own_remove(char *url, const char *cookie)
{
    long long tries = -1;
    for (;;) {
        int r = 0, n = 0;
        int at = find(url, cookie, &r, &n);
        if (r < 0)
            return r;
        // The try limit is set once, from the first listing: 2 clips allow 3 rounds. Each round
        // removes one clip and reads the list again.
        if (tries < 0)
            tries = (long long)n + 1;
        if (at < 0)
            return 0;
        if (tries-- <= 0)
            return -16;
        r = veltrox_playlist_remove(url, at);
        if (r < 0)
            return r;
    }
}
