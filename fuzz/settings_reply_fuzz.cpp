/* The channel settings replies (settings, then modes with their encoders
 * and OSDs), decoded from a response body as the client decodes a server's
 * answer. */

#include "client/veltrox_private.h"
#include "fuzz/fuzz_reply.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xmlrpc_value_guard reply(fuzz_reply_parse(data, size));
    if (!reply)
        return 0;

    {
        xmlrpc_env_guard env;
        veltrox_io_settings_t s;
        memset(&s, 0, sizeof(s));
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_io_settings_get_decode(&env, reply.get(), &s);
        if (!memchr(s.mode, 0, sizeof(s.mode)) || !memchr(s.ver, 0, sizeof(s.ver)))
            abort();
    }
    {
        xmlrpc_env_guard env;
        veltrox_io_mode_t **modes = NULL;
        int n = veltrox_io_settings_get_modes_decode(&env, reply.get(), &modes);
        if ((n >= 0) != (modes != NULL))
            abort();
        for (int k = 0; k < n; k++)
            if (!modes[k] || (modes[k]->osd_cnt > 0 && modes[k]->osd[modes[k]->osd_cnt]))
                abort();
        veltrox_io_settings_free_modes(&modes);
    }
    return 0;
}
