#ifndef PLAYLIST_TRANSCODE_H
#define PLAYLIST_TRANSCODE_H

/* Block transcode, written once for both playout programs: the items of the
 * block around the selected row are rendered one by one on the library
 * server, in the order a cue sends them, and one transcoder request
 * (factory "mltp") takes the rendered files, joined by "|", as its source.
 * The program says how to find the block, how to hold and render one item
 * and how the destination is named. GTK thread, GDK lock held. */

#include <stddef.h>

#include "common/library/library_transcoder_dlg.h"
#include "playlist/playout.h"

/* The longest source list the request carries. */
#define PLAYLIST_TRANSCODE_LIST_MAX 4095

typedef struct playlist_transcode_host_desc {
    playout_t *app;
    /* The selected index and its block (control_get_block_info): 0, or a
     * negative code when there is no block. */
    int (*block_info)(playout_t *app, int *idx, int *start, int *stop);
    /* Keeps item j's content alive for the run once the playlist lock is
     * gone (a reference); release lets it go. */
    void *(*hold)(playout_t *app, int j);
    void (*release)(void *held);
    /* Renders one held item, the n-th of the run, writing the file's name
     * into dst (260 bytes): the server's result, negative on failure. */
    int (*render)(playout_t *app, void *held, int n, char *dst, const char *mode_name);
    /* The held item's name as the operator knows it (buf: size bytes), for
     * the messages of the run. */
    void (*name)(playout_t *app, void *held, char *buf, size_t size);
    /* Non-zero, with the reason in why (size bytes), when the held item
     * cannot be rendered at all, found without asking the server; may be
     * NULL. */
    int (*unrenderable)(playout_t *app, void *held, char *why, size_t size);
    /* The destination object of the typed name (dst: size bytes), before
     * "_mode_enc" is appended; 0, or negative to send nothing. */
    int (*destination)(playout_t *app, const library_transcoder_dlg_result_t *res,
                       const char *name, char *dst, size_t size);
} playlist_transcode_host_t;

/* The block's indexes in cue order into order (room for stop - start + 1):
 * idx to stop, then, in a loop block, start up to idx - 1. Returns the
 * count. */
int playlist_transcode_order(int idx, int start, int stop, int loop, int *order);

/* Appends name to the "|"-joined list (PLAYLIST_TRANSCODE_LIST_MAX + 1
 * bytes): 0, or -36 with the list unchanged when it would not fit. */
int playlist_transcode_list_add(char *list, const char *name);

/* The next-generation program's destination: folder "/" name, the folder
 * being "/" with a transfer target, else the operator's pick in the
 * "Override destination path" dialog ("/" when the pick names none). */
int playlist_transcode_dst_folder(playout_t *app, const library_transcoder_dlg_result_t *res,
                                  const char *name, char *dst, size_t size);

/* One run: the block, the transcode dialog, the renders, the name and the
 * request. Items that could not be rendered are named with the server's
 * answer, and the operator chooses whether the shorter block is requested;
 * a render or request left unanswered is told as of unknown outcome.
 * Returns the request's result; 0 when the operator stopped the run; a
 * negative code when nothing was sent (no block -1 to -3, every render
 * failed -2, a render unanswered its result, the source list too long
 * -36). */
int playlist_transcode_run(const playlist_transcode_host_t *host);

#endif
