/*
 * Keeps the process-wide runtime table, library handle and debug flag. Init loads and initializes
 * the library and sets both globals only on success; release destroys and closes them and then
 * clears both.
 */
#include "common/veltrox_io_preview/veltrox_io_preview.h"

#include <stdio.h>

#include <atomic>

#include "common/veltrox_io_preview/veltrox_io_preview_priv.h"
#include "platform/platform_dl.h"

namespace {

/* Set once by main before any preview exists, cleared after the last. */
const NDIlib_v3 *ndi_api = NULL;
void *ndi_lib = NULL;
std::atomic<int> f_debug{0};

} // namespace

const NDIlib_v3 *veltrox_io_preview_api(void)
{
    return ndi_api;
}

int veltrox_io_preview_debugging(void)
{
    return f_debug.load();
}

int veltrox_io_preview_debug(int f)
{
    f_debug.store(f);
    return f;
}

int veltrox_io_preview_init(void)
{
    const NDIlib_v3 *api = NULL;
    void *lib = NULL;
    int rc = platform_ndi_load(__func__, &api, &lib);
    if (rc)
        return rc;
    fprintf(stderr, "%s:%d p_NDILib=%p\n", __func__, __LINE__, (const void *)api);

    // On a failed initialize the library is closed at once and the globals stay unset, so
    // veltrox_io_preview_api keeps returning NULL.
    if (!api->NDIlib_initialize()) {
        platform_dl_close(lib);
        fprintf(stderr, "%s: NDIlib_initialize failed\n", __func__);
        return -14;
    }
    ndi_api = api;
    ndi_lib = lib;
    return 0;
}

int veltrox_io_preview_release(void)
{
    if (ndi_api)
        ndi_api->NDIlib_destroy();
    platform_dl_close(ndi_lib);
    ndi_api = NULL;
    ndi_lib = NULL;
    return 0;
}
