#ifndef VELTROX_FUZZ_REPLY_H
#define VELTROX_FUZZ_REPLY_H

/* Turns fuzzer bytes into what a server function's decoder sees: the bytes
 * are taken as the body of an XML-RPC response, screened and parsed by
 * xmlrpc-c, as the client's transport does with a server's answer. */

#include <xmlrpc-c/base.h>

#include <stddef.h>
#include <stdint.h>

/* The reply value (the caller releases it), or NULL when the bytes are
 * refused, are not a response or hold a fault. */
xmlrpc_value *fuzz_reply_parse(const uint8_t *data, size_t size);

#endif
