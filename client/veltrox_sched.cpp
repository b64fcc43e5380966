/*
 * Wraps the scheduler's XML-RPC methods and decodes their replies into heap records and caller
 * structs. List replies pass through sched_list_decode: "result" and "list" are read through
 * veltrox_reply_list, each element goes through the item or log decomposer into a record_array,
 * and the caller gets that array only when every element succeeded. Item lists are then sorted by
 * calc. Status-only methods go through veltrox_method_status, and the other methods make one call
 * and hand the reply to their decoder. The seen variant of the item list returns a stored result
 * without decoding when the call reports the reply as the same.
 */
#include "client/veltrox_private.h"

#include <stdlib.h>

#include <memory>

namespace {

/* Strings taken out of a reply belong to us only after a decompose that
 * succeeded; from then on this frees them on every path. */
using heap_text = std::unique_ptr<char, decltype(&free)>;

// Used as own(x).get() inside one full expression: the temporary lives until strlcpy_utf8 returns
// and then frees the string.
heap_text own(char *s) { return heap_text(s, free); }

/* Member `name` of the struct, if present: NULL when absent (not a fault). */
xmlrpc_value *optional_member(xmlrpc_value *xstruct, const char *name)
{
    // A local env keeps the fault of a missing member from reaching the caller's env.
    xmlrpc_env_guard env;
    xmlrpc_value *member = NULL;

    xmlrpc_struct_find_value(&env, xstruct, name, &member);
    return env.failed() ? NULL : member;
}

/* Optional members are taken one by one, so one that is missing or of the
 * wrong type leaves its field empty without costing the others theirs. A
 * missing one is normal; a wrong type gets its line. */
void optional_int(const char *func, xmlrpc_value *xitem, const char *name, int *field)
{
    xmlrpc_value_guard member(optional_member(xitem, name));
    if (!member)
        return;
    xmlrpc_env_guard env;
    int v = 0;
    // The value is read into a local so the field keeps its earlier value when the member has the
    // wrong type.
    xmlrpc_read_int(&env, member.get(), &v);
    if (env.failed())
        VELTROX_LOG_ITEM_DECODE_FAILED(func, &env.env);
    else
        *field = v;
}

void optional_text(const char *func, xmlrpc_value *xitem, const char *name, char *field,
                   size_t size)
{
    xmlrpc_value_guard member(optional_member(xitem, name));
    if (!member)
        return;
    xmlrpc_env_guard env;
    const char *v = NULL;
    xmlrpc_read_string(&env, member.get(), &v);
    if (env.failed()) {
        VELTROX_LOG_ITEM_DECODE_FAILED(func, &env.env);
        return;
    }
    // The string is copied into the fixed field, then the copy that was read is freed.
    strlcpy_utf8(field, v, size);
    free((void *)v);
}

/* A growing array of heap records that is handed out whole or freed whole. */
template <class T> struct record_array {
    // The destructor frees the first `count` records and the array. release() hands both out and
    // empties the object, so the destructor then frees nothing. Any early return from a decoder
    // therefore frees the records taken so far.
    T **items = NULL;
    int count = 0;

    ~record_array()
    {
        for (int k = 0; k < count; k++)
            free(items[k]);
        free(items);
    }
    /* Room for `cnt` records (at least one pointer, so an empty list is an
     * array too). */
    bool reserve(int cnt)
    {
        // count stays 0 until records are stored, so the destructor never frees an unset pointer.
        items = (T **)calloc(cnt > 0 ? (size_t)cnt : 1, sizeof(T *));
        return items != NULL;
    }
    T **release()
    {
        T **out = items;
        items = NULL;
        count = 0;
        return out;
    }
};

} // namespace

/* The item decoder: the required members in one step (any missing one fails
 * the item), then the optional ones. */
