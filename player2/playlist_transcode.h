#ifndef PLAYER2_PLAYLIST_TRANSCODE_H
#define PLAYER2_PLAYLIST_TRANSCODE_H

/* The "Transcode block" button of VeltroxPlayer2UI: the shared block
 * transcode (playlist/playlist_transcode.h) over this program's events,
 * each rendered through its graphics templates as a cue would send it. GTK
 * thread. */

#include "events/veltroxbox_event.h"

struct instance_desc;

/* One run; returns what playlist_transcode_run returns. */
int playlist_transcode(struct instance_desc *app);

/* Renders one event on the library server with the pairs a cue sends and
 * "VeltroxIO.mode_name" last, writing the file's name into dst (260
 * bytes). Returns the server's result. */
int template_build(struct instance_desc *app, veltroxbox_event_t *async_e, int async_idx,
                   int ply_count, veltroxbox_event_t **ply_list, char *dst,
                   const char *mode_name);

#endif
