/*
 * Appends a file format's extension to a chosen name, refuses a result that would not fit rather
 * than cutting it, and words that refusal for the operator.
 */
#include "common/file_name_ext.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

static const char *ext_of(const char *pattern)
{
    return pattern[0] == '*' ? pattern + 1 : pattern;
}

/* Bytes of the completed name, its NUL left out. */
static size_t completed_len(const char *name, const char *ext)
{
    size_t len = strlen(name), ext_len = strlen(ext);
    // With name "a.PLT" and ext ".plt" the ending matches without regard to case, so the length
    // stays 5; for "a" it becomes 1+4=5.
    if (len >= ext_len && strcasecmp(name + len - ext_len, ext) == 0)
        return len;
    return len + ext_len;
}

int file_name_ext(const char *name, const char *pattern, char *dst, size_t size)
{
    const char *ext = ext_of(pattern);
    size_t len = completed_len(name, ext);
    if (len >= size) {
        if (size)
            dst[0] = '\0';
        return -36;
    }
    size_t name_len = strlen(name);
    // memmove lets name and dst overlap, as when dst already holds the name.
    memmove(dst, name, name_len);
    memcpy(dst + name_len, ext, len - name_len);
    dst[len] = '\0';
    return 0;
}

std::string file_name_ext_refusal(const char *name, const char *pattern, size_t size)
{
    char head[256];
    snprintf(head, sizeof(head),
             "The file name is %zu bytes long; at most %zu can be kept, and cut short it would "
             "name another file. Choose a shorter name or folder:\n",
             completed_len(name, ext_of(pattern)), size ? size - 1 : 0);
    return std::string(head) + name;
}
