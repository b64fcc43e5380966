#include "client/veltrox_tmpl_args.h"
#include "client/xmlrpc_guard.h"

xmlrpc_value *veltrox_tmpl_assets_build(xmlrpc_env *envP, int assets_count, char **assets_list)
{
    xmlrpc_value_guard assets(xmlrpc_array_new(envP));

    for (int i = 0; assets_list && !envP->fault_occurred; i++) {
        if (assets_count >= 0 && i >= assets_count)
            break;
        if (!assets_list[i]) {
            if (assets_count < 0)
                break;
            continue;
        }
        xmlrpc_value_guard item(xmlrpc_string_new(envP, assets_list[i]));
        if (!envP->fault_occurred)
            xmlrpc_array_append_item(envP, assets.get(), item.get());
    }
    if (envP->fault_occurred)
        return NULL;

    xmlrpc_value *result = assets.value;
    assets.value = NULL;
    return result;
}

xmlrpc_value *veltrox_tmpl_vars_build(xmlrpc_env *envP, int metas_count, char **metas_key,
                                      char **metas_val)
{
    xmlrpc_value_guard vars(xmlrpc_struct_new(envP));

    for (int i = 0; metas_key && metas_val && !envP->fault_occurred; i++) {
        if (metas_count >= 0 && i >= metas_count)
            break;
        if (!metas_key[i] || !metas_val[i]) {
            if (metas_count < 0)
                break;
            continue;
        }
        xmlrpc_value_guard val(xmlrpc_string_new(envP, metas_val[i]));
        if (!envP->fault_occurred)
            xmlrpc_struct_set_value(envP, vars.get(), metas_key[i], val.get());
    }
    if (envP->fault_occurred)
        return NULL;

    xmlrpc_value *result = vars.value;
    vars.value = NULL;
    return result;
}
