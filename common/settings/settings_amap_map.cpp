/*
 * Converts between audio-map strings and source numbers through one table of 32 digits indexed by
 * source: src reads one position with an identity fallback, digit maps a source back, and
 * normalise rebuilds all 8 positions through src.
 */
#include "common/settings/settings_amap_map.h"

#include <string.h>

static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

int settings_amap_map_src(const char *map, int dst)
{
    // strnlen stops after dst+1 bytes, so a map shorter than dst+1 falls back to dst without
    // reading past its end.
    if (!map || dst < 0 || dst >= SETTINGS_AMAP_DSTS || strnlen(map, dst + 1) <= (size_t)dst)
        return dst;
    /* Only upper-case letters are digits, as the editor writes them. */
    const char *hit = map[dst] ? strchr(digits, map[dst]) : NULL;
    return hit ? (int)(hit - digits) : dst;
}

char settings_amap_map_digit(int src)
{
    return src >= 0 && src < SETTINGS_AMAP_SRCS ? digits[src] : '\0';
}

void settings_amap_map_normalise(const char *map, char out[SETTINGS_AMAP_DSTS + 1])
{
    for (int d = 0; d < SETTINGS_AMAP_DSTS; d++)
        out[d] = digits[settings_amap_map_src(map, d)];
    out[SETTINGS_AMAP_DSTS] = '\0';
}
