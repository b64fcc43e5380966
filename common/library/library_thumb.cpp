#include "common/library/library_private.h"

#include <stdio.h>
#include <stdlib.h>

int library_thumb_from_data(void *data, int size, GdkPixbuf **ppixbuf)
{
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
    GError *error = NULL;
    int r = 0;
    if (!gdk_pixbuf_loader_write(loader, (const guchar *)data, (gsize)(size > 0 ? size : 0), &error)) {
        fprintf(stderr, "library_thumb_from_data: gdk_pixbuf_loader_write failed: %s\n",
                error ? error->message : "?");
        r = -1;
    }
    g_clear_error(&error);
    /* Closed in every case, so the loader is released quietly. */
    if (!gdk_pixbuf_loader_close(loader, r ? NULL : &error) && !r) {
        fprintf(stderr, "library_thumb_from_data: gdk_pixbuf_loader_close failed: %s\n",
                error ? error->message : "?");
        r = -1;
    }
    g_clear_error(&error);
    if (!r) {
        GdkPixbuf *pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        *ppixbuf = pixbuf ? (GdkPixbuf *)g_object_ref(pixbuf) : NULL;
    }
    g_object_unref(loader);
    return r;
}

typedef int (*thumb_fetch)(library_t *lib, char *src, char *scale_type, int w, int h,
                           void **pdata, int *psize);

static int thumb_via(const char *caller, const char *call, thumb_fetch fetch, library_t *lib,
                     char *src, char *scale_type, int w, int h, GdkPixbuf **ppixbuf)
{
    void *data = NULL;
    int size = 0;
    int r = fetch(lib, src, scale_type, w, h, &data, &size);
    if (r < 0) {
        fprintf(stderr, "%s: %s(%s) returns %d\n", caller, call, src, -1);
        return -1;
    }
    r = library_thumb_from_data(data, size, ppixbuf);
    free(data);
    if (r) {
        fprintf(stderr, "%s: library_thumb_from_data failed, r=%d, src=[%s]\n", caller, r, src);
        return -1;
    }
    return 0;
}

int library_thumb_item(library_t *lib, char *src, char *scale_type, int scale_width,
                       int scale_height, GdkPixbuf **ppixbuf)
{
    return thumb_via("library_thumb_item", "veltrox_lib_thumb_item",
                     [](library_t *l, char *s, char *t, int w, int h, void **d, int *n) {
                         return veltrox_lib_thumb_item(l->url, s, t, w, h, d, n);
                     },
                     lib, src, scale_type, scale_width, scale_height, ppixbuf);
}

int library_thumb_overlay(library_t *lib, char *src, GdkPixbuf **ppixbuf)
{
    return thumb_via("library_thumb_overlay", "veltrox_lib_thumb_overlay",
                     [](library_t *l, char *s, char *, int, int, void **d, int *n) {
                         return veltrox_lib_thumb_overlay(l->url, s, d, n);
                     },
                     lib, src, NULL, 0, 0, ppixbuf);
}
