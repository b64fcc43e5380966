/* The automation server's lists: playlists, flagged events, library. All or
 * nothing: on a failure no partial list reaches the caller. */

#include "events/veltroxbox.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "client/strl.h"
#include "client/xmlrpc_guard.h"
#include "events/veltroxbox_reply.h"

static void decode_failed(const char *caller, xmlrpc_env *envP)
{
    fprintf(stderr, "%s: xmlrpc_decompose_value failed: %s (%d)\n", caller, envP->fault_string,
            envP->fault_code);
}

/* Playlist names */

static int take_name(const char *caller, xmlrpc_value *item, void *cookie, int, int)
{
    // Each item is a one-string array. The decoded string is a heap copy whose ownership passes
    // into the vector.
    auto *names = static_cast<std::vector<char *> *>(cookie);
    xmlrpc_env_guard env;
    const char *name = NULL;

    xmlrpc_decompose_value(&env, item, "(s)", &name);
    if (env.failed()) {
        decode_failed(caller, &env.env);
        return -14;
    }
    names->push_back((char *)name);
    return 0;
}

int veltroxbox_list_playlists(char *url, int bus_idx, char ***plist, veltroxbox_bus_state_t *s)
{
    if (!url || !plist || !s)
        return -22;
    *plist = NULL;

    int result = 0;
    xmlrpc_value_guard reply(veltroxbox_call(__func__, url, "VeltroxBox.ListPlaylists", &result,
                                             "(i)", bus_idx));
    if (!reply)
        return result;
    // A state that does not decode writes its line; the result stands.
    (void)veltroxbox_reply_state(__func__, reply.get(), s);

    std::vector<char *> names;
    int r = veltroxbox_reply_list(__func__, reply.get(), "list", take_name, &names);
    // The array is built only after the whole walk succeeds, with one NULL slot more as a
    // terminator. On a failed walk or allocation, every name taken so far is freed, so no partial
    // list escapes. Three names give a four-slot array and a return of 3.
    char **list = r < 0 ? NULL : (char **)calloc(names.size() + 1, sizeof(char *));
    if (!list) {
        for (char *name : names)
            free(name);
        return r < 0 ? r : -12;
    }
    for (size_t k = 0; k < names.size(); k++)
        list[k] = names[k];
    *plist = list;
    return (int)names.size();
}

/* Flagged events */

namespace {

// block is allocated on the first item, once the list length is known, and stays NULL for an empty
// list.
struct flagged_walk {
    veltroxbox_event_t *block;
};

/* An optional member, when it is there. */
void optional_text(xmlrpc_env *envP, xmlrpc_value *item, const char *name, char *dst, size_t size)
{
    xmlrpc_value *v = NULL;
    // A fault from an earlier step turns each later optional read into a no-op, so one check after
    // all of them covers the lot.
    if (envP->fault_occurred)
        return;
    xmlrpc_struct_find_value(envP, item, name, &v);
    if (!v)
        return;
    // Only the member's presence is wanted here, so the found reference is dropped at once; the
    // decompose then reads the member again.
    xmlrpc_DECREF(v);
    const char *text = NULL;
    xmlrpc_decompose_value(envP, item, "{s:s,*}", name, &text);
    if (!envP->fault_occurred) {
        strlcpy(dst, text, size);
        free((void *)text);
    }
}

// The same pattern for a 64-bit integer; dst keeps its prior value when the member is absent.
void optional_i8(xmlrpc_env *envP, xmlrpc_value *item, const char *name, int64_t *dst)
{
    xmlrpc_value *v = NULL;
    if (envP->fault_occurred)
        return;
    xmlrpc_struct_find_value(envP, item, name, &v);
    if (!v)
        return;
    xmlrpc_DECREF(v);
    xmlrpc_int64 n = 0;
    xmlrpc_decompose_value(envP, item, "{s:I,*}", name, &n);
    if (!envP->fault_occurred)
        *dst = n;
}

// Fills record k of a block sized from the list length on the first call, so the records stay in
// list order. Media id, start time and start are required; comment (stored into title), sys_id and
// flags are optional. Strings are cut to the member sizes, and their decoded copies are freed.
int take_flagged(const char *caller, xmlrpc_value *item, void *cookie, int k, int size)
{
    auto *w = static_cast<flagged_walk *>(cookie);
    if (!w->block) {
        /* One zeroed record more than the list holds ends it. */
        w->block = (veltroxbox_event_t *)calloc((size_t)size + 1, sizeof(veltroxbox_event_t));
        if (!w->block)
            return -12;
    }

    xmlrpc_env_guard env;
    const char *media_id = NULL, *start_time = NULL;
    xmlrpc_int64 start = 0;
    xmlrpc_decompose_value(&env, item, "{s:s,s:s,s:I,*}", "media_id", &media_id, "start_time",
                           &start_time, "start", &start);
    if (env.failed()) {
        decode_failed(caller, &env.env);
        return -14;
    }
    // k ranges over 0 to size-1, so record size stays zeroed as the terminator.
    veltroxbox_event_t *e = &w->block[k];
    strlcpy(e->media_id, media_id, sizeof(e->media_id));
    strlcpy(e->start_time, start_time, sizeof(e->start_time));
    e->start = start;
    free((void *)media_id);
    free((void *)start_time);

    optional_text(&env, item, "comment", e->title, sizeof(e->title));
    optional_i8(&env, item, "sys_id", &e->sys_id);
    optional_i8(&env, item, "flags", &e->flags);
    if (env.failed()) {
        decode_failed(caller, &env.env);
        return -14;
    }
    return 0;
}

} // namespace

