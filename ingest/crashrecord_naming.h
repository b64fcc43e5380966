#ifndef INGEST_CRASHRECORD_NAMING_H
#define INGEST_CRASHRECORD_NAMING_H

/* The crash record's naming of its segments, shared by the presses
 * (ingest/crashrecord.cpp) and the watch thread (ingest/crashrecord_proc.cpp);
 * not for other modules.
 *
 * A next may be in flight, its answer late, when the recording ends (the
 * operator's stop, Stop ALL, the channel's own end): the watch thread then
 * names nothing until the next is back and has named the segment it
 * finished, so that each segment is named once, under the object it really
 * is. A next is not sent once the recording ends. */

#include <stddef.h>

#include <string>

#include "ingest/instance.h"

/* dst = src under the sub-application's lock (size bytes, cut). */
void crashrecord_copy_locked(app_base_t *ctx, char *dst, const char *src, size_t size);

/* The channel's object for a name into object (260 bytes); -2 (not there
 * yet) is as good as 0. */
int crashrecord_resolve(app_base_t *ctx, const char *name, char *object);

/* Which segment a name is for: what the operator is told of one that is
 * left under its temporary name. */
enum crashrecord_segment {
    CRASHRECORD_SEGMENT_FINISHED, /* ended by a next */
    CRASHRECORD_SEGMENT_LAST,     /* ended by the stop: the recording's final name */
};

std::string crashrecord_kept_text(crashrecord_segment which, const char *object);

/* How the naming of a finished recording ended. */
enum crashrecord_naming {
    CRASHRECORD_NAMING_DONE,    /* renamed to its final id */
    CRASHRECORD_NAMING_DISCARD, /* the operator did not want it: deleted */
    CRASHRECORD_NAMING_KEEP,    /* not renamed: kept under its temporary name */
};

/* Renames a segment (object) to a final id proposed from runtime.last (the
 * first one after it whose object does not exist yet), asked from the
 * operator when ask. The final name's Cancel discards the
 * recording and its empty answer asks again; a finished segment takes the
 * proposal for both. A failed rename names the segment and offers the
 * retry; giving it up keeps the temporary name (*err: the last failure).
 * Either thread: the dialogs' worker forms show directly on the GTK one. */
crashrecord_naming crashrecord_name_segment(app_base_t *ctx, const char *object,
                                            crashrecord_segment which, bool ask, const char *who,
                                            int *err);

/* A next about to be sent: false (nothing may be sent) once a stop was
 * asked or the recording ended; else it is in flight until
 * crashrecord_next_done, which comes after its naming. Any thread. */
bool crashrecord_next_begin(app_base_t *ctx);
void crashrecord_next_done(app_base_t *ctx);

/* The watch thread's end: no next is sent from here on. GTK thread
 * before the watch thread exists (runtime.f_ending cleared), watch thread
 * at its end. */
void crashrecord_ending_clear(app_base_t *ctx);
void crashrecord_ending_set(app_base_t *ctx);

/* Waits until no next is in flight: its call ends within a call time-out,
 * its naming once the operator answered. Watch thread, after
 * crashrecord_ending_set. */
void crashrecord_next_wait(app_base_t *ctx);

#endif
