#ifndef INGEST_INGEST_SKIP_H
#define INGEST_INGEST_SKIP_H

/* A queued item the ingest process cannot record (no tape, no in point, no
 * duration, or an in or out point, or the deck's preroll, past the last
 * time a deck's BCD time holds, which would reach the deck wrapped to another place on the tape)
 * is named to the operator with its reason before anything of it is sent
 * to the deck or the channel, and leaves the queue, never dropped unsaid. */

#include <string>

#include "ingest/reclist.h"

/* Why the item cannot be recorded with a deck prerolling preroll frames
 * (translated), or "" when it can. */
std::string ingest_skip_reason(const reclist_item_t *item, int preroll);

/* "Item [ID] of tape [TAPE] not recorded: REASON. Continue?" */
std::string ingest_skip_text(const reclist_item_t *item, const std::string &reason);

/* Worker thread: asks the operator the question above through the worker
 * dialogs; false when the operator cancels the run. */
bool ingest_skip_ask(const reclist_item_t *item, const std::string &reason);

#endif
