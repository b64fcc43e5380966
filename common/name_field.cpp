/*
 * Checks a name before it is stored. It fails with -22 and an explanation in msg when the text
 * would not fit in size bytes with its terminator, or, under NAME_FIELD_LINE_START, when it begins
 * with '#'; otherwise it returns 0 with msg empty.
 */
#include "common/name_field.h"

#include <stdio.h>
#include <string.h>

int name_field_check(const char *label, const char *text, size_t size, int flags, char *msg,
                     size_t msg_len)
{
    if (msg_len)
        msg[0] = '\0';
    size_t len = strlen(text);
    // size 0 skips the length check; size 64 accepts at most 63 bytes.
    if (size && len >= size) {
        snprintf(msg, msg_len,
                 "The %s is %zu bytes long; an item holds at most %zu. Cut short it would name "
                 "another object: shorten it.",
                 label, len, size - 1);
        return -22;
    }
    if ((flags & NAME_FIELD_LINE_START) && text[0] == '#') {
        snprintf(msg, msg_len,
                 "The %s begins with \"#\": the file would read its line as a comment and the "
                 "item would be lost on the next load. Rename it.",
                 label);
        return -22;
    }
    return 0;
}
