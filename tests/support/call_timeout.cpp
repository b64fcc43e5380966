/*
 * Holds veltrox_call_timeout_set at timeout_ms for the object's life, passing 0 when it ends.
 */
#include "tests/support/call_timeout.h"

#include "client/veltrox_mark.h"

call_timeout_scope::call_timeout_scope(int timeout_ms)
{
    veltrox_call_timeout_set(timeout_ms);
}

call_timeout_scope::~call_timeout_scope()
{
    veltrox_call_timeout_set(0);
}
