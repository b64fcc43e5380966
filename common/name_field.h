#ifndef VELTROX_COMMON_NAME_FIELD_H
#define VELTROX_COMMON_NAME_FIELD_H

/* Whether a name the operator typed (a media id) can be kept whole in a
 * record's text field: a name cut to fit would name another object, and a
 * name that its file reads as something else would be lost on the next
 * load. The dialogs refuse such a name with the message, never store it. */

#include <stddef.h>

/* The name starts a line of a text file that reads lines beginning with
 * "#" as comments (".plt", ".tfr"). */
#define NAME_FIELD_LINE_START 1

/* 0 when text fits a field of size bytes (its NUL included) and, with
 * NAME_FIELD_LINE_START, does not begin with "#"; else -22 with the
 * operator's message in msg (label names the field, e.g. "ID"). */
int name_field_check(const char *label, const char *text, size_t size, int flags, char *msg,
                     size_t msg_len);

#endif
