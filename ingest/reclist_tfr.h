#ifndef INGEST_RECLIST_TFR_H
#define INGEST_RECLIST_TFR_H

/* The ".tfr" record list text: per item an id line, then five lines that
 * each begin with a TAB: tape, in, dur, profile, tc. Timecodes are text of
 * the current mode; unset (-1) is an empty field. Lines end with LF when
 * written; LF and CR LF are read. Lines are read whole; empty lines and
 * lines beginning with "#" are skipped.
 *
 * Every item that is not read is named by its reason and first line: one
 * whose id, tape or profile is longer than 259 bytes (cut, it would name
 * another tape, recording or profile), one with a NUL byte in any of its
 * fields, one with fewer than five TAB lines, one whose last line ends the
 * file without its line end and short of a character or of a whole
 * timecode (the file was cut there), TAB lines without an id line before
 * them, and one whose duration is under a frame (its out point before its in
 * point). The file's last line needs no line end. */

#include <stdio.h>

#include <vector>

#include "ingest/reclist.h"

/* Called for each complete item (a blank ingest item filled from the file,
 * idx -1); a non-zero result stops the reading and is returned. */
typedef int (*reclist_tfr_item_cb)(void *cookie, reclist_item_t *item);

/* The first lines (from 1) of the items a read skipped, by reason. */
typedef struct reclist_tfr_skipped_desc {
    std::vector<int> too_long;      /* id, tape or profile over 259 bytes */
    std::vector<int> with_nul;      /* a NUL byte in a field */
    std::vector<int> incomplete;    /* lines missing */
    /* Its last line, without its line end, ends the file inside a character,
     * in bytes that are no UTF-8, or short of its field's whole form. */
    std::vector<int> cut_char, not_utf8, cut_field;
    std::vector<int> out_before_in; /* a duration under one frame */

    size_t count() const
    {
        return too_long.size() + with_nul.size() + incomplete.size() + cut_char.size() +
               not_utf8.size() + cut_field.size() + out_before_in.size();
    }
} reclist_tfr_skipped_t;

/* 0, the callback's stop value, or a negated errno of the read. The items
 * skipped go into skipped when given. */
int reclist_tfr_read(FILE *f, reclist_tfr_item_cb cb, void *cookie,
                     reclist_tfr_skipped_t *skipped = nullptr);

/* Writes count items; 0 or the negated errno of the first failed write. */
int reclist_tfr_write(FILE *f, const reclist_item_t *items, int count);

#endif
