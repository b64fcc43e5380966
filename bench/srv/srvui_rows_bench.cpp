/* One status update of VeltroxSrvUI's window with all 128 rows holding clips
 * while a clip plays, under the X server of the environment (scripts/xvfb-env
 * gives one). Prints, per update, the time of the status callback alone and
 * with the redraws it causes, for an update where only the position moves
 * (steady) and one where the current clip changes too (two rows change
 * state), and the steady/changing ratio:
 *
 *     rows=128 steady_ms=S steady_drawn_ms=SD change_ms=C change_drawn_ms=CD ratio=S/C */

#include "client/strl.h"
#include "common/ui_gtk_thread.h"
#include "srv/control.h"
#include "srv/playlist_item.h"
#include "srv/srvui_lock.h"
#include "srv/ui.h"
#include "srv/ui_playlist_rels.h"
#include "srv/ui_playlist_rows.h"
#include "srv/ui_status.h"
#include "tests/sim/sim_server.h"
#include "tests/support/sim_fixture.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using bench_clock = std::chrono::steady_clock;

void drain()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

/* The channel plays the clip of `slot`; the list keeps its generation. */
void playing(instance_t *app, int slot, int pos)
{
    srvui_lock_guard guard(app);
    app->playlist_srv.status.clip_idx = slot + 1;
    app->playlist_srv.status.clip_pos = pos;
}

/* Milliseconds per update: the callback alone, and with its redraws. */
void measure(instance_t *app, bool change, double *alone, double *drawn)
{
    const int rounds = 200;
    double t_alone = 0, t_drawn = 0;
    for (int i = 0; i < rounds; i++) {
        playing(app, change ? 5 + i % 2 : 5, i + 1);
        auto t0 = bench_clock::now();
        ui_callback_status_updated(&app->playlist_srv.app1);
        auto t1 = bench_clock::now();
        drain();
        auto t2 = bench_clock::now();
        t_alone += std::chrono::duration<double, std::milli>(t1 - t0).count();
        t_drawn += std::chrono::duration<double, std::milli>(t2 - t0).count();
    }
    *alone = t_alone / rounds;
    *drawn = t_drawn / rounds;
}

} // namespace

int main(int argc, char **argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "srvui_rows_bench: no display\n");
        return 1;
    }
    ui_gtk_thread_init();
    sim_client_init();
    sim::server srv;
    if (!srv.start())
        return 1;
    {
        auto w = srv.lock();
        for (int i = 0; i < 10; i++)
            w->library.add_item("/clips/c" + std::to_string(i) + ".mxf", 10);
    }
    instance_t *app = new instance_t();
    srvui_lock_init(app);
    strlcpy(app->srv.url, srv.url().c_str(), sizeof(app->srv.url));
    strlcpy(app->srv.host, "127.0.0.1:1", sizeof(app->srv.host));
    app->playlist_srv.app0 = app->playlist_srv.app1 = app;

    freopen("/dev/null", "w", stderr); /* the program's log lines */
    GtkWidget *window = ui_create(app);
    ui_show_mode(app, 1);
    std::vector<veltrox_lib_subclip_t *> clips;
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++)
        clips.push_back(
            playlist_item_clip_new(app, ("/clips/c" + std::to_string(j % 10) + ".mxf").c_str()));
    ui_playlist_rels_insert_clips(app, 0, clips.data(), (int)clips.size());
    ui_playlist_rels_append(app, NULL, PLAYLIST_RELS_MAX);
    {
        auto w = srv.lock();
        w->channel.playlist.clear();
        for (int i = 0; i <= PLAYLIST_RELS_MAX; i++) {
            sim::clip c;
            c.name = "/clips/c.mxf";
            c.dur = c.length = 250;
            char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
            playlist_item_cookie(i ? app->playlist_rels[i - 1].c : NULL, cookie);
            c.cookie = cookie;
            w->channel.playlist.push_back(c);
        }
        w->channel.idx = 6;
        w->channel.speed = 1;
        w->channel.status = 1;
    }
    veltrox_status_t status = {};
    if (veltrox_getstatus(app->srv.url, &status) < 0) {
        fprintf(stderr, "%s: the simulator does not answer\n", __func__);
        exit(1);
    }
    control_get_playlist(&app->srv, &status, app, 1);
    gtk_widget_show(window);
    drain();

    double steady, steady_drawn, change, change_drawn;
    measure(app, false, &steady, &steady_drawn);
    measure(app, true, &change, &change_drawn);
    printf("rows=%d steady_ms=%.3f steady_drawn_ms=%.3f change_ms=%.3f change_drawn_ms=%.3f "
           "ratio=%.2f\n",
           PLAYLIST_RELS_MAX, steady, steady_drawn, change, change_drawn, steady / change);

    gtk_widget_destroy(window);
    for (auto &rel : app->playlist_rels)
        playlist_item_clip_free(rel.c);
    free(app->playlist_srv.items);
    delete app->playlist_srv.index;
    pthread_mutex_destroy(&app->lock);
    delete app;
    return 0;
}
