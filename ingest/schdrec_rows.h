#ifndef INGEST_SCHDREC_ROWS_H
#define INGEST_SCHDREC_ROWS_H

/* How the plan rows of a new listing follow the rows the panel shows, so
 * that a listing changes on screen only what the service changed: which
 * shown row each listed row is (the same item: its id with the fields the
 * operator planned), which of those stay where they are, and which rows
 * show other texts. No server, no widgets, any thread. */

#include <vector>

#include "ingest/reclist.h"

/* The same plan item: its id and every planned field. Its enable mark and
 * next start (the service's own doing) may differ, and so may the row. */
bool schdrec_row_same_item(const reclist_item_t *a, const reclist_item_t *b);
/* The same item shown with the same texts (its mark and next start too),
 * at whatever row: the row holds the item's id, not its place. */
bool schdrec_row_same_text(const reclist_item_t *a, const reclist_item_t *b);

typedef struct schdrec_rows_desc {
    /* For each listed row, the shown row of its item; -1 an item not shown. */
    std::vector<int> from;
    /* For each shown row: 1 its item stays, in the order shown; 0 it goes
     * (an item no longer listed, or one listed elsewhere in another order). */
    std::vector<char> stays;
    /* For each listed row: 1 its item stays and its row shows it as it is
     * (a row moved up or down by rows added or removed above it included);
     * 0 the row is written. */
    std::vector<char> same;
    /* Listed rows written and shown rows that go: 0 the listing changes
     * nothing on screen. */
    int changed = 0;
} schdrec_rows_t;

/* Matches `listed` (n rows) to `shown` (shown_n rows). The rows that stay
 * are the longest run of shown items the listing keeps in their order, so a
 * listing with one item more or less moves no other row. */
void schdrec_rows_follow(const reclist_item_t *shown, int shown_n, const reclist_item_t *listed,
                         int n, schdrec_rows_t *out);

#endif
