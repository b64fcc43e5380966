/*
 * Backs both in-memory files with fopencookie: a static reader hands out the fuzzer's bytes from a
 * cursor, a static writer appends to a string, and each stream buffers in the BUFSIZ bytes kept in
 * its static record. An open flag, cleared by the close callback, makes a second open of either
 * kind, or a text read before the writer closes, abort.
 */
#include "fuzz/fuzz_file.h"

#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

namespace {

struct reading {
    const char *data;
    size_t size, at;
    bool open;
    char buffer[BUFSIZ];
} in;

struct writing {
    std::string text;
    bool open;
    char buffer[BUFSIZ];
} out;

ssize_t read_bytes(void *, char *buf, size_t size)
{
    // Copies the smaller of what remains and what is asked; once the cursor reaches size it
    // returns 0, which the stream takes as end of file.
    size_t n = in.size - in.at < size ? in.size - in.at : size;
    memcpy(buf, in.data + in.at, n);
    in.at += n;
    return (ssize_t)n;
}

int close_read(void *)
{
    in.open = false;
    return 0;
}

ssize_t write_bytes(void *, const char *buf, size_t size)
{
    out.text.append(buf, size);
    return (ssize_t)size;
}

int close_write(void *)
{
    out.open = false;
    return 0;
}

/* The stream on its kept buffer. */
FILE *open_on(void *cookie, const char *mode, cookie_io_functions_t io, char *buffer)
{
    FILE *f = fopencookie(cookie, mode, io);
    if (!f || setvbuf(f, buffer, _IOFBF, BUFSIZ) != 0)
        abort();
    return f;
}

} // namespace

FILE *fuzz_file_read(const void *data, size_t size)
{
    if (in.open)
        abort();
    in.data = static_cast<const char *>(data);
    in.size = size;
    in.at = 0;
    in.open = true;
    return open_on(&in, "r", {read_bytes, NULL, NULL, close_read}, in.buffer);
}

FILE *fuzz_file_write()
{
    if (out.open)
        abort();
    out.text.clear();
    out.open = true;
    return open_on(&out, "w", {NULL, write_bytes, NULL, close_write}, out.buffer);
}

const std::string &fuzz_file_text()
{
    if (out.open)
        abort();
    return out.text;
}
