#ifndef VELTROX_H
#define VELTROX_H

/* The client of the Veltrox servers: every program's road to the channel,
 * library, schedule, file transfer and transcoder services.
 *
 * Server functions take the service's URL ("http://HOST:PORT/RPC2") first
 * and return the reply's "result" (a negative one unchanged), -14 when the
 * call or its reply failed, or -22 for an invalid argument. */

#include <stdarg.h>
#include <xmlrpc-c/base.h>

#include "client/strl.h"
#include "client/veltrox_strerror.h"

/* Starts the client pool; call once before any server call. Returns 32, or
 * -12 when no client could be made. Sets LC_NUMERIC to "C". */
[[nodiscard]] int veltrox_init(char *app_name, char *app_version);
int veltrox_release(void);

/* One XML-RPC exchange on a client borrowed from the pool. Returns the reply
 * (the caller releases it with xmlrpc_DECREF), or NULL with a fault in envP. */
[[nodiscard]] xmlrpc_value *xmlrpc_client_callX(xmlrpc_env *envP, const char *serverUrl,
                                                const char *methodName, const char *format, ...);
[[nodiscard]] xmlrpc_value *xmlrpc_client_callV(xmlrpc_env *envP, const char *serverUrl,
                                                const char *methodName, const char *format,
                                                va_list args);

/* The body of a reply kept by its caller, so that a call answered with the
 * very same bytes again is known without reading them: a long listing polled
 * for another client's changes costs the transfer alone while nothing
 * changes. Zeroed: none kept. One caller (and thread) at a time. */
typedef struct veltrox_reply_seen_desc {
    char *body; /* malloc'd, NULL when none is kept */
    size_t len;
    int result; /* the caller's result for that reply */
} veltrox_reply_seen_t;
void veltrox_reply_seen_forget(veltrox_reply_seen_t *seen);

/* As xmlrpc_client_callX, with the last reply kept in `seen`: a reply whose
 * body is the kept one byte for byte is not read (NULL, no fault, *f_same
 * 1); any other body is kept in its place once it reads as a reply without
 * a fault (else none is kept), and *f_same is 0. A call that got no reply
 * leaves the kept one. */
[[nodiscard]] xmlrpc_value *veltrox_client_call_seen(xmlrpc_env *envP, const char *serverUrl,
                                                     const char *methodName,
                                                     veltrox_reply_seen_t *seen, int *f_same,
                                                     const char *format, ...);

/* Transport commands as one UDP datagram each (the text with its NUL) to
 * HOST:PORT. Return the bytes sent, -22 for a bad or unresolvable host, or
 * a negated errno. */
[[nodiscard]] int veltrox_play_msg(char *host);
[[nodiscard]] int veltrox_pause_msg(char *host);
[[nodiscard]] int veltrox_stop_msg(char *host);
[[nodiscard]] int veltrox_record_msg(char *host);

#include "client/veltrox_io.h"
#include "client/veltrox_settings.h"
#include "client/veltrox_lib.h"
#include "client/veltrox_tmpl.h"
#include "client/veltrox_sched.h"
#include "client/veltrox_mark.h"
#include "client/veltrox_filetransfer.h"

#endif