static int veltrox_sched_item_decompose(xmlrpc_env *envP, xmlrpc_value *xitem,
                                        veltrox_sched_item_t **pi)
{
    static const char func[] = "veltrox_sched_item_decompose";

    *pi = NULL;
    // Zeroed, so any optional member that is absent leaves its field 0 or empty.
    veltrox_sched_item_t *item = (veltrox_sched_item_t *)calloc(1, sizeof(*item));
    if (!item) {
        xmlrpc_faultf(envP, "out of memory");
        return -12;
    }

    char *path = NULL, *title = NULL, *mode = NULL, *enc = NULL;
    xmlrpc_decompose_value(
        envP, xitem, "{s:i,s:i,s:i,s:i,s:s,s:s,s:I,s:I,s:I,s:I,s:I,s:I,s:I,s:s,s:s,*}",
        "duration", &item->duration, "tc", &item->tc, "id", &item->id, "enabled", &item->enabled,
        "path", &path, "title", &title, "min", &item->min, "hour", &item->hour, "day", &item->day,
        "weekday", &item->weekday, "month", &item->month, "year", &item->year, "calc",
        &item->calc, "mode", &mode, "enc", &enc);
    if (envP->fault_occurred) {
        VELTROX_LOG_ITEM_DECODE_FAILED(func, envP);
        free(item);
        return -14;
    }
    strlcpy_utf8(item->path, own(path).get(), sizeof(item->path));
    strlcpy_utf8(item->title, own(title).get(), sizeof(item->title));
    strlcpy_utf8(item->mode, own(mode).get(), sizeof(item->mode));
    strlcpy_utf8(item->enc, own(enc).get(), sizeof(item->enc));

    optional_int(func, xitem, "start_time", &item->start_time);
    optional_text(func, xitem, "transfer", item->transfer, sizeof(item->transfer));
    optional_text(func, xitem, "prefix", item->prefix, sizeof(item->prefix));

    *pi = item;
    return 0;
}

static int veltrox_sched_log_decompose(xmlrpc_env *envP, xmlrpc_value *xitem,
                                       veltrox_sched_log_t **pl)
{
    *pl = NULL;
    veltrox_sched_log_t *log = (veltrox_sched_log_t *)calloc(1, sizeof(*log));
    if (!log) {
        xmlrpc_faultf(envP, "out of memory");
        return -12;
    }

    char *origin = NULL, *mode = NULL, *enc = NULL, *transfer = NULL, *prefix = NULL;
    // Unlike the item decoder, every member here is required, start_time, transfer and prefix
    // included.
    xmlrpc_decompose_value(envP, xitem, "{s:i,s:i,s:i,s:s,s:I,s:I,s:s,s:s,s:i,s:s,s:s,*}",
                           "duration", &log->duration, "tc", &log->tc, "status", &log->status,
                           "origin", &origin, "start", &log->start, "calc", &log->calc, "mode",
                           &mode, "enc", &enc, "start_time", &log->start_time, "transfer",
                           &transfer, "prefix", &prefix);
    if (envP->fault_occurred) {
        VELTROX_LOG_ITEM_DECODE_FAILED("veltrox_sched_log_decompose", envP);
        free(log);
        return -14;
    }
    strlcpy_utf8(log->origin, own(origin).get(), sizeof(log->origin));
    strlcpy_utf8(log->mode, own(mode).get(), sizeof(log->mode));
    strlcpy_utf8(log->enc, own(enc).get(), sizeof(log->enc));
    strlcpy_utf8(log->transfer, own(transfer).get(), sizeof(log->transfer));
    strlcpy_utf8(log->prefix, own(prefix).get(), sizeof(log->prefix));

    *pl = log;
    return 0;
}

/* Steps shared by the item and log lists: "result", then every element of
 * "list" through `decompose`; the first failure frees everything. */
template <class T>
static int sched_list_decode(const char *func, const char *method, xmlrpc_env *envP,
                             xmlrpc_value *reply, T ***pitems,
                             int (*decompose)(xmlrpc_env *, xmlrpc_value *, T **))
{
    *pitems = NULL;

    xmlrpc_value_guard list;
    int cnt = 0;
    // A negative result (the server's own or -14) is returned before anything is allocated.
    int result = veltrox_reply_list(func, method, envP, reply, &list, &cnt);
    if (result < 0)
        return result;

    record_array<T> records;
    // A failed reserve returns -12 without setting a fault in envP.
    if (!records.reserve(cnt))
        return -12;
    for (int k = 0; k < cnt; k++) {
        xmlrpc_value_guard element;
        xmlrpc_array_read_item(envP, list.get(), k, element.out());
        if (envP->fault_occurred) {
            // Cleared after a fault so the guard has nothing to release.
            element.value = NULL;
            VELTROX_LOG_READ_ITEM_FAILED(func, envP);
            return -14;
        }
        T *record = NULL;
        int r = decompose(envP, element.get(), &record);
        // r is -12 or -14, with a fault left in envP. The records taken so far are freed when
        // `records` goes out of scope.
        if (r)
            return r;
        records.items[records.count++] = record;
    }

    // The count is read before release(), which zeroes it. A non-negative server result gives way
    // to the number of records.
    int count = records.count;
    *pitems = records.release();
    return count;
}

