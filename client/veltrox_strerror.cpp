/*
 * strerror's text for a negated result; INT_MIN goes in as INT_MAX.
 */
#include "client/veltrox_strerror.h"

#include <climits>
#include <cstring>

const char *veltrox_strerror(int result)
{
    return strerror(result == INT_MIN ? INT_MAX : -result);
}
