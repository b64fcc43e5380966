#ifndef PLAYER_UI_DIALOGS_H
#define PLAYER_UI_DIALOGS_H

/* The modal dialogs over the main window that edit flat items. Each returns
 * 1 when the operator confirmed and the result was written, 0 otherwise.
 * GTK thread. */

#include "player/instance.h"

/* "Playlist item": id, marks, title, channel and timecode of item. OK with
 * an empty id keeps the dialog open. */
int ui_playlist_item_dialog(struct instance_desc *app, playlist_item_t *item);

/* "Overlay item": the library's overlays by folder and a 3 x 3 position
 * choice. overlay_name and overlay_pos hold PLAYLIST_PLT_TEXT bytes; the top
 * row empties both, an overlay row writes "folder/name" and the position
 * code. OK on no row or on a folder row runs the dialog again. */
int ui_playlist_overlay_dialog(struct instance_desc *app, char *overlay_name, char *overlay_pos);

/* "Audio mapping item": the audio-map editor over amap (PLAYLIST_PLT_TEXT
 * bytes). */
int ui_playlist_amap_dialog(struct instance_desc *app, char *amap);

#endif
