/*
 * Wraps the media library's "VeltroxLib" XML-RPC methods, plus the channel's
 * "VeltroxIO.LibBasenameItem". Each function makes one xmlrpc_client_callX and, on success, hands
 * the reply to a *_reply decoder declared in veltrox_lib_reply.h; a failed call returns -14. List
 * and state functions set their output pointer to nullptr before calling, so the -14 path leaves
 * it null. Methods that return only a status go through veltrox_method_status or the local
 * name_status. Log lines name the C function, the URL and either the method or the object.
 */
#include "client/veltrox_lib_reply.h"
#include "client/veltrox_private.h"

namespace {

// Maps NULL to "" so an optional text is sent empty instead of NULL.
const char *or_empty(const char *s) { return s ? s : ""; }

/* The status-only methods that write lines of their own: the call with the
 * object's name, then "result". */
int name_status(const char *func, const char *url, const char *method, const char *name)
{
    xmlrpc_env_guard env;
    // The failure line names the URL and the object name, not the method.
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(s)", name));
    if (env.failed()) {
        fprintf(stderr, "%s: xmlrpc_client_callX(%s,%s) failed: %s (%d)\n", func, url, name,
                env.env.fault_string, env.env.fault_code);
        return -14;
    }
    int result = 0;
    // Only "result" is taken; other reply members are ignored, and a reply without "result" gives
    // -14.
    xmlrpc_decompose_value(&env, reply.get(), "{s:i,*}", "result", &result);
    if (env.failed()) {
        fprintf(stderr, "%s: decompose value failed: %s (%d)\n", func, env.env.fault_string,
                env.env.fault_code);
        return -14;
    }
    // The server's result is returned as it is, negative values included.
    return result;
}

} // namespace

int veltrox_lib_list_dirs(char *url, char *path, veltrox_lib_dir_t ***pdirs)
{
    static const char method[] = "VeltroxLib.LibListDirs";
    *pdirs = nullptr;

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(s)", path));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_list_dirs", url, method, &env.env);
        return -14;
    }
    // The requested path is passed on to the decoder together with the reply.
    return veltrox_lib_list_dirs_reply(&env, reply.get(), path, pdirs);
}

int veltrox_lib_list_items2(char *url, char *path, veltrox_lib_item_t ***pitems, int offset,
                            int limit)
{
    static const char method[] = "VeltroxLib.LibListItems";
    *pitems = nullptr;

    xmlrpc_env_guard env;
    // The short "(s)" form is used only when offset and limit are both -1. For example, offset 0
    // with limit -1 sends "(sii)" with the -1 included.
    xmlrpc_value_guard reply(
        offset == -1 && limit == -1
            ? xmlrpc_client_callX(&env, url, method, "(s)", path)
            : xmlrpc_client_callX(&env, url, method, "(sii)", path, offset, limit));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_list_items2", url, method, &env.env);
        return -14;
    }
    return veltrox_lib_list_items_reply(&env, reply.get(), path, pitems);
}

int veltrox_lib_list_items(char *url, char *path, veltrox_lib_item_t ***pitems)
{
    // Passing -1, -1 makes this the one-parameter "(s)" request.
    return veltrox_lib_list_items2(url, path, pitems, -1, -1);
}

// The length check uses sizeof on (*pitem)->full, which is not evaluated at run time, so pitem is
// not dereferenced. A name that fills the whole field, leaving no room for its terminator, is
// refused with -36 before any request goes out.
int veltrox_lib_meta_item(char *url, char *object, veltrox_lib_item_t **pitem)
{
    /* Its record could hold only a cut name, which names another object. */
    if (strlen(object) >= sizeof((*pitem)->full)) {
        fprintf(stderr, "veltrox_lib_meta_item: object name too long (%zu bytes)\n",
                strlen(object));
        return -36;
    }
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, "VeltroxLib.LibMetaItem", "(s)", object));
    if (env.failed()) {
        fprintf(stderr, "veltrox_lib_meta_item: xmlrpc_client_callX(%s,%s) failed: %s (%d)\n", url,
                object, env.env.fault_string, env.env.fault_code);
        return -14;
    }
    return veltrox_lib_meta_item_reply(&env, reply.get(), object, pitem);
}

int veltrox_lib_search_item(char *url, int start_idx, char *start_item, char *keyword, char *dst)
{
    static const char method[] = "VeltroxLib.LibSearchItem";
    // dst is emptied first, so it reads as "" after a failed call.
    dst[0] = 0;

    xmlrpc_env_guard env;
    // A NULL start_item is sent as ""; keyword is sent as given.
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(iss)", start_idx,
                                                 or_empty(start_item), keyword));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_search_item", url, method, &env.env);
        return -14;
    }
    return veltrox_lib_search_reply("veltrox_lib_search_item", method, &env, reply.get(), dst);
}

