#include "platform/platform_exe.h"

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

int platform_exe_path(char *path, size_t size)
{
    char name[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", name, sizeof name - 1);
    if (n < 0)
        return -errno;
    /* A truncated name would name another folder: refuse it instead. */
    if ((size_t)n + 1 > size)
        return -ENAMETOOLONG;
    memcpy(path, name, (size_t)n);
    path[n] = '\0';
    return (int)n;
}
