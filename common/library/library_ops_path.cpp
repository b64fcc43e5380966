/*
 * Cleans operator-typed names and builds rename or move destinations, writing each result whole
 * into the caller's buffer or returning an error and leaving the destination path unbuilt.
 */
#include "common/library/library_ops.h"

#include <string.h>

char *_fix_chars_paths(char *str)
{
    // A NULL str is returned untouched.
    for (char *p = str; p && *p; p++)
        if (strchr("/\\\"\r\n\t", *p))
            *p = '_';
    return str;
}

bool library_name_usable(const char *name)
{
    return name && name[0] && strcmp(name, ".") && strcmp(name, "..");
}

/* Whole or nothing: a cut destination would name another path. */
static int put(char *dst, size_t size, const char *head, size_t head_len, const char *sep,
               const char *name)
{
    size_t sep_len = strlen(sep), name_len = strlen(name);
    // The +1 is the terminator: head "/a/" (3) with name "b" (1) needs 5 bytes.
    if (head_len + sep_len + name_len + 1 > size)
        return -36;
    // memmove because head may lie inside dst, as when full and dst are the same buffer.
    memmove(dst, head, head_len);
    memcpy(dst + head_len, sep, sep_len);
    memcpy(dst + head_len + sep_len, name, name_len + 1);
    return 0;
}

int library_path_replace_name(const char *full, const char *name, char *dst, size_t size)
{
    const char *slash = strrchr(full, '/');
    if (!slash || !slash[1])
        return -22; /* the root, or no name to replace */
    // Keeps full up to and including its last slash: "/a/old" with "new" gives "/a/new".
    return put(dst, size, full, (size_t)(slash + 1 - full), "", name);
}

int library_path_join(const char *folder, const char *name, char *dst, size_t size)
{
    return put(dst, size, folder, strlen(folder), "/", name);
}