int veltrox_lib_search_item_dur_range(char *url, int start_idx, char *start_item, double dur_a,
                                      double dur_b, char *dst)
{
    static const char method[] = "VeltroxLib.LibSearchItemDurRange";
    dst[0] = 0;

    xmlrpc_env_guard env;
    // Same shape as the keyword search, with the two duration bounds sent as doubles.
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(isdd)", start_idx,
                                                 or_empty(start_item), dur_a, dur_b));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_search_item_dur_range", url, method, &env.env);
        return -14;
    }
    return veltrox_lib_search_reply("veltrox_lib_search_item_dur_range", method, &env,
                                    reply.get(), dst);
}

int veltrox_lib_thumb_item(char *url, char *src, char *scale_type, int scale_width,
                           int scale_height, void **pdata, int *pdata_size)
{
    static const char method[] = "VeltroxLib.LibThumbItem";

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(ssii)", src, scale_type,
                                                 scale_width, scale_height));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_thumb_item", url, method, &env.env);
        return -14;
    }
    // Differs from the overlay thumbnail only in the method and the third argument passed to the
    // decoder: "thumb" here, "png" there.
    return veltrox_lib_thumb_reply("veltrox_lib_thumb_item", method, "thumb", &env, reply.get(),
                                   pdata, pdata_size);
}

int veltrox_lib_thumb_overlay(char *url, char *src, void **pdata, int *pdata_size)
{
    static const char method[] = "VeltroxLib.LibThumbOverlay";

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(s)", src));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_thumb_overlay", url, method, &env.env);
        return -14;
    }
    return veltrox_lib_thumb_reply("veltrox_lib_thumb_overlay", method, "png", &env, reply.get(),
                                   pdata, pdata_size);
}

int veltrox_lib_list_overlays(char *url, veltrox_lib_overlay_t ***pitems)
{
    static const char method[] = "VeltroxLib.LibListOverlays";
    *pitems = nullptr;

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "()"));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_list_overlays", url, method, &env.env);
        return -14;
    }
    return veltrox_lib_list_overlays_reply(&env, reply.get(), pitems);
}

int veltrox_lib_list_subclips(char *url, char *path, veltrox_lib_subclip_t ***pitems,
                              veltrox_lib_item_t *parent)
{
    static const char method[] = "VeltroxLib.LibListSubclips";
    *pitems = nullptr;

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(s)", path));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_list_subclips", url, method, &env.env);
        return -14;
    }
    // The decoder receives the parent item rather than the path.
    return veltrox_lib_list_subclips_reply(&env, reply.get(), parent, pitems);
}

int veltrox_lib_delete_subclip(char *url, char *path, int idx)
{
    // Only a status comes back; veltrox_method_status handles the call, the logging and "result".
    return veltrox_method_status("veltrox_lib_delete_subclip", url, "VeltroxLib.LibDeleteSubclip",
                                 "(si)", path, idx);
}

int veltrox_lib_register_subclip(char *url, char *path, int mark_in, int duration, char *title)
{
    return veltrox_method_status("veltrox_lib_register_subclip", url,
                                 "VeltroxLib.LibRegisterSubclip", "(siis)", path, mark_in,
                                 duration, title);
}

int veltrox_lib_state(char *url, int amend_list_limit, veltrox_lib_state_t **p_state)
{
    // With no buffer, a call failure is logged instead of being written into one.
    return veltrox_lib_state_quiet(url, amend_list_limit, p_state, nullptr, 0);
}

int veltrox_lib_state_quiet(char *url, int amend_list_limit, veltrox_lib_state_t **p_state,
                            char *why, size_t why_size)
{
    static const char method[] = "VeltroxLib.LibState";
    *p_state = nullptr;

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(i)", amend_list_limit));
    if (env.failed()) {
        // With a buffer of nonzero size, only the call-failure text goes into it, truncated by
        // snprintf to why_size; with no buffer it goes to the log.
        if (why && why_size)
            snprintf(why, why_size, "%s: xmlrpc_client_callX(%s, %s) failed: %s (%d)",
                     "veltrox_lib_state", url, method, env.env.fault_string, env.env.fault_code);
        else
            VELTROX_LOG_CALL_FAILED("veltrox_lib_state", url, method, &env.env);
        return -14;
    }
    // Decoding is left to veltrox_lib_state_reply, whatever buffer was passed.
    return veltrox_lib_state_reply(&env, reply.get(), p_state);
}

