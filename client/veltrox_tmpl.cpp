/*
 * Client calls for the library's graphic templates: listing templates and their variables, reading
 * and storing a template's layers, the name operations, the font lists, and inserting or rendering
 * a template with assets and variables. Reads open the caller's list, call the method and hand the
 * reply to a _decode function that checks "result" and appends each element through a per-element
 * callback; a template read is taken whole or not at all. Layers travel as base64 blocks, while
 * the names and cookie sent with an insert or render are checked as texts before any value is
 * built.
 */
#include "client/veltrox_private.h"
#include "client/veltrox_text.h"
#include "client/veltrox_tmpl_args.h"

#include <stdlib.h>

int veltrox_lib_list_templates(char *url, char ***plist)
{
    xmlrpc_env_guard env;
    // The env and reply go to parse_simple_list_response as they are, with no check of the call
    // here.
    xmlrpc_value *reply = xmlrpc_client_callX(&env, url, "VeltroxLib.LibListTemplates", "()");

    return parse_simple_list_response("veltrox_lib_list_templates", &env, reply, plist);
}

int veltrox_lib_list_template_vars(char *url, char *tmpl, char ***plist)
{
    xmlrpc_env_guard env;
    xmlrpc_value *reply =
        xmlrpc_client_callX(&env, url, "VeltroxLib.LibListTemplateVars", "(s)", tmpl);

    return parse_simple_list_response("veltrox_lib_list_template_vars", &env, reply, plist);
}

static int veltrox_lib_tmpl_get_layers(xmlrpc_env *envP, xmlrpc_value *xitem, void *cookie,
                                       int i, int cnt)
{
    unsigned char *bytes = NULL;
    size_t length = 0;

    // Each layer is a one-element array holding one base64 block; bytes comes back as a heap
    // buffer of `length` bytes with no terminator.
    xmlrpc_decompose_value(envP, xitem, "(6)", &bytes, &length);
    if (envP->fault_occurred) {
        VELTROX_LOG_READ_ITEM_FAILED("veltrox_lib_tmpl_get_layers", envP);
        // The fault stays in envP; tmpl_list_decode checks it once the walk is over.
        return 0;
    }
    /* As a C text the layer would end at the NUL, and be stored back so. */
    if (memchr(bytes, 0, length)) {
        free(bytes);
        xmlrpc_env_set_fault_formatted(envP, XMLRPC_TYPE_ERROR, "layer %d holds a NUL byte", i);
        VELTROX_LOG_READ_ITEM_FAILED("veltrox_lib_tmpl_get_layers", envP);
        return 0;
    }

    // One more byte for the terminator. When memory runs out, text stays NULL and is handed to
    // veltrox_list_append as it is.
    char *text = (char *)malloc(length + 1);
    if (text) {
        memcpy(text, bytes, length);
        text[length] = 0;
    }
    free(bytes);
    veltrox_list_append(envP, (veltrox_list_tail *)cookie, text);
    return 0;
}

/* Appends to the caller's list from a reply: "result" read for its shape,
 * then each element of "list" through `item`. With `whole`, a negative
 * result is returned, and a list of which any element cannot be read gives
 * -14; in both cases nothing is appended. */
static int tmpl_list_decode(const char *func, const char *method, xmlrpc_env *envP,
                            xmlrpc_value *reply, char ***plist, parse_custom_list_item_cb item,
                            bool whole = false)
{
    veltrox_list_tail tail;
    if (veltrox_list_open(plist, &tail))
        return -12;
    // The list's length before this reply, from which a refused read is undone.
    const int kept = tail.len;

    int result = 0;
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        VELTROX_LOG_STATUS_DECODE_FAILED(func, method, envP);
        return -14;
    }
    // Without whole, a negative result does not stop here and the list is read whatever the
    // result.
    if (whole && result < 0) {
        VELTROX_LOG_RETURN(func, method, result);
        return result;
    }
    int n = parse_custom_list(func, envP, reply, "list", item, &tail);
    if (whole && envP->fault_occurred) {
        /* A template read in part would be stored over the whole of it by
         * the next edit: what was read goes back. */
        for (int k = kept; (*plist)[k]; k++) {
            free((*plist)[k]);
            (*plist)[k] = NULL;
        }
        if (n >= 0)
            fprintf(stderr, "%s: %s: element %d of the list cannot be read, reply refused\n",
                    func, method, n);
        return -14;
    }
    // Without whole, n is returned as parse_custom_list gave it, even with a fault held in envP.
    return n;
}

/* One call whose reply is appended to the caller's list. */
template <class... Args>
static int tmpl_list_call(const char *func, char *url, const char *method, char ***plist,
                          int (*decode)(xmlrpc_env *, xmlrpc_value *, const char *, char ***),
                          const char *format, Args... args)
{
    // Opened before anything is sent, so a memory failure gives -12 with no call made.
    veltrox_list_tail tail;
    if (veltrox_list_open(plist, &tail))
        return -12;

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, format, args...));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED(func, url, method, &env.env);
        return -14;
    }
    // The method name reaches the decoder for its log lines only.
    return decode(&env.env, reply.get(), method, plist);
}

