#ifndef VELTROX_SCHED_H
#define VELTROX_SCHED_H

/* The schedule service's "VeltroxSched" methods: a plan of recurring
 * recordings, the log of the recordings made and the service's state. Each
 * function takes the service's URL first and returns the reply's "result"
 * (a negative one unchanged), -14 when the call or its reply failed, or -12
 * when memory ran out. */

#include <stdint.h>

typedef struct veltrox_reply_seen_desc veltrox_reply_seen_t; /* veltrox.h */

/* One planned recording. The time fields are bit masks (weekday bit 0 is
 * Sunday, day bit 0 the 1st, month bit 0 January); `calc` is the start the
 * service computed, in seconds since the epoch. */
typedef struct veltrox_sched_item_desc {
    int start_time; /* seconds of the day */
    int duration;   /* seconds */
    int tc;         /* custom start timecode in frames, -1 none */
    int enabled;
    int id;
    char path[260];
    char title[260];
    int64_t min;
    int64_t hour;
    int64_t day;
    int64_t weekday;
    int64_t month;
    int64_t year;
    int64_t calc;
    int64_t next;      /* the application's own */
    char mode[260];
    char enc[260];
    char transfer[260]; /* a transfer target's id, or empty */
    char prefix[260];
    char origin[260];  /* the application's own */
} veltrox_sched_item_t;

/* One recording the service made. */
typedef struct veltrox_sched_log_desc {
    int64_t start;
    int64_t calc;
    int status; /* 1 done as planned, negative failed */
    int start_time;
    int duration;
    int tc;
    char origin[260]; /* the recorded object */
    char mode[260];
    char enc[260];
    char transfer[260];
    char prefix[260];
} veltrox_sched_log_t;

/* The service's state: `r` 0 idle (the `idle` form holds), any other value
 * recording (the `rec` form holds). Times in seconds since the epoch, the
 * s_ texts as the service writes them. */
typedef struct veltrox_sched_state_desc {
    int r;
    int64_t t_now;
    char s_now[260];
    union {
        struct {
            int64_t t_next;
            char s_next[260];
        } idle;
        struct {
            int status;
            int duration;
            int64_t t_start;
            int64_t t_end;
            char s_start[260];
            char s_end[260];
        } rec;
    };
} veltrox_sched_state_t;

/* Adds a planned recording from every field but `id`, `calc`, `next` and
 * `origin`. */
[[nodiscard]] int veltrox_sched_item_add(char *url, veltrox_sched_item_t *i);
[[nodiscard]] int veltrox_sched_item_del(char *url, int id);
[[nodiscard]] int veltrox_sched_item_enable(char *url, int id, int e);
/* Moves the end of the recording in progress by `f` seconds (negative
 * trims); 0 stops it. */
[[nodiscard]] int veltrox_sched_expand_curr(char *url, int f);

/* One item into a new heap record (*i, the caller frees it); *i stays NULL
 * unless the result is 0. Any non-zero server result is returned. */
[[nodiscard]] int veltrox_sched_item_get(char *url, int id, veltrox_sched_item_t **i);

/* The plan sorted by `calc`, or the log in the service's order, as a heap
 * array of `count` heap records (the result); the caller frees each record
 * and the array. Handed out whole or not at all: on failure *pitems is NULL. */
[[nodiscard]] int veltrox_sched_item_list(char *url, veltrox_sched_item_t ***pitems);
[[nodiscard]] int veltrox_sched_log_list(char *url, veltrox_sched_log_t ***pitems);

/* The plan as veltrox_sched_item_list gives it, the reply that gave it kept
 * in `seen` (veltrox.h): a reply byte for byte the one kept is not read
 * again, *pitems stays NULL, *f_same is 1 and the result is that of the
 * kept reply. Any other reply is read; one that gives no plan leaves none
 * kept, so the next is read whatever its bytes. */
[[nodiscard]] int veltrox_sched_item_list_seen(char *url, veltrox_reply_seen_t *seen,
                                               veltrox_sched_item_t ***pitems, int *f_same);

/* Clears *s and fills the form that the result tells; returns the result
 * (0 idle, else recording) or -14. */
[[nodiscard]] int veltrox_sched_get_state(char *url, veltrox_sched_state_t *s);

#endif
