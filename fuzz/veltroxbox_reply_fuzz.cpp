/* The automation server's replies as XML: the bus state decoder and the
 * reader of an event reply ("event" text, or "event_c" inflated). They write
 * a line per refusal: run with -close_fd_mask=2. */

#include <ctype.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include <xmlrpc-c/base.h>

#include "events/veltroxbox_reply.h"

/* xmlrpc-c's own reader of an i8 crashes on a malformed or too long number
 * (a fault of the library, not of ours); such inputs are left out so that
 * the fuzzer gets past it to our decoders. */
static bool i8_texts_sound(const std::string &xml)
{
    for (size_t at = xml.find("i8"); at != std::string::npos; at = xml.find("i8", at + 2)) {
        if (at == 0 || (xml[at - 1] != '<' && xml[at - 1] != ':'))
            continue;
        size_t k = at + 2;
        while (k < xml.size() && isspace((unsigned char)xml[k]))
            k++;
        if (k >= xml.size() || xml[k] != '>')
            continue;
        size_t end = xml.find('<', ++k);
        std::string text = xml.substr(k, end == std::string::npos ? std::string::npos : end - k);
        size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
        size_t digits = text.size() - first;
        if (digits < 1 || digits > 18 ||
            text.find_first_not_of("0123456789", first) != std::string::npos)
            return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string xml((const char *)data, size);
    if (!i8_texts_sound(xml))
        return 0;

    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value *reply = NULL;
    xmlrpc_parse_value_xml(&env, xml.data(), xml.size(), &reply);
    if (!env.fault_occurred && reply) {
        veltroxbox_bus_state_t s = {};
        veltroxbox_bus_state_parse("fuzz", reply, &s);
        // A hostile reply may fail: only a crash or leak is a finding.
        (void)veltroxbox_reply_state("fuzz", reply, &s);

        veltroxbox_event_t *e = NULL;
        if (veltroxbox_event_reply_parse("fuzz", reply, &e, &s) == 0)
            veltroxbox_event_destroy(&e);
        xmlrpc_DECREF(reply);
    }
    xmlrpc_env_clean(&env);
    return 0;
}
