#ifndef VELTROX_COMMON_FILE_NAME_EXT_H
#define VELTROX_COMMON_FILE_NAME_EXT_H

/* The file name a file dialog's answer stands for: the chosen name with
 * its format's extension, kept whole or refused, never cut, since a cut
 * name is another file. */

#include <stddef.h>

#include <string>

/* name with the extension of pattern ("*.plt" or ".plt") appended unless
 * it already ends with it (case ignored), into dst: 0, or -36 with dst
 * empty when the whole name does not fit size bytes (its NUL included). */
int file_name_ext(const char *name, const char *pattern, char *dst, size_t size);

/* The operator's message for a name that file_name_ext refused, the name
 * whole and last. */
std::string file_name_ext_refusal(const char *name, const char *pattern, size_t size);

#endif
