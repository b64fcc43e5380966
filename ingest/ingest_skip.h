#ifndef INGEST_INGEST_SKIP_H
#define INGEST_INGEST_SKIP_H

/* A queued item the ingest process cannot record (no tape, no in point or
 * no duration) is named to the operator with its reason before it leaves
 * the queue, never dropped unsaid. */

#include <string>

#include "ingest/reclist.h"

/* Why the item cannot be recorded (translated), or NULL when it can. */
const char *ingest_skip_reason(const reclist_item_t *item);

/* "Item [ID] of tape [TAPE] not recorded: REASON. Continue?" */
std::string ingest_skip_text(const reclist_item_t *item, const char *reason);

/* Worker thread: asks the operator the question above through the worker
 * dialogs; false when the operator cancels the run. */
bool ingest_skip_ask(const reclist_item_t *item, const char *reason);

#endif
