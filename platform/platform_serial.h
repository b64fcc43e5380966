#ifndef VELTROX_PLATFORM_SERIAL_H
#define VELTROX_PLATFORM_SERIAL_H

/* A serial port for 9-pin deck control. Ports are named by their device
 * path ("/dev/ttyS0", "/dev/ttyUSB0", a pty's slave). The line is raw at
 * 38400 baud, 8 data bits, odd parity checked on input, 1 stop bit, no
 * flow control and no character mapping, so every byte value passes. */

#include <stddef.h>

/* Opens path for exclusive use and sets the line up; DTR and RTS are
 * dropped where the device has them. Returns the descriptor, or a negated
 * errno (-ENOTTY for something that is not a terminal, -EISDIR for a
 * folder). */
int platform_serial_open(const char *path);

void platform_serial_close(int fd);

/* Drops what came in unread (a late or stray reply). Nothing waits to go
 * out, as every write waits until its bytes have left, so the output is
 * left alone. Returns 0 or a negated errno. */
int platform_serial_purge(int fd);

/* Writes all of data and waits until it has left. Returns 0 or a negated
 * errno. */
int platform_serial_write(int fd, const void *data, size_t len);

/* Waits up to about 1 ms for bytes and reads what is there, at most len.
 * Returns the count (0 when none came) or a negated errno (a hung-up line
 * gives -EIO). */
int platform_serial_read(int fd, void *buf, size_t len);

#endif
