#ifndef PLAYER2_PLAYLIST_KEYS_H
#define PLAYER2_PLAYLIST_KEYS_H

/* This program's keys and double clicks on the playlist views, run by the
 * shared table runner (playlist/playlist_input.h). */

#include "playlist/playlist_input.h"

extern const playlist_input_t playlist_keys;

#endif
