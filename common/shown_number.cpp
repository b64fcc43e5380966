/*
 * Clamps a long long into 0..INT_MAX; e.g. -5 gives 0.
 */
#include "common/shown_number.h"

#include <limits.h>

int shown_number(long long n)
{
    return n < 0 ? 0 : n > INT_MAX ? INT_MAX : (int)n;
}
