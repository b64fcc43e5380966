#ifndef VELTROXBOX_EVENT_H
#define VELTROXBOX_EVENT_H

/* One automation event: a media object with its marks, graphics assets,
 * start rule, audio settings and metadata pairs; and its one-line,
 * TAB-separated text form, as playlist files store it and the automation
 * server receives it.
 *
 * An event is reference-counted: it is created with one reference and freed
 * when the last holder lets go with veltroxbox_event_destroy. */

#include <stddef.h>
#include <stdint.h>

#include <atomic>

typedef struct veltroxbox_event_meta_pair_desc {
    char key[256];
    char val[4096];
} veltroxbox_event_meta_pair_t;

typedef struct veltroxbox_event_desc {
    int event_type;      /* one character code, 0 for none */
    char start_time[32];
    char media_id[260];
    char title[260];
    char mark_in[32];
    char mark_out[32];
    char duration[32];
    char assets[260];    /* template names joined by "+" */
    int64_t start;       /* milliseconds since the epoch, from the automation server */
    int64_t flags;       /* the automation server's flag word; 128 marks absent media */
    char origin[260];
    int64_t amend;
    int64_t sys_id;
    char start_type;     /* one of veltroxbox_events_starts; 0 reads as FOLLOW */
    char fixed_time[32];
    char tag[260];
    int metadata_cnt;
    char audio_map[32];
    char audio_amp[32];
    char ar[32];
    char dst[260];       /* destination player channel letter, "A" for the first */
    std::atomic<int> ref; /* holders may live on different threads */
    veltroxbox_event_meta_pair_t *metadata_pairs;
} veltroxbox_event_t;

/* The start rules: FOLLOW, FIXED TIME, MANUAL, GAP FILL, then the block
 * marks that the playlist keeps in the same member. */
extern const char veltroxbox_events_starts[];

/* A new event with every member empty and one reference; NULL without memory. */
veltroxbox_event_t *veltroxbox_event_create(void);

/* Adds one reference; returns the new count, or -22 for NULL. */
int veltroxbox_event_addref(veltroxbox_event_t *e);

/* Clears *pe, then drops that reference and frees the event at the last one.
 * Returns 0, or -22 when pe or *pe is NULL. */
int veltroxbox_event_destroy(veltroxbox_event_t **pe);

/* A deep copy with its own pairs and one reference; NULL for a NULL source
 * or without memory. */
veltroxbox_event_t *veltroxbox_event_clone(const veltroxbox_event_t *e);

/* Appends a pair, key cut to 255 and value to 4095 characters. An empty or
 * NULL key or value is refused with an "ASSERT(...)" line on standard error.
 * Returns the event. */
veltroxbox_event_t *veltroxbox_event_add_meta(veltroxbox_event_t **pe, const char *key,
                                              const char *val);

/* The encoded metadata field in a heap buffer (also stored through pbuf when
 * it is given) that the caller frees; empty text for an event without pairs,
 * NULL for a NULL event or without memory. */
char *veltroxbox_event_compose_metadata(const veltroxbox_event_t *e, char **pbuf);

/* Decodes a metadata field and appends its pairs to *pe. Returns 0, or -22
 * for a NULL argument. */
int veltroxbox_event_parse_metadata(veltroxbox_event_t **pe, const char *src);

/* The event's text form, without a line end, in a heap buffer sized to fit
 * (also stored through pbuf when it is given) that the caller frees; NULL for
 * a NULL event or without memory. */
char *veltroxbox_event_compose_string(const veltroxbox_event_t *src, char **pbuf);

/* The event's text form into buf. Returns buf, or NULL (with buf emptied)
 * when the whole line does not fit in lim bytes: a cut line would read back
 * as a different event. */
char *veltroxbox_event_format_string(const veltroxbox_event_t *src, char *buf, size_t lim);

/* Reads one text-form line (without its line end) into a new event with one
 * reference; NULL when the line's field count is not one of 9, 12, 14, 15 or
 * 16. Fields longer than their members are cut on a whole character, unless
 * an error buffer is given: then a field the servers act on (media id,
 * assets, times, tag, audio map and amp, aspect ratio, channel) that does
 * not fit gives NULL with its name in the buffer ("media id too long"), and
 * only shown fields are cut. The buffer is otherwise left alone. */
veltroxbox_event_t *veltroxbox_event_create_from_string(const char *src, char *error_buf,
                                                        size_t error_lim);

/* The same for a line of len bytes that may hold NUL bytes: a shown field
 * (start time, title) is read up to its NUL; with an error buffer, a NUL in
 * any other field gives NULL with the field's name in the buffer ("media id
 * holds a NUL byte"), checked before the lengths. */
veltroxbox_event_t *veltroxbox_event_create_from_line(const char *src, size_t len,
                                                      char *error_buf, size_t error_lim);

/* The event's length in frames in the current timecode mode: the duration,
 * else mark-out - mark-in + 1, else error_value. */
int veltroxbox_event_duration_frames(const veltroxbox_event_t *e, int error_value);

/* String lists: NULL-terminated heap arrays of heap strings, their count
 * kept by the caller.
 *
 * Push appends a copy of str (the _direct form appends str itself and owns
 * it from then on, freeing it when the push fails). A NULL list becomes a new
 * one-string list whatever *pcount held. Returns the new array, or NULL (the
 * list unchanged) for a NULL argument or without memory. */
char **veltroxbox_event_push_simple_list(char ***plist, int *pcount, const char *str);
char **veltroxbox_event_push_simple_list_direct(char ***plist, int *pcount, char *str);

/* Frees the strings up to the NULL entry and the array; clears *plist. */
void veltroxbox_event_free_simple_list(char ***plist);

/* Clears *plist, frees the first *pcount strings (or, without pcount, those
 * up to the NULL entry) and the array, and sets *pcount to 0. Returns 0, or
 * -22 when plist is NULL or a count is given for a NULL list. */
int veltroxbox_event_release_simple_list(char ***plist, int *pcount);

#endif
