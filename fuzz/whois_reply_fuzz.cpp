/* Replies of the metadata lookup service: any body reads safely into whole
 * pairs whose keys hold no TAB or line end and whose values no CR. */

#include "events/veltroxbox_whois.h"

#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string body((const char *)data, size);

    char **list = NULL;
    int n = veltroxbox_whois_parse_reply(body.c_str(), &list);
    if ((n > 0) != (list != NULL))
        abort();
    for (int k = 0; k < 2 * n; k++) {
        if (!list[k] || strchr(list[k], '\r') || (k % 2 == 0 && strpbrk(list[k], "\t\n")))
            abort();
    }
    if (n > 0 && list[2 * n])
        abort();
    for (int k = 0; list && list[k]; k++)
        free(list[k]);
    free(list);
    return 0;
}
