/*
 * Builds crash-record names into caller buffers: gen_new_name counts an id's trailing digits up as
 * text, and crashrecord_tmp_name stamps a base with wall-clock microseconds; each reports
 * -ENAMETOOLONG when the name is cut.
 */
#include "ingest/crashrecord_name.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <string>

namespace {

/* Cut to size like strlcpy; -36 when it did not fit. */
int put(const std::string &s, char *dst, size_t size)
{
    if (!size)
        return -ENAMETOOLONG;
    // At most size-1 bytes are kept so the terminator fits: a 10-character name into size 8 keeps
    // 7 and fails.
    size_t n = s.size() < size ? s.size() : size - 1;
    memcpy(dst, s.data(), n);
    dst[n] = 0;
    return n == s.size() ? 0 : -ENAMETOOLONG;
}

std::string local_time_name()
{
    time_t now = time(NULL);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S-00", &local);
    return stamp;
}

} // namespace

int gen_new_name(const char *old, char *dst, size_t size)
{
    if (!old[0])
        return put(local_time_name(), dst, size);

    std::string name(old);
    // For "take07" the last non-digit is at 3, so first_digit is 4 and the run is two digits long.
    const size_t first_digit = name.find_last_not_of("0123456789") + 1; /* npos + 1 == 0 */
    if (name.size() - first_digit < 2)
        return put(name + "-00", dst, size);

    /* Carry from the last digit; all nines grow by a leading one. */
    size_t i = name.size();
    // For "x199" the trailing nines become zeros and the 1 is bumped, giving "x200".
    while (i > first_digit && name[i - 1] == '9')
        name[--i] = '0';
    if (i > first_digit)
        name[i - 1]++;
    else
        name.insert(first_digit, 1, '1');
    return put(name, dst, size);
}

int crashrecord_tmp_name(const char *name, char *dst, size_t size)
{
    struct timeval tv;
    gettimeofday(&tv, NULL);
    long long usec = (long long)tv.tv_sec * 1000000 + tv.tv_usec;
    int n = name ? snprintf(dst, size, "%s.crashrecord-%lld", name, usec)
                 : snprintf(dst, size, "/.crashrecord-%lld", usec);
    // A negative snprintf result, or one reaching size, means the name was cut.
    return n >= 0 && (size_t)n < size ? 0 : -ENAMETOOLONG;
}
