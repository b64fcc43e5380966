/*
 * Gives the tagged value its constructors, struct lookup, equality and printable form. It also
 * converts values to and from xmlrpc-c. Each constructor sets the kind and the one field that kind
 * uses. params_match compares a parameter list's kinds against an xmlrpc-c style signature.
 * from_xmlrpc and to_xmlrpc recurse through arrays and structs. They report trouble only through
 * the fault in envP, and stop converting at the first fault they see.
 */
#include "tests/sim/sim_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace sim {

// The other fields keep their defaults, so a value of one kind carries data in one field only, and
// equality reads just that field.
value i4(int v) { value r; r.kind = kind::i4; r.i = v; return r; }
value i8(int64_t v) { value r; r.kind = kind::i8; r.i = v; return r; }
// Stored in i as 0 or 1 and compared like the integers.
value boolean(bool v) { value r; r.kind = kind::boolean; r.i = v; return r; }
value dbl(double v) { value r; r.kind = kind::dbl; r.d = v; return r; }
value str(const std::string &v) { value r; r.kind = kind::string; r.s = v; return r; }
// The raw bytes are kept here. The base64 encoding happens only when to_xmlrpc hands the bytes to
// xmlrpc-c.
value b64(const std::string &bytes) { value r; r.kind = kind::base64; r.s = bytes; return r; }
value nil() { return value(); }

value arr(std::vector<value> items)
{
    value r;
    r.kind = kind::array;
    r.items = std::move(items);
    return r;
}

value st(std::map<std::string, value> members)
{
    value r;
    r.kind = kind::strukt;
    r.members = std::move(members);
    return r;
}

const value *value::member(const std::string &name) const
{
    auto it = members.find(name);
    // Both the kind and the presence of the name are checked. A value of another kind gives
    // nullptr even if its members map has an entry.
    return kind == kind::strukt && it != members.end() ? &it->second : nullptr;
}

value *value::member(const std::string &name)
{
    auto it = members.find(name);
    return kind == kind::strukt && it != members.end() ? &it->second : nullptr;
}

bool value::operator==(const value &o) const
{
    // The kind is compared first. An i4 7 and an i8 7 differ, and so do a string and a base64 with
    // the same bytes.
    if (kind != o.kind)
        return false;
    switch (kind) {
    case kind::nil: return true;
    case kind::i4: case kind::i8: case kind::boolean: return i == o.i;
    case kind::dbl:
        // The tolerance is relative, with a scale of at least 1. Near zero it is an absolute
        // 1e-12. 0.75 and 0.7500000000000001 differ by about 1.1e-16 and compare equal, and at 1e6
        // a difference up to 1e-6 passes.
        return std::fabs(d - o.d) <= 1e-12 * std::max({1.0, std::fabs(d), std::fabs(o.d)});
    case kind::string: case kind::base64: case kind::datetime: return s == o.s;
    // Vector and map equality recurse through this operator. Struct members sit in key order, so
    // the order in which they were set does not matter.
    case kind::array: return items == o.items;
    case kind::strukt: return members == o.members;
    }
    return false;
}

static const char *kind_name(kind k)
{
    switch (k) {
    case kind::nil: return "nil";
    case kind::i4: return "i4";
    case kind::i8: return "i8";
    case kind::boolean: return "boolean";
    case kind::dbl: return "double";
    case kind::string: return "string";
    case kind::base64: return "base64";
    case kind::datetime: return "datetime";
    case kind::array: return "array";
    case kind::strukt: return "struct";
    }
    return "?";
}

