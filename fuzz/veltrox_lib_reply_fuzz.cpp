/* Any methodResponse document through every reader of the library server's
 * replies. Whatever the reply, each must hand out whole records or nothing,
 * and free all it made. */

#include "client/veltrox_lib_reply.h"
#include "client/xmlrpc_guard.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <class Rec> void free_records(Rec **recs, int n)
{
    for (int k = 0; k < n; k++)
        free(recs[k]);
    free(recs);
}

/* Each reader gets a clean environment, as after a call. */
using env_scope = xmlrpc_env_guard;

void run_all(xmlrpc_value *reply)
{
    {
        env_scope env;
        veltrox_lib_dir_t **dirs = nullptr;
        int n = veltrox_lib_list_dirs_reply(&env, reply, "/x", &dirs);
        if (n >= 0)
            free_records(dirs, n);
    }
    {
        env_scope env;
        veltrox_lib_item_t **items = nullptr;
        int n = veltrox_lib_list_items_reply(&env, reply, "/x/", &items);
        if (n >= 0)
            free_records(items, n);
    }
    {
        env_scope env;
        veltrox_lib_item_t *item = nullptr;
        if (veltrox_lib_meta_item_reply(&env, reply, "/x/y", &item) == 0)
            free(item);
    }
    {
        env_scope env;
        char dst[260];
        veltrox_lib_search_reply("fuzz", "Search", &env, reply, dst);
    }
    {
        env_scope env;
        void *data = nullptr;
        int size = 0;
        if (veltrox_lib_thumb_reply("fuzz", "Thumb", "thumb", &env, reply, &data, &size) >= 0)
            free(data);
    }
    {
        env_scope env;
        veltrox_lib_overlay_t **tree = nullptr;
        veltrox_lib_list_overlays_reply(&env, reply, &tree);
        veltrox_lib_list_overlays_free(&tree);
    }
    {
        env_scope env;
        veltrox_lib_subclip_t **subs = nullptr;
        veltrox_lib_list_subclips_reply(&env, reply, nullptr, &subs);
        veltrox_lib_list_subclips_free(&subs);
    }
    {
        env_scope env;
        veltrox_lib_state_t *state = nullptr;
        veltrox_lib_state_reply(&env, reply, &state);
        free(state);
    }
    {
        env_scope env;
        veltrox_lib_state_t *state = nullptr;
        if (veltrox_lib_disk_usage_reply(&env, reply, &state) != -14)
            free(state);
    }
    {
        env_scope env;
        char abs[260], local[260], overlay[260];
        int shm = 0;
        int64_t cnt = 0, date = 0;
        veltrox_basename_item_reply(&env, reply, abs, local, &shm);
        xmlrpc_env_clean(&env.env);
        xmlrpc_env_init(&env.env);
        veltrox_lib_basename_overlay_reply(&env, reply, overlay);
        xmlrpc_env_clean(&env.env);
        xmlrpc_env_init(&env.env);
        veltrox_lib_register_cue_reply(&env, reply, &cnt, &date);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xmlrpc_env_guard env;
    xmlrpc_value *reply = nullptr;
    int fault_code = 0;
    const char *fault_string = nullptr;

    xmlrpc_parse_response2(&env, (const char *)data, size, &reply, &fault_code, &fault_string);
    if (env.failed())
        return 0;
    if (fault_string) {
        free((void *)fault_string);
        return 0;
    }
    run_all(reply);
    xmlrpc_DECREF(reply);
    return 0;
}
