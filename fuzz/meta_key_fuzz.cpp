/* Metadata keys, one per line of the input, parsed and resolved against a
 * short playlist; lookups go to a service method that asks nobody. */

#include "events/veltroxbox_whois_keys.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// Title, media id and one "name" pair all carry the given text, and strcpy is fed only short
// literals.
static veltroxbox_event_t *event(const char *title, int type)
{
    veltroxbox_event_t *e = veltroxbox_event_create();
    strcpy(e->title, title);
    strcpy(e->media_id, title);
    e->event_type = type;
    veltroxbox_event_add_meta(&e, "name", title);
    return e;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    text.resize(strlen(text.c_str()));

    std::vector<std::string> keys;
    size_t start = 0;
    // At most 8 keys, one per line; a trailing newline still yields a final empty key, so "a\nb\n"
    // gives "a", "b" and "".
    while (keys.size() < 8 && start <= text.size()) {
        size_t end = text.find('\n', start);
        keys.push_back(text.substr(start, end == std::string::npos ? std::string::npos
                                                                   : end - start));
        start = end == std::string::npos ? text.size() + 1 : end + 1;
    }
    std::vector<char *> key_list;
    for (std::string &k : keys) {
        veltroxbox_event_meta_key_t mk;
        // The parse answer is discarded: every key, well formed or not, is still handed to the
        // resolver.
        veltrox_event_meta_key_parse(k.c_str(), &mk);
        key_list.push_back(&k[0]);
    }
    key_list.push_back(NULL);

    veltroxbox_event_t *ply[] = {event("one", 'V'), event("two", 'B'), event("three", 'V')};
    veltroxbox_whois_meta_t whois;
    memset(&whois, 0, sizeof(whois));
    whois.method = 99; /* unknown: answers without the network */

    char **values = NULL;
    int count = 0;
    // Resolving for the first event makes a "B" event and a "V" event follow it, so "next" and
    // "nextX" keys have events to find.
    veltroxbox_event_meta_pairs_resolve(ply[0], 0, 3, ply, key_list.data(), (int)keys.size(),
                                        &values, &count, &whois);
    // Each key must get a slot, whatever its text.
    if (count != (int)keys.size())
        abort();
    veltroxbox_event_release_simple_list(&values, &count);
    for (veltroxbox_event_t *&e : ply)
        veltroxbox_event_destroy(&e);
    return 0;
}
