#ifndef INGEST_SCHDREC_RELIST_H
#define INGEST_SCHDREC_RELIST_H

/* When the schedule state thread lists the service's plan and log again, so
 * that the panel shows the service's own: when the service answers again
 * after a silence (it may have restarted with another plan), when its state
 * shows another next recording, when a change asks for it, and every few
 * polls besides, for another client's changes. A listing left unanswered
 * while the state answers is tried again at growing intervals, never on
 * every poll. No server, no widgets: the state thread's own record. */

#include <stdint.h>

#include "client/veltrox_sched.h"

/* Answered polls between two listings of the plan. */
#define SCHDREC_RELIST_POLLS 4
/* The longest wait, in answered polls, after listings left unanswered. */
#define SCHDREC_RELIST_WAIT_MAX 64

enum {
    SCHDREC_RELIST_PLAN = 1,
    SCHDREC_RELIST_LOG = 2,
};

typedef struct schdrec_relist_desc {
    int polls = 0;       /* answered polls since the last listing */
    int f_silent = 0;    /* the last poll got no state */
    int f_sig = 0;       /* sig holds the last state's */
    int sig_rec = 0;     /* the last state recorded */
    int64_t sig = 0;     /* its recording's start, else the next start */
    int wait = 0;        /* polls to wait after an unanswered listing, 0 none */
} schdrec_relist_t;

/* After a poll (state NULL: none was given): SCHDREC_RELIST_* bits of what
 * to list now. f_plan and f_log: a change asks for a listing. */
int schdrec_relist_due(schdrec_relist_t *l, const veltrox_sched_state_t *state, int f_plan,
                       int f_log);

/* After a listing of the plan: whether it was answered. */
void schdrec_relist_done(schdrec_relist_t *l, int f_answered);

#endif
