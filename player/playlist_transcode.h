#ifndef PLAYER_PLAYLIST_TRANSCODE_H
#define PLAYER_PLAYLIST_TRANSCODE_H

/* The "Transcode block" button of VeltroxPlayerUI: the shared block
 * transcode (playlist/playlist_transcode.h) over this program's flat items,
 * each rendered as its clip range with the transcode mode as the only
 * template key, the destination being the typed name alone. GTK thread. */

#include <stddef.h>

#include "playlist/playlist_plt.h"

struct instance_desc;

/* One run; returns what playlist_transcode_run returns. */
int playlist_transcode(struct instance_desc *app);

/* Renders one item's range on the library server, "VeltroxIO.mode_name"
 * its key when mode_name is not empty, writing the file's name into dst
 * (260 bytes). The server's result; -22 without a call for an item of no
 * duration, whose range would end before it starts. */
int playlist_transcode_render_item(struct instance_desc *app, const playlist_plt_item_t *item,
                                   char *dst, const char *mode_name);

/* The typed name without its extension: cut at the last "." of its file
 * name, never at one in a folder. */
void playlist_transcode_dst_name(const char *name, char *dst, size_t size);

#endif
