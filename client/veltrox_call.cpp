/*
 * Every server call runs through this code, once veltrox_init has set up xmlrpc-c's globals, its
 * size limit, the client pool and the numeric locale, and until veltrox_release takes them down. A
 * call goes through call_v, which checks veltrox_mark_refuses, borrows a pooled client and builds
 * the parameters. call_on then writes the call, posts it with the method's reply bound and either
 * matches a kept reply or reads it through the screen and xmlrpc-c. The outcome is noted with
 * veltrox_mark_note and the client is given back. The veltrox_reply_seen_t state belongs to its
 * caller; plain calls pass NULL for it.
 */
#include "client/veltrox_private.h"
#include "client/veltrox_mark.h"
#include "client/veltrox_pool.h"
#include "client/veltrox_reply_screen.h"
#include "client/veltrox_text.h"

#include <locale.h>
#include <stdlib.h>
#include <xmlrpc-c/client.h>
#include <xmlrpc-c/client_global.h>

/* xmlrpc-c's own limit stays above every reply bound, which refuse first. */
#define VELTROX_XML_SIZE_LIMIT (64u * 1024 * 1024)

int veltrox_init(char *app_name, char *app_version)
{
    xmlrpc_env env;

    xmlrpc_env_init(&env);
    // Global client setup runs only when xmlrpc_init succeeded; the env is cleaned either way, so
    // the result reflects the pool alone.
    xmlrpc_init(&env);
    if (!env.fault_occurred)
        xmlrpc_client_setup_global_const(&env);
    xmlrpc_env_clean(&env);

    // 64 MiB stays above every method's reply bound, so the screen in read_reply refuses an
    // oversized reply before xmlrpc-c's own limit could.
    xmlrpc_limit_set(XMLRPC_XML_SIZE_LIMIT_ID, VELTROX_XML_SIZE_LIMIT);

    (void)app_name; /* the servers were always sent xmlrpc-c's own User-Agent */
    (void)app_version;
    int live = veltrox_pool_create(VELTROX_POOL_SIZE);

    /* Numbers travel with a decimal point whatever the operator's locale. */
    setlocale(LC_NUMERIC, "C");

    // A pool of no live clients makes the whole init fail with -12; otherwise the pool size is
    // returned.
    return live ? VELTROX_POOL_SIZE : -12;
}

int veltrox_release(void)
{
    veltrox_pool_destroy();
    xmlrpc_client_teardown_global_const();
    xmlrpc_term();
    return 0;
}

static xmlrpc_value *build_params(xmlrpc_env *envP, const char *format, va_list args)
{
    xmlrpc_env_guard env;
    xmlrpc_value *params = NULL;
    const char *tail = NULL;
    va_list copy;

    if (veltrox_text_params_check(envP, format, args))
        return NULL;
    // xmlrpc_build_value_va consumes the list it gets, so it works on a copy and leaves the
    // caller's args untouched.
    va_copy(copy, args);
    xmlrpc_build_value_va(&env, format, copy, &params, &tail);
    va_end(copy);

    if (env.failed()) {
        xmlrpc_env_set_fault_formatted(
            envP, env.env.fault_code,
            "Invalid RPC arguments.  The format argument must indicate a single array, and the "
            "following arguments must correspond to that format argument.  The failure is: %s",
            env.env.fault_string);
        return NULL;
    }
    // A non-empty tail means the format held more than one value, e.g. "(i)(s)" leaves "(s)"; the
    // value already built is released before the fault.
    if (*tail) {
        xmlrpc_env_set_fault_formatted(
            envP, XMLRPC_INTERNAL_ERROR,
            "Junk after the argument specifier: '%s'.  There must be exactly one arument.", tail);
        xmlrpc_DECREF(params);
        return NULL;
    }
    return params;
}

/* xmlrpc-c's switch for writing each exchange to standard error, which its
 * fault texts point to. */
static void trace_xml(const char *what, const char *xml, size_t len)
{
    // The static is set on the first trace, so setting the variable later in the run changes
    // nothing.
    static const bool on = getenv("XMLRPC_TRACE_XML") != NULL;
    if (on)
        fprintf(stderr, "%s:\n\n%.*s\n\n", what, (int)len, xml);
}

/* The reply's value, or NULL with the fault: a reply the screen refuses,
 * one xmlrpc-c cannot read, or the server's fault, in xmlrpc-c's words. */
