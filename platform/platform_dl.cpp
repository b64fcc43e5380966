/*
 * Thin wrappers over dlopen, dlsym and dlclose that also accept a NULL handle.
 */
#include "platform/platform_dl.h"

#include <dlfcn.h>
#include <stdio.h>

int platform_dl_open(const char *path, void **lib, char *why, unsigned size)
{
    // RTLD_NOW makes a missing symbol fail here, not at its first call.
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        if (why && size)
            snprintf(why, size, "%s", reason ? reason : "unknown");
        return -2;
    }
    *lib = handle;
    return 0;
}

void *platform_dl_sym(void *lib, const char *name)
{
    return lib ? dlsym(lib, name) : NULL;
}

void platform_dl_close(void *lib)
{
    if (lib)
        dlclose(lib);
}
