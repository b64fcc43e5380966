#ifndef VELTROX_PLATFORM_NET_H
#define VELTROX_PLATFORM_NET_H

/* Start-up of the network layer, once per program before its first server
 * call. Sockets need no start-up here; what does is SIGPIPE: a server that
 * drops a connection mid-request must fail that one call, not end the
 * program. Returns 0. */
int platform_net_startup(void);

#endif
