#include "client/strl.h"

size_t veltrox_strlcpy(char *dst, const char *src, size_t size)
{
    if (!size)
        return 0;

    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}

size_t veltrox_strlcat(char *dst, const char *src, size_t size)
{
    size_t len = strnlen(dst, size);

    /* No terminator within size (or size 0): the destination is not ours to touch. */
    if (len == size)
        return len;
    if (len == size - 1)
        return len;

    size_t n = strnlen(src, size - 1 - len);
    memcpy(dst + len, src, n);
    dst[len + n] = 0;
    return len + n;
}

size_t strlcpy_utf8(char *dst, const char *src, size_t size)
{
    if (!size)
        return 0;

    size_t n = strnlen(src, size - 1);
    /* Cut short: step back over continuation bytes to the start of the cut one. */
    if (src[n])
        while (n > 0 && ((unsigned char)src[n] & 0xC0) == 0x80)
            n--;
    memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}

char *utils_cleanup_mediaid(char *src)
{
    char *w = src;

    for (const char *r = src; *r; r++)
        if (*r != '\t' && *r != '\n' && *r != '\r')
            *w++ = *r;
    *w = 0;
    return src;
}
