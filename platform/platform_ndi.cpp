/*
 * Loads the NDI runtime from the folder named by an environment variable, looks up its entry point
 * and calls it for the function table. Any failure prints a line prefixed by caller, closes the
 * library if it was opened and returns -2, leaving *api and *lib unchanged.
 */
#include "platform/platform_ndi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform_dl.h"

/* Where an operator finds how to install the runtime. */
#define PLATFORM_NDI_HELP "README.md (\"NDI runtime\")"

int platform_ndi_load(const char *caller, const NDIlib_v3 **api, void **lib)
{
    const char *dir = getenv(PLATFORM_NDI_ENV);
    if (!dir || !*dir) {
        fprintf(stderr, "%s: NDI runtime not installed, visit %s\n", caller, PLATFORM_NDI_HELP);
        return -2;
    }

    char path[1024];
    int n = snprintf(path, sizeof(path), "%s/%s", dir, PLATFORM_NDI_FILE);
    // A truncated path would name a different file, so it is refused.
    if (n < 0 || (size_t)n >= sizeof(path)) {
        fprintf(stderr, "%s: NDI runtime folder name too long (%s)\n", caller, PLATFORM_NDI_ENV);
        return -2;
    }

    void *handle = NULL;
    char why[512];
    if (platform_dl_open(path, &handle, why, sizeof(why))) {
        fprintf(stderr, "%s: failed to load NDI runtime [%s]: %s\n", caller, path, why);
        return -2;
    }
    // Trace lines give the caller and source line for each loading step.
    fprintf(stderr, "%s:%d hNDILib=%p\n", caller, __LINE__, handle);

    NDIlib_v3_load_t load = (NDIlib_v3_load_t)platform_dl_sym(handle, PLATFORM_NDI_ENTRY);
    if (!load) {
        platform_dl_close(handle);
        fprintf(stderr, "%s: no [%s] entrypoint in [%s]\n", caller, PLATFORM_NDI_ENTRY, path);
        return -2;
    }
    fprintf(stderr, "%s:%d NDIlib_v3_load()=%p\n", caller, __LINE__, (void *)load);

    const NDIlib_v3 *table = load();
    if (!table) {
        platform_dl_close(handle);
        fprintf(stderr, "%s: [%s] in [%s] gave no function table\n", caller, PLATFORM_NDI_ENTRY,
                path);
        return -2;
    }
    *api = table;
    *lib = handle;
    return 0;
}
