/*
 * Creates the temp_dir folder with .local/share inside it and sets HOME to it. The old HOME is put
 * back, or HOME is unset if it had none, on destruction.
 */
#include "tests/support/home_dir.h"

#include <stdlib.h>

#include <filesystem>

home_dir::home_dir(const std::string &prefix) : temp_dir(prefix)
{
    std::error_code ignored;
    // Failure is ignored, and HOME is pointed at the folder regardless.
    std::filesystem::create_directories(path() + "/.local/share", ignored);
    if (const char *h = getenv("HOME")) {
        old_ = h;
        had_old_ = true;
    }
    setenv("HOME", path().c_str(), 1);
}

home_dir::~home_dir()
{
    if (had_old_)
        setenv("HOME", old_.c_str(), 1);
    else
        unsetenv("HOME");
}