int veltrox_lib_tmpl_get_decode(xmlrpc_env *envP, xmlrpc_value *reply, const char *method,
                                char ***plist)
{
    /* A refused template, or one read in part, is no template with fewer
     * layers: an editor that took it for one would store its next change
     * over every layer it holds. */
    return tmpl_list_decode("veltrox_lib_tmpl_get", method, envP, reply, plist,
                            veltrox_lib_tmpl_get_layers, true);
}

// Example of the whole rule: a reply whose third layer holds a NUL byte faults in the callback,
// the layers appended before it are freed, the caller's list is as it was and the result is -14.
int veltrox_lib_tmpl_get(char *url, char *name, char ***plist)
{
    return tmpl_list_call("veltrox_lib_tmpl_get", url, "VeltroxLib.LibTemplateGet", plist,
                          veltrox_lib_tmpl_get_decode, "(s)", name);
}

int veltrox_lib_tmpl_set(char *url, char *name, char **plist)
{
    xmlrpc_env_guard env;
    // Layers go as base64, which carries any bytes, so they pass no UTF-8 check.
    xmlrpc_value_guard layers(xmlrpc_made(&env.env, xmlrpc_array_new(&env)));

    // A NULL plist sends an empty array; the loop stops at the first failure, and any failure here
    // gives -12.
    for (char **p = plist; p && *p && !env.failed(); p++) {
        /* The text without its NUL, as one base64 block in a one-element array. */
        xmlrpc_value_guard layer(xmlrpc_made(
            &env.env, xmlrpc_build_value(&env, "(6)", (const unsigned char *)*p, strlen(*p))));
        // A layer is appended only when built; the array takes its own reference, and the guard
        // releases this one.
        if (layer)
            xmlrpc_array_append_item(&env, layers.get(), layer.get());
    }
    if (env.failed())
        return -12;

    return veltrox_method_status("veltrox_lib_tmpl_set", url, "VeltroxLib.LibTemplateSet",
                                 "(sA)", name, layers.get());
}

int veltrox_lib_tmpl_add(char *url, char *name)
{
    return veltrox_method_status("veltrox_lib_tmpl_add", url, "VeltroxLib.LibTemplateAdd", "(s)",
                                 name);
}

int veltrox_lib_tmpl_del(char *url, char *name)
{
    return veltrox_method_status("veltrox_lib_tmpl_del", url, "VeltroxLib.LibTemplateDel", "(s)",
                                 name);
}

int veltrox_lib_tmpl_rename(char *url, char *src, char *dst)
{
    return veltrox_method_status("veltrox_lib_tmpl_rename", url, "VeltroxLib.LibTemplateRename",
                                 "(ss)", src, dst);
}

int veltrox_lib_tmpl_replace(char *url, char *src, char *dst)
{
    return veltrox_method_status("veltrox_lib_tmpl_replace", url,
                                 "VeltroxLib.LibTemplateReplace", "(ss)", src, dst);
}

int veltrox_lib_tmpl_clone(char *url, char *src, char *dst)
{
    return veltrox_method_status("veltrox_lib_tmpl_clone", url, "VeltroxLib.LibTemplateClone",
                                 "(ss)", src, dst);
}

static int veltrox_lib_tmpl_fonts_items(xmlrpc_env *envP, xmlrpc_value *xitem, void *cookie,
                                        int i, int cnt)
{
    char *family = NULL, *style = NULL;

    xmlrpc_decompose_value(envP, xitem, "{s:s,s:s,*}", "family", &family, "style", &style);
    if (envP->fault_occurred) {
        VELTROX_LOG_READ_ITEM_FAILED("veltrox_lib_tmpl_fonts_items", envP);
        return 0;
    }

    // Room for both texts, the tab and the terminator. Example: "Arial" and "Bold" need 5 + 4 + 2
    // = 11 bytes for "Arial\tBold".
    size_t size = strlen(family) + strlen(style) + 2;
    char *text = (char *)malloc(size);
    if (text)
        snprintf(text, size, "%s\t%s", family, style);
    free(family);
    free(style);
    veltrox_list_append(envP, (veltrox_list_tail *)cookie, text);
    return 0;
}

int veltrox_lib_tmpl_fonts_decode(xmlrpc_env *envP, xmlrpc_value *reply, const char *method,
                                  char ***plist)
{
    // whole is left off, so neither a negative result nor a fault in the walk undoes what was
    // appended.
    return tmpl_list_decode("veltrox_lib_tmpl_fonts_x", method, envP, reply, plist,
                            veltrox_lib_tmpl_fonts_items);
}

