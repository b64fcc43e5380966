#ifndef COMMON_FILE_SAVE_H
#define COMMON_FILE_SAVE_H

/* Saving a file the operator keeps without ever leaving half of it: the
 * text goes to a new file beside the target, every write, flush, fsync and
 * close is checked, and only then is it renamed over the old file. A link is
 * saved through to the file it names; a device or pipe is written in place,
 * as there is no file to keep. */

#include <stdio.h>

/* Writes the file's contents; returns 0, or a negated errno (-12 without
 * memory). */
typedef int (*file_save_writer_t)(FILE *f, void *ctx);

/* Returns 0, or the negated errno of the first failure (the writer's own
 * result when it failed); on failure the old file is left as it was. */
int file_save(const char *filename, file_save_writer_t writer, void *ctx);

#endif