int veltroxbox_errorflag_list(char *url, int bus_idx, int error_flag, veltroxbox_event_t **plist,
                              veltroxbox_bus_state_t *s)
{
    if (!url || !plist || !s)
        return -22;
    *plist = NULL;

    int result = 0;
    xmlrpc_value_guard reply(veltroxbox_call(__func__, url, "VeltroxBox.ErrorFlagList", &result,
                                             "(ii)", bus_idx, error_flag));
    if (!reply)
        return result;
    // A state that does not decode writes its line; the result stands.
    (void)veltroxbox_reply_state(__func__, reply.get(), s);

    flagged_walk w = {NULL};
    int r = veltroxbox_reply_list(__func__, reply.get(), "list", take_flagged, &w);
    // An empty list still gets one zeroed record, so a successful call always hands back a
    // terminated block.
    if (r >= 0 && !w.block)
        w.block = (veltroxbox_event_t *)calloc(1, sizeof(veltroxbox_event_t));
    // On a failed walk the partly filled block is freed and *plist stays NULL. A successful call
    // returns the item count.
    if (r < 0 || !w.block) {
        free(w.block);
        return r < 0 ? r : -12;
    }
    *plist = w.block;
    return r;
}

int veltroxbox_absent_list(char *url, int bus_idx, veltroxbox_event_t **plist,
                           veltroxbox_bus_state_t *s)
{
    // 128 is the flag word's absent-media bit.
    return veltroxbox_errorflag_list(url, bus_idx, 128, plist, s);
}

/* Library list */

static int take_lib_item(const char *caller, xmlrpc_value *item, void *cookie, int, int)
{
    // Each item becomes a heap node appended to bl before its strings and ref are set. If the
    // allocation or the append fails, the node and both decoded strings are freed.
    auto *bl = static_cast<veltroxbox_bus_lib_list_t *>(cookie);
    xmlrpc_env_guard env;
    const char *origin = NULL, *object = NULL;
    int ref = 0;

    xmlrpc_decompose_value(&env, item, "{s:s,s:s,s:i,*}", "origin", &origin, "object", &object,
                           "ref", &ref);
    if (env.failed()) {
        decode_failed(caller, &env.env);
        return -14;
    }
    auto *n = (veltroxbox_bus_lib_item_t *)calloc(1, sizeof(veltroxbox_bus_lib_item_t));
    if (!n || veltroxbox_bus_lib_append(bl, n) < 0) {
        free(n);
        free((void *)origin);
        free((void *)object);
        return -12;
    }
    n->origin = (char *)origin;
    n->object = (char *)object;
    n->ref = ref;
    return 0;
}

int veltroxbox_lib_list(char *url, int bus_idx, int target, veltroxbox_bus_lib_list_t *bl,
                        veltroxbox_bus_state_t *s)
{
    if (!url || !bl || !s)
        return -22;
    // bl is initialised before the call, so every return leaves it a valid list. A failed walk
    // releases the items already appended, which keeps the all-or-nothing rule.
    veltroxbox_bus_lib_init(bl);

    int result = 0;
    xmlrpc_value_guard reply(veltroxbox_call(__func__, url, "VeltroxBox.LibList", &result,
                                             "(ii)", bus_idx, target));
    if (!reply)
        return result;
    // A state that does not decode writes its line; the result stands.
    (void)veltroxbox_reply_state(__func__, reply.get(), s);

    int r = veltroxbox_reply_list(__func__, reply.get(), "list", take_lib_item, bl);
    if (r < 0)
        veltroxbox_bus_lib_release(bl);
    return r;
}
