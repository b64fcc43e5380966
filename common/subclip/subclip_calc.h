#ifndef VELTROX_COMMON_SUBCLIP_CALC_H
#define VELTROX_COMMON_SUBCLIP_CALC_H

/* The subclip editor's arithmetic, free of widgets: frames of the clip at
 * its own rate against seconds and timecode text, the marks of one range
 * and the speed ladder of the transport. A range's last frame is
 * mark_in + duration - 1. */

#include "client/veltrox_lib.h"

/* A frame rate as num / den frames a second. */
typedef struct subclip_rate_desc {
    int num;
    int den;
} subclip_rate_t;

/* The item's own rate; a missing or zero rate (either part 0 or less) is
 * the timecode mode's, since every conversion divides by it. */
subclip_rate_t subclip_rate(const veltrox_lib_item_t *item);

double subclip_frames2sec(subclip_rate_t r, int f);
int subclip_sec2frames(subclip_rate_t r, double t);
/* The whole clip in clip frames. */
int subclip_whole_clip(const veltrox_lib_item_t *item);

/* A negative offset is the item's timecode as frames, 0 when that text is
 * empty or unreadable. */
int subclip_timecode_offset(int timecode, const veltrox_lib_item_t *item);

/* Display forms of clip frame f with the display offset timecode; buf holds
 * TC_TEXT_MAX bytes. A: the seconds of f in mode frames, then the offset.
 * B: the seconds of f + offset. They agree when the clip runs at the mode's
 * rate. */
char *subclip_form_a(subclip_rate_t r, int f, int timecode, char *buf);
char *subclip_form_b(subclip_rate_t r, int f, int timecode, char *buf);

int subclip_last_frame(const veltrox_lib_subclip_t *s);

/* Mark-in at pos keeping the last frame; mark-out at pos. */
void subclip_set_mark_in(veltrox_lib_subclip_t *s, int pos);
void subclip_set_mark_out(veltrox_lib_subclip_t *s, int pos);

/* Typed marks read whole (tc_txt2frames_whole), within the clip of whole
 * frames (0 or less: not known, no end to keep to); 0 when applied, -EINVAL
 * when the text is no time, -ERANGE when the mark-in would fall below 0 or
 * the mark-out before the mark-in, or either past the clip's last frame:
 * registered, such a range would name frames the clip does not have. */
int subclip_type_mark_in(veltrox_lib_subclip_t *s, const char *text, int timecode, int whole);
int subclip_type_mark_out(veltrox_lib_subclip_t *s, const char *text, int timecode, int whole);

/* The keys d (mark-in at the start, duration kept), f (to the clip's end)
 * and g (both). */
void subclip_mark_in_to_start(veltrox_lib_subclip_t *s);
void subclip_duration_to_whole(veltrox_lib_subclip_t *s, int whole);

/* The next speed of fast forward and fast reverse: 1 with *next set, or 0
 * when the speed stays (64 times and more). */
int subclip_speed_faster(double speed, double *next);
int subclip_speed_slower(double speed, double *next);

#endif
