#include "client/veltrox_reply_screen.h"

#include <string.h>

namespace {

bool starts(const char *p, const char *end, const char *text)
{
    size_t n = strlen(text);
    return (size_t)(end - p) >= n && memcmp(p, text, n) == 0;
}

/* Past the first `text` at or after p, or end. */
const char *past(const char *p, const char *end, const char *text)
{
    size_t n = strlen(text);
    for (; (size_t)(end - p) >= n; p++)
        if (memcmp(p, text, n) == 0)
            return p + n;
    return end;
}

/* An optional sign, then one or more digits whose value fits in int64. */
bool is_int64(const char *p, const char *end)
{
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end)
        return false;
    unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    unsigned long long v = 0;
    for (; p < end; p++) {
        if (*p < '0' || *p > '9')
            return false;
        unsigned digit = (unsigned)(*p - '0');
        if (v > (limit - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    return true;
}

/* The end of the start tag that begins at p (its '>'), quotes respected. */
const char *tag_end(const char *p, const char *end)
{
    char quote = 0;
    for (; p < end; p++) {
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '>') {
            return p;
        }
    }
    return end;
}

} // namespace

int veltrox_reply_screen(const char *xml, size_t len)
{
    const char *p = xml, *end = xml + len;

    while ((p = (const char *)memchr(p, '<', (size_t)(end - p))) != NULL) {
        if (starts(p, end, "<!--")) {
            p = past(p + 4, end, "-->");
            continue;
        }
        if (starts(p, end, "<![CDATA[")) {
            p = past(p + 9, end, "]]>");
            continue;
        }
        const char *name = ++p;
        while (p < end && *p != '>' && *p != '/' && *p != ' ' && *p != '\t' && *p != '\r' &&
               *p != '\n')
            p++;
        size_t n = (size_t)(p - name);
        bool i8 = (n == 2 && !memcmp(name, "i8", 2)) || (n == 5 && !memcmp(name, "ex:i8", 5));
        const char *close = tag_end(p, end);
        if (!i8 || close == end || close[-1] == '/') {
            p = close;
            continue;
        }
        const char *text = close + 1;
        const char *text_end = (const char *)memchr(text, '<', (size_t)(end - text));
        if (!text_end || !is_int64(text, text_end))
            return -14;
        p = text_end;
    }
    return 0;
}
