/*
 * Records how each output file stands before a conversion run, then, after a failed or stopped
 * run, deletes only the regular files that differ from that record. conv_outputs_note must run
 * before the run and conv_outputs_discard after it, on the same array. The stat snapshot and the
 * existed flag are the only link between the two calls.
 */
#include "matte/conv_outputs.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

void conv_outputs_note(conv_output_t out[CONV_OUTPUTS], const char *fill, const char *matte)
{
    const char *paths[CONV_OUTPUTS] = {fill, matte};
    for (int i = 0; i < CONV_OUTPUTS; i++) {
        out[i].path = paths[i];
        // Zeroed so that a missing file still leaves a defined record; existed is then false and
        // discard never compares st.
        memset(&out[i].st, 0, sizeof(out[i].st));
        out[i].existed = stat(paths[i], &out[i].st) == 0;
        out[i].removed = false;
        out[i].left = 0;
    }
}

/* Whether the file is the one noted, untouched: same file, size and times
 * (opening it for writing with truncation changes them). */
static bool unchanged(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

int conv_outputs_discard(conv_output_t out[CONV_OUTPUTS])
{
    int removed = 0;
    for (int i = 0; i < CONV_OUTPUTS; i++) {
        out[i].removed = false;
        out[i].left = 0;
        struct stat now;
        if (out[i].path.empty() || stat(out[i].path.c_str(), &now) != 0)
            continue;
        /* Only a plain file is ffmpeg's own writing; a device or pipe stays. */
        if (!S_ISREG(now.st_mode))
            continue;
        // A file that existed keeps its place only when device, inode, size, mtime and ctime all
        // match. For example, a file that the run itself created had existed false, so it is
        // removed even if it is empty.
        if (out[i].existed && unchanged(out[i].st, now))
            continue;
        if (unlink(out[i].path.c_str()) == 0) {
            fprintf(stderr, "%s: removed the incomplete [%s]\n", __func__, out[i].path.c_str());
            out[i].removed = true;
            removed++;
        } else {
            // Stored negated so a caller can tell a failed unlink from the 0 of a file left as it
            // stood.
            out[i].left = -errno;
            fprintf(stderr, "%s: cannot remove the incomplete [%s]: %s\n", __func__,
                    out[i].path.c_str(), strerror(-out[i].left));
        }
    }
    return removed;
}
