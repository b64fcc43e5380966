/* veltrox-sim: serves the default world on the given ports for manual runs,
 * with a few clips in each channel's playlist and a real-time clock.
 *
 *     veltrox-sim --port 9000 --port 9001 [--fps 25]
 */

#include "tests/sim/sim_server.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> quit{false};

void on_signal(int) { quit = true; }

void usage()
{
    fprintf(stderr, "usage: veltrox-sim --port PORT [--port PORT ...] [--fps FPS]\n");
}

void fill_default_world(sim::server &srv)
{
    static const struct {
        const char *name;
        int dur;
    } clips[] = {
        {"/media/opener", 250},
        {"/media/news_item", 1500},
        {"/media/weather", 750},
        {"/media/closer", 125},
    };
    auto w = srv.lock();
    for (const auto &c : clips) {
        sim::clip clip;
        clip.name = c.name;
        clip.dur = c.dur;
        clip.length = c.dur;
        clip.cookie = c.name + 7; /* the name without "/media/" */
        w->channel.playlist.push_back(clip);
    }
    w->channel.gen = 1;
    w->channel.loop = 1;

    /* Graphics templates and the fonts the template builder offers. */
    const char *keys = "key: start 0/0:100%x100%:100\nkey: end 0/0:100%x100%:100\n";
    w->templates.store["lower third"].layers = {
        std::string("comment: name strap\ntext: Anchor name\nfamily: DejaVu Sans\nsize: 36\n") +
            keys,
        std::string("comment: backdrop\nresource: /media/strap.mov\n") + keys,
    };
    w->templates.store["clock"].layers = {
        std::string("comment: time\ntext: 00:00\nfamily: DejaVu Sans Mono\nsize: 48\n") + keys,
    };
    w->templates.store["empty"];
    w->templates.fonts = {
        {"DejaVu Sans", "0/400/4"},
        {"DejaVu Sans", "0/700/4"},
        {"DejaVu Sans", "2/400/4"},
        {"DejaVu Sans Mono", "0/400/4"},
        {"DejaVu Serif", "0/300/2"},
    };
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> ports;
    double fps = 25;
    for (int k = 1; k < argc; k++) {
        if (!strcmp(argv[k], "--port") && k + 1 < argc) {
            ports.push_back(atoi(argv[++k]));
        } else if (!strcmp(argv[k], "--fps") && k + 1 < argc) {
            fps = atof(argv[++k]);
        } else {
            usage();
            return 1;
        }
    }
    if (ports.empty() || fps <= 0) {
        usage();
        return 1;
    }

    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);

    std::vector<std::unique_ptr<sim::server>> servers;
    for (int port : ports) {
        auto srv = std::make_unique<sim::server>();
        if (!srv->start(port)) {
            fprintf(stderr, "veltrox-sim: cannot serve port %d\n", port);
            return 1;
        }
        fill_default_world(*srv);
        printf("veltrox-sim: serving %s (UDP on the same port)\n", srv->url().c_str());
        servers.push_back(std::move(srv));
    }
    fflush(stdout);

    using clock = std::chrono::steady_clock;
    const auto tick = std::chrono::milliseconds(40); /* one PAL frame */
    auto last = clock::now();
    while (!quit) {
        std::this_thread::sleep_for(tick);
        auto now = clock::now();
        double frames = std::chrono::duration<double>(now - last).count() * fps;
        last = now;
        for (auto &srv : servers)
            srv->advance(frames);
    }
    for (auto &srv : servers)
        srv->stop();
    return 0;
}
