/* The automation event's one-line text form: any line reads safely, NUL
 * bytes included, and a line written from an event reads back as the same
 * event. */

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
    /* The line as a file holds it, NUL bytes and all. A reader that asks
     * for the reason gets whole fields or no event; one that does not gets
     * the same event, fields cut at a NUL. */
    const char *line = (const char *)data;
    char why[64] = "";
    veltroxbox_event_t *strict = veltroxbox_event_create_from_line(line, size, why, sizeof(why));
    veltroxbox_event_t *first = veltroxbox_event_create_from_line(line, size, NULL, 0);
    if (strict && !first)
        abort();
    if (strict) {
        char *a = veltroxbox_event_compose_string(strict, NULL);
        char *b = veltroxbox_event_compose_string(first, NULL);
        if (!a || !b || strcmp(a, b) != 0 || !same_pairs(strict, first))
            abort();
        free(a);
        free(b);
        veltroxbox_event_destroy(&strict);
    } else if (first && !why[0]) {
        abort(); /* a refusal names its field */
    }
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
