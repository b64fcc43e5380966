/*
 * Builds the asset array and the variable struct that a template call sends, each held by a value
 * guard so that a fault at any entry drops what was built and returns NULL. Each loop ends at the
 * first fault, whether an entry cannot be sent or an xmlrpc-c call failed; on success the guard's
 * reference passes to the caller.
 */
#include "client/veltrox_tmpl_args.h"
#include "client/veltrox_text.h"
#include "client/xmlrpc_guard.h"

static xmlrpc_value *string_value(xmlrpc_env *envP, const char *text)
{
    return xmlrpc_made(envP, xmlrpc_string_new(envP, text));
}

xmlrpc_value *veltrox_tmpl_assets_build(xmlrpc_env *envP, int assets_count, char **assets_list)
{
    xmlrpc_value_guard assets(xmlrpc_made(envP, xmlrpc_array_new(envP)));

    // The fault test here ends the loop after a failed append. With count 2 and list {"a", NULL,
    // "b"}, "a" is appended, the NULL is skipped, and i=2 stops at the count, giving one string.
    for (int i = 0; assets_list && !envP->fault_occurred; i++) {
        if (assets_count >= 0 && i >= assets_count)
            break;
        if (!assets_list[i]) {
            if (assets_count < 0)
                break;
            continue;
        }
        if (!veltrox_text_sendable(assets_list[i])) {
            veltrox_text_fault(envP, "asset %d", i);
            break;
        }
        xmlrpc_value_guard item(string_value(envP, assets_list[i]));
        if (item)
            xmlrpc_array_append_item(envP, assets.get(), item.get());
    }
    if (envP->fault_occurred)
        return NULL;

    // Taken out of the guard so its destructor does not drop the reference the caller now owns.
    xmlrpc_value *result = assets.value;
    assets.value = NULL;
    return result;
}

xmlrpc_value *veltrox_tmpl_vars_build(xmlrpc_env *envP, int metas_count, char **metas_key,
                                      char **metas_val)
{
    xmlrpc_value_guard vars(xmlrpc_made(envP, xmlrpc_struct_new(envP)));

    for (int i = 0; metas_key && metas_val && !envP->fault_occurred; i++) {
        if (metas_count >= 0 && i >= metas_count)
            break;
        if (!metas_key[i] || !metas_val[i]) {
            if (metas_count < 0)
                break;
            continue;
        }
        if (!veltrox_text_sendable(metas_key[i])) {
            veltrox_text_fault(envP, "variable %d name", i);
            break;
        }
        if (!veltrox_text_sendable(metas_val[i])) {
            veltrox_text_fault(envP, "variable [%s] value", metas_key[i]);
            break;
        }
        /* The key made here, not by xmlrpc_struct_set_value, which releases
         * a key it failed to make. */
        xmlrpc_value_guard key(string_value(envP, metas_key[i]));
        // A key that failed leaves val NULL too, so the pair is skipped and the loop condition
        // then sees the fault.
        xmlrpc_value_guard val(key ? string_value(envP, metas_val[i]) : NULL);
        if (val)
            xmlrpc_struct_set_value_v(envP, vars.get(), key.get(), val.get());
    }
    if (envP->fault_occurred)
        return NULL;

    xmlrpc_value *result = vars.value;
    vars.value = NULL;
    return result;
}
