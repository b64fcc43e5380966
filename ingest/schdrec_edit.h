#ifndef INGEST_SCHDREC_EDIT_H
#define INGEST_SCHDREC_EDIT_H

/* A change of the schedule service's plan made of two calls (an edit adds
 * the new item, then deletes the old one): which step failed, what the
 * service holds once its plan is listed again, and what the operator is
 * told. No server, no widgets, any thread. */

#include <stddef.h>

#include <vector>

#include "client/veltrox_sched.h"

enum schdrec_step {
    SCHDREC_STEP_NONE = 0, /* every step went through */
    SCHDREC_STEP_ADD,
    SCHDREC_STEP_DELETE,
};

/* What the service holds after a change: SCHDREC_HOLDS_* bits, or one of
 * the two values below. */
enum {
    SCHDREC_HOLDS_NEW = 1, /* the item the change added */
    SCHDREC_HOLDS_OLD = 2, /* the edited item as it was */
    SCHDREC_HOLDS_UNKNOWN = -1, /* the service answers but did not list its plan */
    SCHDREC_HOLDS_WAITING = -2, /* the service is silent: listed once it answers */
};

typedef struct schdrec_edit_desc {
    int step;         /* the step that failed, SCHDREC_STEP_NONE when none did */
    int result;       /* its result */
    int f_unanswered; /* it got no answer: the service may have carried it out */
    int old_id;       /* the edited item's id on the service; -1 for a new item */
    veltrox_sched_item_t sent; /* the item added */
} schdrec_edit_t;

/* The fields an add sends, as the service lists them back, are the same
 * in both (the enable mark too with f_mark). */
bool schdrec_item_same(const veltrox_sched_item_t *a, const veltrox_sched_item_t *b, int f_mark);

/* The index in items of the item the change added: one whose id was not in
 * `before` (the ids listed before the change) and whose fields are the ones
 * sent; -1 when there is none. */
int schdrec_edit_find_added(const schdrec_edit_t *e, const std::vector<int> &before,
                            veltrox_sched_item_t *const *items, int count);

/* SCHDREC_HOLDS_* bits of a plan listed after the change; added is what
 * schdrec_edit_find_added gave. */
int schdrec_edit_holds(const schdrec_edit_t *e, int added, veltrox_sched_item_t *const *items,
                       int count);

/* The operator's text of a change with a failed step: the step and how it
 * failed, then what the service holds (translated). */
char *schdrec_edit_text(const schdrec_edit_t *e, int holds, char *buf, size_t size);

#endif
