/* veltrox-sim: serves the default world on the given ports for manual runs,
 * with a few clips in each channel's playlist, templates and fonts, a media
 * library, the same clips on the automation server's bus 0, a few transfer
 * targets and planned recordings, and a real-time clock. --log FILE writes
 * one line per call: the method, then a TAB and the typed form of each
 * parameter. --record-end chooses how a recording of a cued duration ends:
 * "stop" (the default) records on until stopped, "duration" ends it at its
 * last frame, as a server that honours the duration does.
 *
 * The schedule service: --sched-add-status STATUS and --sched-del-status
 * STATUS refuse every add or delete with that status, --sched-add-late MS
 * carries an add out at once and answers it (and nothing else meanwhile)
 * MS later, --sched-items N adds N daily items to the plan.
 *
 * For trying a client against a slow or large library: --delay METHOD=MS
 * carries each call of that method out at once and answers it MS later;
 * --hold METHOD carries it out and keeps its answer until the simulator
 * gets SIGUSR1; --delay-port PORT (repeatable) limits both to the servers
 * of the ports named, as one slow channel among quick ones; --items
 * FOLDER=N adds N clips to a folder;
 * --count prints how often each method was called when it ends.
 * --id-object ID=PATH has the channel resolve ID into the clip PATH (made
 * when missing), however long: a name that does not fit the client's field.
 *
 * --hostile METHOD=deep answers that method with 100,000 nested arrays
 * (4.3 MB), --hostile METHOD=wide with 2,000,000 empty values (30 MB): a
 * hostile server's well-formed replies.
 *
 * --tmpl-plain-layer NAME=INDEX answers "LibTemplateGet" of template NAME
 * with its layer INDEX (from 0) as a plain string where base64 is due: a
 * reply that cannot be read whole.
 *
 * --hang-after SECONDS makes the servers (only those of the ports named
 * with --hang-port, when given) stop answering that long after start, as a
 * hung process does, and --hang-for SECONDS has them answer again.
 * --hang-after-call METHOD has them carry out the first call of METHOD
 * that one of them gets and hang from then on, that call's answer included
 * (with --hang-for, for that long).
 *
 * --refuse METHOD=STATUS answers every call of METHOD with that (negative)
 * status and carries none out, as a server that refuses it.
 *
 * --restart-after SECONDS restarts every server that long after start: the
 * connections drop, and the channel comes back playing a playlist of its
 * own, looping: the clips named with --restart-clip NAME (ten seconds
 * each), or "/restart/filler.mxf" alone.
 *
 *     veltrox-sim --port 9000 --port 9001 [--fps 25] [--log calls.txt]
 *                 [--record-end stop|duration]
 *                 [--delay VeltroxLib.LibThumbItem=500] [--hold METHOD]
 *                 [--delay-port 9001]
 *                 [--items /news=10000] [--count] [--id-object ID=PATH]
 *                 [--hostile METHOD=deep|wide] [--tmpl-plain-layer NAME=INDEX]
 *                 [--hang-after 30 [--hang-for 20] [--hang-port 9001]]
 *                 [--hang-after-call VeltroxIO.RecordNext [--hang-for 20]]
 *                 [--restart-after 20 [--restart-clip /other/a.mxf ...]]
 *                 [--refuse VeltroxIO.PlaylistInsertTemplate=-5]
 */

#include "tests/sim/sim_hostile.h"
#include "tests/sim/sim_server.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> quit{false};
std::atomic<bool> release_holds{false};

void on_signal(int) { quit = true; }
void on_usr1(int) { release_holds = true; }

void usage()
{
    fprintf(stderr,
            "usage: veltrox-sim --port PORT [--port PORT ...] [--fps FPS] [--log FILE]\n"
            "                   [--record-end stop|duration] [--sched-add-status STATUS]\n"
            "                   [--sched-del-status STATUS] [--sched-add-late MS]\n"
            "                   [--sched-items N]\n"
            "                   [--delay METHOD=MS] [--hold METHOD] [--delay-port PORT ...]\n"
            "                   [--items FOLDER=N] [--count]\n"
            "                   [--id-object ID=PATH] [--hostile METHOD=deep|wide]\n"
            "                   [--tmpl-plain-layer NAME=INDEX]\n"
            "                   [--hang-after SECONDS [--hang-for SECONDS] [--hang-port PORT ...]]\n"
            "                   [--hang-after-call METHOD [--hang-for SECONDS] [--hang-port PORT ...]]\n"
            "                   [--restart-after SECONDS [--restart-clip NAME ...]]\n"
            "                   [--refuse METHOD=STATUS]\n");
}

