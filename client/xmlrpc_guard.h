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
