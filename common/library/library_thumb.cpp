/*
 * Decodes picture bytes into a GdkPixbuf, optionally shrunk to fit a box, and fetches thumbnails
 * from the library server to decode them. library_thumb_decode writes the whole buffer into a
 * pixbuf loader whose size-prepared handler either refuses the picture or scales it down to the
 * box with its aspect kept. thumb_via is shared by the item and overlay thumbnails: it checks the
 * path, calls the fetch callback, decodes the reply and frees it. Each entry point returns 0 with
 * *ppixbuf set, or -1.
 */
#include "common/library/library_private.h"

#include <stdio.h>
#include <stdlib.h>

/* Pictures declaring more than this per side are refused before their
 * pixels are allocated: a small file can declare a huge picture. */
#define LIBRARY_THUMB_SIDE_MAX 4096

namespace {

// Shared between library_thumb_decode and the handler through the signal's data; it lives on the
// decoder's stack, which outlasts the loader's signals because the loader is unreferenced before
// the decoder returns.
struct thumb_bound {
    int width, height; /* the box asked for, 0 none */
    bool refused;
};

/* Decoded no larger than asked (aspect kept); a refused picture gets size 0,
 * which makes the loader stop before it allocates anything. */
void on_size_prepared(GdkPixbufLoader *loader, int width, int height, gpointer data)
{
    thumb_bound *b = (thumb_bound *)data;
    if (width <= 0 || height <= 0 || width > LIBRARY_THUMB_SIDE_MAX ||
        height > LIBRARY_THUMB_SIDE_MAX) {
        fprintf(stderr, "library_thumb_from_data: picture of %dx%d refused\n", width, height);
        b->refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    // With no box, or a picture that already fits, the natural size is kept: pictures are never
    // scaled up.
    if (b->width <= 0 || b->height <= 0 || (width <= b->width && height <= b->height))
        return;
    // Cross-multiplying compares the aspects without dividing, and the side that overflows most
    // sets the scale: 4000x1000 into 200x200 gives 800000 > 200000, so scale 0.05 and a 200x50
    // picture.
    double scale = width * (double)b->height > height * (double)b->width
                       ? b->width / (double)width
                       : b->height / (double)height;
    int w = (int)(width * scale + 0.5), h = (int)(height * scale + 0.5);
    // A very thin picture rounds to 0 on one side (4000x1 into 200x200 gives height 0.55, so 0)
    // and is kept at 1, since a size of 0 is how a refusal is asked.
    gdk_pixbuf_loader_set_size(loader, w > 0 ? w : 1, h > 0 ? h : 1);
}

} // namespace

int library_thumb_decode(const void *data, int size, int width, int height, GdkPixbuf **ppixbuf)
{
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
    thumb_bound bound = {width, height, false};
    g_signal_connect(loader, "size-prepared", G_CALLBACK(on_size_prepared), &bound);
    GError *error = NULL;
    int r = 0;
    // A negative size is written as an empty buffer.
    if (!gdk_pixbuf_loader_write(loader, (const guchar *)data, (gsize)(size > 0 ? size : 0), &error)) {
        // A refused picture was already reported by the handler, so its failed write is not
        // reported again.
        if (!bound.refused)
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
    // A refusal fails the decode even when the loader reported no error.
    if (bound.refused)
        r = -1;
    if (!r) {
        // The pixbuf belongs to the loader, so a reference is taken to keep it past the loader's
        // unref below; if the loader produced none, *ppixbuf is NULL with a result of 0.
        GdkPixbuf *pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        *ppixbuf = pixbuf ? (GdkPixbuf *)g_object_ref(pixbuf) : NULL;
    }
    g_object_unref(loader);
    return r;
}

int library_thumb_from_data(void *data, int size, GdkPixbuf **ppixbuf)
{
    // No box: the picture keeps its natural size, within the side limit.
    return library_thumb_decode(data, size, 0, 0, ppixbuf);
}

typedef int (*thumb_fetch)(library_t *lib, char *src, char *scale_type, int w, int h,
                           void **pdata, int *psize);

static int thumb_via(const char *caller, const char *call, thumb_fetch fetch, library_t *lib,
                     char *src, char *scale_type, int w, int h, GdkPixbuf **ppixbuf)
{
    /* "" names no object: whatever the server sends for it is no one's. */
    if (!src || !src[0]) {
        fprintf(stderr, "%s: no path, no thumbnail\n", caller);
        return -1;
    }
    void *data = NULL;
    int size = 0;
    int r = fetch(lib, src, scale_type, w, h, &data, &size);
    if (r < 0) {
        fprintf(stderr, "%s: %s(%s) returns %d\n", caller, call, src, -1);
        return -1;
    }
    r = library_thumb_decode(data, size, w, h, ppixbuf);
    // The fetched buffer is freed whether or not it decoded.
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
    // The lambda adapts the server call to the one signature thumb_via takes.
    return thumb_via("library_thumb_item", "veltrox_lib_thumb_item",
                     [](library_t *l, char *s, char *t, int w, int h, void **d, int *n) {
                         return veltrox_lib_thumb_item(l->url, s, t, w, h, d, n);
                     },
                     lib, src, scale_type, scale_width, scale_height, ppixbuf);
}

int library_thumb_overlay(library_t *lib, char *src, GdkPixbuf **ppixbuf)
{
    // The overlay has no scale type and no box, so its picture is decoded at natural size.
    return thumb_via("library_thumb_overlay", "veltrox_lib_thumb_overlay",
                     [](library_t *l, char *s, char *, int, int, void **d, int *n) {
                         return veltrox_lib_thumb_overlay(l->url, s, d, n);
                     },
                     lib, src, NULL, 0, 0, ppixbuf);
}
