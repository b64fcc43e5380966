#include "client/veltrox_reply_screen.h"
#include "client/veltrox_pool.h"

#include <string.h>
#include <xmlrpc-c/transport.h>

namespace {

bool starts(const char *p, const char *end, const char *text)
{
    size_t n = strlen(text);
    return (size_t)(end - p) >= n && memcmp(p, text, n) == 0;
}

/* Past the first `text` at or after p, or end. */
const char *past(const char *p, const char *end, const char *text)
{
    size_t n = strlen(text);
    for (; (size_t)(end - p) >= n; p++)
        if (memcmp(p, text, n) == 0)
            return p + n;
    return end;
}

/* An optional sign, then one or more digits whose value fits in int64. */
bool is_int64(const char *p, const char *end)
{
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end)
        return false;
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

/* The end of the start tag that begins at p (its '>'), quotes respected. */
const char *tag_end(const char *p, const char *end)
{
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

void screened_call(xmlrpc_env *envP, struct xmlrpc_client_transport *transport,
                   const xmlrpc_server_info *server, xmlrpc_mem_block *call_xml,
                   xmlrpc_mem_block **reply_xml)
{
    xmlrpc_curl_transport_ops.call(envP, transport, server, call_xml, reply_xml);
    if (envP->fault_occurred || !*reply_xml)
        return;
    if (veltrox_reply_screen((const char *)xmlrpc_mem_block_contents(*reply_xml),
                             xmlrpc_mem_block_size(*reply_xml)) == 0)
        return;
    xmlrpc_mem_block_free(*reply_xml);
    *reply_xml = NULL;
    xmlrpc_env_set_fault(envP, XMLRPC_PARSE_ERROR,
                         "reply refused: an <i8> value is not a 64-bit integer");
}

/* curl's transport with the screen after each synchronous call. */
const xmlrpc_client_transport_ops *screened_ops()
{
    static const xmlrpc_client_transport_ops ops = [] {
        xmlrpc_client_transport_ops o = xmlrpc_curl_transport_ops;
        o.call = screened_call;
        return o;
    }();
    return &ops;
}

} // namespace

int veltrox_reply_screen(const char *xml, size_t len)
{
    const char *p = xml, *end = xml + len;

    while ((p = (const char *)memchr(p, '<', (size_t)(end - p))) != NULL) {
        if (starts(p, end, "<!--")) {
            p = past(p + 4, end, "-->");
            continue;
        }
        if (starts(p, end, "<![CDATA[")) {
            p = past(p + 9, end, "]]>");
            continue;
        }
        const char *name = ++p;
        while (p < end && *p != '>' && *p != '/' && *p != ' ' && *p != '\t' && *p != '\r' &&
               *p != '\n')
            p++;
        size_t n = (size_t)(p - name);
        bool i8 = (n == 2 && !memcmp(name, "i8", 2)) || (n == 5 && !memcmp(name, "ex:i8", 5));
        const char *close = tag_end(p, end);
        if (!i8 || close == end || close[-1] == '/') {
            p = close;
            continue;
        }
        const char *text = close + 1;
        const char *text_end = (const char *)memchr(text, '<', (size_t)(end - text));
        if (!text_end || !is_int64(text, text_end))
            return -14;
        p = text_end;
    }
    return 0;
}

void veltrox_reply_screen_client_create(xmlrpc_env *envP, const char *app_name,
                                        const char *app_version, xmlrpc_client **clientP,
                                        struct xmlrpc_client_transport **transportP)
{
    *clientP = NULL;
    *transportP = NULL;
    /* Every call is bounded in time, so a hung server fails the call. */
    struct xmlrpc_curl_xportparms curl_parms;
    memset(&curl_parms, 0, sizeof(curl_parms));
    curl_parms.timeout = VELTROX_CALL_TIMEOUT_MS;
    xmlrpc_curl_transport_ops.create(envP, 0, app_name, app_version, &curl_parms,
                                     XMLRPC_CXPSIZE(timeout), transportP);
    if (envP->fault_occurred) {
        *transportP = NULL;
        return;
    }

    struct xmlrpc_clientparms parms;
    memset(&parms, 0, sizeof(parms));
    parms.transportOpsP = screened_ops();
    parms.transportP = *transportP;
    xmlrpc_client_create(envP, 0, app_name, app_version, &parms, XMLRPC_CPSIZE(transportP),
                         clientP);
    if (envP->fault_occurred) {
        *clientP = NULL;
        xmlrpc_curl_transport_ops.destroy(*transportP);
        *transportP = NULL;
    }
}

void veltrox_reply_screen_client_destroy(xmlrpc_client *client,
                                         struct xmlrpc_client_transport *transport)
{
    if (client)
        xmlrpc_client_destroy(client);
    if (transport)
        xmlrpc_curl_transport_ops.destroy(transport);
}
