#ifndef INGEST_INGEST_CLEANUP_H
#define INGEST_INGEST_CLEANUP_H

/* The cleanup before an item is recorded deletes the library's object of
 * the item, so that the new recording takes its name. It deletes only what
 * the operator was shown: the row had shown the clip (green or yellow) with
 * the object and length the library holds now. A clip the row did not show
 * (the row read "not recorded yet", or its lookup had failed) is left whole
 * and the item is not recorded; neither is an item whose object cannot be
 * looked up now. */

#include <string>

#include "ingest/instance.h"
#include "ingest/reclist.h"

typedef enum {
    INGEST_CLEANUP_RECORD = 0, /* nothing in the library: record */
    INGEST_CLEANUP_DELETE,     /* the clip the row showed: delete, then record */
    INGEST_CLEANUP_UNSHOWN,    /* a clip the row did not show: leave it, do not record */
    INGEST_CLEANUP_UNKNOWN,    /* the lookup failed now: nothing deleted, nothing recorded */
} ingest_cleanup_t;

/* What to do, from the row as shown and the item probed just now. */
ingest_cleanup_t ingest_cleanup_decide(const reclist_item_t *shown, const reclist_item_t *fresh);

/* Any thread: a copy of the list's item at idx, as its row shows it; false
 * when the list no longer holds the item of that id there. */
bool ingest_cleanup_shown(app_base_t *ctx, int idx, const char *id, reclist_item_t *shown);

/* Any thread: the list's item at idx takes what the probe found, so its
 * row shows the clip as the library holds it: the one left (UNSHOWN), or
 * the one the process has just recorded. */
void ingest_cleanup_show(app_base_t *ctx, int idx, const reclist_item_t *fresh);

/* The operator's words (translated) for UNSHOWN and UNKNOWN, ending in a
 * question: "... Continue?" and "... Retry?". */
std::string ingest_cleanup_text(ingest_cleanup_t what, const reclist_item_t *fresh);

#endif
