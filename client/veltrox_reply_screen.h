#ifndef VELTROX_REPLY_SCREEN_H
#define VELTROX_REPLY_SCREEN_H

/* A look at every reply body before xmlrpc-c parses it, in one pass.
 * Debian's xmlrpc-c (1.33) crashes while reporting an <i8> value that is
 * not a 64-bit integer ("x1", "-", 2^63), overflows the stack freeing a
 * deeply nested reply, spends some 200 bytes on every element and time
 * growing with the square of a struct's members, and expands
 * the entities of a document type declaration without limit; a server
 * could end a program or take its memory with one reply. Such replies are
 * refused as a failed call instead. */

#include "client/veltrox_reply_bounds.h"

#include <stddef.h>
#include <xmlrpc-c/base.h>

/* 0 when xmlrpc-c may parse the body. -14 with a fault in envP when the body
 * is longer than bounds->bytes, nests elements deeper than bounds->depth,
 * holds more than bounds->units or an element with more than
 * bounds->members <member> children (the over-long reply's code), holds a
 * declaration other than a comment or CDATA section, or an <i8> (or
 * <ex:i8>) element holds anything but an optional sign and digits that fit
 * in 64 bits. Text in comments and CDATA sections is skipped. */
[[nodiscard]] int veltrox_reply_screen(xmlrpc_env *envP, const char *xml, size_t len,
                                       const veltrox_reply_bounds_t *bounds);

/* The fault of a reply over `limit` bytes of which `got` were read, as
 * xmlrpc-c's parser words it. */
void veltrox_reply_too_long(xmlrpc_env *envP, size_t limit, size_t got);

#endif