static xmlrpc_value *read_reply(xmlrpc_env *envP, const char *xml, size_t len,
                                const veltrox_reply_bounds_t *bounds)
{
    // The response is traced before screening, so a refused reply can still be seen.
    trace_xml("XML-RPC RESPONSE", xml, len);
    if (veltrox_reply_screen(envP, xml, len, bounds) != 0)
        return NULL;

    xmlrpc_env_guard env;
    xmlrpc_value *result = NULL;
    int fault_code = 0;
    const char *fault_string = NULL;
    xmlrpc_parse_response2(&env.env, xml, len, &result, &fault_code, &fault_string);
    if (env.failed()) {
        xmlrpc_env_set_fault_formatted(envP, env.env.fault_code,
                                       "Unable to make sense of XML-RPC response from server.  "
                                       "%s.  Use XMLRPC_TRACE_XML to see for yourself",
                                       env.env.fault_string);
        return NULL;
    }
    // A well-formed fault response keeps the server's own fault code in envP.
    if (fault_string) {
        xmlrpc_env_set_fault_formatted(envP, fault_code, "RPC failed at server.  %s",
                                       fault_string);
        free((void *)fault_string); /* xmlrpc-c allocates it with malloc */
        return NULL;
    }
    return result;
}

void veltrox_reply_seen_forget(veltrox_reply_seen_t *seen)
{
    free(seen->body);
    seen->body = NULL;
    seen->len = 0;
    seen->result = 0;
}

/* Whether the reply is the one kept: then it is not read again. */
static bool seen_same(const veltrox_reply_seen_t *seen, const char *reply, size_t len)
{
    return seen && seen->body && seen->len == len && !memcmp(seen->body, reply, len);
}

/* A reply read without a fault is kept for the next call; else none is. */
static void seen_keep(veltrox_reply_seen_t *seen, const char *reply, size_t len, bool read)
{
    if (!seen)
        return;
    if (!read) {
        veltrox_reply_seen_forget(seen);
        return;
    }
    // A zero-length body still gets a one-byte block, so body stays non-NULL and the empty reply
    // counts as kept. The caller's result is reset to 0 and set again afterwards. If realloc
    // fails, the old block is left, and forget frees it.
    char *body = (char *)realloc(seen->body, len ? len : 1);
    if (!body) {
        veltrox_reply_seen_forget(seen);
        return;
    }
    memcpy(body, reply, len);
    seen->body = body;
    seen->len = len;
    seen->result = 0;
}

/* The exchange on a borrowed client: the call written by xmlrpc-c, sent
 * over the client's kept curl handle, the reply read by xmlrpc-c (unless
 * it is the one `seen` keeps: *f_same then). */
static xmlrpc_value *call_on(xmlrpc_env *envP, veltrox_http_t *http, const char *serverUrl,
                             const char *methodName, xmlrpc_value *params,
                             veltrox_reply_seen_t *seen, int *f_same)
{
    xmlrpc_mem_block call;
    xmlrpc_mem_block_init(envP, &call, 0);
    if (envP->fault_occurred)
        return NULL;
    xmlrpc_value *result = NULL;
    xmlrpc_serialize_call2(envP, &call, methodName, params, xmlrpc_dialect_i8);
    if (!envP->fault_occurred) {
        trace_xml("XML-RPC CALL", (const char *)xmlrpc_mem_block_contents(&call),
                  xmlrpc_mem_block_size(&call));
        const char *reply = NULL;
        size_t reply_len = 0;
        // Bounds are looked up by method name, and the byte limit is set on each call because the
        // curl handle is reused across calls and methods.
        const veltrox_reply_bounds_t *bounds = veltrox_reply_bounds(methodName);
        veltrox_http_set_reply_limit(http, bounds->bytes);
        veltrox_http_post(envP, http, serverUrl, (const char *)xmlrpc_mem_block_contents(&call),
                          xmlrpc_mem_block_size(&call), &reply, &reply_len);
        // Identical bytes leave result NULL with no fault; only *f_same tells this apart from a
        // reply whose value was NULL.
        if (!envP->fault_occurred && seen_same(seen, reply, reply_len)) {
            trace_xml("XML-RPC RESPONSE (the one kept)", reply, reply_len);
            *f_same = 1;
        } else if (!envP->fault_occurred) {
            result = read_reply(envP, reply, reply_len, bounds);
            // A refused or faulted reply drops the kept one. A failed post skips both branches, so
            // the kept reply survives a lost exchange.
            seen_keep(seen, reply, reply_len, !envP->fault_occurred);
        }
    }
    xmlrpc_mem_block_clean(&call);
    return result;
}

