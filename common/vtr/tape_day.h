#ifndef COMMON_VTR_TAPE_DAY_H
#define COMMON_VTR_TAPE_DAY_H

/* A deck's timecode is a time of day: after the last frame before
 * 24:00:00:00 it reads 00:00:00:00 again, on the tape as on the deck's
 * counter. Distances between two of its times are taken round that dial,
 * in the frames of the timecode mode. */

/* The frames of 24 hours. */
int tape_day_frames(void);

/* Frames from the time `from` forward to the time `to`, both frame counts
 * (times past 24:00:00:00 count as the next day's): 23:59:59:24 to
 * 00:00:00:00 is one frame on. A distance of more than half a day is the
 * other way round the dial, back: negative. */
int tape_frames_ahead(int from, int to);

#endif
