/*
 * Wraps the XML-RPC calls to the automation server and the decoding their replies share.
 * veltroxbox_call_v makes the call and reads the reply's result member. It hands the reply over
 * only when that result is not negative. veltroxbox_reply_state, veltroxbox_reply_list and
 * veltroxbox_event_reply_parse then decode the reply's state, a named array walked item by item
 * through a callback, or an event text sent either plain or compressed. Failures are logged on
 * standard error with the caller's name and turned into negative codes, -14 for transport and
 * decode faults.
 */
#include "events/veltroxbox_reply.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>

#include "client/veltrox.h"
#include "client/xmlrpc_guard.h"
#include "events/veltroxbox_text.h"

static const char std_response[] = "parser_std_response";

// *result is always written: -14 for a transport or decode fault, else the server's result. The
// reply is returned, and the caller then owns its reference, only when that result is not
// negative. A negative result logs its error text, and the guard frees the reply.
xmlrpc_value *veltroxbox_call_v(const char *caller, const char *url, const char *method,
                                int *result, const char *format, va_list args)
{
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callV(&env, url, method, format, args));
    if (env.failed()) {
        fprintf(stderr, "%s/%s: xmlrpc_client_callX(%s, %s) failed: %s (%d)\n", caller,
                std_response, url, method, env.env.fault_string, env.env.fault_code);
        *result = -14;
        return NULL;
    }

    int r = 0;
    xmlrpc_decompose_value(&env, reply.get(), "{s:i,*}", "result", &r);
    if (env.failed()) {
        fprintf(stderr, "%s/%s: decompose value failed: %s (%d) [%s:%d]\n", caller, std_response,
                env.env.fault_string, env.env.fault_code, __FILE__, __LINE__);
        *result = -14;
        return NULL;
    }
    *result = r;
    if (r < 0) {
        fprintf(stderr, "%s/%s: %s return %d (%s)\n", caller, std_response, method, r,
                veltrox_strerror(r));
        return NULL;
    }
    // Clearing the guard's value stops it from releasing the reply that the caller now owns.
    xmlrpc_value *taken = reply.get();
    reply.value = NULL;
    return taken;
}

int parser_std_response(const char *caller, const char *url, const char *method,
                        veltroxbox_bus_state_t *s, const char *format, ...)
{
    int result = 0;
    va_list args;

    va_start(args, format);
    // args is consumed by this single call before va_end, and it is not reused afterwards.
    xmlrpc_value_guard reply(veltroxbox_call_v(caller, url, method, &result, format, args));
    va_end(args);

    // The reply is wanted only for its state here; the guard frees it on return.
    if (reply) {
        // A state that does not decode writes its line; the result stands.
        (void)veltroxbox_reply_state(caller, reply.get(), s);
    }
    return result;
}

int veltroxbox_reply_state(const char *caller, xmlrpc_value *reply, veltroxbox_bus_state_t *s)
{
    xmlrpc_env_guard env;
    xmlrpc_value_guard state;

    // The guard holds the state value the decompose hands back and releases it once the state is
    // parsed.
    xmlrpc_decompose_value(&env, reply, "{s:S,*}", "state", state.out());
    if (env.failed()) {
        state.value = NULL; /* a failed decompose hands nothing over */
        fprintf(stderr, "%s: decompose value failed: %s (%d) [%s:%d]\n", caller,
                env.env.fault_string, env.env.fault_code, __FILE__, __LINE__);
        return -14;
    }
    return veltroxbox_bus_state_parse(caller, state.get(), s);
}

/* Whether the struct has the member; false for a value that is no struct. */
static bool has_member(xmlrpc_value *reply, const char *name)
{
    xmlrpc_env_guard env;
    xmlrpc_value *v = NULL;

    // v stays NULL when the member is not found, and the function then reports it as absent.
    xmlrpc_struct_find_value(&env, reply, name, &v);
    if (!v)
        return false;
    xmlrpc_DECREF(v);
    return true;
}

/* The event text of the reply into buf (VELTROXBOX_TEXT_SIZE bytes) or, for
 * a plain text, a heap copy in *plain. Returns 0, -22 or -14 as the parse. */
static int reply_text(const char *caller, xmlrpc_value *reply, char *buf, char **plain)
{
    xmlrpc_env_guard env;

    // A plain "event" string takes precedence over "event_c". Its decoded copy goes to *plain, and
    // the caller must free it.
    if (has_member(reply, "event")) {
        xmlrpc_decompose_value(&env, reply, "{s:s,*}", "event", plain);
        if (env.failed()) {
            *plain = NULL;
            fprintf(stderr, "%s: decompose value failed: %s (%d) [%s:%d]\n", caller,
                    env.env.fault_string, env.env.fault_code, __FILE__, __LINE__);
            return -22;
        }
        return 0;
    }
    if (!has_member(reply, "event_c")) {
        fprintf(stderr, "%s: neither \"event\" nor \"event_c\" in the reply\n", caller);
        return -14;
    }

    const unsigned char *data = NULL;
    size_t len = 0;
    // "6" decodes a base64 member into a heap byte copy, which is freed once it has been inflated.
    xmlrpc_decompose_value(&env, reply, "{s:6,*}", "event_c", &data, &len);
    if (env.failed()) {
        fprintf(stderr, "%s: decompose value failed: %s (%d) [%s:%d]\n", caller,
                env.env.fault_string, env.env.fault_code, __FILE__, __LINE__);
        return -22;
    }
    // buf holds VELTROXBOX_TEXT_SIZE bytes; a negative count means the data did not inflate into
    // it.
    int n = veltroxbox_text_inflate(data, len, buf, VELTROXBOX_TEXT_SIZE);
    free((void *)data);
    if (n < 0) {
        fprintf(stderr, "%s: \"event_c\" is no compressed event text\n", caller);
        return -22;
    }
    return 0;
}

