/*
 * Reads the scale once from the environment, taking the default for anything outside 1 to 100, and
 * multiplies bounds by it, capped at INT_MAX.
 */
#include "tests/support/test_time.h"

#include <climits>
#include <cstdlib>

int test_time_scale(void)
{
    static const int scale = [] {
        const char *env = getenv("VELTROX_TEST_TIME_SCALE");
        int n = env ? atoi(env) : 0;
        return n >= 1 && n <= 100 ? n : TEST_TIME_SCALE_DEFAULT;
    }();
    return scale;
}

int test_ms(int quiet_ms)
{
    long long ms = (long long)quiet_ms * test_time_scale();
    return ms > INT_MAX ? INT_MAX : (int)ms;
}
