/*
 * Saves a file through a writer callback. A regular or new file is written to a fresh temporary
 * beside it and renamed over it only when the write, flush, fsync and close all succeeded. An
 * existing file of another kind is written in place without fsync.
 */
#include "common/file_save.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

/* A new file beside target that nobody else writes; its name goes to tmp. */
static int create_beside(const std::string &target, std::string &tmp)
{
    // O_EXCL makes each try a file this process alone created; the pid and counter vary the name,
    // and after 100 taken names EEXIST is returned.
    for (int n = 0; n < 100; n++) {
        tmp = target + "." + std::to_string(getpid()) + "." + std::to_string(n) + ".tmp";
        int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

/* Writes and closes f, returning the first failure of either. */
static int write_and_close(FILE *f, bool sync, file_save_writer_t writer, void *ctx)
{
    errno = 0;
    int r = writer(f, ctx);
    if (r == 0 && fflush(f) != 0)
        r = -errno;
    if (r == 0 && sync && fsync(fileno(f)) != 0)
        r = -errno;
    // The stream is closed even after a failure, so the descriptor never stays open; a close error
    // counts only when nothing failed before it.
    if (fclose(f) != 0 && r == 0)
        r = -errno;
    return r;
}

int file_save(const char *filename, file_save_writer_t writer, void *ctx)
{
    if (!filename || !*filename || !writer)
        return -22;

    std::string target = filename;
    if (char *real = realpath(filename, NULL)) {
        target = real;
        free(real);
    }

    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        FILE *f = fopen(target.c_str(), "w");
        if (!f)
            return -errno;
        return write_and_close(f, false, writer, ctx);
    }

    std::string tmp;
    int fd = create_beside(target, tmp);
    if (fd < 0)
        return -errno;
    // The temporary takes the old file's permission bits, so the rename keeps them.
    if (exists)
        fchmod(fd, st.st_mode & 07777);

    FILE *f = fdopen(fd, "w");
    if (!f) {
        int err = errno;
        close(fd);
        unlink(tmp.c_str());
        return -err;
    }

    int r = write_and_close(f, true, writer, ctx);
    if (r == 0 && rename(tmp.c_str(), target.c_str()) != 0)
        r = -errno;
    if (r != 0)
        unlink(tmp.c_str());
    return r;
}