static xmlrpc_value *call_v(xmlrpc_env *envP, const char *serverUrl, const char *methodName,
                            veltrox_reply_seen_t *seen, int *f_same, const char *format,
                            va_list args)
{
    int timeout_ms = 0;
    // The mark may refuse the URL before any client is borrowed; otherwise it supplies the timeout
    // for this call.
    if (veltrox_mark_refuses(envP, serverUrl, &timeout_ms))
        return NULL;
    veltrox_http_t *http = NULL;
    int slot = veltrox_pool_take(envP, &http);
    // Returning here is only correct because nothing has been taken yet that needs giving back.
    if (slot < 0)
        return NULL;

    xmlrpc_value *result = NULL;
    xmlrpc_value_guard params(build_params(envP, format, args));
    if (params) {
        veltrox_http_set_timeout(http, timeout_ms);
        result = call_on(envP, http, serverUrl, methodName, params.get(), seen, f_same);
        /* Only a failed exchange is a transport failure; a fault written
         * before the exchange or read from the answer is not. */
        bool lost = envP->fault_occurred && envP->fault_code == XMLRPC_NETWORK_ERROR;
        // A failure code is passed only for XMLRPC_NETWORK_ERROR; any other fault, or success,
        // reports 0 along with envP.
        veltrox_mark_note(serverUrl, lost ? veltrox_http_last_failure(http) : 0, envP);
    }

    // The client goes back to the pool before params is released, since the guard drops params at
    // scope end.
    veltrox_pool_give(slot);
    // The result is NULL whenever envP holds a fault, whichever step set it.
    return envP->fault_occurred ? NULL : result;
}

xmlrpc_value *xmlrpc_client_callV(xmlrpc_env *envP, const char *serverUrl,
                                  const char *methodName, const char *format, va_list args)
{
    return call_v(envP, serverUrl, methodName, NULL, NULL, format, args);
}

xmlrpc_value *veltrox_client_call_seen(xmlrpc_env *envP, const char *serverUrl,
                                       const char *methodName, veltrox_reply_seen_t *seen,
                                       int *f_same, const char *format, ...)
{
    *f_same = 0;
    va_list args;

    va_start(args, format);
    xmlrpc_value *result = call_v(envP, serverUrl, methodName, seen, f_same, format, args);
    va_end(args);
    return result;
}

xmlrpc_value *xmlrpc_client_callX(xmlrpc_env *envP, const char *serverUrl,
                                  const char *methodName, const char *format, ...)
{
    va_list args;

    va_start(args, format);
    xmlrpc_value *result = xmlrpc_client_callV(envP, serverUrl, methodName, format, args);
    va_end(args);
    return result;
}

static xmlrpc_value *call_for_result_v(const char *caller, xmlrpc_env *envP, const char *url,
                                       const char *method, int *result, const char *format,
                                       va_list args)
{
    // The guard drops the reply on each early return below.
    xmlrpc_value_guard reply(xmlrpc_client_callV(envP, url, method, format, args));
    if (envP->fault_occurred) {
        VELTROX_LOG_CALL_FAILED(caller, url, method, envP);
        return NULL;
    }

    // The format demands a struct with an integer "result" member and ignores any other members; a
    // reply of another shape is logged as a decode failure.
    xmlrpc_decompose_value(envP, reply.get(), "{s:i,*}", "result", result);
    if (envP->fault_occurred) {
        VELTROX_LOG_STATUS_DECODE_FAILED(caller, method, envP);
        return NULL;
    }

    xmlrpc_value *taken = reply.get();
    // Clearing the guard hands the reply's reference to the caller.
    reply.value = NULL;
    return taken;
}

xmlrpc_value *veltrox_call_for_result(const char *caller, xmlrpc_env *envP, const char *url,
                                      const char *method, int *result, const char *format, ...)
{
    va_list args;

    va_start(args, format);
    xmlrpc_value *reply = call_for_result_v(caller, envP, url, method, result, format, args);
    va_end(args);
    return reply;
}

static int method_status_v(const char *caller, const char *url, const char *method,
                           const char *format, va_list args)
{
    // The guarded env keeps faults inside this function; callers see only the number.
    xmlrpc_env_guard env;
    int result = 0;
    xmlrpc_value_guard reply(call_for_result_v(caller, &env, url, method, &result, format, args));

    // The server's result, even a negative one, is passed through unchanged; -14 covers both a
    // failed call and an undecodable reply.
    return reply ? result : -14;
}

int veltrox_method_status(const char *caller, const char *url, const char *method,
                          const char *format, ...)
{
    va_list args;

    va_start(args, format);
    int result = method_status_v(caller, url, method, format, args);
    va_end(args);
    return result;
}

int veltrox_method_no_arg(char *url, const char *method)
{
    // "()" sends an empty parameter array.
    return veltrox_method_status("veltrox_method_no_arg", url, method, "()");
}