int veltroxbox_event_reply_parse(const char *caller, xmlrpc_value *reply, veltroxbox_event_t **pe,
                                 veltroxbox_bus_state_t *s)
{
    if (!reply || !pe || !s)
        return -22;

    // The text buffer lives on the heap, and unique_ptr frees it on every return path.
    std::unique_ptr<char[]> buf(new (std::nothrow) char[VELTROXBOX_TEXT_SIZE]);
    if (!buf)
        return -12;
    char *plain = NULL;
    int r = reply_text(caller, reply, buf.get(), &plain);
    if (r < 0)
        return r;

    // Uses the plain text when the reply sent one, else the inflated buffer. No error buffer is
    // passed, so overlong fields are cut rather than refused.
    veltroxbox_event_t *e = veltroxbox_event_create_from_string(plain ? plain : buf.get(), NULL, 0);
    free(plain);
    if (!e) {
        fprintf(stderr, "%s: the event text gives no event\n", caller);
        return -22;
    }

    // A state that does not decode writes its line; the result stands.
    (void)veltroxbox_reply_state(caller, reply, s);
    // These four values come from the state, not from the text, so they reflect s as
    // veltroxbox_reply_state left it.
    e->flags = s->er[VELTROXBOX_BUS_STATE_ER_FLAGS];
    e->sys_id = s->er[VELTROXBOX_BUS_STATE_ER_SYS_ID];
    e->start = s->er[VELTROXBOX_BUS_STATE_ER_START];
    e->amend = s->amend;
    *pe = e;
    return 0;
}

xmlrpc_value *veltroxbox_call(const char *caller, const char *url, const char *method,
                              int *result, const char *format, ...)
{
    va_list args;

    va_start(args, format);
    xmlrpc_value *reply = veltroxbox_call_v(caller, url, method, result, format, args);
    va_end(args);
    return reply;
}

// Builds one 64-bit integer per index. The loop stops at the first fault, and NULL is then
// returned while the guard frees the partial array. A cnt of 0 gives an empty array.
xmlrpc_value *veltroxbox_index_list(xmlrpc_env *envP, int cnt, const int64_t *ns)
{
    xmlrpc_value_guard list(xmlrpc_made(envP, xmlrpc_array_new(envP)));
    for (int k = 0; !envP->fault_occurred && k < cnt; k++) {
        xmlrpc_value_guard item(
            xmlrpc_made(envP, xmlrpc_build_value(envP, "(I)", (xmlrpc_int64)ns[k])));
        if (item)
            xmlrpc_array_append_item(envP, list.get(), item.get());
    }
    if (envP->fault_occurred)
        return NULL;
    xmlrpc_value *taken = list.get();
    list.value = NULL;
    return taken;
}

// Walks the named array, calling proc with each item, its index and the array size. The first
// negative code from proc stops the walk and is returned; items before it have already been
// handled. On success it returns the array size, for example 3 for a three-item list, even when
// proc skipped some items.
int veltroxbox_reply_list(const char *caller, xmlrpc_value *reply, const char *name,
                          veltroxbox_item_cb proc, void *cookie)
{
    xmlrpc_env_guard env;
    xmlrpc_value_guard array;

    xmlrpc_decompose_value(&env, reply, "{s:A,*}", name, array.out());
    if (env.failed()) {
        array.value = NULL; /* a failed decompose hands nothing over */
        fprintf(stderr, "%s: decompose value failed: %s (%d) [%s:%d]\n", caller,
                env.env.fault_string, env.env.fault_code, __FILE__, __LINE__);
        return -14;
    }
    int size = xmlrpc_array_size(&env, array.get());
    if (env.failed()) {
        fprintf(stderr, "%s: xmlrpc_array_size failed: %s (%d)\n", caller, env.env.fault_string,
                env.env.fault_code);
        return -14;
    }
    for (int k = 0; k < size; k++) {
        xmlrpc_value_guard item;
        xmlrpc_array_read_item(&env, array.get(), k, item.out());
        if (env.failed()) {
            // A failed read hands nothing over, so the guard must not release anything.
            item.value = NULL;
            fprintf(stderr, "%s: xmlrpc_array_read_item failed: %s (%d)\n", caller,
                    env.env.fault_string, env.env.fault_code);
            return -14;
        }
        int r = proc(caller, item.get(), cookie, k, size);
        if (r < 0)
            return r;
    }
    return size;
}