std::string value::repr() const
{
    std::ostringstream os;
    switch (kind) {
    case kind::nil: os << "nil"; break;
    // A true boolean prints as "boolean:1", and an i8 5 as "i8:5".
    case kind::i4: case kind::i8: case kind::boolean: os << kind_name(kind) << ":" << i; break;
    case kind::dbl: os << "double:" << d; break;
    case kind::string: case kind::datetime: os << kind_name(kind) << ":\"" << s << "\""; break;
    // Shows the byte count and then the bytes as they are, unescaped: three bytes abc give
    // base64[3]:"abc".
    case kind::base64: os << "base64[" << s.size() << "]:\"" << s << "\""; break;
    case kind::array:
        os << "array[";
        for (size_t k = 0; k < items.size(); k++)
            os << (k ? "," : "") << items[k].repr();
        os << "]";
        break;
    case kind::strukt: {
        os << "struct{";
        bool first = true;
        // Members print in map key order, so the same struct always gives the same text in failure
        // messages.
        for (const auto &m : members) {
            os << (first ? "" : ",") << m.first << ":" << m.second.repr();
            first = false;
        }
        os << "}";
        break;
    }
    }
    return os.str();
}

std::ostream &operator<<(std::ostream &os, const value &v) { return os << v.repr(); }

std::ostream &operator<<(std::ostream &os, const std::vector<value> &v)
{
    os << "(";
    for (size_t k = 0; k < v.size(); k++)
        os << (k ? ", " : "") << v[k].repr();
    return os << ")";
}

bool params_match(const std::vector<value> &p, const char *sig)
{
    size_t n = 0;
    // Each letter takes one parameter. Running out of parameters first gives false, and leftover
    // parameters give false at the end. "ss" against one string fails, "s" against two fails, and
    // "" matches only an empty list.
    for (; sig[n]; n++) {
        if (n >= p.size())
            return false;
        kind want;
        switch (sig[n]) {
        case 'i': want = kind::i4; break;
        case 'I': want = kind::i8; break;
        case 'd': want = kind::dbl; break;
        case 's': want = kind::string; break;
        case '6': want = kind::base64; break;
        case 'A': want = kind::array; break;
        // 'S' and any letter not listed both ask for a struct.
        default: want = kind::strukt; break;
        }
        if (p[n].kind != want)
            return false;
    }
    return n == p.size();
}

value from_xmlrpc(xmlrpc_env *envP, xmlrpc_value *v)
{
    value r;
    switch (xmlrpc_value_type(v)) {
    case XMLRPC_TYPE_INT: {
        int n = 0;
        // The local starts at 0, and r becomes an i4 holding whatever was read. A fault in the
        // read reaches the caller through envP.
        xmlrpc_read_int(envP, v, &n);
        r = i4(n);
        break;
    }
    case XMLRPC_TYPE_I8: {
        xmlrpc_int64 n = 0;
        xmlrpc_read_i8(envP, v, &n);
        r = i8(n);
        break;
    }
    case XMLRPC_TYPE_BOOL: {
        xmlrpc_bool b = 0;
        xmlrpc_read_bool(envP, v, &b);
        r = boolean(b);
        break;
    }
    case XMLRPC_TYPE_DOUBLE: {
        double d = 0;
        xmlrpc_read_double(envP, v, &d);
        r = dbl(d);
        break;
    }
    case XMLRPC_TYPE_STRING: {
        const char *text = nullptr;
        size_t len = 0;
        xmlrpc_read_string_lp(envP, v, &len, &text);
        // The text is copied with its length, so embedded NUL bytes survive. The buffer is freed
        // only when the read succeeded; on a fault r stays nil.
        if (!envP->fault_occurred) {
            r = str(std::string(text, len));
            free((void *)text);
        }
        break;
    }
    case XMLRPC_TYPE_BASE64: {
        const unsigned char *bytes = nullptr;
        size_t len = 0;
        xmlrpc_read_base64(envP, v, &len, &bytes);
        if (!envP->fault_occurred) {
            r = b64(std::string((const char *)bytes, len));
            free((void *)bytes);
        }
        break;
    }
    case XMLRPC_TYPE_DATETIME: {
        const char *text = nullptr;
        // A datetime is kept as the text xmlrpc-c gives for it and never parsed.
        xmlrpc_read_datetime_str(envP, v, &text);
        if (!envP->fault_occurred) {
            r.kind = kind::datetime;
            r.s = text;
            free((void *)text);
        }
        break;
    }
    case XMLRPC_TYPE_ARRAY: {
        r.kind = kind::array;
        int n = xmlrpc_array_size(envP, v);
        // The loop stops at the first fault and returns the items converted so far. Each item read
        // is a reference owned here, released once it has been converted.
        for (int k = 0; k < n && !envP->fault_occurred; k++) {
            xmlrpc_value *item = nullptr;
            xmlrpc_array_read_item(envP, v, k, &item);
            if (envP->fault_occurred)
                break;
            r.items.push_back(from_xmlrpc(envP, item));
            xmlrpc_DECREF(item);
        }
        break;
    }
    case XMLRPC_TYPE_STRUCT: {
        r.kind = kind::strukt;
        int n = xmlrpc_struct_size(envP, v);
        for (int k = 0; k < n && !envP->fault_occurred; k++) {
            xmlrpc_value *key = nullptr;
            xmlrpc_value *member = nullptr;
            xmlrpc_struct_read_member(envP, v, (unsigned)k, &key, &member);
            if (envP->fault_occurred)
                break;
            // The key is converted like any value and its text becomes the member name. A repeated
            // name keeps the value read last.
            value name = from_xmlrpc(envP, key);
            value inner = from_xmlrpc(envP, member);
            r.members[name.s] = inner;
            xmlrpc_DECREF(key);
            xmlrpc_DECREF(member);
        }
        break;
    }
    default:
        // r stays at its default kind, nil.
        break; /* nil and types the simulator never sees */
    }
    return r;
}

