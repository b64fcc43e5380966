#ifndef VELTROX_SIM_VALUE_H
#define VELTROX_SIM_VALUE_H

/* A typed XML-RPC value as the simulator sees it: what the client sent (the
 * call log) and what the simulator answers. Keeping the wire type lets a test
 * tell an i4 from an i8 and a string from a base64 block. */

#include <xmlrpc-c/base.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

enum class kind { nil, i4, i8, boolean, dbl, string, base64, datetime, array, strukt };

struct value {
    sim::kind kind = kind::nil;
    int64_t i = 0;        /* i4, i8, boolean */
    double d = 0;         /* dbl */
    std::string s;        /* string, base64 bytes, datetime text */
    std::vector<value> items;               /* array */
    std::map<std::string, value> members;   /* strukt */

    /* Member of a struct, or nullptr. */
    const value *member(const std::string &name) const;
    value *member(const std::string &name);

    /* "i4:7", "string:\"abc\"", "struct{a:i4:1,b:double:0.5}" ... */
    std::string repr() const;

    /* Doubles compare equal within a few units in the last place: xmlrpc-c's
     * writer may turn 0.75 into 0.7500000000000001 on the wire. */
    bool operator==(const value &o) const;
    bool operator!=(const value &o) const { return !(*this == o); }
};

value i4(int v);
value i8(int64_t v);
value boolean(bool v);
value dbl(double v);
value str(const std::string &v);
value b64(const std::string &bytes);
value arr(std::vector<value> items = {});
value st(std::map<std::string, value> members = {});
value nil();

std::ostream &operator<<(std::ostream &os, const value &v);
std::ostream &operator<<(std::ostream &os, const std::vector<value> &v);

/* True when the parameters have exactly the wire types of `sig`, in
 * xmlrpc-c's letters: i int, I 64-bit int, d double, s string, 6 base64,
 * A array, S struct. */
bool params_match(const std::vector<value> &p, const char *sig);

/* Conversions at the xmlrpc-c boundary. On failure envP holds a fault. */
value from_xmlrpc(xmlrpc_env *envP, xmlrpc_value *v);
xmlrpc_value *to_xmlrpc(xmlrpc_env *envP, const value &v);

} // namespace sim

#endif
