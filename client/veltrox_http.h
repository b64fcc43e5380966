#ifndef VELTROX_HTTP_H
#define VELTROX_HTTP_H

/* The HTTP side of one XML-RPC client: a curl easy handle kept for the
 * client's life, set up once, so a call only names its URL and body. It
 * sends what xmlrpc-c's curl transport sent (the same headers and
 * User-Agent, the same time-out) and fails with the same fault texts and
 * codes, without that transport's per-call set-up: a fresh transaction
 * with its header list and User-Agent (a curl version query), and a multi
 * handle of its own. Connections stay open for the next call. One thread
 * at a time per handle. */

#include <stddef.h>
#include <xmlrpc-c/base.h>

typedef struct veltrox_http veltrox_http_t;

/* A handle whose calls give up after timeout_ms; NULL with a fault. */
veltrox_http_t *veltrox_http_create(xmlrpc_env *envP, int timeout_ms);
void veltrox_http_destroy(veltrox_http_t *http);

/* POSTs `body` as text/xml to `url`. On success *reply points at the
 * reply's body, valid until the next call on this handle. A failed
 * exchange or a status other than 200 leaves an XMLRPC_NETWORK_ERROR
 * fault, as xmlrpc-c's transport did. */
void veltrox_http_post(xmlrpc_env *envP, veltrox_http_t *http, const char *url,
                       const char *body, size_t body_len, const char **reply,
                       size_t *reply_len);

/* The longest reply body the handle's next calls take (at first the
 * largest reply bound): the transfer of a longer one stops there, or
 * before its body when its declared length is over, and the call fails
 * with the over-long reply's fault (XMLRPC_LIMIT_EXCEEDED_ERROR). */
void veltrox_http_set_reply_limit(veltrox_http_t *http, size_t bytes);

/* The time-out of the handle's next calls, in milliseconds. */
void veltrox_http_set_timeout(veltrox_http_t *http, int timeout_ms);

/* How the handle's last exchange ended in transport: 0 when the server's
 * HTTP answer arrived, else curl's code for the failure (28 for a time-out). */
int veltrox_http_last_failure(const veltrox_http_t *http);

/* From `deadline_ms` on (CLOCK_MONOTONIC milliseconds) every exchange in
 * progress gives up, within about a second; 0 lifts the deadline. */
void veltrox_http_cut_at(long long deadline_ms);

#endif
