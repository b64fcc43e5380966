/* ".plt" text playlists: any file loads safely into a flat playlist, and
 * what is saved from it loads whole and saves again to the very same text,
 * also in the form without timecodes the channel control program saves. */

#include "fuzz/fuzz_file.h"
#include "playlist/playlist_plt_record.h"
#include "tests/playlist/flat_playlist_view.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

/* A flat playlist, made once: a record of megabytes costs more to make
 * than an input to read. Each input starts it empty. */
struct flat_in_memory : flat_playlist {
    void clear() { app->playlist.count = 0; }

    /* Loads the bytes; the load's answer, its report in err. */
    int load(const void *data, size_t size, char *err, size_t err_len)
    {
        FILE *f = fuzz_file_read(data, size);
        int r = playlist_read_plt(app.get(), f, "fuzz.plt", err, err_len);
        fclose(f);
        return r;
    }

    std::string saved()
    {
        return fuzz_file_written([this](FILE *f) { return playlist_write_plt(app.get(), f); });
    }

    std::string saved_without_timecodes()
    {
        return fuzz_file_written([this](FILE *f) {
            return playlist_plt_write(f, app->playlist.item, app->playlist.count,
                                      PLAYLIST_PLT_NO_TIMECODE);
        });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static flat_in_memory first, second;
    char err[1024];
    first.clear();
    if (first.load(data, size, err, sizeof(err)))
        abort(); /* a readable file always loads, leaving out what is no record */
    std::string saved = first.saved();

    second.clear();
    if (second.load(saved.data(), saved.size(), err, sizeof(err)) || err[0])
        abort(); /* a saved file loads whole */
    if (second.app->playlist.count != first.app->playlist.count)
        abort();
    if (second.saved() != saved)
        abort();

    saved = first.saved_without_timecodes();
    second.clear();
    if (second.load(saved.data(), saved.size(), err, sizeof(err)) || err[0])
        abort();
    if (second.app->playlist.count != first.app->playlist.count ||
        second.saved_without_timecodes() != saved)
        abort();
    return 0;
}
