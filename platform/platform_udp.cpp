/*
 * Resolves host to its first IPv4 address, sets the port and sends one datagram through a socket
 * opened and closed within the call.
 */
#include "platform/platform_udp.h"

#include <errno.h>
#include <netdb.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int platform_udp_send(const char *host, unsigned short port, const void *data, size_t len)
{
    struct addrinfo hints;
    struct addrinfo *found = NULL;

    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    // No service is named, so the resolved address comes back with port 0.
    if (getaddrinfo(host, NULL, &hints, &found) || !found)
        return -EINVAL;

    struct sockaddr_storage dest;
    memset(&dest, 0, sizeof(dest));
    memcpy(&dest, found->ai_addr, found->ai_addrlen);
    socklen_t dest_len = found->ai_addrlen;
    freeaddrinfo(found);
    ((struct sockaddr_in *)&dest)->sin_port = htons(port);

    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -errno;

    ssize_t sent = sendto(fd, data, len, 0, (struct sockaddr *)&dest, dest_len);
    // errno is saved before close can overwrite it.
    int err = errno;
    close(fd);
    return sent < 0 ? -err : (int)sent;
}
