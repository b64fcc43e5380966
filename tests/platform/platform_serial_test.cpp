/*
 * Tests the serial port layer against a pseudo-terminal whose master side stands in for the deck.
 * Each test opens the slave path with platform_serial_open. The tests check that all 256 byte
 * values pass unaltered in both directions. They check that a read with nothing waiting returns 0
 * at once, and that a purge drops unread input but not written output. They also check that a
 * hung-up line makes reads fail, that paths which are not terminals are refused with negative
 * errno values, and that the line is held in exclusive mode.
 */
#include "platform/platform_serial.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

/* The far end of a pseudo-terminal: what a deck would see. */
struct pty_peer {
    // Master descriptor: -1 until posix_openpt succeeds. A test that closes it itself sets it back
    // to -1, so the destructor skips it.
    int master = -1;
    // Slave device path that the port under test opens. It stays empty if any step of setting up
    // the pair fails, and tests check that before using it.
    std::string path;

    pty_peer()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        char name[128];
        // grantpt and unlockpt must succeed before the slave can be opened. path is set only when
        // all four calls succeeded.
        if (master >= 0 && !grantpt(master) && !unlockpt(master) && !ptsname_r(master, name, sizeof(name)))
            path = name;
    }
    ~pty_peer()
    {
        if (master >= 0)
            close(master);
    }

    // Collects bytes from the master until want have arrived or timeout_ms has passed. It polls in
    // 10 ms slices so the deadline is rechecked between reads. Each read takes up to 64 bytes, so
    // the result may be shorter or longer than want.
    std::vector<unsigned char> read_some(size_t want, int timeout_ms)
    {
        std::vector<unsigned char> got;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (got.size() < want && std::chrono::steady_clock::now() < until) {
            struct pollfd pfd = {master, POLLIN, 0};
            if (poll(&pfd, 1, 10) <= 0)
                continue;
            unsigned char buf[64];
            ssize_t n = read(master, buf, sizeof(buf));
            if (n > 0)
                got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
};

// Reads through the port API until want bytes arrive. It gives up after 500 reads that return 0,
// or at the first negative result, so a short vector means not all the data came through.
std::vector<unsigned char> read_port(int fd, size_t want)
{
    std::vector<unsigned char> got;
    for (int empty = 0; got.size() < want && empty < 500;) {
        unsigned char buf[64];
        int n = platform_serial_read(fd, buf, sizeof(buf));
        if (n < 0)
            break;
        if (n == 0)
            empty++;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

} // namespace

TEST(PlatformSerial, EveryByteValuePassesBothWays)
{
    pty_peer peer;
    ASSERT_FALSE(peer.path.empty());
    int fd = platform_serial_open(peer.path.c_str());
    ASSERT_GE(fd, 0) << fd;

    /* XON, XOFF, CR, LF, NUL and the rest travel as data. */
    std::vector<unsigned char> all;
    // Every value 0..255 in order, so any byte the terminal layer translates, swallows or adds
    // shows up in the comparison.
    for (int i = 0; i < 256; i++)
        all.push_back((unsigned char)i);
    // A full write returns 0, not a byte count.
    ASSERT_EQ(0, platform_serial_write(fd, all.data(), all.size()));
    EXPECT_EQ(all, peer.read_some(all.size(), 3000));

    ASSERT_EQ((ssize_t)all.size(), write(peer.master, all.data(), all.size()));
    EXPECT_EQ(all, read_port(fd, all.size()));
    platform_serial_close(fd);
}

TEST(PlatformSerial, ReadWaitsBrieflyAndPurgeDropsWhatWaits)
{
    pty_peer peer;
    int fd = platform_serial_open(peer.path.c_str());
    ASSERT_GE(fd, 0) << fd;

    unsigned char buf[16];
    auto t0 = std::chrono::steady_clock::now();
    // With nothing waiting, the read must return 0 rather than block. The bound scaled by test_ms
    // only separates a short wait from a blocking read.
    EXPECT_EQ(0, platform_serial_read(fd, buf, sizeof(buf)));
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(waited, std::chrono::milliseconds(test_ms(500))) << "about a millisecond, not a blocking read";

    const unsigned char stale[] = {0x10, 0x01, 0x11};
    ASSERT_EQ(3, write(peer.master, stale, 3));
    usleep(20000); /* let the bytes reach the port side */
    EXPECT_EQ(0, platform_serial_purge(fd));
    EXPECT_EQ(0, platform_serial_read(fd, buf, sizeof(buf))) << "nothing left after a purge";

    /* A command sent is on its way: a purge before the next one never takes
     * it back, however late the far end reads. */
    const unsigned char sent[] = {0x20, 0x01, 0x21};
    ASSERT_EQ(0, platform_serial_write(fd, sent, 3));
    EXPECT_EQ(0, platform_serial_purge(fd));
    unsigned char far[8];
    struct pollfd pfd = {peer.master, POLLIN, 0};
    // Waits on the master for the written command. Any result other than 1 means the purge
    // discarded queued output.
    ASSERT_EQ(1, poll(&pfd, 1, test_ms(1000))) << "the command was dropped";
    EXPECT_EQ(3, read(peer.master, far, sizeof(far)));
    EXPECT_EQ(0, memcmp(far, sent, 3));

    // Closing the master hangs up the slave. The loop gives the port up to 100 reads to notice,
    // stops at the first nonzero result, and that result must be negative.
    close(peer.master);
    peer.master = -1;
    int r = 0;
    for (int i = 0; i < 100 && r == 0; i++)
        r = platform_serial_read(fd, buf, sizeof(buf));
    EXPECT_GT(0, r) << "a hung-up line is a failure, not silence";
    platform_serial_close(fd);
}

TEST(PlatformSerial, RefusesWhatIsNoSerialPort)
{
    // mkdtemp fills in the XXXXXX and creates the directory, giving a path that exists but is no
    // device.
    char dir[] = "/tmp/serial-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const struct {
        const char *path;
        int r;
    } cases[] = {
        {"/dev/null", -ENOTTY},
        {dir, -EISDIR},
        {"/dev/no-such-serial-port", -ENOENT},
        {"", -EINVAL},
    };
    // Each path gets its own negative errno: a character device that is not a terminal, a
    // directory, a missing file and the empty string. A null pointer is refused as well.
    for (const auto &c : cases)
        EXPECT_EQ(c.r, platform_serial_open(c.path)) << c.path;
    EXPECT_EQ(-EINVAL, platform_serial_open(nullptr));
    rmdir(dir);
}

TEST(PlatformSerial, LineIsHeldExclusively)
{
    pty_peer peer;
    int fd = platform_serial_open(peer.path.c_str());
    ASSERT_GE(fd, 0);
    int excl = 0;
    // TIOCGEXCL reports whether the terminal is in exclusive mode; 1 means it is.
    ASSERT_EQ(0, ioctl(fd, TIOCGEXCL, &excl));
    EXPECT_EQ(1, excl) << "no second program may open the deck's line";
    platform_serial_close(fd);
}
