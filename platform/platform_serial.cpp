#include "platform/platform_serial.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

int platform_serial_setup(int fd)
{
    struct termios t;
    if (tcgetattr(fd, &t))
        return -errno;

    /* Raw: no break, CR/LF or XON/XOFF handling, so 0x0D, 0x11 and 0x13
     * arrive as data; parity errors are checked on input. */
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_iflag |= INPCK;
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | PARENB | PARODD | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, B38400) || cfsetospeed(&t, B38400))
        return -errno;
    if (tcsetattr(fd, TCSANOW, &t)) {
        /* A pty has no parity: it drops PARENB and the C library calls
         * that a failure. Everything else taken is good enough there. */
        int err = errno;
        struct termios got;
        if (err != EINVAL || tcgetattr(fd, &got) || (got.c_cflag & CSIZE) != CS8 ||
            !(got.c_cflag & CREAD) || (got.c_lflag & ICANON) || cfgetospeed(&got) != B38400)
            return -err;
    }

    /* Best effort: a pty has no modem lines. */
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    return 0;
}

} // namespace

int platform_serial_open(const char *path)
{
    if (!path || !*path)
        return -EINVAL;
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        /* A folder opens read-only at best; say what it is. */
        struct stat st;
        if (errno != ENOENT && !stat(path, &st) && S_ISDIR(st.st_mode))
            return -EISDIR;
        return -errno;
    }
    int r = 0;
    if (!isatty(fd))
        r = -ENOTTY;
    else if (ioctl(fd, TIOCEXCL) < 0)
        r = -errno;
    else
        r = platform_serial_setup(fd);
    if (r) {
        close(fd);
        return r;
    }
    return fd;
}

void platform_serial_close(int fd)
{
    if (fd >= 0)
        close(fd);
}

int platform_serial_purge(int fd)
{
    /* Only input can be waiting: every write waits until its bytes have
     * left. Flushing output as well would, on a pseudo-terminal, drop a
     * command its far end has not read yet, bytes a line has long sent. */
    return tcflush(fd, TCIFLUSH) ? -errno : 0;
}

int platform_serial_write(int fd, const void *data, size_t len)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    int stalls = 0;
    while (len) {
        ssize_t n = write(fd, p, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            /* A line that takes nothing for about 100 ms is stuck. */
            if (errno == EAGAIN && ++stalls <= 10) {
                struct pollfd pfd = {fd, POLLOUT, 0};
                poll(&pfd, 1, 10);
                continue;
            }
            return -errno;
        }
        p += n;
        len -= (size_t)n;
    }
    return tcdrain(fd) ? -errno : 0;
}

int platform_serial_read(int fd, void *buf, size_t len)
{
    struct pollfd pfd = {fd, POLLIN, 0};
    int r = poll(&pfd, 1, 1);
    if (r < 0)
        return errno == EINTR ? 0 : -errno;
    if (r == 0)
        return 0;
    ssize_t n = read(fd, buf, len);
    if (n < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -errno;
    if (n == 0 && (pfd.revents & POLLHUP))
        return -EIO;
    return (int)n;
}
