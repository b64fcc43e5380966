#ifndef VELTROX_PLATFORM_UDP_H
#define VELTROX_PLATFORM_UDP_H

#include <stddef.h>

/* Sends one UDP datagram to host:port (IPv4, first address the resolver
 * gives). Returns the bytes sent, -22 when the host does not resolve, or a
 * negated errno for socket and send failures. Thread-safe. */
int platform_udp_send(const char *host, unsigned short port, const void *data, size_t len);

#endif
