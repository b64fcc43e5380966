#include "fuzz/fuzz_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

const int slots = 4;

/* One private folder per process, removed at exit. */
const std::string &folder()
{
    static const std::string dir = [] {
        char tmpl[] = "/tmp/veltrox-fuzz-XXXXXX";
        if (!mkdtemp(tmpl))
            abort();
        std::string made = tmpl;
        static std::string cleanup;
        cleanup = made;
        atexit([] {
            for (int k = 0; k < slots; k++)
                unlink((cleanup + "/" + std::to_string(k)).c_str());
            rmdir(cleanup.c_str());
        });
        return made;
    }();
    return dir;
}

} // namespace

const char *fuzz_file_path(int slot)
{
    static std::string paths[slots];
    if (slot < 0 || slot >= slots)
        abort();
    paths[slot] = folder() + "/" + std::to_string(slot);
    return paths[slot].c_str();
}

const char *fuzz_file_write(int slot, const uint8_t *data, size_t size)
{
    const char *path = fuzz_file_path(slot);
    FILE *f = fopen(path, "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        abort();
    return path;
}
