/* ".ply" playlist files: any file loads safely, and what is saved from it
 * loads back as the same items and saves again to the very same text. */

#include "events/veltroxbox_event.h"
#include "fuzz/fuzz_file.h"
#include "platform/platform_mutex.h"
#include "player2/instance.h"
#include "playlist/playlist_model.h"
#include "player2/playlist_ply.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

/* An application record with only its playlist and locks, made once: the
 * record costs more to make than an input to read. Each input starts it
 * empty. */
struct playlist_only {
    std::unique_ptr<instance_t> app{new instance_t()};

    playlist_only()
    {
        platform_mutex_init_recursive(&app->playlist.lock);
        platform_mutex_init_recursive(&app->players.lock);
    }
    ~playlist_only()
    {
        playlist_release(app.get());
        pthread_mutex_destroy(&app->players.lock);
        pthread_mutex_destroy(&app->playlist.lock);
    }

    void clear() { playlist_release(app.get()); }

    /* Loads the bytes; the load's answer, its report in err. */
    int load(const void *data, size_t size, char *err, size_t err_len)
    {
        FILE *f = fuzz_file_read(data, size);
        int r = playlist_read_ply(app.get(), f, "fuzz.ply", err, err_len);
        fclose(f);
        return r;
    }

    std::string saved()
    {
        return fuzz_file_written([this](FILE *f) { return playlist_write_ply(app.get(), f); });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static playlist_only first, second;
    char err[256];
    first.clear();
    if (first.load(data, size, err, sizeof(err)))
        abort(); /* a readable file always loads, skipping what is not an item */
    std::string saved = first.saved();

    second.clear();
    if (second.load(saved.data(), saved.size(), err, sizeof(err)) || err[0])
        abort(); /* a saved file loads whole */
    if (second.app->playlist.count != first.app->playlist.count)
        abort();
    if (second.saved() != saved)
        abort();
    first.clear(); /* no event outlives its input */
    second.clear();
    return 0;
}
