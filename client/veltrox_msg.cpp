/*
 * Sends a short text command over UDP to a "host:port" string, with the terminating NUL included
 * in the datagram.
 */
#include "client/veltrox_private.h"
#include "platform/platform_udp.h"

#include <stdlib.h>

int veltrox_msg(char *hostport, char *msg)
{
    char host[128];
    const char *colon = strchr(hostport, ':');

    // -22 when there is no colon or the host needs 128 bytes or more.
    if (!colon)
        return -22;
    size_t host_len = (size_t)(colon - hostport);
    if (host_len >= sizeof(host))
        return -22;
    memcpy(host, hostport, host_len);
    host[host_len] = 0;

    // The port is read up to its first non-digit and cut to 16 bits, so "h:70000" goes to port
    // 4464 and a non-numeric port gives 0.
    unsigned short port = (unsigned short)(strtoul(colon + 1, NULL, 10) & 0xFFFF);
    return platform_udp_send(host, port, msg, strlen(msg) + 1);
}

int veltrox_play_msg(char *host) { return veltrox_msg(host, (char *)"VeltroxIO.Play"); }
int veltrox_pause_msg(char *host) { return veltrox_msg(host, (char *)"VeltroxIO.Pause"); }
int veltrox_stop_msg(char *host) { return veltrox_msg(host, (char *)"VeltroxIO.Stop"); }
int veltrox_record_msg(char *host) { return veltrox_msg(host, (char *)"VeltroxIO.Record"); }
