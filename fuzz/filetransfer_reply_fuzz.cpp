/* Every transfer and transcoder reply decoder on one parsed response, into
 * records that end in a guard zone nothing may write. */

#include "client/veltrox_private.h"
#include "fuzz/fuzz_reply.h"

#include <stdlib.h>

#include <memory>

namespace {

const int limit = 3;

/* `limit` records and one more that must stay untouched. */
template <class T> struct guarded {
    std::unique_ptr<T[]> records{new T[limit + 1]};

    guarded() { memset((void *)records.get(), 0xA5, sizeof(T) * (limit + 1)); }
    void check(int written) const
    {
        if (written > limit)
            abort();
        const unsigned char *guard = (const unsigned char *)&records[limit];
        for (size_t k = 0; k < sizeof(T); k++)
            if (guard[k] != 0xA5)
                abort();
    }
};

void free_list(char **list)
{
    for (char **p = list; p && *p; p++)
        free(*p);
    free(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xmlrpc_value_guard reply(fuzz_reply_parse(data, size));
    if (!reply)
        return 0;

    {
        xmlrpc_env_guard env;
        guarded<veltrox_filetransfer_target_t> trg;
        trg.check(veltrox_filetransfer_targets_decode(&env, reply.get(), limit, trg.records.get()));
    }
    {
        xmlrpc_env_guard env;
        guarded<veltrox_filetransfer_request_t> req;
        req.check(veltrox_filetransfer_requests_decode(&env, reply.get(), limit, req.records.get()));
    }
    {
        xmlrpc_env_guard env;
        guarded<veltrox_filetranscoder_request_t> req;
        req.check(
            veltrox_filetranscoder_requests_decode(&env, reply.get(), limit, req.records.get()));
    }
    {
        xmlrpc_env_guard env;
        std::unique_ptr<veltrox_filetransfer_request_t> req(new veltrox_filetransfer_request_t);
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_filetransfer_request_get_decode(&env, reply.get(), req.get());
    }
    {
        /* Appends after a name the caller already holds; the list stays
         * NULL-terminated and keeps it whatever the reply. */
        xmlrpc_env_guard env;
        char **list = (char **)calloc(2, sizeof(char *));
        list[0] = strdup("kept");
        int n = veltrox_filetransfer_list_decode(&env, reply.get(), &list);
        int len = 0;
        while (list[len])
            len++;
        if (strcmp(list[0], "kept") != 0 || (n >= 0 && len != 1 + n))
            abort();
        free_list(list);
    }
    return 0;
}