xmlrpc_value *to_xmlrpc(xmlrpc_env *envP, const value &v)
{
    switch (v.kind) {
    case kind::nil: return xmlrpc_nil_new(envP);
    case kind::i4: return xmlrpc_int_new(envP, (int)v.i);
    case kind::i8: return xmlrpc_i8_new(envP, v.i);
    case kind::boolean: return xmlrpc_bool_new(envP, v.i != 0);
    case kind::dbl: return xmlrpc_double_new(envP, v.d);
    case kind::string: return xmlrpc_string_new_lp(envP, v.s.size(), v.s.data());
    case kind::base64:
        return xmlrpc_base64_new(envP, v.s.size(), (const unsigned char *)v.s.data());
    case kind::datetime: return xmlrpc_datetime_new_str(envP, v.s.c_str());
    case kind::array: {
        xmlrpc_value *a = xmlrpc_array_new(envP);
        for (const auto &item : v.items) {
            // Checked before each item, so a fault from xmlrpc_array_new or an earlier append
            // stops the loop.
            if (envP->fault_occurred)
                break;
            xmlrpc_value *x = to_xmlrpc(envP, item);
            if (envP->fault_occurred)
                break;
            xmlrpc_array_append_item(envP, a, x);
            // The local reference is dropped once the item has been appended; the array is left to
            // manage the item from here.
            xmlrpc_DECREF(x);
        }
        // On any fault the partly built array is released and nullptr returned, with the fault
        // left in envP. a is tested because the constructor itself may have failed and returned
        // null.
        if (envP->fault_occurred && a) {
            xmlrpc_DECREF(a);
            return nullptr;
        }
        return a;
    }
    case kind::strukt: {
        xmlrpc_value *s = xmlrpc_struct_new(envP);
        for (const auto &m : v.members) {
            if (envP->fault_occurred)
                break;
            xmlrpc_value *x = to_xmlrpc(envP, m.second);
            if (envP->fault_occurred)
                break;
            // Members are added in map key order. The local reference is dropped once the member
            // is set.
            xmlrpc_struct_set_value(envP, s, m.first.c_str(), x);
            xmlrpc_DECREF(x);
        }
        if (envP->fault_occurred && s) {
            xmlrpc_DECREF(s);
            return nullptr;
        }
        return s;
    }
    }
    // Reached only for a kind outside the enumeration.
    return nullptr;
}

} // namespace sim
