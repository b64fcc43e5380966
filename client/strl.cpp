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

/* Bytes of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none. */
static size_t utf8_seq_len(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

size_t strlcpy_utf8(char *dst, const char *src, size_t size)
{
    if (!size)
        return 0;

    size_t n = strnlen(src, size - 1);
    /* Cut short inside a sequence: step back to its lead byte. Bytes that are
     * no such sequence, or a first character that does not fit at all, are cut
     * at the byte limit, so a text never comes out empty. */
    if (src[n] && ((unsigned char)src[n] & 0xC0) == 0x80) {
        size_t lead = n;
        while (lead > 0 && n - lead < 3 && ((unsigned char)src[lead] & 0xC0) == 0x80)
            lead--;
        if (lead > 0 && utf8_seq_len((unsigned char)src[lead]) > n - lead)
            n = lead;
    }
    memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}

bool utf8_ends_inside_char(const char *text, size_t len)
{
    /* Back over at most three continuation bytes to the byte before them. */
    size_t tail = 0;
    while (tail < len && tail < 3 && ((unsigned char)text[len - 1 - tail] & 0xC0) == 0x80)
        tail++;
    if (tail == len)
        return false;
    size_t need = utf8_seq_len((unsigned char)text[len - 1 - tail]);
    return need > tail + 1;
}

/* Whether b may follow lead as the second byte of its sequence: no
 * overlong form, no surrogate, nothing past U+10FFFF. */
static bool utf8_second_ok(unsigned char lead, unsigned char b)
{
    if ((b & 0xC0) != 0x80)
        return false;
    switch (lead) {
    case 0xE0:
        return b >= 0xA0;
    case 0xED:
        return b <= 0x9F;
    case 0xF0:
        return b >= 0x90;
    case 0xF4:
        return b <= 0x8F;
    default:
        return true;
    }
}

enum utf8_end utf8_end_of(const char *text, size_t len)
{
    if (!utf8_ends_inside_char(text, len))
        return UTF8_END_WHOLE;
    size_t tail = 0;
    while (tail < 3 && ((unsigned char)text[len - 1 - tail] & 0xC0) == 0x80)
        tail++;
    const unsigned char *lead = (const unsigned char *)text + len - 1 - tail;
    /* A lead byte alone is as likely a Latin-1 letter ("caf\xE9") as a cut. */
    return tail > 0 && utf8_second_ok(lead[0], lead[1]) ? UTF8_END_CUT_CHAR : UTF8_END_NOT_UTF8;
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
