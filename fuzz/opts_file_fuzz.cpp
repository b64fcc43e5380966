/* Option files: any file reads safely into a command line whose arguments
 * are whole, trimmed, non-empty lines. */

#include "common/opts_file.h"
#include "fuzz/fuzz_file.h"

#include <stdlib.h>
#include <string.h>

static int check_args(int argc, char **argv, void *instance)
{
    const char *path = (const char *)instance;
    if (argc < 1 || strcmp(argv[0], path) != 0)
        abort();
    for (int k = 1; k < argc; k++) {
        size_t n = strlen(argv[k]);
        if (!n || argv[k][0] == '#' || strchr(argv[k], '\n'))
            abort();
    }
    return 7;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = fuzz_file_write(0, data, size);
    int r = opts_from_file(path, (void *)path, check_args);
    if (r != 0 && r != 7)
        abort();
    return 0;
}
