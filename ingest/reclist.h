#ifndef INGEST_RECLIST_H
#define INGEST_RECLIST_H

/* The record list a sub-application keeps: up to 1024 items, the item
 * record both kinds share (the ingest kind's and the schedule kind's use of
 * each field below), and the list operations that need no server: sort,
 * append or replace, delete marked. The caller holds the sub-application's
 * lock around each of them. */

#include <stdint.h>

#define RECLIST_ITEMS_MAX 1024

/* Bits of reclist_item_t.flags (ingest). */
enum reclist_flags {
    RECLIST_FLAG_DELETE = 1, /* transient delete mark */
    RECLIST_FLAG_EXIST = 2,  /* the object exists in the library */
    RECLIST_FLAG_EXACT = 4,  /* the object's duration equals dur */
    RECLIST_FLAG_INVAL = 8,  /* the server refuses the id */
    RECLIST_FLAG_TOO_LONG = 16, /* the id's object name does not fit origin: never acted on */
    RECLIST_FLAG_UNKNOWN = 32,  /* the lookup failed: whether the library holds it is not known */
};

typedef struct reclist_item {
    char id[260];      /* ingest: media id of the recording to make */
    char title[260];   /* schedule: the item's title */
    char tape[260];    /* ingest: tape name; none: never recorded */
    char origin[260];  /* ingest: the channel's object behind id (probe) */
    int in;            /* ingest: frames on tape, -1 unset; schedule: service id */
    int dur;           /* frames, -1 unset */
    int tc;            /* custom timecode to record with, -1 none */
    int error;         /* ingest: the last attempt failed (negated errno), 0 not */
    int sel;           /* ingest: queued; schedule: enabled */
    void *priv;        /* the item dialog's record while it is open */
    int idx;           /* position in the list, -1 not stored yet */
    int flags;         /* ingest: reclist_flags */
    int64_t schd[16];  /* schedule: calendar masks */
    char path[260];    /* schedule: library folder of the recordings */
    char profile[260]; /* ingest: profile to switch to; empty none */
    char profile_mode[260];
    char profile_enc[260];
    int start_time; /* schedule: time of day */
    char prefix[260];
    char transfer[260];
} reclist_item_t;

typedef struct reclist_desc {
    int count;
    reclist_item_t items[RECLIST_ITEMS_MAX];
} reclist_t;

/* A blank ingest item: zeroed, idx -1, in, dur and tc unset. */
void reclist_item_blank(reclist_item_t *item);

/* Orders the items by tape (bytes), then in, with a selection sort (the
 * first smallest wins a tie, so equal keys keep that sort's order) and
 * renumbers every idx. */
void reclist_sort(reclist_t *list);

/* Stores item: idx -1 appends (idx becomes its position), a valid idx
 * replaces that item. No sort. 0; -28 when the list is full; -22 for an idx
 * outside the list. */
int reclist_store(reclist_t *list, const reclist_item_t *item);

/* Removes every item marked RECLIST_FLAG_DELETE (later items move up) and
 * renumbers; returns the number removed. */
int reclist_remove_marked(reclist_t *list);

#endif
