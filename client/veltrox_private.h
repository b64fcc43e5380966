#ifndef VELTROX_PRIVATE_H
#define VELTROX_PRIVATE_H

/* Shared by the server functions of the client module only. */

#include <stdio.h>
#include <string.h>
#include <xmlrpc-c/base.h>

#include "client/veltrox.h"
#include "client/xmlrpc_guard.h"

/* The diagnostic lines of the server functions, written to standard error. */
#define VELTROX_LOG_CALL_FAILED(func, url, method, envP)                                     \
    fprintf(stderr, "%s: xmlrpc_client_callX(%s, %s) failed: %s (%d)\n", func, url, method,     \
            (envP)->fault_string, (envP)->fault_code)
#define VELTROX_LOG_STATUS_DECODE_FAILED(func, method, envP)                                  \
    fprintf(stderr, "%s: %s, decompose value failed: %s (%d) [%s:%d]\n", func, method,        \
            (envP)->fault_string, (envP)->fault_code, __FILE__, __LINE__)
#define VELTROX_LOG_DECODE_FAILED(func, envP)                                                 \
    fprintf(stderr, "%s: decompose value failed: %s (%d) [%s:%d]\n", func,                    \
            (envP)->fault_string, (envP)->fault_code, __FILE__, __LINE__)
#define VELTROX_LOG_RETURN(func, method, r)                                                   \
    fprintf(stderr, "%s: %s return %d (%s)\n", func, method, r, strerror(-(r)))
#define VELTROX_LOG_ARRAY_SIZE_FAILED(func, envP)                                             \
    fprintf(stderr, "%s: xmlrpc_array_size failed: %s (%d)\n", func, (envP)->fault_string,       \
            (envP)->fault_code)
#define VELTROX_LOG_READ_ITEM_FAILED(func, envP)                                              \
    fprintf(stderr, "%s: xmlrpc_array_read_item failed: %s (%d)\n", func, (envP)->fault_string,  \
            (envP)->fault_code)
#define VELTROX_LOG_ITEM_DECODE_FAILED(func, envP)                                            \
    fprintf(stderr, "%s: xmlrpc_decompose_value failed: %s (%d)\n", func, (envP)->fault_string,  \
            (envP)->fault_code)

/* The first steps of the method skeleton: one call, then "result" taken
 * from the reply, each failure written as its line. Returns the reply for
 * further reading (the caller releases it), or NULL when the call or the
 * "result" failed. */
xmlrpc_value *veltrox_call_for_result(const char *caller, xmlrpc_env *envP, const char *url,
                                      const char *method, int *result, const char *format, ...);

/* The method skeleton for status-only methods: one call with the given
 * parameters, the reply read for "result" alone. `caller` names the
 * reporting function in the failure lines. */
int veltrox_method_status(const char *caller, const char *url, const char *method,
                          const char *format, ...);
int veltrox_method_no_arg(char *url, const char *method);

/* Called for each element of a reply array; reports a failure by leaving a
 * fault in envP (its int result is ignored). `i` is the number of elements
 * taken so far, `cnt` the array's size. */
typedef int (*parse_custom_list_item_cb)(xmlrpc_env *envP, xmlrpc_value *xitem, void *cookie,
                                         int i, int cnt);

/* Walks the array member `list_name` of the reply (or the reply itself when
 * NULL). Returns the number of elements taken, or -14. After the first
 * faulted element the rest are skipped; the fault stays in envP. */
int parse_custom_list(const char *caller_func_name, xmlrpc_env *envP, xmlrpc_value *resultP,
                      const char *list_name, parse_custom_list_item_cb proc, void *cookie);

/* Reads {"result": int, "list": [[string], ...]} into a NULL-terminated heap
 * array of heap strings. Consumes the reply. Returns the number of strings,
 * a negative server result, -12 or -14. */
int parse_simple_list_response(const char *parent, xmlrpc_env *envP, xmlrpc_value *resultP,
                               char ***plist);

int veltrox_msg(char *hostport, char *msg);

#endif
