/*
 * Opens the fake NDI runtime from its build folder once per process and fills a table of its
 * control functions, looked up by symbol name. ndi_fake builds that table on its first call and
 * hands the same one out after that, so every test drives the one loaded copy.
 */
#include "tests/support/ndi_fake_control.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/platform_dl.h"
#include "platform/platform_ndi.h"

std::string ndi_fake_dir(void)
{
    return NDI_FAKE_DIR;
}

std::string ndi_fake_noentry_dir(void)
{
    return NDI_FAKE_NOENTRY_DIR;
}

namespace {

// Casts the symbol to the pointer type F and stores it; a missing symbol ends the process, so each
// field of the table is set once load returns.
template <typename F> void find(void *lib, const char *name, F *fn)
{
    *fn = (F)platform_dl_sym(lib, name);
    if (!*fn) {
        fprintf(stderr, "ndi_fake: no %s in the fake runtime\n", name);
        abort();
    }
}

ndi_fake_control load(void)
{
    // PLATFORM_NDI_FILE stands beside a string literal here, so it joins "/" as one literal at
    // compile time.
    std::string path = ndi_fake_dir() + "/" PLATFORM_NDI_FILE;
    void *lib = NULL;
    char why[512];
    if (platform_dl_open(path.c_str(), &lib, why, sizeof(why))) {
        fprintf(stderr, "ndi_fake: cannot load %s: %s\n", path.c_str(), why);
        abort();
    }
    /* Kept open for the process: the fake's state must outlive every
     * load and unload of the runtime by the code under test. */
    ndi_fake_control c;
    find(lib, "ndi_fake_reset", &c.reset);
    find(lib, "ndi_fake_fail_init", &c.fail_init);
    find(lib, "ndi_fake_fail_receivers", &c.fail_receivers);
    find(lib, "ndi_fake_add_source", &c.add_source);
    find(lib, "ndi_fake_push_video", &c.push_video);
    find(lib, "ndi_fake_push_audio", &c.push_audio);
    find(lib, "ndi_fake_push_metadata", &c.push_metadata);
    find(lib, "ndi_fake_queued", &c.queued);
    find(lib, "ndi_fake_stream", &c.stream);
    find(lib, "ndi_fake_get_stats", &c.get_stats);
    return c;
}

} // namespace

const ndi_fake_control &ndi_fake(void)
{
    // A function-local static, so load runs only on the first call; C++11 makes that first
    // initialisation thread-safe.
    static const ndi_fake_control control = load();
    return control;
}
