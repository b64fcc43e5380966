/* Heap held by a full thumbnail cache: 4096 entries, each a path copy and an
 * 80x48 picture decoded from the simulator's file. Malloc statistics mean
 * little under the address sanitizer; the pixel bytes are printed too. */

#include "srv/playlist_item_thumb.h"
#include "srv/srvui_lock.h"
#include "tests/sim/sim_server.h"
#include "tests/support/sim_fixture.h"

#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <string>

static size_t heap_in_use()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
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

    size_t before = heap_in_use();
    size_t pixels = 0;
    for (int i = 0; i < PLAYLIST_ITEM_THUMB_CACHE_SIZE; i++) {
        auto &e = playlist_item_thumb_cache[i];
        e.full = strdup(("/clips/folder/item" + std::to_string(i) + ".mxf").c_str());
        e.pixbuf = gdk_pixbuf_copy(first);
        pixels += (size_t)gdk_pixbuf_get_rowstride(e.pixbuf) * gdk_pixbuf_get_height(e.pixbuf);
    }
    size_t after = heap_in_use();
    printf("4096 thumbnails: heap %.1f MB (pixels %.1f MB, limit 64 MB)\n",
           (double)(after - before) / (1 << 20), (double)pixels / (1 << 20));
    for (auto &e : playlist_item_thumb_cache) {
        free(e.full);
        if (e.pixbuf)
            g_object_unref(e.pixbuf);
    }
    g_object_unref(first);
    return 0;
}