/* "NAME=NUMBER": false unless both are there. */
bool name_number(const char *arg, std::string *name, long *number)
{
    const char *eq = strrchr(arg, '=');
    if (!eq || eq == arg || !eq[1])
        return false;
    char *end = nullptr;
    *number = strtol(eq + 1, &end, 10);
    if (*end || *number < 0)
        return false;
    name->assign(arg, eq - arg);
    return true;
}

/* "NAME=STATUS" with a negative STATUS: false unless both are there. */
bool name_status(const char *arg, std::string *name, long *status)
{
    const char *eq = strrchr(arg, '=');
    if (!eq || eq == arg || !eq[1])
        return false;
    char *end = nullptr;
    *status = strtol(eq + 1, &end, 10);
    if (*end || *status >= 0 || *status < INT_MIN)
        return false;
    name->assign(arg, eq - arg);
    return true;
}

/* Calls per method, most called first. */
void print_counts(const sim::server &srv)
{
    std::map<std::string, size_t> counts;
    for (const sim::call &c : srv.calls())
        counts[c.method]++;
    std::vector<std::pair<std::string, size_t>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &c : sorted)
        printf("veltrox-sim: %s %s %zu\n", srv.hostport().c_str(), c.first.c_str(), c.second);
}

/* Targets to send to and fetch from, with some names on each. */
void fill_targets(sim::queues &q)
{
    sim::transfer_target archive;
    archive.id = "archive";
    archive.type = "ftp";
    archive.title = "Archive";
    archive.host = "archive.local";
    archive.port = "21";
    archive.path = "/incoming";
    archive.login = "playout";
    archive.passw = "archive-secret";
    archive.remote = {"/incoming/promo.mxf", "/incoming/news_0900.mxf"};
    q.targets.push_back(archive);

    sim::transfer_target nas;
    nas.id = "nas";
    nas.type = "smb";
    nas.title = "Edit NAS";
    nas.host = "nas.local";
    nas.port = "445";
    nas.path = "/share/edit";
    nas.login = "edit";
    nas.passw = "nas-secret";
    nas.remote = {"/share/edit/feature_cut3.mov"};
    q.targets.push_back(nas);
}

/* A daily news recording soon after start and a weekly show. */
void fill_schedule(sim::schedule &s, int64_t now)
{
    sim::sched_item news;
    news.title = "news";
    news.path = "/media/rec";
    news.mode = "1080i50";
    news.enc = "xdcam50";
    news.start_time = (int)((now + 120) % 86400); /* two minutes from now */
    news.duration = 300;
    news.transfer = "archive";
    news.prefix = "daily_";
    s.add(news, now);

    sim::sched_item show;
    show.title = "weekly show";
    show.path = "/media/rec";
    show.mode = "1080i50";
    show.enc = "xdcam50";
    show.start_time = 20 * 3600;
    show.duration = 3600;
    show.weekday = 1 << 5; /* Fridays */
    s.add(show, now);

    /* Yesterday's recordings: one as planned, one failed, one stopped. */
    const struct {
        const char *origin;
        int status;
        int duration;
    } logs[] = {
        {"/media/rec/daily_news", 1, 300},
        {"/media/rec/daily_news_1", -5, 12},
        {"/media/rec/weekly show", 2, 1800},
    };
    int64_t t = now - 86400;
    for (const auto &l : logs) {
        sim::sched_log log;
        log.start = log.calc = t;
        log.status = l.status;
        log.duration = l.duration;
        log.origin = l.origin;
        log.mode = "1080i50";
        log.enc = "xdcam50";
        s.logs.push_back(log);
        t += 3600;
    }
}

