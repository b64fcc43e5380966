/*
 * Converts a bus "state" struct to and from the record. A table gives each member's key, kind,
 * byte offset and whether it is required. Parsing walks that table in the record's order, and
 * read_member writes each value through its offset. One xmlrpc environment is shared by every
 * member, so the first fault ends the walk. Building sends all sixteen members in one format
 * string.
 */
#include "events/veltroxbox_bus_state.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "client/strl.h"
#include "client/xmlrpc_guard.h"

namespace {

// Each kind selects a decompose format: i4 "i", i8 "I", text "s", and er an array of i8.
enum class member_kind { i4, i8, text, er };

struct member_desc {
    const char *name;
    member_kind kind;
    size_t offset;
    bool required;
};

// The field name doubles as the struct key, and offsetof gives read_member the byte position to
// write.
#define MEMBER(name, kind, required)                                                          \
    { #name, member_kind::kind, offsetof(veltroxbox_bus_state_t, name), required }

/* In the record's order, so a failed decode leaves the members before the
 * failing one filled. */
const member_desc members[] = {
    MEMBER(f_running, i4, true),
    MEMBER(amend, i8, true),
    MEMBER(count, i8, true),
    MEMBER(time, text, true),
    MEMBER(er, er, true),
    MEMBER(curr_remain, text, true),
    MEMBER(ply_remain, text, true),
    MEMBER(lib_queued_count, i4, true),
    MEMBER(lib_absent_count, i4, true),
    MEMBER(lib_present_count, i4, true),
    MEMBER(ply_stat_flag_range, i4, true),
    MEMBER(ply_stat_flag_subclip, i4, true),
    MEMBER(absent_remain, text, false),
    MEMBER(last_playlist, text, false),
    MEMBER(type_C_remain, text, false),
    MEMBER(type_L_remain, text, false),
};

#undef MEMBER

// Reads at most VELTROXBOX_BUS_STATE_ER_LAST items. Entries beyond a shorter array keep what the
// caller put there. An item that is not an i8 leaves its fault in envP for the caller.
void read_er(xmlrpc_env *envP, xmlrpc_value *state, const char *name, int64_t *er)
{
    xmlrpc_value_guard array;
    xmlrpc_decompose_value(envP, state, "{s:A,*}", name, array.out());
    if (envP->fault_occurred) {
        array.value = NULL; /* a failed decompose hands nothing over */
        return;
    }
    int size = xmlrpc_array_size(envP, array.get());
    for (int k = 0; !envP->fault_occurred && k < size && k < VELTROXBOX_BUS_STATE_ER_LAST; k++) {
        xmlrpc_value_guard item;
        xmlrpc_array_read_item(envP, array.get(), k, item.out());
        if (envP->fault_occurred) {
            item.value = NULL;
            return;
        }
        xmlrpc_int64 v = 0;
        xmlrpc_read_i8(envP, item.get(), &v);
        if (!envP->fault_occurred)
            er[k] = v;
    }
}

void read_member(xmlrpc_env *envP, xmlrpc_value *state, const member_desc &m, char *base)
{
    void *field = base + m.offset;

    switch (m.kind) {
    case member_kind::i4: {
        int v = 0;
        xmlrpc_decompose_value(envP, state, "{s:i,*}", m.name, &v);
        if (!envP->fault_occurred)
            *(int *)field = v;
        break;
    }
    case member_kind::i8: {
        xmlrpc_int64 v = 0;
        xmlrpc_decompose_value(envP, state, "{s:I,*}", m.name, &v);
        if (!envP->fault_occurred)
            *(int64_t *)field = v;
        break;
    }
    case member_kind::text: {
        const char *v = NULL;
        xmlrpc_decompose_value(envP, state, "{s:s,*}", m.name, &v);
        if (!envP->fault_occurred) {
            /* Every text member is at least 32 bytes wide. */
            strlcpy((char *)field, v, VELTROXBOX_BUS_STATE_TEXT_MAX + 1);
            free((void *)v);
        }
        break;
    }
    case member_kind::er:
        read_er(envP, state, m.name, (int64_t *)field);
        break;
    }
}

// An absent key leaves v NULL. A found value carries a reference, which is released here because
// only presence matters.
bool present(xmlrpc_env *envP, xmlrpc_value *state, const char *name)
{
    xmlrpc_value *v = NULL;
    xmlrpc_struct_find_value(envP, state, name, &v);
    if (!v)
        return false;
    xmlrpc_DECREF(v);
    return true;
}

} // namespace

int veltroxbox_bus_state_parse(const char *caller, xmlrpc_value *state,
                               veltroxbox_bus_state_t *s)
{
    if (!state || !s)
        return -22;

    xmlrpc_env_guard env;
    // er is zeroed first because read_er fills only as many entries as the reply's array has; a
    // two-item array leaves entries 2 to 4 at 0.
    memset(s->er, 0, sizeof(s->er));
    for (const member_desc &m : members) {
        // A fault raised by the presence check skips this branch and is reported below as a decode
        // failure.
        if (!m.required && !present(&env, state, m.name) && !env.failed()) {
            *((char *)s + m.offset) = 0; /* absent: empty, not what an earlier reply said */
            continue;
        }
        if (!env.failed())
            read_member(&env, state, m, (char *)s);
        // The walk stops at the first failing member, so the members before it stay decoded and
        // the rest keep their old values.
        if (env.failed()) {
            fprintf(stderr, "%s/veltroxbox_bus_state_parse: decompose value failed: %s (%d) [%s:%d]\n",
                    caller, env.env.fault_string, env.env.fault_code, __FILE__, __LINE__);
            return -14;
        }
    }
    return 0;
}

// The length is bounded by the member's width, so a member without a terminator is never read past
// its end.
template <size_t N> static std::string text_of(const char (&member)[N])
{
    return std::string(member, strnlen(member, N));
}

xmlrpc_value *veltroxbox_state2xmlrpc(xmlrpc_env *envP, const veltroxbox_bus_state_t *s)
{
    if (!s) {
        xmlrpc_faultf(envP, "veltroxbox_state2xmlrpc: no state");
        return NULL;
    }
    const int64_t *er = s->er;
    // The format's keys and the argument list must stay in the same order and count; er goes out
    // as a five-element array.
    return xmlrpc_build_value(
        envP,
        "{s:i,s:I,s:I,s:s,s:(IIIII),s:s,s:s,s:i,s:i,s:i,s:i,s:i,s:s,s:s,s:s,s:s}",
        "f_running", s->f_running,
        "amend", (xmlrpc_int64)s->amend,
        "count", (xmlrpc_int64)s->count,
        "time", text_of(s->time).c_str(),
        "er", (xmlrpc_int64)er[0], (xmlrpc_int64)er[1], (xmlrpc_int64)er[2],
        (xmlrpc_int64)er[3], (xmlrpc_int64)er[4],
        "curr_remain", text_of(s->curr_remain).c_str(),
        "ply_remain", text_of(s->ply_remain).c_str(),
        "lib_queued_count", s->lib_queued_count,
        "lib_absent_count", s->lib_absent_count,
        "lib_present_count", s->lib_present_count,
        "ply_stat_flag_range", s->ply_stat_flag_range,
        "ply_stat_flag_subclip", s->ply_stat_flag_subclip,
        "absent_remain", text_of(s->absent_remain).c_str(),
        "last_playlist", text_of(s->last_playlist).c_str(),
        "type_C_remain", text_of(s->type_C_remain).c_str(),
        "type_L_remain", text_of(s->type_L_remain).c_str());
}
