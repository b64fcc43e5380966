/* The audio-map presets file: any bytes read as a file must leave a table
 * of at most 128 presets, the built-in two first, every text terminated;
 * what is saved from it reads back as the same table and saves again to
 * the very same text. */

#include "common/settings/settings_amap_presets.h"
#include "fuzz/fuzz_file.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

/* The table as read from the bytes alone. */
int read_alone(const void *data, size_t size)
{
    settings_amap_presets_reset();
    FILE *f = fuzz_file_read(data, size);
    int count = settings_amap_presets_read(f);
    fclose(f);
    return count;
}

std::string saved()
{
    return fuzz_file_written(settings_amap_presets_write);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int count = read_alone(data, size);
    if (count != settings_amap_presets_count() || count > SETTINGS_AMAP_PRESETS_MAX ||
        strcmp(settings_amap_presets_get(1)->map, "01234567") != 0)
        abort();
    for (int i = 0; i < count; i++) {
        const settings_amap_ui_presets_t *p = settings_amap_presets_get(i);
        if (!memchr(p->map, 0, sizeof(p->map)) || !memchr(p->title, 0, sizeof(p->title)) ||
            strpbrk(p->title, "\r\n\t") || strchr(p->map, '/'))
            abort();
    }

    std::string text = saved();
    if (read_alone(text.data(), text.size()) != count || saved() != text)
        abort();
    return 0;
}
