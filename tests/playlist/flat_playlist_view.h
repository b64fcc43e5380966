#ifndef VELTROX_TESTS_PLAYLIST_FLAT_PLAYLIST_VIEW_H
#define VELTROX_TESTS_PLAYLIST_FLAT_PLAYLIST_VIEW_H

/* A playout record over flat items for the programs that run the playlist
 * core without a window (tests, benches, fuzz targets): the operations'
 * redraws go nowhere. It defines the program's `playout_view_of`, so one
 * file of a program includes it. */

#include <pthread.h>

#include <memory>

#include "platform/platform_mutex.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_plt_record.h"

static void flat_no_draw(playout_t *) {}
static void flat_no_draw_item(playout_t *, int) {}
static void flat_no_select(playout_t *, int) {}
static void flat_no_status(playout_t *, const char *) {}
/* Tests that need rows, keys or library drops set those hooks. */
static playout_view_t flat_view = {0,          flat_no_draw,   flat_no_draw_item,
                                         flat_no_select, flat_no_status, NULL};

template <> const playout_view_t *playout_view_of<playlist_plt_item_t>()
{
    return &flat_view;
}

struct flat_record : playout_with<playlist_plt_item_t> {};

/* A record with only its playlist and locks. */
struct flat_playlist {
    std::unique_ptr<flat_record> app{new flat_record()};

    flat_playlist()
    {
        platform_mutex_init_recursive(&app->playlist.lock);
        platform_mutex_init_recursive(&app->players.lock);
    }
    ~flat_playlist()
    {
        pthread_mutex_destroy(&app->players.lock);
        pthread_mutex_destroy(&app->playlist.lock);
    }
    flat_playlist(const flat_playlist &) = delete;
    flat_playlist &operator=(const flat_playlist &) = delete;
};

#endif
