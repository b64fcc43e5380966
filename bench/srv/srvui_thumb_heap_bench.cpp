/* Memory held by a full thumbnail cache: 4096 entries, each a path copy and
 * an 80x48 picture decoded from the simulator's file. Malloc statistics are
 * empty under the address sanitizer, so the growth of the resident set is
 * printed as well (it includes the sanitizer's red zones). */

#include "srv/playlist_item_thumb.h"
#include "srv/srvui_lock.h"
#include "tests/sim/sim_server.h"
#include "tests/support/sim_fixture.h"

#include <malloc.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>

static size_t heap_in_use()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

static size_t resident()
{
    long pages = 0, rss = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (f) {
        if (fscanf(f, "%ld %ld", &pages, &rss) != 2)
            rss = 0;
        fclose(f);
    }
    return (size_t)rss * (size_t)sysconf(_SC_PAGESIZE);
}

int main()
{
    sim_client_init();
    sim::server srv;
    if (!srv.start())
        return 1;
    srv.lock()->library.add_item("/clips/c.mxf", 10);
    std::string url = srv.url();
    GdkPixbuf *first = NULL;
    if (playlist_item_thumb_fetch(url.c_str(), "/clips/c.mxf", &first) != 0)
        return 1;

    size_t before = heap_in_use(), rss_before = resident();
    size_t pixels = 0;
    for (int i = 0; i < PLAYLIST_ITEM_THUMB_CACHE_SIZE; i++) {
        auto &e = playlist_item_thumb_cache[i];
        e.full = strdup(("/clips/folder/item" + std::to_string(i) + ".mxf").c_str());
        e.pixbuf = gdk_pixbuf_copy(first);
        pixels += (size_t)gdk_pixbuf_get_rowstride(e.pixbuf) * gdk_pixbuf_get_height(e.pixbuf);
    }
    size_t after = heap_in_use(), rss_after = resident();
    printf("4096 thumbnails: heap %.1f MB, resident +%.1f MB, pixels %.1f MB (limit 64 MB)\n",
           (double)(after - before) / (1 << 20), (double)(rss_after - rss_before) / (1 << 20),
           (double)pixels / (1 << 20));
    for (auto &e : playlist_item_thumb_cache) {
        free(e.full);
        if (e.pixbuf)
            g_object_unref(e.pixbuf);
    }
    g_object_unref(first);
    return 0;
}
