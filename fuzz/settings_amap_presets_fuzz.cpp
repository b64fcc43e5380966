/* The audio-map presets file: any bytes read as a file must leave a table
 * of at most 128 presets, the built-in two first, every text terminated. */

#include "common/settings/settings_amap_presets.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    settings_amap_presets_reset();
    FILE *f = fmemopen(size ? (void *)data : (void *)"", size ? size : 1, "r");
    if (!f)
        return 0;
    int count = settings_amap_presets_read(f);
    fclose(f);

    if (count != settings_amap_presets_count() || count > SETTINGS_AMAP_PRESETS_MAX ||
        strcmp(settings_amap_presets_get(1)->map, "01234567") != 0)
        abort();
    for (int i = 0; i < count; i++) {
        const settings_amap_ui_presets_t *p = settings_amap_presets_get(i);
        if (!memchr(p->map, 0, sizeof(p->map)) || !memchr(p->title, 0, sizeof(p->title)) ||
            strpbrk(p->title, "\r\n\t") || strchr(p->map, '/'))
            abort();
    }
    return 0;
}
