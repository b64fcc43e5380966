/* Cost of one status update of the channel control application while a clip
 * plays, with 128 loaded clips and a server playlist of 1,000 items against
 * one of 10 (the baseline): the callback and one lazy pass of the control
 * thread. Also counts "VeltroxIO.PlaylistItems" calls, which only a change of
 * generation or clip may cause. */

#include "client/strl.h"
#include "srv/control_private.h"
#include "srv/srvui_lock.h"
#include "tests/sim/sim_server.h"
#include "tests/support/sim_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

static double run(int items, size_t *fetches)
{
    sim::server srv;
    if (!srv.start())
        return -1;
    std::string url = srv.url();
    instance_t *app = new instance_t();
    srvui_lock_init(app);
    strlcpy(app->srv.url, url.c_str(), sizeof(app->srv.url));
    {
        auto w = srv.lock();
        for (int i = 0; i < 10; i++)
            w->library.add_item("/clips/c" + std::to_string(i) + ".mxf", 10);
    }
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++) {
        app->playlist_rels[j].c =
            playlist_item_clip_new(app, ("/clips/c" + std::to_string(j % 10) + ".mxf").c_str());
        playlist_item_opts(app->playlist_rels[j].c)->f_cue_always = 1;
    }
    {
        /* black, then the loaded clips in slot order, then other media. */
        auto w = srv.lock();
        for (int i = 0; i < items; i++) {
            sim::clip c;
            c.name = "/clips/other.mxf";
            c.dur = 250;
            char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
            if (i <= PLAYLIST_RELS_MAX) {
                playlist_item_cookie(i ? app->playlist_rels[i - 1].c : NULL, cookie);
                c.cookie = cookie;
            }
            w->channel.playlist.push_back(c);
        }
        w->channel.idx = 6; /* slot 5 plays, slot 6 stands behind it */
        w->channel.status = 1;
        w->channel.speed = 1;
    }
    veltrox_status_t status;
    if (veltrox_getstatus(app->srv.url, &status) < 0) {
        fprintf(stderr, "%s: the simulator does not answer\n", __func__);
        exit(1);
    }
    control_get_playlist(&app->srv, &status, app, 1);
    srv.clear_calls();

    const int rounds = 20000;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) {
        status.clip_pos++;
        status.playlist_pos++;
        control_get_playlist(&app->srv, &status, app, 1);
        pthread_mutex_lock(&app->lock);
        control_lazy_process(app);
        pthread_mutex_unlock(&app->lock);
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0)
                    .count() / rounds;
    *fetches = srv.calls("VeltroxIO.PlaylistItems").size();
    if (srv.calls().size() != *fetches)
        fprintf(stderr, "unexpected server calls: %zu\n", srv.calls().size());
    for (auto &rel : app->playlist_rels)
        playlist_item_clip_free(rel.c);
    free(app->playlist_srv.items);
    delete app->playlist_srv.index;
    delete app;
    return ns;
}

int main()
{
    sim_client_init();
    size_t fetch_small = 0, fetch_large = 0;
    double small = run(10, &fetch_small);
    double large = run(1000, &fetch_large);
    printf("status update, 10 items:    %8.0f ns (%zu playlist fetches)\n", small, fetch_small);
    printf("status update, 1000 items:  %8.0f ns (%zu playlist fetches)\n", large, fetch_large);
    printf("ratio 1000/10:              %8.2f\n", large / small);
    return 0;
}
