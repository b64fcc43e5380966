/* The screen every reply body passes before xmlrpc-c parses it: nesting,
 * element counts, length, declarations and <i8> texts. The first byte picks
 * one of two tight bounds, so the fuzzer reaches their edges; what passes
 * them passes the widest bounds too and is parsed by xmlrpc-c without
 * harm. */

#include "client/veltrox_reply_screen.h"

#include <stdint.h>
#include <stdlib.h>

static int screened(const char *xml, size_t len, const veltrox_reply_bounds_t *bounds)
{
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    int r = veltrox_reply_screen(&env, xml, len, bounds);
    if ((r != 0) != (env.fault_occurred != 0) || (r != 0 && r != -14))
        abort();
    xmlrpc_env_clean(&env);
    return r;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const veltrox_reply_bounds_t tight[] = {{4096, 64, 8, 4}, {65536, 1024, 24, 64}};
    if (size < 1)
        return 0;
    const veltrox_reply_bounds_t *bounds = &tight[data[0] & 1];
    const char *xml = (const char *)data + 1;
    size_t len = size - 1;

    if (screened(xml, len, bounds) != 0)
        return 0;
    if (screened(xml, len, veltrox_reply_bounds_max()) != 0)
        abort();

    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value *reply = NULL;
    int fault_code = 0;
    const char *fault_text = NULL;
    xmlrpc_parse_response2(&env, xml, len, &reply, &fault_code, &fault_text);
    if (reply)
        xmlrpc_DECREF(reply);
    free((void *)fault_text); /* xmlrpc-c allocates it with malloc */
    xmlrpc_env_clean(&env);
    return 0;
}
