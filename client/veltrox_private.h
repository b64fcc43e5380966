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
    fprintf(stderr, "%s: %s return %d (%s)\n", func, method, r, veltrox_strerror(r))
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
[[nodiscard]] xmlrpc_value *veltrox_call_for_result(const char *caller, xmlrpc_env *envP,
                                                    const char *url, const char *method,
                                                    int *result, const char *format, ...);

/* The method skeleton for status-only methods: one call with the given
 * parameters, the reply read for "result" alone. `caller` names the
 * reporting function in the failure lines. */
[[nodiscard]] int veltrox_method_status(const char *caller, const char *url, const char *method,
                                        const char *format, ...);
[[nodiscard]] int veltrox_method_no_arg(char *url, const char *method);

/* Called for each element of a reply array; reports a failure by leaving a
 * fault in envP (its int result is ignored). `i` is the number of elements
 * taken so far, `cnt` the array's size. */
typedef int (*parse_custom_list_item_cb)(xmlrpc_env *envP, xmlrpc_value *xitem, void *cookie,
                                         int i, int cnt);

/* Walks the array member `list_name` of the reply (or the reply itself when
 * NULL). Returns the number of elements taken, or -14. After the first
 * faulted element the rest are skipped; the fault stays in envP. */
[[nodiscard]] int parse_custom_list(const char *caller_func_name, xmlrpc_env *envP,
                                    xmlrpc_value *resultP, const char *list_name,
                                    parse_custom_list_item_cb proc, void *cookie);

/* Reads {"result": int, "list": [[string], ...]} into a NULL-terminated heap
 * array of heap strings. Consumes the reply. Returns the number of strings,
 * a negative server result, -12 or -14. */
[[nodiscard]] int parse_simple_list_response(const char *parent, xmlrpc_env *envP,
                                             xmlrpc_value *resultP, char ***plist);

/* A NULL-terminated heap list of heap strings that reply walkers append to.
 * The walker's own index counts only the reply's elements, so the place to
 * write is kept here, behind whatever the caller's list already held. */
struct veltrox_list_tail {
    char ***plist;
    int len;
};

/* Starts the caller's list when *plist is NULL; 0 or -12. */
int veltrox_list_open(char ***plist, veltrox_list_tail *tail);
/* Appends `text`, which the list owns from then on; a failure frees it and
 * leaves a fault that ends the walk. */
void veltrox_list_append(xmlrpc_env *envP, veltrox_list_tail *tail, char *text);

/* Reply decoders, apart from their calls so that any reply can be fed to
 * them. Each reads a reply it does not consume, with a clean envP, and
 * returns what its server function returns. */
[[nodiscard]] int veltrox_getstatus_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                           veltrox_status_t *s);
[[nodiscard]] int veltrox_playlist_items_decode(xmlrpc_env *envP, xmlrpc_value *reply, int *p_gen,
                                                int *p_pos, int *p_idx,
                                                veltrox_io_clip_t **p_items);
/* `method` names the call in the lines. */
[[nodiscard]] int veltrox_lib_tmpl_get_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                              const char *method, char ***plist);
[[nodiscard]] int veltrox_lib_tmpl_fonts_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                const char *method, char ***plist);
[[nodiscard]] int veltrox_io_settings_get_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                 veltrox_io_settings_t *s);
[[nodiscard]] int veltrox_io_settings_get_modes_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                       veltrox_io_mode_t ***pitems);
[[nodiscard]] int veltrox_sched_item_list_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                 veltrox_sched_item_t ***pitems);
[[nodiscard]] int veltrox_sched_log_list_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                veltrox_sched_log_t ***pitems);
[[nodiscard]] int veltrox_sched_item_get_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                veltrox_sched_item_t **i);
[[nodiscard]] int veltrox_sched_state_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                             veltrox_sched_state_t *s);
[[nodiscard]] int veltrox_filetransfer_targets_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                      int limit,
                                                      veltrox_filetransfer_target_t *trg);
[[nodiscard]] int veltrox_filetransfer_requests_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                       int limit,
                                                       veltrox_filetransfer_request_t *req);
[[nodiscard]] int veltrox_filetransfer_request_get_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                          veltrox_filetransfer_request_t *req);
[[nodiscard]] int veltrox_filetransfer_list_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                   char ***plist);
[[nodiscard]] int veltrox_filetranscoder_requests_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                                         int limit,
                                                         veltrox_filetranscoder_request_t *req);

[[nodiscard]] int veltrox_msg(char *hostport, char *msg);

/* The "result" and "list" members of a list reply: the server's result (0 or
 * more) with the array in *list and its size in *count; otherwise the
 * failure with its line (-14, or the server's negative result). */
[[nodiscard]] int veltrox_reply_list(const char *func, const char *method, xmlrpc_env *envP,
                                     xmlrpc_value *reply, xmlrpc_value_guard *list, int *count);

#endif
