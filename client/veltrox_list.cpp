/*
 * Reads arrays out of XML-RPC replies. One walker hands each element to a callback, and another
 * collects a reply's "list" member of strings into a NULL-terminated array. veltrox_list_open and
 * veltrox_list_append grow such an array one string at a time, and open must run first to set the
 * tail. veltrox_reply_list checks a reply's "result" and takes its "list" array with its size.
 * Elements are read through read_item, so after one element faults the environment, every later
 * element is skipped instead of being read.
 */
#include "client/veltrox_private.h"

#include <stdlib.h>

/* Reads element k unless an earlier element already faulted the walk:
 * xmlrpc-c must never be called with a faulted environment, so a faulted
 * walk skips each later element with one read-item line. */
static xmlrpc_value *read_item(const char *caller, const char *walker, xmlrpc_env *envP,
                               xmlrpc_value *array, int k)
{
    xmlrpc_value *item = NULL;

    if (!envP->fault_occurred)
        xmlrpc_array_read_item(envP, array, k, &item);
    if (envP->fault_occurred) {
        fprintf(stderr, "%s/%s: xmlrpc_array_read_item failed: %s (%d)\n", caller, walker,
                envP->fault_string, envP->fault_code);
        return NULL;
    }
    return item;
}

// Returns how many elements proc took without faulting envP, and leaves envP faulted if any did.
// Example: with 5 elements and proc faulting on the third, the third logs here, the fourth and
// fifth log in read_item, and 2 is returned.
int parse_custom_list(const char *caller_func_name, xmlrpc_env *envP, xmlrpc_value *resultP,
                      const char *list_name, parse_custom_list_item_cb proc, void *cookie)
{
    static const char walker[] = "parse_custom_list";

    if (envP->fault_occurred) {
        fprintf(stderr, "%s/%s: xmlrpc_client_callX() failed: %s (%d)\n", caller_func_name, walker,
                envP->fault_string, envP->fault_code);
        return -14;
    }

    xmlrpc_value_guard member;
    xmlrpc_value *array = resultP;
    // With no list_name, the reply itself must be the array. Otherwise its named member must be
    // one, and "*" lets the struct carry other members.
    if (list_name) {
        xmlrpc_decompose_value(envP, resultP, "{s:A,*}", list_name, member.out());
        if (envP->fault_occurred) {
            fprintf(stderr, "%s/%s: decompose value failed: %s (%d) [%s:%d]\n", caller_func_name,
                    walker, envP->fault_string, envP->fault_code, __FILE__, __LINE__);
            member.value = NULL; /* a failed decompose hands nothing over */
            return -14;
        }
        array = member.get();
    }

    int cnt = xmlrpc_array_size(envP, array);
    if (envP->fault_occurred) {
        fprintf(stderr, "%s/%s: xmlrpc_array_size failed: %s (%d) [%s:%d]\n", caller_func_name,
                walker, envP->fault_string, envP->fault_code, __FILE__, __LINE__);
        return -14;
    }

    int i = 0;
    for (int k = 0; k < cnt; k++) {
        xmlrpc_value_guard item(read_item(caller_func_name, walker, envP, array, k));
        if (!item)
            continue;
        // i is the element's position among those accepted so far, and cnt is the array's full
        // length, skipped elements included.
        proc(envP, item.get(), cookie, i, cnt);
        if (envP->fault_occurred)
            fprintf(stderr, "%s/%s: xmlrpc_array_read_item failed: %s (%d)\n", caller_func_name,
                    walker, envP->fault_string, envP->fault_code);
        else
            i++;
    }
    return i;
}

