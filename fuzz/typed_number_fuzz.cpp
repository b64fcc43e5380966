/* Numbers read whole from a text (typed, a server's setting, a stored
 * value): any text reads safely; a number taken lies within its range and
 * reads back the same when written; one refused as outside holds the nearer
 * end; the words always fit their buffer. */

#include "common/typed_number.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    text.resize(strlen(text.c_str()));
    const char *t = text.c_str();

    const int ranges[][2] = {{INT_MIN, INT_MAX}, {0, 100}, {-1000, 1000}, {5, 5}};
    for (const auto &range : ranges) {
        int v = 7;
        char msg[64];
        int r = typed_number_int("Field", t, range[0], range[1], &v, msg, sizeof(msg));
        if (strlen(msg) >= sizeof(msg))
            abort();
        if (r == 0) {
            if (v < range[0] || v > range[1] || msg[0])
                abort();
            char back[16];
            int again = 0;
            snprintf(back, sizeof(back), "%d", v);
            if (typed_number_int("Field", back, range[0], range[1], &again, NULL, 0) || again != v)
                abort();
        } else if (r == -ERANGE) {
            if (v != range[0] && v != range[1])
                abort();
        } else if (r != -EINVAL || v != 7 || !msg[0]) {
            abort();
        }
    }

    double d = 7;
    char msg[64];
    int r = typed_number_double("Level", t, -70, 0, 1, &d, msg, sizeof(msg));
    if (strlen(msg) >= sizeof(msg) || (r == 0 && (isnan(d) || d < -70 || d > 0)) ||
        (r == -ERANGE && d != -70 && d != 0) || (r == -EINVAL && d != 7) ||
        (r && r != -ERANGE && r != -EINVAL))
        abort();
    return 0;
}
