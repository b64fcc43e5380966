/* The event's metadata field: any field decodes safely, and an encoded field
 * decodes to the same pairs. */

#include "events/veltroxbox_event.h"

#include <stdlib.h>
#include <string.h>

#include <string>

// Bytes after the first NUL are dropped by the resize below, so the parser only ever sees a
// NUL-free field.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string field((const char *)data, size);
    field.resize(strlen(field.c_str()));

    veltroxbox_event_t *first = veltroxbox_event_create();
    // Any NUL-free field must decode with an answer of 0; a refusal aborts as a finding.
    if (veltroxbox_event_parse_metadata(&first, field.c_str()) != 0)
        abort();
    char *encoded = veltroxbox_event_compose_metadata(first, NULL);

    veltroxbox_event_t *second = veltroxbox_event_create();
    if (!encoded || veltroxbox_event_parse_metadata(&second, encoded) != 0)
        abort();
    // The re-decoded event must hold the same number of pairs, each with an equal key and value in
    // the same order.
    if (first->metadata_cnt != second->metadata_cnt)
        abort();
    for (int k = 0; k < first->metadata_cnt; k++)
        if (strcmp(first->metadata_pairs[k].key, second->metadata_pairs[k].key) ||
            strcmp(first->metadata_pairs[k].val, second->metadata_pairs[k].val))
            abort();

    free(encoded);
    veltroxbox_event_destroy(&first);
    veltroxbox_event_destroy(&second);
    return 0;
}
