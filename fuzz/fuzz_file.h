#ifndef VELTROX_FUZZ_FILE_H
#define VELTROX_FUZZ_FILE_H

/* Files in memory for the file readers and writers: the fuzzer's bytes as an
 * open file to read, and the text a writer puts into an open file. Nothing
 * touches a disk, and the files' buffers are kept from one input to the
 * next (fresh memory for each costs more than the input), so a target runs
 * thousands of inputs a second. One file of each kind is open at a time; a
 * harness fault (a second one, a failure to open) aborts. */

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

/* The bytes as a file open for reading; the caller closes it. */
FILE *fuzz_file_read(const void *data, size_t size);

/* A file open for writing whose text fuzz_file_text gives once it is
 * closed. */
FILE *fuzz_file_write();
const std::string &fuzz_file_text();

/* What write(f) wrote into a file in memory; aborts when write fails (a
 * writer's failure on memory is a finding). */
template <typename Write> std::string fuzz_file_written(Write write)
{
    FILE *f = fuzz_file_write();
    int r = write(f);
    if (fclose(f) != 0 || r != 0)
        abort();
    return fuzz_file_text();
}

#endif
