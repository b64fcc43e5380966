/* The channel's status and playlist replies and the name, layer and font
 * lists, decoded from a response body as the client decodes a server's
 * answer. */

#include "client/veltrox_private.h"
#include "fuzz/fuzz_reply.h"

#include <stdlib.h>

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xmlrpc_value_guard reply(fuzz_reply_parse(data, size));
    if (!reply)
        return 0;

    {
        xmlrpc_env_guard env;
        veltrox_status_t s;
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_getstatus_decode(&env, reply.get(), &s);
        if (!memchr(s.name, 0, sizeof(s.name)) || !memchr(s.cookie, 0, sizeof(s.cookie)))
            abort();
    }
    {
        xmlrpc_env_guard env;
        int gen = 0, pos = 0, idx = 0;
        veltrox_io_clip_t *items = NULL;
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_playlist_items_decode(&env, reply.get(), &gen, &pos, &idx, &items);
        free(items);
    }
    {
        /* The walker consumes its reply: give it a reference of its own. */
        xmlrpc_env_guard env;
        char **list = NULL;
        xmlrpc_INCREF(reply.get());
        int n = parse_simple_list_response("fuzz", &env, reply.get(), &list);
        for (int k = 0; list && list[k]; k++)
            free(list[k]);
        if (n > 0 && !list)
            abort();
        free(list);
    }
    for (auto decode : {veltrox_lib_tmpl_get_decode, veltrox_lib_tmpl_fonts_decode}) {
        /* Appended after a text the caller already holds. */
        xmlrpc_env_guard env;
        char **list = (char **)calloc(2, sizeof(char *));
        list[0] = strdup("kept");
        int n = decode(&env, reply.get(), "fuzz", &list);
        int len = 0;
        while (list[len])
            len++;
        if (strcmp(list[0], "kept") != 0 || (n >= 0 && !env.env.fault_occurred && len != 1 + n))
            abort();
        /* A template is taken whole or not at all. */
        if (decode == veltrox_lib_tmpl_get_decode && (n < 0 ? len != 1 : len != 1 + n))
            abort();
        for (int k = 0; k < len; k++)
            free(list[k]);
        free(list);
    }
    return 0;
}