/* Selection sort by `calc`: the smallest of the rest, the first of equals,
 * is swapped into each place in turn. */
static void sched_items_sort(veltrox_sched_item_t **items, int count)
{
    // For example, calc values [5, 2, 2] become [2, 5, 2] after the first pass (the first 2 is
    // taken) and [2, 2, 5] after the second.
    for (int pos = 0; pos < count; pos++) {
        int min = pos;
        for (int k = pos + 1; k < count; k++)
            if (items[k]->calc < items[min]->calc)
                min = k;
        veltrox_sched_item_t *t = items[pos];
        items[pos] = items[min];
        items[min] = t;
    }
}

int veltrox_sched_item_list_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                   veltrox_sched_item_t ***pitems)
{
    int count = sched_list_decode("veltrox_sched_item_list", "VeltroxSched.SchedListItems", envP,
                                  reply, pitems, veltrox_sched_item_decompose);
    // Only a non-empty list is sorted; negative results and empty lists are returned as they are.
    if (count > 0)
        sched_items_sort(*pitems, count);
    return count;
}

int veltrox_sched_log_list_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                  veltrox_sched_log_t ***pitems)
{
    // Log lists are returned in reply order, with no sort.
    return sched_list_decode("veltrox_sched_log_list", "VeltroxSched.SchedListLogs", envP, reply,
                             pitems, veltrox_sched_log_decompose);
}

int veltrox_sched_item_get_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                  veltrox_sched_item_t **i)
{
    static const char func[] = "veltrox_sched_item_get";

    *i = NULL;
    int result = 0;
    // A nonzero result, positive or negative, is returned at once, with *i left NULL and "item"
    // not read.
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (!envP->fault_occurred && result)
        return result;

    xmlrpc_value_guard xitem;
    // A reply without "result" skips this step and fails below as -14.
    if (!envP->fault_occurred)
        xmlrpc_decompose_value(envP, reply, "{s:S,*}", "item", xitem.out());
    if (envP->fault_occurred) {
        xitem.value = NULL;
        fprintf(stderr, "%s: decompose value failed: %s (%d)\n", func, envP->fault_string,
                envP->fault_code);
        return -14;
    }
    // Returns 0, or -12 or -14 when the item cannot be decoded.
    return veltrox_sched_item_decompose(envP, xitem.get(), i);
}

int veltrox_sched_state_decode(xmlrpc_env *envP, xmlrpc_value *reply, veltrox_sched_state_t *s)
{
    static const char func[] = "veltrox_sched_get_state";

    // Zeroed so every field the reply does not fill reads as 0 or empty.
    memset(s, 0, sizeof(*s));
    int result = 0;
    xmlrpc_value_guard state;
    xmlrpc_decompose_value(envP, reply, "{s:i,s:S,*}", "result", &result, "state", state.out());
    if (envP->fault_occurred) {
        state.value = NULL;
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }
    s->r = result;

    char *now = NULL, *first = NULL, *second = NULL;
    // A nonzero result selects the rec fields and a zero result the idle fields. `first` carries
    // s_start or s_next, whichever branch ran.
    if (result) {
        xmlrpc_decompose_value(envP, state.get(), "{s:i,s:i,s:s,s:I,s:s,s:I,s:s,s:I,*}",
                               "status", &s->rec.status, "duration", &s->rec.duration, "s_now",
                               &now, "t_now", &s->t_now, "s_start", &first, "t_start",
                               &s->rec.t_start, "s_end", &second, "t_end", &s->rec.t_end);
    } else {
        xmlrpc_decompose_value(envP, state.get(), "{s:s,s:I,s:s,s:I,*}", "s_now", &now, "t_now",
                               &s->t_now, "s_next", &first, "t_next", &s->idle.t_next);
    }
    // The strings become ours only after a decompose that succeeded, so this path frees none of
    // them.
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }
    strlcpy_utf8(s->s_now, own(now).get(), sizeof(s->s_now));
    if (result) {
        strlcpy_utf8(s->rec.s_start, own(first).get(), sizeof(s->rec.s_start));
        strlcpy_utf8(s->rec.s_end, own(second).get(), sizeof(s->rec.s_end));
    } else {
        strlcpy_utf8(s->idle.s_next, own(first).get(), sizeof(s->idle.s_next));
    }
    // The server's result is returned as it is, after it was also stored in s->r.
    return result;
}