static int veltrox_lib_tmpl_fonts_x(char *url, char ***plist, const char *method)
{
    return tmpl_list_call("veltrox_lib_tmpl_fonts_x", url, method, plist,
                          veltrox_lib_tmpl_fonts_decode, "()");
}

int veltrox_lib_tmpl_fonts(char *url, char ***plist)
{
    return veltrox_lib_tmpl_fonts_x(url, plist, "VeltroxLib.LibTemplateFonts");
}

int veltrox_lib_tmpl_fonts2(char *url, char ***plist)
{
    return veltrox_lib_tmpl_fonts_x(url, plist, "VeltroxLib.LibTemplateFonts2");
}

/* The texts and values that the playlist insert and the render send with a
 * template: 0, or non-zero with the fault in envP (a text that cannot be
 * sent is named). */
static int template_args(xmlrpc_env *envP, const char *name, const char *cookie,
                         int assets_count, char **assets_list, int metas_count, char **metas_key,
                         char **metas_val, xmlrpc_value_guard *assets, xmlrpc_value_guard *vars)
{
    // else if: only the first text that cannot be sent is named; a NULL name counts as one, a NULL
    // cookie does not.
    if (!veltrox_text_sendable(name))
        veltrox_text_fault(envP, "name");
    else if (cookie && !veltrox_text_sendable(cookie))
        veltrox_text_fault(envP, "cookie");
    // Each build runs only while no fault is held, so the fault returned is the first one.
    if (!envP->fault_occurred)
        assets->reset(veltrox_tmpl_assets_build(envP, assets_count, assets_list));
    if (!envP->fault_occurred)
        vars->reset(veltrox_tmpl_vars_build(envP, metas_count, metas_key, metas_val));
    return envP->fault_occurred;
}

int veltrox_playlist_insert_template(char *url, int idx, char *name, int in, int out,
                                     int assets_count, char **assets_list, int metas_count,
                                     char **metas_key, char **metas_val, char *cookie)
{
    static const char func[] = "veltrox_playlist_insert_template";

    xmlrpc_env_guard env;
    xmlrpc_value_guard assets;
    xmlrpc_value_guard vars;
    if (template_args(&env, name, cookie, assets_count, assets_list, metas_count, metas_key,
                      metas_val, &assets, &vars))
        return veltrox_text_refused(func, &env.env);

    // A NULL cookie is sent as an empty text; on refusal the return is -22 for a text that cannot
    // be sent and -12 otherwise.
    return veltrox_method_status(func, url,
                                 "VeltroxIO.PlaylistInsertTemplate", "(isiiASs)", idx, name, in,
                                 out, assets.get(), vars.get(), cookie ? cookie : "");
}

int veltrox_lib_build_template(char *url, char *dst, char *name, int in, int out,
                               int assets_count, char **assets_list, int metas_count,
                               char **metas_key, char **metas_val, char *cookie)
{
    static const char func[] = "veltrox_lib_build_template";
    static const char method[] = "VeltroxLib.LibTemplateBuild";

    xmlrpc_env_guard env;
    xmlrpc_value_guard assets;
    xmlrpc_value_guard vars;
    if (template_args(&env, name, cookie, assets_count, assets_list, metas_count, metas_key,
                      metas_val, &assets, &vars))
        return veltrox_text_refused(func, &env.env);

    // The order here is name, cookie, in, out, assets, vars, unlike the insert, which sends idx
    // first and the cookie last.
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "(ssiiAS)", name,
                                                 cookie ? cookie : "", in, out, assets.get(),
                                                 vars.get()));
    if (env.failed()) {
        fprintf(stderr, "%s:%d: xmlrpc_client_call(%s, %s) failed: %s (%d)\n", func, __LINE__,
                url, method, env.env.fault_string, env.env.fault_code);
        return -14;
    }

    int result = 0;
    xmlrpc_decompose_value(&env, reply.get(), "{s:i,*}", "result", &result);
    if (env.failed()) {
        fprintf(stderr, "%s:%d: xmlrpc_decompose_value failed: %s (%d)\n", func, __LINE__,
                env.env.fault_string, env.env.fault_code);
        return -14;
    }
    // A negative result is returned with its errno text logged, and dst stays untouched.
    if (result < 0) {
        fprintf(stderr, "%s:%d: VeltroxLib.LibTemplateBuild return %d (%s)\n", func, __LINE__,
                result, veltrox_strerror(result));
        return result;
    }

    char *value = NULL;
    xmlrpc_decompose_value(&env, reply.get(), "{s:s,*}", "value", &value);
    if (env.failed()) {
        fprintf(stderr, "%s:%d: xmlrpc_decompose_value failed: %s (%d)\n", func, __LINE__,
                env.env.fault_string, env.env.fault_code);
        return -14;
    }
    // dst is taken to hold 260 bytes, so a longer value is cut to 259 characters; the non-negative
    // result is returned.
    strlcpy(dst, value, 260);
    free(value);
    return result;
}
