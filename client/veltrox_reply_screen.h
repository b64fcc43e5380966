#ifndef VELTROX_REPLY_SCREEN_H
#define VELTROX_REPLY_SCREEN_H

/* A look at every reply body before xmlrpc-c parses it. Debian's xmlrpc-c
 * (1.33) crashes while reporting an <i8> value that is not a 64-bit integer
 * ("x1", "-", 2^63), so a server could end any program with one malformed
 * reply; such replies are refused as a failed call instead. */

#include <stddef.h>

/* 0 when xmlrpc-c may parse the body; -14 when an <i8> (or <ex:i8>) element
 * holds anything but an optional sign and digits that fit in 64 bits. Text
 * in comments and CDATA sections is skipped. */
int veltrox_reply_screen(const char *xml, size_t len);

#endif