void fill_default_world(sim::server &srv, double fps)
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

    /* Folders of clips, some with subclips, and a few overlays. */
    static const struct {
        const char *path;
        double seconds;
        int subclips;
    } items[] = {
        {"/black.png", 0.04, 0}, /* the channel control program's rest position */
        {"/clips/opener.mxf", 10, 0},
        {"/clips/news_item.mxf", 60, 2},
        {"/clips/weather.mxf", 30, 1},
        {"/clips/sport/goal.mxf", 12.5, 3},
        {"/clips/sport/Interview.mxf", 95, 0},
        {"/promos/spring.mxf", 20, 0},
        {"/promos/Autumn.mxf", 25, 1},
        {"/archive/1999/newyear.mxf", 300, 0},
    };
    for (const auto &i : items) {
        sim::lib_item &item = w->library.add_item(i.path, i.seconds);
        for (int k = 0; k < i.subclips; k++)
            item.subclips.push_back(
                sim::lib_subclip{k * 100, 50, "part " + std::to_string(k + 1)});
    }
    w->library.overlays["/logos"] = {{"station.png", 20480}, {"live.png", 8192}};
    w->library.overlays["/straps"] = {{"lower_third.png", 40960}};

    /* The automation server's bus 0: the same clips as event lines (start
     * time, rule, marks, duration, type, media id, title). */
    sim::box_bus &bus = w->box.buses[0];
    for (const auto &c : clips) {
        char tc[32];
        snprintf(tc, sizeof(tc), "00:%02d:%02d:%02d", c.dur / 1500, c.dur / 25 % 60, c.dur % 25);
        std::string title = c.name + 7;
        std::string line = std::string("\t \t\t\t") + tc + "\tM\t" + c.name + "\t" + title + "\t";
        bus.events.push_back(w->box.make_event(line));
    }
    bus.amend = 1;

    w->fps = fps;
    fill_targets(w->queues);
    fill_schedule(w->schedule, w->now());
}

