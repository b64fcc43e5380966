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
