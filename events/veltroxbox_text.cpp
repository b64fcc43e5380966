/*
 * Moves events between their text form and the zlib-compressed bytes exchanged with the automation
 * server. Formatting fills a caller buffer. Deflate compresses the text with its NUL in one
 * finishing pass into a heap block. Inflate unpacks into a caller buffer and keeps the text up to
 * the first NUL it produced.
 */
#include "events/veltroxbox_text.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

int veltroxbox_text_format(const veltroxbox_event_t *e, char *buf)
{
    if (!e || !buf)
        return -22;
    if (!veltroxbox_event_format_string(e, buf, VELTROXBOX_TEXT_SIZE))
        return -22;
    return (int)strlen(buf);
}

int veltroxbox_text_deflate(const char *text, unsigned char **pdata)
{
    if (!text || !pdata)
        return -22;
    *pdata = NULL;

    // The NUL is compressed too, so that inflate can find where the text ends: "AB" gives 3 input
    // bytes.
    size_t in_len = strlen(text) + 1;
    // compressBound leaves enough room for one Z_FINISH pass to end the stream, so any result
    // other than Z_STREAM_END is treated as a failure.
    uLong bound = compressBound((uLong)in_len);
    unsigned char *out = (unsigned char *)malloc(bound);
    if (!out)
        return -12;

    z_stream z = {};
    if (deflateInit(&z, 9) != Z_OK) {
        free(out);
        return -14;
    }
    z.next_in = (Bytef *)text;
    z.avail_in = (uInt)in_len;
    z.next_out = out;
    z.avail_out = (uInt)bound;
    int rc = deflate(&z, Z_FINISH);
    size_t out_len = bound - z.avail_out;
    deflateEnd(&z);

    if (rc != Z_STREAM_END || out_len > VELTROXBOX_TEXT_SIZE) {
        free(out);
        return -14;
    }
    *pdata = out;
    return (int)out_len;
}

int veltroxbox_text_inflate(const unsigned char *data, size_t len, char *buf, size_t lim)
{
    // avail_in and avail_out are uInt, so larger sizes are refused rather than truncated.
    if (!buf || !lim || lim > UINT_MAX)
        return -22;
    // The buffer is emptied before the data checks, so every later -22 leaves an empty string
    // behind.
    buf[0] = 0;
    if (!data || !len || len > UINT_MAX)
        return -22;

    z_stream z = {};
    if (inflateInit(&z) != Z_OK)
        return -22;
    z.next_in = (Bytef *)data;
    z.avail_in = (uInt)len;
    z.next_out = (Bytef *)buf;
    z.avail_out = (uInt)lim;
    int rc = inflate(&z, Z_FINISH);
    size_t out_len = lim - z.avail_out;
    inflateEnd(&z);

    /* The text ends at its own NUL, which must lie inside what was inflated. */
    const char *nul = rc == Z_STREAM_END ? (const char *)memchr(buf, 0, out_len) : NULL;
    if (!nul) {
        buf[0] = 0;
        return -22;
    }
    return (int)(nul - buf);
}
