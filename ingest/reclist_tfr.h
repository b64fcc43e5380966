#ifndef INGEST_RECLIST_TFR_H
#define INGEST_RECLIST_TFR_H

/* The ".tfr" record list text: per item an id line, then five lines that
 * each begin with a TAB: tape, in, dur, profile, tc. Timecodes are text of
 * the current mode; unset (-1) is an empty field. Lines end with LF when
 * written; LF and CR LF are read. Lines are read whole and each field cut
 * to 259 bytes (on a whole UTF-8 character); empty lines and lines
 * beginning with "#" are skipped, TAB lines before any id are ignored, and
 * an item that gets fewer than five TAB lines is dropped. An item whose id
 * or profile is longer than 259 bytes is skipped (cut, it would name
 * another one), as is one with a NUL byte in its id, times or profile; a
 * NUL in the tape cuts the tape there. */

#include <stdio.h>

#include <vector>

#include "ingest/reclist.h"

/* Called for each complete item (a blank ingest item filled from the file,
 * idx -1); a non-zero result stops the reading and is returned. */
typedef int (*reclist_tfr_item_cb)(void *cookie, reclist_item_t *item);

/* 0, the callback's stop value, or a negated errno of the read. The id
 * line numbers (from 1) of the items skipped as too long go into too_long,
 * those of the items skipped for a NUL byte into with_nul, when given. */
int reclist_tfr_read(FILE *f, reclist_tfr_item_cb cb, void *cookie,
                     std::vector<int> *too_long = nullptr, std::vector<int> *with_nul = nullptr);

/* Writes count items; 0 or the negated errno of the first failed write. */
int reclist_tfr_write(FILE *f, const reclist_item_t *items, int count);

#endif
