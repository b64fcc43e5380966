/*
 * Binds a TCP socket to loopback port 0 so the kernel picks a free port, reads that port back,
 * then closes the socket so nothing listens there.
 */
#include "tests/support/net_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

std::string closed_hostport()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    bind(fd, (struct sockaddr *)&a, sizeof(a));
    getsockname(fd, (struct sockaddr *)&a, &len);
    close(fd);
    return "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}
