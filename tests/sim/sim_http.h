#ifndef VELTROX_SIM_HTTP_H
#define VELTROX_SIM_HTTP_H

/* The simulator's HTTP side: XML-RPC requests read from one connection and
 * answered in turn, the connection kept open for the next request as an
 * HTTP/1.1 server keeps it, until the client closes it or asks to, or the
 * socket is shut down (the server's stop). */

#include <xmlrpc-c/server.h>

#include <memory>
#include <string>

/* Called from a method while sim_http_serve processes its call: the
 * answer's body is `body` as it stands, not the method's result. */
void sim_http_answer_raw(std::shared_ptr<const std::string> body);

/* Serves fd until it ends; does not close it. */
void sim_http_serve(int fd, xmlrpc_registry *registry);

#endif