int veltrox_sched_item_add(char *url, veltrox_sched_item_t *i)
{
    // The date fields are cast to xmlrpc_int64 because the "I" format reads a 64-bit vararg; a
    // narrower argument would be read wrongly. The arguments follow the format's order, not the
    // struct's.
    return veltrox_method_status(
        __func__, url, "VeltroxSched.SchedAddItem", "(IIIIIIiiissssiss)", (xmlrpc_int64)i->min,
        (xmlrpc_int64)i->hour, (xmlrpc_int64)i->day, (xmlrpc_int64)i->weekday,
        (xmlrpc_int64)i->month, (xmlrpc_int64)i->year, i->enabled, i->duration, i->tc, i->title,
        i->path, i->mode, i->enc, i->start_time, i->transfer, i->prefix);
}

int veltrox_sched_item_del(char *url, int id)
{
    return veltrox_method_status(__func__, url, "VeltroxSched.SchedDeleteItem", "(i)", id);
}

int veltrox_sched_item_enable(char *url, int id, int e)
{
    return veltrox_method_status(__func__, url, "VeltroxSched.SchedEnableItem", "(ii)", id, e);
}

int veltrox_sched_expand_curr(char *url, int f)
{
    return veltrox_method_status(__func__, url, "VeltroxSched.SchedExpandCurr", "(i)", f);
}

/* One call whose reply goes to `decode`; a failed call gives -14 with its
 * line. */
template <class Out>
static int sched_call(const char *func, char *url, const char *method,
                      int (*decode)(xmlrpc_env *, xmlrpc_value *, Out), Out out)
{
    // The decoder gets the same env, which is still clean because the call succeeded.
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "()"));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED(func, url, method, &env.env);
        return -14;
    }
    return decode(&env, reply.get(), out);
}

int veltrox_sched_item_get(char *url, int id, veltrox_sched_item_t **i)
{
    static const char method[] = "VeltroxSched.SchedGetItem";

    *i = NULL;
    xmlrpc_env_guard env;
    // Unlike the others, this failure line names the id, not the url and method.
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(i)", id));
    if (env.failed()) {
        fprintf(stderr, "%s: xmlrpc_client_callX(%d) failed: %s (%d)\n", __func__, id,
                env.env.fault_string, env.env.fault_code);
        return -14;
    }
    return veltrox_sched_item_get_decode(&env, reply.get(), i);
}

int veltrox_sched_item_list(char *url, veltrox_sched_item_t ***pitems)
{
    *pitems = NULL;
    // *pitems is cleared first because a failed call returns before the decoder sets it.
    return sched_call(__func__, url, "VeltroxSched.SchedListItems",
                      veltrox_sched_item_list_decode, pitems);
}

int veltrox_sched_item_list_seen(char *url, veltrox_reply_seen_t *seen,
                                 veltrox_sched_item_t ***pitems, int *f_same)
{
    static const char method[] = "VeltroxSched.SchedListItems";

    *pitems = NULL;
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(veltrox_client_call_seen(&env, url, method, seen, f_same, "()"));
    // f_same is tested before the fault, so a reply reported as the same returns the stored result
    // even though nothing is decoded.
    if (*f_same)
        return seen->result;
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED(__func__, url, method, &env.env);
        return -14;
    }
    // The decoded count becomes seen->result, which a later reply reported as the same returns
    // without decoding.
    int r = veltrox_sched_item_list_decode(&env, reply.get(), pitems);
    /* Only a reply that gave a plan is known again by its bytes. */
    if (r < 0)
        veltrox_reply_seen_forget(seen);
    else
        seen->result = r;
    return r;
}

int veltrox_sched_log_list(char *url, veltrox_sched_log_t ***pitems)
{
    *pitems = NULL;
    return sched_call(__func__, url, "VeltroxSched.SchedListLogs", veltrox_sched_log_list_decode,
                      pitems);
}

int veltrox_sched_get_state(char *url, veltrox_sched_state_t *s)
{
    // Zeroed here because a failed call returns -14 before the decoder's own memset runs.
    memset(s, 0, sizeof(*s));
    return sched_call(__func__, url, "VeltroxSched.SchedGetState", veltrox_sched_state_decode, s);
}
