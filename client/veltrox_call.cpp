#include "client/veltrox_private.h"
#include "client/veltrox_pool.h"

#include <locale.h>
#include <xmlrpc-c/client.h>
#include <xmlrpc-c/client_global.h>

/* Folder listings and thumbnails exceed xmlrpc-c's default reply limit. */
#define VELTROX_XML_SIZE_LIMIT (64u * 1024 * 1024)

int veltrox_init(char *app_name, char *app_version)
{
    xmlrpc_env env;

    xmlrpc_env_init(&env);
    xmlrpc_init(&env);
    if (!env.fault_occurred)
        xmlrpc_client_setup_global_const(&env);
    xmlrpc_env_clean(&env);

    xmlrpc_limit_set(XMLRPC_XML_SIZE_LIMIT_ID, VELTROX_XML_SIZE_LIMIT);

    int live = veltrox_pool_create(app_name, app_version, VELTROX_POOL_SIZE);

    /* Numbers travel with a decimal point whatever the operator's locale. */
    setlocale(LC_NUMERIC, "C");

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
    if (*tail) {
        xmlrpc_env_set_fault_formatted(
            envP, XMLRPC_INTERNAL_ERROR,
            "Junk after the argument specifier: '%s'.  There must be exactly one arument.", tail);
        xmlrpc_DECREF(params);
        return NULL;
    }
    return params;
}

xmlrpc_value *xmlrpc_client_callV(xmlrpc_env *envP, const char *serverUrl,
                                  const char *methodName, const char *format, va_list args)
{
    xmlrpc_client *client = NULL;
    int slot = veltrox_pool_take(envP, &client);
    if (slot < 0)
        return NULL;

    xmlrpc_value *result = NULL;
    xmlrpc_value_guard params(build_params(envP, format, args));
    if (params) {
        xmlrpc_server_info *server = xmlrpc_server_info_new(envP, serverUrl);
        if (!envP->fault_occurred) {
            xmlrpc_client_call2(envP, client, server, methodName, params.get(), &result);
            xmlrpc_server_info_free(server);
        }
    }

    veltrox_pool_give(slot);
    return envP->fault_occurred ? NULL : result;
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
    xmlrpc_value_guard reply(xmlrpc_client_callV(envP, url, method, format, args));
    if (envP->fault_occurred) {
        VELTROX_LOG_CALL_FAILED(caller, url, method, envP);
        return NULL;
    }

    xmlrpc_decompose_value(envP, reply.get(), "{s:i,*}", "result", result);
    if (envP->fault_occurred) {
        VELTROX_LOG_STATUS_DECODE_FAILED(caller, method, envP);
        return NULL;
    }

    xmlrpc_value *taken = reply.get();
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
    xmlrpc_env_guard env;
    int result = 0;
    xmlrpc_value_guard reply(call_for_result_v(caller, &env, url, method, &result, format, args));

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
    return veltrox_method_status("veltrox_method_no_arg", url, method, "()");
}
