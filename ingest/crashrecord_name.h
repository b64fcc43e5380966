#ifndef INGEST_CRASHRECORD_NAME_H
#define INGEST_CRASHRECORD_NAME_H

/* Names of crash recordings: the proposal of the next final id and the
 * temporary object names recorded into. */

#include <stddef.h>

/* The id after old: the local time "%Y%m%d%H%M%S-00" when old is empty;
 * old with its trailing run of two or more digits counted up by one in
 * place, as wide as before or one digit wider on a carry ("take07" gives
 * "take08", "x99" gives "x100"); otherwise old followed by "-00". The
 * digits are counted as text, so any length works. 0, or -36 when the
 * result did not fit into size bytes (it is then cut). */
int gen_new_name(const char *old, char *dst, size_t size);

/* "/.crashrecord-<usec>", or "<name>.crashrecord-<usec>" when name is
 * given, with usec the wall-clock time in microseconds. 0 or -36. */
int crashrecord_tmp_name(const char *name, char *dst, size_t size);

#endif
