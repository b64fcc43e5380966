/*
 * Screens a reply body in one forward scan, without building anything, against one kind of bounds.
 * It hops from one '<' to the next: comments, CDATA sections and processing instructions are
 * skipped, and any other "<!" declaration is refused. Every other opening tag adds to the unit
 * count, to the depth and, for a <member>, to the member count of the element that encloses it.
 * The text of each <i8> is checked as a 64-bit integer. Every refusal returns -14 with a fault;
 * faults about limits are worded with xmlrpc-c's own lead and trail.
 */
#include "client/veltrox_reply_screen.h"

#include <string.h>

namespace {

// Compares only within the body, so it never reads past end, even when fewer than strlen(text)
// bytes remain.
bool starts(const char *p, const char *end, const char *text)
{
    size_t n = strlen(text);
    return (size_t)(end - p) >= n && memcmp(p, text, n) == 0;
}

/* Past the first `text` at or after p, or end. */
const char *past(const char *p, const char *end, const char *text)
{
    // When `text` is not found this returns end. The next memchr then searches zero bytes, so an
    // unclosed comment or CDATA section takes in the rest of the body and the scan ends.
    size_t n = strlen(text);
    for (; (size_t)(end - p) >= n; p++)
        if (memcmp(p, text, n) == 0)
            return p + n;
    return end;
}

/* An optional sign, then one or more digits whose value fits in int64. */
bool is_int64(const char *p, const char *end)
{
    // No whitespace is allowed anywhere, and a lone sign fails at the p == end test.
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end)
        return false;
    // The check at each digit keeps v * 10 + digit within limit. Take "9223372036854775808": after
    // 18 digits v is 922337203685477580 and the digit is 8. The positive bound (limit - 8) / 10 is
    // 922337203685477579, which v exceeds, so the text is refused. With a leading '-' the bound is
    // 922337203685477580, which v does not exceed, so the text is accepted.
    unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    unsigned long long v = 0;
    for (; p < end; p++) {
        if (*p < '0' || *p > '9')
            return false;
        unsigned digit = (unsigned)(*p - '0');
        if (v > (limit - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    return true;
}

/* The end of the tag that begins at p (its '>'), quotes respected. */
const char *tag_end(const char *p, const char *end)
{
    // Quotes are tracked so that a '>' inside an attribute value does not end the tag. An unclosed
    // tag yields end.
    char quote = 0;
    for (; p < end; p++) {
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '>') {
            return p;
        }
    }
    return end;
}

bool is(const char *name, size_t n, const char *text)
{
    // The length must match too, so "values" is not "value".
    return n == strlen(text) && memcmp(name, text, n) == 0;
}

// Faults built from these read like the parser's own messages.
const char lead[] = "Unable to make sense of XML-RPC response from server.  ";
const char trail[] = "  Use XMLRPC_TRACE_XML to see for yourself";

} // namespace

void veltrox_reply_too_long(xmlrpc_env *envP, size_t limit, size_t got)
{
    xmlrpc_env_set_fault_formatted(envP, XMLRPC_LIMIT_EXCEEDED_ERROR,
                                   "%sXML-RPC response too large.  Our limit is %zu characters.  "
                                   "We got %zu characters.%s",
                                   lead, limit, got, trail);
}

int veltrox_reply_screen(xmlrpc_env *envP, const char *xml, size_t len,
                         const veltrox_reply_bounds_t *bounds)
{
    // The length is checked before any scanning, so an over-long body costs nothing more.
    if (len > bounds->bytes) {
        veltrox_reply_too_long(envP, bounds->bytes, len);
        return -14;
    }
    const char *p = xml, *end = xml + len;
    size_t units = 0;
    int depth = 0;
    /* <member> children of the open element at each level; level 0 holds
     * those of the document. */
    int members[VELTROX_REPLY_DEPTH_MAX + 2] = {0};
    const int levels = (int)(sizeof(members) / sizeof(members[0])) - 1;

    // Only markup is looked at. Text between tags is stepped over by the next memchr, except after
    // an <i8>.
    while ((p = (const char *)memchr(p, '<', (size_t)(end - p))) != NULL) {
        if (starts(p, end, "<!--")) {
            p = past(p + 4, end, "-->");
            continue;
        }
        if (starts(p, end, "<![CDATA[")) {
            p = past(p + 9, end, "]]>");
            continue;
        }
        if (starts(p, end, "<!")) {
            /* No reply has a document type; its entities expand unbounded. */
            xmlrpc_env_set_fault_formatted(envP, XMLRPC_PARSE_ERROR,
                                           "%sXML-RPC response holds a declaration.%s", lead,
                                           trail);
            return -14;
        }
        if (starts(p, end, "<?")) {
            p = past(p + 2, end, "?>");
            continue;
        }
        if (starts(p, end, "</")) {
            // The depth never goes below zero, so stray closing tags cannot lower it for the tags
            // that follow.
            depth -= depth > 0;
            p = tag_end(p, end);
            continue;
        }
        // The name runs up to '>', '/' or whitespace. "<value/>" gives "value" with n = 5.
        const char *name = ++p;
        while (p < end && *p != '>' && *p != '/' && *p != ' ' && *p != '\t' && *p != '\r' &&
               *p != '\n')
            p++;
        size_t n = (size_t)(p - name);
        const char *close = tag_end(p, end);
        bool empty = close < end && close[-1] == '/';

        /* A value or a member's name is a tree node and a value as well. */
        units += 1 + (is(name, n, "value") || is(name, n, "name"));
        // For example, <member><name>a</name><value><int>1</int></value></member> costs 1 + 2 + 2
        // + 1 = 6 units.
        if (units > bounds->units) {
            xmlrpc_env_set_fault_formatted(
                envP, XMLRPC_LIMIT_EXCEEDED_ERROR,
                "%sXML-RPC response has too many elements.  Our limit is %zu, a value or a "
                "name counted twice.%s",
                lead, bounds->units, trail);
            return -14;
        }
        // A <member> is counted in the slot of the open element that encloses it: a <struct>
        // opened at depth d moves the depth to d + 1, and its members then fill members[d + 1].
        // The index is clamped to the last slot.
        if (is(name, n, "member") && ++members[depth < levels ? depth : levels] >
                                         bounds->members) {
            xmlrpc_env_set_fault_formatted(envP, XMLRPC_LIMIT_EXCEEDED_ERROR,
                                           "%sXML-RPC response has a struct of too many "
                                           "members.  Our limit is %d.%s",
                                           lead, bounds->members, trail);
            return -14;
        }
        // A self-closing tag opens nothing, so it neither deepens nor gets a member slot.
        if (!empty && ++depth > bounds->depth) {
            xmlrpc_env_set_fault_formatted(envP, XMLRPC_LIMIT_EXCEEDED_ERROR,
                                           "%sXML-RPC response nested too deep.  Our limit is %d "
                                           "levels.%s",
                                           lead, bounds->depth, trail);
            return -14;
        }
        // Each newly opened element starts its member count from zero, so a sibling struct does
        // not inherit the count of the one before it.
        if (!empty && depth < levels)
            members[depth] = 0;

        // The text of a non-empty, closed <i8> runs up to the next '<'. "<i8>-</i8>" and "<i8>
        // 5</i8>" are refused, and a body that ends without a '<' after the text is refused too.
        bool i8 = is(name, n, "i8") || is(name, n, "ex:i8");
        if (!i8 || close == end || empty) {
            p = close;
            continue;
        }
        const char *text = close + 1;
        const char *text_end = (const char *)memchr(text, '<', (size_t)(end - text));
        if (!text_end || !is_int64(text, text_end)) {
            xmlrpc_env_set_fault(envP, XMLRPC_PARSE_ERROR,
                                 "reply refused: an <i8> value is not a 64-bit integer");
            return -14;
        }
        // The scan resumes at the '<' of the closing tag, which then lowers the depth.
        p = text_end;
    }
    return 0;
}
