/* ".plt" text playlists: any file loads safely into a flat playlist, and
 * what is saved from it loads and saves again to the very same file. */

#include "fuzz/fuzz_file.h"
#include "platform/platform_mutex.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_plt_record.h"

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>

static void no_draw(playout_t *) {}
static void no_draw_item(playout_t *, int) {}
static void no_select(playout_t *, int) {}
static void no_status(playout_t *, const char *) {}
static const playout_view_t flat_view = {0, no_draw, no_draw_item, no_select, no_status, NULL};

template <> const playout_view_t *playout_view_of<playlist_plt_item_t>()
{
    return &flat_view;
}

namespace {

struct flat_record : playout_with<playlist_plt_item_t> {};

/* A record with only its playlist and locks. */
struct playlist_only {
    std::unique_ptr<flat_record> app{new flat_record()};

    playlist_only()
    {
        platform_mutex_init_recursive(&app->playlist.lock);
        platform_mutex_init_recursive(&app->players.lock);
    }
    ~playlist_only()
    {
        pthread_mutex_destroy(&app->players.lock);
        pthread_mutex_destroy(&app->playlist.lock);
    }
};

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
    playlist_only first;
    if (playlist_load_plt(first.app.get(), fuzz_file_write(0, data, size), err, sizeof(err)))
        abort(); /* a readable file always loads, leaving out what is no record */
    if (playlist_save_plt(first.app.get(), fuzz_file_path(1), err, sizeof(err)))
        abort();
    std::string saved = slurp(fuzz_file_path(1));

    playlist_only second;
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
