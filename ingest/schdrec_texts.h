#ifndef INGEST_SCHDREC_TEXTS_H
#define INGEST_SCHDREC_TEXTS_H

/* Conversions and texts of the schedule plan and log: no server, no
 * widgets, any thread. Frames are in the current timecode mode. */

#include <stddef.h>
#include <stdint.h>

#include "common/timecode.h"
#include "ingest/instance.h"

/* Mask kinds of the calendar texts. */
enum schdrec_mask_kind {
    SCHDREC_MASK_DAY,     /* bit 0 the 1st .. bit 30 the 31st, shown as numbers */
    SCHDREC_MASK_WEEKDAY, /* bit 0 Sunday .. bit 6 Saturday */
    SCHDREC_MASK_MONTH,   /* bit 0 January .. bit 11 December */
};

/* The service's seconds and our frames, rounded both ways so a value
 * survives an edit in every mode (3600 s in NTSC stays 3600 s; truncating
 * would make it 3599 s). A negative value stays -1 (none). */
int schdrec_sec2frames(int sec);
int schdrec_frames2sec(int frames);

/* A start as seconds of the day: brought into the day, rounded, and never
 * 86400 (the last half second of the day rounds down to 86399). -1 for a
 * negative start. */
int schdrec_start2sec(int frames);

/* 24 hours in frames. */
int schdrec_day_frames(void);

/* frames modulo 24 hours (negative ones brought up into the day). */
int schdrec_day_wrap(int frames);

/* Timecode text of frames modulo 24 hours (a time of day); empty for a
 * negative value. */
char *schdrec_tc_text(int frames, char *buf, size_t size);

/* Timecode text of the whole value (a duration or a custom timecode: 25 h
 * stays 25:00:00:00); empty for a negative value. */
char *schdrec_whole_tc_text(int frames, char *buf, size_t size);

/* The stop time of day of a start and a duration, without overflow. */
int schdrec_stop_of(int start, int dur);

/* The duration from a start and a stop time of day: an earlier stop is on
 * the next day. */
int schdrec_dur_from_stop(int start, int stop);

/* The plan's "start\n[dur]\nstop" text: the whole duration, the start and
 * stop (start + dur) as times of day. */
char *schdrec_start_stop_text(int start, int dur, char *buf, size_t size);

/* The set bits' names, one per line (translated names for weekdays and
 * months). */
char *schdrec_mask_text(int64_t mask, int kind, char *buf, size_t size);

/* The untranslated name of bit `bit` of a weekday or month mask. */
const char *schdrec_mask_name(int kind, int bit);

/* "%Y-%m-%d %H:%M:%S" in local time; empty for a negative time. */
char *schdrec_local_time_text(int64_t t, char *buf, size_t size);

/* The name of the first named profile with this mode and encoder, else
 * "mode / enc" (size at least 1024 in the panel). */
char *ui_schdrec_item_get_profile(const instance_t *app, const char *mode, const char *enc,
                                  char *buf, size_t size);

/* Index of the named profile with this mode and encoder, -1 none. */
int schdrec_profile_find(const instance_t *app, const char *mode, const char *enc);

/* to - from in seconds, held at the int64_t ends instead of overflowing. */
int64_t schdrec_seconds_between(int64_t from, int64_t to);

/* Seconds as the timecode text of the frames a panel shows: held at
 * 0..INT_MAX frames. */
char *schdrec_seconds_text(int64_t sec, char *buf, size_t size);

/* What the "Schd control" frame shows for a state of the service. */
typedef struct schdrec_state_texts_desc {
    int f_recording;
    const char *state; /* untranslated: "RECORDING" or "IDLE" */
    char now[260];
    char start[260];
    char remain[TC_TEXT_MAX]; /* end (or next start) - now; "" with no next start */
    char finish[260];
    char dur[TC_TEXT_MAX];
} schdrec_state_texts_t;
void schdrec_state_texts(const veltrox_sched_state_t *s, schdrec_state_texts_t *t);

/* The background of a log row: NULL (default) for status 1, "red" for a
 * failed recording, "green" for any other status. */
const char *schdrec_log_bg(int status);

#endif
