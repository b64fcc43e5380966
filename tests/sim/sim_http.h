#ifndef VELTROX_SIM_HTTP_H
#define VELTROX_SIM_HTTP_H

/* The simulator's HTTP side: XML-RPC requests read from one connection and
 * answered in turn, the connection kept open for the next request as an
 * HTTP/1.1 server keeps it, until the client closes it or asks to, or the
 * socket is shut down (the server's stop). */

#include <xmlrpc-c/server.h>

/* Serves fd until it ends; does not close it. */
void sim_http_serve(int fd, xmlrpc_registry *registry);

#endif
