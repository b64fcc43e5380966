/* Audio-map strings as events, clips and transcoder requests carry them: any
 * text reads as eight sources, and its normal form reads the same. */

#include "common/settings/settings_amap_map.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string map((const char *)data, size);
    map.resize(strlen(map.c_str()));

    char normal[SETTINGS_AMAP_DSTS + 1];
    memset(normal, 'x', sizeof(normal));
    settings_amap_map_normalise(map.c_str(), normal);
    if (strlen(normal) != SETTINGS_AMAP_DSTS)
        abort();
    for (int d = 0; d < SETTINGS_AMAP_DSTS; d++) {
        int src = settings_amap_map_src(map.c_str(), d);
        if (src < 0 || src >= SETTINGS_AMAP_SRCS || settings_amap_map_src(normal, d) != src ||
            settings_amap_map_digit(src) != normal[d])
            abort();
    }
    return 0;
}
