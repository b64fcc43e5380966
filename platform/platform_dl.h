#ifndef VELTROX_PLATFORM_DL_H
#define VELTROX_PLATFORM_DL_H

/* Run-time loading of a shared library and lookup of its symbols. */

/* Opens the library at path (resolving every symbol now, keeping them out of
 * the global namespace). Returns 0 and stores the handle, or -2 and writes
 * the loader's reason (at most `size` bytes, NUL included) into why. */
int platform_dl_open(const char *path, void **lib, char *why, unsigned size);

/* The address of a symbol of an open library, NULL when it has none. */
void *platform_dl_sym(void *lib, const char *name);

/* Closes a handle of platform_dl_open; NULL is ignored. */
void platform_dl_close(void *lib);

#endif
