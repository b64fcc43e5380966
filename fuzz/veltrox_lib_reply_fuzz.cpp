/* Any reply value through every reader of the library server's replies.
 * Whatever the reply, each must hand out whole records or nothing, and free
 * all it made.
 *
 * The bytes build the value directly rather than as XML: xmlrpc-c's own XML
 * parser crashes on some malformed numbers (an <i8> with trailing junk), and
 * that is not ours to fuzz. Struct members are named from the replies' own
 * member names, so the readers' paths are reached quickly. */

#include "client/veltrox_lib_reply.h"
#include "client/xmlrpc_guard.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_lib_search_reply("fuzz", "Search", &env, reply, dst);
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
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_lib_list_overlays_reply(&env, reply, &tree);
        veltrox_lib_list_overlays_free(&tree);
    }
    {
        env_scope env;
        veltrox_lib_subclip_t **subs = nullptr;
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_lib_list_subclips_reply(&env, reply, nullptr, &subs);
        veltrox_lib_list_subclips_free(&subs);
    }
    {
        env_scope env;
        veltrox_lib_state_t *state = nullptr;
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_lib_state_reply(&env, reply, &state);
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
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_basename_item_reply(&env, reply, abs, local, &shm);
        xmlrpc_env_clean(&env.env);
        xmlrpc_env_init(&env.env);
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_lib_basename_overlay_reply(&env, reply, overlay);
        xmlrpc_env_clean(&env.env);
        xmlrpc_env_init(&env.env);
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltrox_lib_register_cue_reply(&env, reply, &cnt, &date);
    }
}

} // namespace

namespace {

const char *const member_names[] = {
    "result", "list", "name", "path", "size", "item", "thumb", "png", "mark_in", "duration",
    "title", "amend_idx", "total_items", "free_space", "total_space", "used_space", "amend_list",
    "value", "object", "cache_shm_id", "cue_cnt", "cue_date", "st_ino", "st_size", "st_mtime",
    "st_ctime", "st_atime", "format_name", "duration_v", "duration_a", "nb_frames", "nb_streams",
    "width", "height", "display_aspect_ratio", "sample_aspect_ratio", "r_frame_rate",
    "sample_fmt", "sample_rate", "channels", "timecode", "subclips",
};

struct reader {
    const uint8_t *p;
    size_t left;

    bool more() const { return left > 0; }
    uint8_t byte()
    {
        if (!left)
            return 0;
        left--;
        return *p++;
    }
    int64_t number()
    {
        int64_t v = 0;
        for (int k = 0; k < 8; k++)
            v = (v << 8) | byte();
        return v;
    }
    std::string text()
    {
        size_t n = byte() % 64;
        std::string s;
        while (n-- && left)
            s += (char)byte();
        return s;
    }
};

xmlrpc_value *build_any(xmlrpc_env *envP, reader &r, int depth);

/* One value from the bytes; NULL with a fault when xmlrpc-c refuses it
 * (what a refused constructor returns is not a value). */
xmlrpc_value *build(xmlrpc_env *envP, reader &r, int depth)
{
    xmlrpc_value *v = build_any(envP, r, depth);
    return envP->fault_occurred ? nullptr : v;
}

xmlrpc_value *build_any(xmlrpc_env *envP, reader &r, int depth)
{
    switch (depth > 4 ? r.byte() % 6 : r.byte() % 8) {
    case 0: return xmlrpc_int_new(envP, (int)r.number());
    case 1: return xmlrpc_i8_new(envP, r.number());
    case 2: return xmlrpc_string_new_lp(envP, 0, "");
    case 3: {
        std::string s = r.text();
        return xmlrpc_string_new_lp(envP, s.size(), s.c_str());
    }
    case 4: {
        std::string s = r.text();
        return xmlrpc_base64_new(envP, s.size(), (const unsigned char *)s.data());
    }
    case 5: return xmlrpc_double_new(envP, (double)r.number() / 1000.0);
    case 6: {
        xmlrpc_value *array = xmlrpc_array_new(envP);
        if (envP->fault_occurred)
            return nullptr;
        xmlrpc_value_guard owner(array);
        for (int n = r.byte() % 8; n > 0 && !envP->fault_occurred && r.more(); n--) {
            xmlrpc_value_guard item(build(envP, r, depth + 1));
            if (item)
                xmlrpc_array_append_item(envP, array, item.get());
        }
        owner.value = nullptr;
        if (envP->fault_occurred)
            xmlrpc_DECREF(array);
        return array;
    }
    default: {
        xmlrpc_value *strukt = xmlrpc_struct_new(envP);
        if (envP->fault_occurred)
            return nullptr;
        xmlrpc_value_guard owner(strukt);
        for (int n = r.byte() % 24; n > 0 && !envP->fault_occurred && r.more(); n--) {
            const char *key = member_names[r.byte() % (sizeof(member_names) / sizeof(*member_names))];
            xmlrpc_value_guard member(build(envP, r, depth + 1));
            if (member)
                xmlrpc_struct_set_value(envP, strukt, key, member.get());
        }
        owner.value = nullptr;
        if (envP->fault_occurred)
            xmlrpc_DECREF(strukt);
        return strukt;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xmlrpc_env_guard env;
    reader r{data, size};
    xmlrpc_value_guard reply(build(&env, r, 0));
    if (env.failed() || !reply)
        return 0;
    run_all(reply.get());
    return 0;
}
