/* Option files: any file reads safely into a command line whose arguments
 * are whole, trimmed, non-empty lines, or is refused whole (1) only when it
 * holds a NUL byte. */

#include "common/opts_file.h"
#include "fuzz/fuzz_file.h"

#include <stdlib.h>
#include <string.h>

static const char name[] = "fuzz.opts";

static int check_args(int argc, char **argv, void *)
{
    if (argc < 2 || strcmp(argv[0], name) != 0)
        abort();
    for (int k = 1; k < argc; k++) {
        size_t n = strlen(argv[k]);
        if (!n || argv[k][0] == '#' || strchr(argv[k], '\n') || strchr(" \t\r", argv[k][0]) ||
            strchr(" \t\r", argv[k][n - 1]))
            abort();
    }
    return 7;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = fuzz_file_read(data, size);
    int r = opts_from_stream(f, name, NULL, check_args);
    fclose(f);
    if (r != 0 && r != 7 && !(r == 1 && memchr(data, 0, size)))
        abort();
    return 0;
}
