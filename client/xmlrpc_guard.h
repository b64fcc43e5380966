#ifndef VELTROX_XMLRPC_GUARD_H
#define VELTROX_XMLRPC_GUARD_H

/* Scope guards for xmlrpc-c environments and values, so that every return
 * path cleans its environment and drops its references. */

#include <xmlrpc-c/base.h>

struct xmlrpc_env_guard {
    xmlrpc_env env;

    xmlrpc_env_guard() { xmlrpc_env_init(&env); }
    ~xmlrpc_env_guard() { xmlrpc_env_clean(&env); }
    xmlrpc_env_guard(const xmlrpc_env_guard &) = delete;
    xmlrpc_env_guard &operator=(const xmlrpc_env_guard &) = delete;

    xmlrpc_env *operator&() { return &env; }
    bool failed() const { return env.fault_occurred; }
};

/* What an xmlrpc-c builder returned, or NULL after a fault: its result is
 * not to be trusted then (some builders hand back a value they already
 * released), so nothing it failed to make is ever released. */
inline xmlrpc_value *xmlrpc_made(const xmlrpc_env *envP, xmlrpc_value *v)
{
    return envP->fault_occurred ? nullptr : v;
}

struct xmlrpc_value_guard {
    xmlrpc_value *value;

    explicit xmlrpc_value_guard(xmlrpc_value *v = nullptr) : value(v) {}
    ~xmlrpc_value_guard() { reset(); }
    xmlrpc_value_guard(const xmlrpc_value_guard &) = delete;
    xmlrpc_value_guard &operator=(const xmlrpc_value_guard &) = delete;

    void reset(xmlrpc_value *v = nullptr)
    {
        if (value)
            xmlrpc_DECREF(value);
        value = v;
    }
    xmlrpc_value *get() const { return value; }
    xmlrpc_value **out() { reset(); return &value; }
    explicit operator bool() const { return value != nullptr; }
};

#endif
