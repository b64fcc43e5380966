#include "client/veltrox_private.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

/* A loopback UDP receiver on a port the kernel picks. */
struct udp_receiver {
    int fd = -1;
    int port = 0;

    udp_receiver()
    {
        // Binding to port 0 lets the kernel choose a free port, and getsockname then reads back
        // which one it picked.
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, (sockaddr *)&addr, sizeof(addr));
        socklen_t len = sizeof(addr);
        getsockname(fd, (sockaddr *)&addr, &len);
        port = ntohs(addr.sin_port);
    }
    ~udp_receiver() { close(fd); }

    std::string receive(int timeout_ms = 5000)
    {
        pollfd p{fd, POLLIN, 0};
        // Returns the marker "<nothing>" when no datagram arrives within the wait, and "<error>"
        // when recv fails, so either one makes the comparison fail.
        if (poll(&p, 1, timeout_ms) != 1)
            return "<nothing>";
        char buf[256];
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        return n < 0 ? "<error>" : std::string(buf, (size_t)n);
    }
};

TEST(TransportDatagram, RecordSendsTheMethodNameWithItsNul)
{
    udp_receiver rx;
    std::string host = "127.0.0.1:" + std::to_string(rx.port);

    // "VeltroxIO.Record" has 16 characters, so 17 bytes means its NUL was sent with it.
    EXPECT_EQ(veltrox_record_msg(&host[0]), 17);
    EXPECT_EQ(rx.receive(), std::string("VeltroxIO.Record", 17));

    // "VeltroxIO.Stop" has 14 characters, plus the NUL gives 15.
    EXPECT_EQ(veltrox_stop_msg(&host[0]), 15);
    EXPECT_EQ(rx.receive(), std::string("VeltroxIO.Stop", 15));
}

TEST(TransportDatagram, BadHostsAreRefused)
{
    std::string no_colon = "127.0.0.1";
    std::string long_host = std::string(128, 'h') + ":9000";
    // With 127 characters the host is refused only because it cannot be resolved, as the message
    // on its check says; the host with 128 characters is one past that.
    std::string longest_host = std::string(127, 'h') + ":9000";
    std::string unknown = "no-such-host.invalid:9000";

    EXPECT_EQ(veltrox_msg(&no_colon[0], (char *)"VeltroxIO.Play"), -22);
    EXPECT_EQ(veltrox_msg(&long_host[0], (char *)"VeltroxIO.Play"), -22);
    EXPECT_EQ(veltrox_msg(&longest_host[0], (char *)"VeltroxIO.Play"), -22) << "does not resolve";
    EXPECT_EQ(veltrox_msg(&unknown[0], (char *)"VeltroxIO.Play"), -22);
}

} // namespace