// A negative "result" from the server is returned as it stands, before any "list" member is looked
// for.
int parse_simple_list_response(const char *parent, xmlrpc_env *envP, xmlrpc_value *resultP,
                               char ***plist)
{
    static const char walker[] = "parse_simple_list_response";

    *plist = NULL;
    if (envP->fault_occurred) {
        fprintf(stderr, "%s/%s: xmlrpc_client_callX() failed: %s (%d)\n", parent, walker,
                envP->fault_string, envP->fault_code);
        return -14;
    }

    xmlrpc_value_guard reply(resultP);
    int result = 0;
    xmlrpc_decompose_value(envP, resultP, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        fprintf(stderr, "%s/%s: decompose value failed: %s (%d) [%s:%d]\n", parent, walker,
                envP->fault_string, envP->fault_code, __FILE__, __LINE__);
        return -14;
    }
    if (result < 0) {
        fprintf(stderr, "%s/%s: return %d (%s)\n", parent, walker, result, veltrox_strerror(result));
        return result;
    }

    xmlrpc_value_guard list;
    xmlrpc_decompose_value(envP, resultP, "{s:A,*}", "list", list.out());
    if (envP->fault_occurred) {
        list.value = NULL;
        fprintf(stderr, "%s/%s: decompose value failed: %s (%d) [%s:%d]\n", parent, walker,
                envP->fault_string, envP->fault_code, __FILE__, __LINE__);
        return -14;
    }

    int cnt = xmlrpc_array_size(envP, list.get());
    if (envP->fault_occurred) {
        fprintf(stderr, "%s/%s: xmlrpc_array_size failed: %s (%d) [%s:%d]\n", parent, walker,
                envP->fault_string, envP->fault_code, __FILE__, __LINE__);
        return -14;
    }

    // The extra slot keeps the list NULL-terminated, because n never exceeds cnt and calloc zeroes
    // the unused slots. Example: 3 elements with the second faulting gives {first, NULL} and
    // returns 1.
    char **strings = (char **)calloc((size_t)cnt + 1, sizeof(char *));
    // On -12, *plist stays NULL, as it was set at entry.
    if (!strings)
        return -12;
    *plist = strings;

    int n = 0;
    for (int k = 0; k < cnt; k++) {
        xmlrpc_value_guard item(read_item(parent, walker, envP, list.get(), k));
        if (!item)
            continue;
        char *text = NULL;
        // "(s)" requires each element to be an array holding one string, and the decoded string is
        // handed over to the list.
        xmlrpc_decompose_value(envP, item.get(), "(s)", &text);
        if (envP->fault_occurred)
            fprintf(stderr, "%s/%s: xmlrpc_array_read_item failed: %s (%d)\n", parent, walker,
                    envP->fault_string, envP->fault_code);
        else
            strings[n++] = text;
    }
    return n;
}

// A NULL *plist becomes an empty list. An existing list is counted up to its NULL terminator, so
// later appends go after its entries.
int veltrox_list_open(char ***plist, veltrox_list_tail *tail)
{
    if (!*plist) {
        *plist = (char **)calloc(1, sizeof(char *));
        if (!*plist)
            return -12;
    }
    tail->plist = plist;
    tail->len = 0;
    while ((*plist)[tail->len])
        tail->len++;
    return 0;
}

void veltrox_list_append(xmlrpc_env *envP, veltrox_list_tail *tail, char *text)
{
    // len + 2 makes room for the new entry and the terminator: with len 2 the list becomes {a, b,
    // text, NULL}. A NULL text is handled like a failed allocation.
    char **grown = text ? (char **)realloc(*tail->plist, sizeof(char *) * (tail->len + 2)) : NULL;

    // On failure the old list stays as it was, text is freed, and envP is faulted so the caller's
    // walk stops.
    if (!grown) {
        free(text);
        xmlrpc_faultf(envP, "out of memory");
        return;
    }
    grown[tail->len++] = text;
    grown[tail->len] = NULL;
    *tail->plist = grown;
}

// Unlike the parse functions, this does not check envP for a fault left by the call itself. A
// negative result returns before list and *count are set.
int veltrox_reply_list(const char *func, const char *method, xmlrpc_env *envP,
                       xmlrpc_value *reply, xmlrpc_value_guard *list, int *count)
{
    int result = 0;
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }
    if (result < 0) {
        VELTROX_LOG_RETURN(func, method, result);
        return result;
    }

    xmlrpc_decompose_value(envP, reply, "{s:A,*}", "list", list->out());
    if (envP->fault_occurred) {
        list->value = NULL; /* a failed decompose hands nothing over */
        fprintf(stderr, "%s: decompose value failed: %s (%d) [%s:%d]\n", func, envP->fault_string,
                envP->fault_code, __FILE__, __LINE__);
        return -14;
    }
    *count = xmlrpc_array_size(envP, list->get());
    if (envP->fault_occurred) {
        VELTROX_LOG_ARRAY_SIZE_FAILED(func, envP);
        return -14;
    }
    return result;
}
