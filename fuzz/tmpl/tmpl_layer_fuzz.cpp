// Template layer texts come from the library server: reading any text must
// be safe, and the writer's output must read back to the same text.
#include "tmpl/tmpl_veltrox.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

static time_t fixed_clock(time_t *t)
{
    if (t)
        *t = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    veltrox_lib_tmpl_clock_set(fixed_clock);
    std::string text(reinterpret_cast<const char *>(data), size);
    veltrox_lib_tmpl_layer_t *first = veltrox_lib_tmpl_layer_create(&text[0]);
    if (!first)
        return 0;

    char *written = veltrox_lib_tmpl_layer_compose(first);
    std::string again = written;
    veltrox_lib_tmpl_layer_t *second = veltrox_lib_tmpl_layer_create(&again[0]);
    char *rewritten = veltrox_lib_tmpl_layer_compose(second);
    if (strcmp(written, rewritten) != 0)
        abort();

    free(written);
    free(rewritten);
    veltrox_lib_tmpl_layer_release(&first);
    veltrox_lib_tmpl_layer_release(&second);
    return 0;
}
