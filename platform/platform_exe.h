#ifndef VELTROX_PLATFORM_EXE_H
#define VELTROX_PLATFORM_EXE_H

#include <stddef.h>

/* Writes the full file name of the running program into path (size bytes,
 * NUL included). Returns its length, -36 when it does not fit, or a
 * negated errno. */
int platform_exe_path(char *path, size_t size);

#endif
