#ifndef VELTROX_COMMON_SUPPORT_H
#define VELTROX_COMMON_SUPPORT_H

/* Start-up support shared by the programs. strsep and localtime_r come from
 * the C library (<string.h>, <time.h>). */

#include <stddef.h>
#include <string.h>
#include <time.h>

/* Prepends a copy of directory to the process-wide pixmap folder list. All
 * images are compiled in, so nothing is looked up in it. */
void add_pixmap_directory(const char *directory);

/* The folder of the running program's file (no trailing "/") in path, at
 * most path_limit bytes; "" when it cannot be found or does not fit. */
char *this_executable_module_path(char *path, size_t path_limit);

/* Called where a modal dialog run from an idle callback has ended; nothing
 * is left to flush. */
void gdk_flushE(void);

#endif
