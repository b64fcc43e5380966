/* What the operator types into the library pane: a search key gives bounds
 * that fit their buffers and never shrink, and a typed name becomes a
 * destination that is whole or refused. */

#include "common/library/library_ops.h"
#include "common/timecode.h"

#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    /* The first byte splits the input into a base path and a name. */
    std::string text((const char *)data, size);
    text.resize(strlen(text.c_str()));
    size_t cut = text.empty() ? 0 : (unsigned char)text[0] % (text.size() + 1);
    std::string base = text.substr(0, cut), typed = text.substr(cut);

    char lower[LIBRARY_SEARCH_TC_MAX], upper[LIBRARY_SEARCH_TC_MAX];
    if (library_search_key(text.c_str(), lower, upper)) {
        if (strlen(lower) >= sizeof(lower) - 1 || strlen(upper) >= sizeof(upper) - 1)
            abort();
        if (tc_tc2frames(upper) < tc_tc2frames(lower))
            abort();
    }

    char name[260];
    strlcpy(name, typed.c_str(), sizeof(name));
    _fix_chars_paths(name);
    if (strpbrk(name, "/\\\"\r\n\t"))
        abort();
    library_name_usable(name);

    char dst[260];
    int r = library_path_join(base.c_str(), name, dst, sizeof(dst));
    if (r == 0 && base + "/" + name != dst)
        abort();
    if (r != 0 && r != -36)
        abort();
    r = library_path_replace_name(base.c_str(), name, dst, sizeof(dst));
    if (r == 0) {
        std::string expect = base.substr(0, base.rfind('/') + 1) + name;
        if (expect != dst)
            abort();
    } else if (r != -36 && r != -22) {
        abort();
    }
    return 0;
}