/* One line per call, written as it arrives. */
void log_calls(sim::server &srv, FILE *log)
{
    srv.observe([log](const sim::call &c) {
        std::string line = c.method;
        for (const sim::value &p : c.params)
            line += "\t" + p.repr();
        fprintf(log, "%s\n", line.c_str());
        fflush(log);
    });
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> ports;
    double fps = 25;
    const char *log_path = nullptr;
    bool ends_at_dur = false;
    int sched_add_status = 0, sched_del_status = 0, sched_add_late = 0, sched_items = 0;
    std::vector<std::pair<std::string, long>> delays, items, plain_layers, refusals;
    std::vector<std::string> holds;
    std::vector<int> delay_ports;
    std::vector<std::pair<std::string, std::string>> id_objects;
    bool count = false;
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> hostiles;
    double hang_after = -1, hang_for = -1;
    std::string hang_call;
    std::vector<int> hang_ports;
    double restart_after = -1;
    std::vector<std::string> restart_clips;
    for (int k = 1; k < argc; k++) {
        std::string name;
        long number = 0;
        if (!strcmp(argv[k], "--port") && k + 1 < argc) {
            ports.push_back(atoi(argv[++k]));
        } else if (!strcmp(argv[k], "--fps") && k + 1 < argc) {
            fps = atof(argv[++k]);
        } else if (!strcmp(argv[k], "--log") && k + 1 < argc) {
            log_path = argv[++k];
        } else if (!strcmp(argv[k], "--record-end") && k + 1 < argc &&
                   (!strcmp(argv[k + 1], "stop") || !strcmp(argv[k + 1], "duration"))) {
            ends_at_dur = !strcmp(argv[++k], "duration");
        } else if (!strcmp(argv[k], "--sched-add-status") && k + 1 < argc) {
            sched_add_status = atoi(argv[++k]);
        } else if (!strcmp(argv[k], "--sched-del-status") && k + 1 < argc) {
            sched_del_status = atoi(argv[++k]);
        } else if (!strcmp(argv[k], "--sched-add-late") && k + 1 < argc) {
            sched_add_late = atoi(argv[++k]);
        } else if (!strcmp(argv[k], "--sched-items") && k + 1 < argc) {
            sched_items = atoi(argv[++k]);
        } else if (!strcmp(argv[k], "--delay") && k + 1 < argc &&
                   name_number(argv[k + 1], &name, &number)) {
            delays.emplace_back(name, number);
            k++;
        } else if (!strcmp(argv[k], "--items") && k + 1 < argc &&
                   name_number(argv[k + 1], &name, &number)) {
            items.emplace_back(name, number);
            k++;
        } else if (!strcmp(argv[k], "--tmpl-plain-layer") && k + 1 < argc &&
                   name_number(argv[k + 1], &name, &number)) {
            plain_layers.emplace_back(name, number);
            k++;
        } else if (!strcmp(argv[k], "--refuse") && k + 1 < argc &&
                   name_status(argv[k + 1], &name, &number)) {
            refusals.emplace_back(name, number);
            k++;
        } else if (!strcmp(argv[k], "--delay-port") && k + 1 < argc) {
            delay_ports.push_back(atoi(argv[++k]));
        } else if (!strcmp(argv[k], "--hold") && k + 1 < argc) {
            holds.push_back(argv[++k]);
        } else if (!strcmp(argv[k], "--id-object") && k + 1 < argc &&
                   strchr(argv[k + 1], '=') > argv[k + 1] && strchr(argv[k + 1], '=')[1] == '/') {
            const char *eq = strchr(argv[++k], '=');
            id_objects.emplace_back(std::string(argv[k], eq - argv[k]), eq + 1);
        } else if (!strcmp(argv[k], "--hostile") && k + 1 < argc && strchr(argv[k + 1], '=')) {
            const char *eq = strchr(argv[++k], '=');
            auto body = sim::hostile_reply(eq + 1);
            if (!body || eq == argv[k]) {
                usage();
                return 1;
            }
            hostiles.emplace_back(std::string(argv[k], eq - argv[k]), body);
        } else if (!strcmp(argv[k], "--count")) {
            count = true;
        } else if (!strcmp(argv[k], "--hang-after") && k + 1 < argc) {
            hang_after = atof(argv[++k]);
        } else if (!strcmp(argv[k], "--hang-after-call") && k + 1 < argc) {
            hang_call = argv[++k];
        } else if (!strcmp(argv[k], "--hang-for") && k + 1 < argc) {
            hang_for = atof(argv[++k]);
        } else if (!strcmp(argv[k], "--hang-port") && k + 1 < argc) {
            hang_ports.push_back(atoi(argv[++k]));
        } else if (!strcmp(argv[k], "--restart-after") && k + 1 < argc) {
            restart_after = atof(argv[++k]);
        } else if (!strcmp(argv[k], "--restart-clip") && k + 1 < argc) {
            restart_clips.push_back(argv[++k]);
        } else {
            usage();
            return 1;
        }
    }
    const bool hang_set = hang_after >= 0 || !hang_call.empty();
    if (ports.empty() || fps <= 0 || (!hang_set && (hang_for >= 0 || !hang_ports.empty())) ||
        (hang_after >= 0 && !hang_call.empty()) ||
        (restart_after < 0 && !restart_clips.empty()) ||
        (!delay_ports.empty() && delays.empty() && holds.empty())) {
        usage();
        return 1;
    }

    FILE *log = nullptr;
    if (log_path && !(log = fopen(log_path, "w"))) {
        fprintf(stderr, "veltrox-sim: cannot write %s: %s\n", log_path, strerror(errno));
        return 1;
    }

    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    signal(SIGUSR1, on_usr1);

    std::vector<std::unique_ptr<sim::server>> servers;
    for (int port : ports) {
        auto srv = std::make_unique<sim::server>();
        if (!srv->start(port)) {
            fprintf(stderr, "veltrox-sim: cannot serve port %d\n", port);
            return 1;
        }
        fill_default_world(*srv, fps);
        srv->lock()->channel.rec_ends_at_dur = ends_at_dur;
        {
            auto w = srv->lock();
            w->schedule.add_status = sched_add_status;
            w->schedule.del_status = sched_del_status;
            w->schedule.add_late_ms = sched_add_late < 0 ? 0 : sched_add_late;
            w->schedule.fill(sched_items < 0 ? 0 : sched_items, w->now());
        }
        {
            auto w = srv->lock();
            for (const auto &f : items) {
                std::string folder = sim::library::norm(f.first);
                if (folder == "/")
                    folder.clear();
                for (long n = 0; n < f.second; n++)
                    w->library.add_item(folder + "/clip_" + std::to_string(n) + ".mxf");
            }
            for (const auto &l : plain_layers) {
                auto t = w->templates.store.find(l.first);
                if (t == w->templates.store.end())
                    fprintf(stderr, "veltrox-sim: no template [%s] to answer broken\n",
                            l.first.c_str());
                else
                    t->second.plain_layers.insert((size_t)l.second);
            }
            for (const auto &o : id_objects) {
                if (!w->library.find_item(o.second))
                    w->library.add_item(o.second);
                w->library.id_objects[o.first] = o.second;
            }
        }
        const bool slow = delay_ports.empty() || std::find(delay_ports.begin(), delay_ports.end(),
                                                           srv->port()) != delay_ports.end();
        for (const auto &d : delays)
            if (slow)
                srv->delay(d.first, (int)d.second);
        for (const auto &h : holds)
            if (slow)
                srv->hold(h);
        for (const auto &f : refusals)
            srv->reply_with(f.first, sim::st({{"result", sim::i4((int)f.second)}}));
        for (const auto &h : hostiles)
            srv->raw_reply(h.first, h.second);
        if (log)
            log_calls(*srv, log);
        printf("veltrox-sim: serving %s (UDP on the same port)\n", srv->url().c_str());
        servers.push_back(std::move(srv));
    }
    fflush(stdout);

    using clock = std::chrono::steady_clock;
    const auto tick = std::chrono::milliseconds(40); /* one PAL frame */
    auto last = clock::now();
    const auto started = last;
    bool hanging = false, resumed = false, restarted = false;
    double hang_start = hang_after;
    if (restart_clips.empty())
        restart_clips.push_back("/restart/filler.mxf");
    auto hangs = [&](const sim::server &srv) {
        return hang_ports.empty() ||
               std::find(hang_ports.begin(), hang_ports.end(), srv.port()) != hang_ports.end();
    };
    if (!hang_call.empty())
        for (auto &srv : servers)
            if (hangs(*srv))
                srv->hang_after(hang_call);
    while (!quit) {
        std::this_thread::sleep_for(tick);
        auto now = clock::now();
        double frames = std::chrono::duration<double>(now - last).count() * fps;
        last = now;
        double up = std::chrono::duration<double>(now - started).count();
        if (hang_after >= 0 && !hanging && up >= hang_after) {
            hanging = true;
            for (auto &srv : servers)
                if (hangs(*srv))
                    srv->hang();
            fprintf(stderr, "veltrox-sim: not answering from now on\n");
        }
        if (!hang_call.empty() && !hanging &&
            std::any_of(servers.begin(), servers.end(), [](const auto &srv) { return srv->hung(); })) {
            /* The hung server answers none, the others are made to hang with it. */
            hanging = true;
            hang_start = up;
            for (auto &srv : servers) {
                srv->hang_after(hang_call, false);
                if (hangs(*srv))
                    srv->hang();
            }
            fprintf(stderr, "veltrox-sim: %s carried out, not answering from now on\n",
                    hang_call.c_str());
        }
        if (hanging && !resumed && hang_for >= 0 && up >= hang_start + hang_for) {
            resumed = true;
            for (auto &srv : servers)
                srv->resume();
            fprintf(stderr, "veltrox-sim: answering again\n");
        }
        if (restart_after >= 0 && !restarted && up >= restart_after) {
            restarted = true;
            std::vector<sim::clip> own;
            for (const std::string &name : restart_clips) {
                sim::clip c;
                c.name = name;
                c.dur = c.length = (int)(10 * fps);
                own.push_back(c);
            }
            for (auto &srv : servers)
                if (!srv->restart(own))
                    fprintf(stderr, "veltrox-sim: cannot serve port %d again\n", srv->port());
            fprintf(stderr, "veltrox-sim: restarted, playing a playlist of its own\n");
        }
        for (auto &srv : servers)
            srv->advance(frames);
        if (release_holds.exchange(false))
            for (auto &srv : servers)
                for (const auto &h : holds)
                    srv->release(h);
    }
    for (auto &srv : servers)
        srv->stop();
    if (count)
        for (auto &srv : servers)
            print_counts(*srv);
    if (log)
        fclose(log);
    return 0;
}
