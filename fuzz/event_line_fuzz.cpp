/* The automation event's one-line text form: any line reads safely, and a
 * line written from an event reads back as the same event. */

#include "events/veltroxbox_event.h"

#include <stdlib.h>
#include <string.h>

#include <string>

static bool same_pairs(const veltroxbox_event_t *a, const veltroxbox_event_t *b)
{
    if (a->metadata_cnt != b->metadata_cnt)
        return false;
    for (int k = 0; k < a->metadata_cnt; k++)
        if (strcmp(a->metadata_pairs[k].key, b->metadata_pairs[k].key) ||
            strcmp(a->metadata_pairs[k].val, b->metadata_pairs[k].val))
            return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string line((const char *)data, size);
    line.resize(strlen(line.c_str())); /* a C string ends at its first NUL */

    veltroxbox_event_t *first = veltroxbox_event_create_from_string(line.c_str(), NULL, 0);
    if (!first)
        return 0;
    char *written = veltroxbox_event_compose_string(first, NULL);
    if (!written)
        abort();

    veltroxbox_event_t *second = veltroxbox_event_create_from_string(written, NULL, 0);
    if (!second)
        abort(); /* what the writer wrote must read back */
    char *rewritten = veltroxbox_event_compose_string(second, NULL);
    if (strcmp(written, rewritten) != 0 || !same_pairs(first, second))
        abort();

    /* A bounded write either fits whole or writes nothing. */
    char small[64];
    char *bounded = veltroxbox_event_format_string(second, small, sizeof(small));
    if (bounded ? strcmp(small, written) != 0 : small[0] != 0)
        abort();

    free(written);
    free(rewritten);
    veltroxbox_event_destroy(&first);
    veltroxbox_event_destroy(&second);
    return 0;
}
