#ifndef PLAYLIST_PRINT2TAPE_WATCH_H
#define PLAYLIST_PRINT2TAPE_WATCH_H

/* Whether the channel of a print plays the block it was given from its
 * start to its end, as the channel's statuses tell it: the same playlist
 * generation throughout, positions moving forward no faster than the time
 * elapsed, and the last frame reached before it stands still. A speed of 0
 * alone says nothing of a block played out. The time elapsed is counted in
 * the frames of the timecode mode, the channel's rate; a channel that loops
 * its playlist goes on from the block's start after its last frame, which is
 * the block played as built, not a jump. */

#include <stddef.h>

#include "client/veltrox_io.h"

typedef enum {
    P2T_WATCH_PLAYING,    /* on its way */
    P2T_WATCH_PLAYED_OUT, /* stood still on the block's last frame */
    P2T_WATCH_STOPPED,    /* stood still before it */
    P2T_WATCH_JUMPED,     /* moved back, or on faster than the time allows */
    P2T_WATCH_REPLACED,   /* another playlist generation: restarted or recued */
    P2T_WATCH_SILENT,     /* the status call failed */
} print2tape_watch_verdict_t;

typedef struct print2tape_watch_desc {
    int gen;     /* the block's playlist generation, -1 until known */
    int pos;     /* the last position seen playing the block */
    int dur;     /* the block's frames, 0 until known */
    long at_ms;  /* when pos was seen */
    int jump_to; /* the position a jump went to */
} print2tape_watch_t;

/* The block started at now_ms from its first frame; st (NULL when its
 * status could not be read) is the channel's status right after. */
void print2tape_watch_start(print2tape_watch_t *w, const veltrox_status_t *st, long now_ms);

/* One look: r the status call's result, st its status. Moves the last
 * position on while the block plays. */
print2tape_watch_verdict_t print2tape_watch_check(print2tape_watch_t *w, int r,
                                                  const veltrox_status_t *st, long now_ms);

/* What the tape holds after a verdict other than playing or played out. */
void print2tape_watch_text(const print2tape_watch_t *w, print2tape_watch_verdict_t v, char *buf,
                           size_t size);

#endif
