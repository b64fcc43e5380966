/*
 * Checks whether a text-form line ends in a whole last field. It counts TAB separators to find the
 * start of the last field, then checks that field as an aspect ratio when there are 15 fields, or
 * as a channel letter when there are 16.
 */
#include "events/veltroxbox_event_end.h"

namespace {

size_t digits(const char *text, size_t len)
{
    size_t n = 0;
    while (n < len && text[n] >= '0' && text[n] <= '9')
        n++;
    return n;
}

} // namespace

bool veltroxbox_event_ar_whole(const char *text, size_t len)
{
    if (!len)
        return true;
    size_t num = digits(text, len);
    // A colon needs digits on both sides, so "16:" (num 2, len 3) and ":9" (num 0) both fail.
    if (!num || num + 1 >= len || text[num] != ':')
        return false;
    return digits(text + num + 1, len - num - 1) == len - num - 1;
}

bool veltroxbox_event_dst_whole(const char *text, size_t len)
{
    return len == 1 && text[0] >= 'A' && text[0] <= 'Z';
}

bool veltroxbox_event_line_ends_whole(const char *src, size_t len)
{
    size_t fields = 1, last = 0;
    for (size_t i = 0; i < len; i++)
        if (src[i] == '\t') {
            fields++;
            last = i + 1;
        }
    if (fields == 15)
        return veltroxbox_event_ar_whole(src + last, len - last);
    if (fields == 16)
        return veltroxbox_event_dst_whole(src + last, len - last);
    return false;
}
