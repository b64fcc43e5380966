#ifndef INGEST_SCHDREC_SEEN_H
#define INGEST_SCHDREC_SEEN_H

/* A press of the schedule panel acts on the item the operator saw: the
 * service's item under the row's id is asked for first, and a press whose
 * item has changed or gone (another client's change, a service restarted
 * with another plan under the same ids) is not sent, with a word. Any
 * thread; the words go into the press's batch (common/srv/srv_result.h). */

#include <string>

#include "common/srv/srv_result.h"
#include "ingest/reclist.h"

/* True when the service holds `seen` under its id (its enable mark too,
 * with f_mark), so that `what` may be sent; otherwise why not is noted in
 * b. A check left unanswered counts as an unanswered request of the batch:
 * its later presses are not sent. */
bool schdrec_seen_confirm(srv_result_batch_t *b, char *url, const reclist_item_t *seen, int f_mark,
                          const char *what);

/* The press as the operator's words name it: "the delete of "news"". */
std::string schdrec_seen_what(const char *press, const reclist_item_t *seen);

#endif
