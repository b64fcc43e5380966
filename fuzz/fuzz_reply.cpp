#include "fuzz/fuzz_reply.h"
#include "client/veltrox_reply_screen.h"

#include <stdlib.h>

xmlrpc_value *fuzz_reply_parse(const uint8_t *data, size_t size)
{
    xmlrpc_env env;
    xmlrpc_value *reply = NULL;
    int fault_code = 0;
    const char *fault_text = NULL;

    /* The decoders see what the largest reply kind lets through. */
    xmlrpc_env_init(&env);
    if (veltrox_reply_screen(&env, (const char *)data, size, veltrox_reply_bounds_max())) {
        xmlrpc_env_clean(&env);
        return NULL;
    }
    xmlrpc_parse_response2(&env, (const char *)data, size, &reply, &fault_code, &fault_text);
    if (fault_text)
        free((void *)fault_text); /* xmlrpc-c allocates it with malloc */
    bool parsed = !env.fault_occurred && reply;
    xmlrpc_env_clean(&env);
    return parsed ? reply : NULL;
}
