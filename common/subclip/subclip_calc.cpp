/*
 * Frame arithmetic for subclip marks. It picks a clip's frame rate and converts between frames and
 * seconds through the timecode library. It also edits mark_in and duration so the last frame stays
 * or moves as asked. Typed marks are parsed, offset by the starting timecode and range-checked
 * before they are applied.
 */
#include "common/subclip/subclip_calc.h"

#include <errno.h>

#include "common/timecode.h"

subclip_rate_t subclip_rate(const veltrox_lib_item_t *item)
{
    // The item's own rate wins when both its parts are positive; otherwise the timecode mode picks
    // 25, 50 or 30000/1001.
    if (item && item->r_frame_rate_num > 0 && item->r_frame_rate_den > 0)
        return {item->r_frame_rate_num, item->r_frame_rate_den};
    switch (tc_getmode()) {
    case TC_PAL:
        return {25, 1};
    case TC_50:
        return {50, 1};
    default:
        return {30000, 1001};
    }
}

double subclip_frames2sec(subclip_rate_t r, int f)
{
    return tc_frames2sec_tb(f, r.den, r.num);
}

int subclip_sec2frames(subclip_rate_t r, double t)
{
    return tc_sec2frames_tb(t, r.den, r.num);
}

int subclip_whole_clip(const veltrox_lib_item_t *item)
{
    return subclip_sec2frames(subclip_rate(item), item->duration);
}

int subclip_timecode_offset(int timecode, const veltrox_lib_item_t *item)
{
    if (timecode >= 0)
        return timecode;
    // A negative timecode means the clip's own starting timecode; one that is missing or cannot be
    // parsed becomes 0.
    int f = item ? tc_tc2frames(item->timecode) : -1;
    return f < 0 ? 0 : f;
}

char *subclip_form_a(subclip_rate_t r, int f, int timecode, char *buf)
{
    // Converts clip frames to timecode frames and then adds the offset, while form_b adds the
    // offset in clip frames before converting.
    return tc_frames2tc(tc_sec2frames(subclip_frames2sec(r, f)) + timecode, buf);
}

char *subclip_form_b(subclip_rate_t r, int f, int timecode, char *buf)
{
    return tc_frames2tc(tc_sec2frames(subclip_frames2sec(r, f + timecode)), buf);
}

int subclip_last_frame(const veltrox_lib_subclip_t *s)
{
    return s->mark_in + s->duration - 1;
}

void subclip_set_mark_in(veltrox_lib_subclip_t *s, int pos)
{
    // Keeps the last frame in place: mark_in 100 with duration 50 (last frame 149) and pos 120
    // gives duration 30, last frame still 149.
    s->duration = s->mark_in + s->duration - pos;
    s->mark_in = pos;
}

void subclip_set_mark_out(veltrox_lib_subclip_t *s, int pos)
{
    // Inclusive: pos 149 with mark_in 100 gives duration 50.
    s->duration = pos - s->mark_in + 1;
}

namespace {

/* The clip frame of a typed mark no earlier than first: 0, -EINVAL, -ERANGE. */
int typed_frame(const char *text, int timecode, int first, int whole, int *frame)
{
    int v;
    int r = tc_txt2frames_whole(text, &v);
    if (r)
        return r;
    if (v < 0)
        return -EINVAL;
    // Checked in long long so that subtracting the timecode cannot overflow int; a whole of 0 or
    // less sets no upper bound.
    if ((long long)v - timecode < first || (whole > 0 && (long long)v - timecode >= whole))
        return -ERANGE;
    *frame = v - timecode;
    return 0;
}

} // namespace

int subclip_type_mark_in(veltrox_lib_subclip_t *s, const char *text, int timecode, int whole)
{
    int f;
    int r = typed_frame(text, timecode, 0, whole, &f);
    if (!r)
        subclip_set_mark_in(s, f);
    return r;
}

int subclip_type_mark_out(veltrox_lib_subclip_t *s, const char *text, int timecode, int whole)
{
    int f;
    int r = typed_frame(text, timecode, s->mark_in, whole, &f);
    if (!r)
        subclip_set_mark_out(s, f);
    return r;
}

void subclip_mark_in_to_start(veltrox_lib_subclip_t *s)
{
    s->mark_in = 0;
}

void subclip_duration_to_whole(veltrox_lib_subclip_t *s, int whole)
{
    s->duration = whole;
}

int subclip_speed_faster(double speed, double *next)
{
    // From 0 the first step is 0.25, a reverse speed steps to 0 first, and at 64 or above nothing
    // changes and 0 is returned.
    if (speed == 0)
        *next = 0.25;
    else if (speed < 0)
        *next = 0;
    else if (speed < 64)
        *next = speed * 2;
    else
        return 0;
    return 1;
}

int subclip_speed_slower(double speed, double *next)
{
    if (speed == 0)
        *next = -0.25;
    else if (speed > 0)
        *next = 0;
    else if (speed > -64)
        *next = speed * 2;
    else
        return 0;
    return 1;
}
