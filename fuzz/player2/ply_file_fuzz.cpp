/* ".ply" playlist files: any file loads safely, and a saved playlist loads
 * back as the same items. */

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

/* An application record with only its playlist and locks. */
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

    /* Each item's line as the writer writes it. */
    std::string lines() const
    {
        std::string out;
        for (int i = 0; i < app->playlist.count; i++) {
            const veltroxbox_event_t *e = app->playlist.item[i].event;
            char *text = veltroxbox_event_compose_string(e, NULL);
            if (!text)
                abort();
            out += std::string(text) + "\t" + e->dst + "\n";
            free(text);
        }
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char err[256];
    playlist_only first;
    if (playlist_load_ply(first.app.get(), fuzz_file_write(0, data, size), err, sizeof(err)))
        abort(); /* a readable file always loads, skipping what is not an item */

    const char *saved = fuzz_file_path(1);
    if (playlist_save_ply(first.app.get(), saved, err, sizeof(err)))
        abort();
    playlist_only second;
    if (playlist_load_ply(second.app.get(), saved, err, sizeof(err)))
        abort();
    if (first.app->playlist.count != second.app->playlist.count ||
        first.lines() != second.lines())
        abort();
    return 0;
}