int veltrox_lib_disk_usage(char *url, veltrox_lib_state_t **p_state)
{
    static const char method[] = "VeltroxLib.LibDiskUsage";

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "()"));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED("veltrox_lib_disk_usage", url, method, &env.env);
        return -14;
    }
    return veltrox_lib_disk_usage_reply(&env, reply.get(), p_state);
}

int veltrox_lib_register_item(char *url, char *name)
{
    // The four name-only methods differ only in method name and log prefix.
    return name_status("veltrox_lib_register_item", url, "VeltroxLib.LibRegisterItem", name);
}

int veltrox_lib_delete_item(char *url, char *name)
{
    return name_status("veltrox_lib_delete_item", url, "VeltroxLib.LibDeleteItem", name);
}

int veltrox_lib_delete_dir(char *url, char *name)
{
    return name_status("veltrox_lib_delete_dir", url, "VeltroxLib.LibDeleteDir", name);
}

int veltrox_lib_create_dir(char *url, char *name)
{
    return name_status("veltrox_lib_create_dir", url, "VeltroxLib.LibCreateDir", name);
}

int veltrox_lib_rename_item(char *url, char *src, char *dst)
{
    // Two texts, source then destination, through the shared status helper.
    return veltrox_method_status("veltrox_lib_rename_item", url, "VeltroxLib.LibRenameItem",
                                 "(ss)", src, dst);
}

int veltrox_lib_basename_overlay(char *url, char *name, char *filename)
{
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(
        xmlrpc_client_callX(&env, url, "VeltroxLib.LibBasenameOverlay", "(s)", name));
    if (env.failed()) {
        fprintf(stderr, "veltrox_lib_basename_overlay: xmlrpc_client_callX(%s,%s) failed: %s (%d)\n",
                url, name, env.env.fault_string, env.env.fault_code);
        return -14;
    }
    // filename is filled only by the reply decoder.
    return veltrox_lib_basename_overlay_reply(&env, reply.get(), filename);
}

/* One body for the library's and the channel's method of the same name. */
static int veltrox_basename_item(char *url, const char *method, char *object, char *ext,
                                 char *filename_abs, char *filename_local, int *cache_shm_id)
{
    // Set to -1 before the call, so -1 is what remains when the call fails.
    if (cache_shm_id)
        *cache_shm_id = -1;

    xmlrpc_env_guard env;
    // A NULL or empty ext drops the second parameter, sending "(s)".
    xmlrpc_value_guard reply(ext && *ext
                                 ? xmlrpc_client_callX(&env, url, method, "(ss)", object, ext)
                                 : xmlrpc_client_callX(&env, url, method, "(s)", object));
    if (env.failed()) {
        fprintf(stderr, "veltrox_basename_item: xmlrpc_client_callX(%s, %s, %s) failed: %s (%d)\n",
                url, object, or_empty(ext), env.env.fault_string, env.env.fault_code);
        return -14;
    }
    return veltrox_basename_item_reply(&env, reply.get(), filename_abs, filename_local,
                                       cache_shm_id);
}

int veltrox_lib_basename_item(char *url, char *object, char *ext, char *filename_abs,
                              char *filename_local, int *cache_shm_id)
{
    return veltrox_basename_item(url, "VeltroxLib.LibBasenameItem", object, ext, filename_abs,
                                 filename_local, cache_shm_id);
}

int veltrox_io_basename_item(char *url, char *object, char *filename_abs, char *filename_local,
                             int *cache_shm_id)
{
    // The channel variant always passes NULL ext, so it always sends the one-parameter form.
    return veltrox_basename_item(url, "VeltroxIO.LibBasenameItem", object, NULL, filename_abs,
                                 filename_local, cache_shm_id);
}

int veltrox_lib_register_cue(char *url, char *path, int f_ignore, int64_t *cnt, int64_t *date)
{
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(
        xmlrpc_client_callX(&env, url, "VeltroxLib.LibRegisterCue", "(si)", path, f_ignore));
    if (env.failed()) {
        // This failure line also records f_ignore beside the URL and path.
        fprintf(stderr, "%s: xmlrpc_client_callX(%s,%s,%d) failed: %s (%d)\n",
                "veltrox_lib_register_cue", url, path, f_ignore, env.env.fault_string,
                env.env.fault_code);
        return -14;
    }
    return veltrox_lib_register_cue_reply(&env, reply.get(), cnt, date);
}
