#ifndef VELTROX_POOL_H
#define VELTROX_POOL_H

/* The process's pool of XML-RPC clients. Each call borrows one client for
 * the time of its exchange, so concurrent callers never share a client.
 * Private to the client module; tests use it as a seam. */

#include "client/veltrox_http.h"

#define VELTROX_POOL_SIZE 32

/* Every call gives up after this long, so a server that accepts and never
 * answers fails the call (-14) instead of holding its thread for good; long
 * enough for the slowest real method. */
#define VELTROX_CALL_TIMEOUT_MS 9000

/* Creates up to `max_clients` clients (VELTROX_POOL_SIZE in the programs;
 * fewer when a test stands in for failed creations). Returns the number of
 * live clients. */
[[nodiscard]] int veltrox_pool_create(int max_clients);
void veltrox_pool_destroy(void);

/* Lends a slot, the one the calling thread used last when it is free (its
 * client keeps that thread's connections): waits while every live client is
 * busy. With no live client
 * at all it fails at once: returns -1 with a fault in envP. */
[[nodiscard]] int veltrox_pool_take(xmlrpc_env *envP, veltrox_http_t **clientP);
void veltrox_pool_give(int slot);

int veltrox_pool_live(void);    /* clients that exist */
int veltrox_pool_count(void);   /* busy slots, lent or out of service */
int veltrox_pool_waiting(void); /* callers waiting for a slot */

#endif
