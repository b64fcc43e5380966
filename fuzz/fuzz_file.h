#ifndef VELTROX_FUZZ_FILE_H
#define VELTROX_FUZZ_FILE_H

/* Files for the readers that take a path: the fuzzer's bytes written to a
 * temporary file of this process, replaced on every call. */

#include <stddef.h>
#include <stdint.h>

/* The path of a file holding exactly the bytes; `slot` picks one of a few
 * files so that a reader and a writer can each have their own. Aborts when
 * the file cannot be written: a harness fault, not a finding. */
const char *fuzz_file_write(int slot, const uint8_t *data, size_t size);

/* The path of file `slot` without writing it (for a writer to fill). */
const char *fuzz_file_path(int slot);

#endif
