/* Every schedule reply decoder on one parsed response. */

#include "client/veltrox_private.h"
#include "fuzz/fuzz_reply.h"

#include <stdlib.h>

template <class T> static void free_records(T **records, int count)
{
    for (int k = 0; k < count; k++)
        free(records[k]);
    free(records);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xmlrpc_value_guard reply(fuzz_reply_parse(data, size));
    if (!reply)
        return 0;

    {
        xmlrpc_env_guard env;
        veltrox_sched_item_t **items = NULL;
        int n = veltrox_sched_item_list_decode(&env, reply.get(), &items);
        if ((n >= 0) != (items != NULL))
            abort(); /* a list is handed out exactly when the result is a count */
        for (int k = 1; k < n; k++)
            if (items[k - 1]->calc > items[k]->calc)
                abort(); /* items come sorted by calc */
        free_records(items, n);
    }
    {
        xmlrpc_env_guard env;
        veltrox_sched_log_t **logs = NULL;
        int n = veltrox_sched_log_list_decode(&env, reply.get(), &logs);
        if ((n >= 0) != (logs != NULL))
            abort();
        free_records(logs, n);
    }
    {
        xmlrpc_env_guard env;
        veltrox_sched_item_t *item = NULL;
        int r = veltrox_sched_item_get_decode(&env, reply.get(), &item);
        if ((r == 0) != (item != NULL))
            abort();
        free(item);
    }
    {
        xmlrpc_env_guard env;
        veltrox_sched_state_t state;
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_sched_state_decode(&env, reply.get(), &state);
    }
    return 0;
}
