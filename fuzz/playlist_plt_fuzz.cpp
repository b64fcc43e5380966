/* ".plt" text playlists: any file loads safely into a flat playlist, and
 * what is saved from it loads and saves again to the very same file. */

#include "fuzz/fuzz_file.h"
#include "playlist/playlist_plt_record.h"
#include "tests/playlist/flat_playlist_view.h"

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>

namespace {

std::string slurp(const char *path)
{
    std::string out;
    FILE *f = fopen(path, "rb");
    if (!f)
        abort();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char err[1024];
    flat_playlist first;
    if (playlist_load_plt(first.app.get(), fuzz_file_write(0, data, size), err, sizeof(err)))
        abort(); /* a readable file always loads, leaving out what is no record */
    if (playlist_save_plt(first.app.get(), fuzz_file_path(1), err, sizeof(err)))
        abort();
    std::string saved = slurp(fuzz_file_path(1));

    flat_playlist second;
    if (playlist_load_plt(second.app.get(), fuzz_file_path(1), err, sizeof(err)) || err[0])
        abort(); /* a saved file loads whole */
    if (second.app->playlist.count != first.app->playlist.count)
        abort();
    if (playlist_save_plt(second.app.get(), fuzz_file_path(2), err, sizeof(err)))
        abort();
    if (slurp(fuzz_file_path(2)) != saved)
        abort();
    return 0;
}
