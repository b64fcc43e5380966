/* Figures of the programs' worst actions against a server that takes
 * connections and never answers (the simulator hung), with the product's
 * own time-outs. Each action's calls are made, in the program's order, on
 * a thread that stands for the program's GTK thread, ending where the
 * program ends them; the figure is how long that thread was held:
 *   PROGRAM ACTION first_ms=F later_ms=L sent=N
 *     the action done twice against the hung server: the first time (one
 *     call time-out at most) and the second (the server is marked); N calls
 *     reached the server in all.
 *   PROGRAM close_ms=C
 *     from the close request to the end of the channel's status thread and
 *     the program's exit Stop.
 *   offline_ms=O
 *     from the hang to the status thread's first failed poll, which turns
 *     the panel offline. */

#include "client/veltrox.h"
#include "client/veltrox_filetransfer.h"
#include "common/srv/srv.h"
#include "tests/sim/sim_server.h"

#include "bench/bench_figures.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::function<int(char *url)> step_t;

/* The action's steps on one "GTK thread", ended by the first that got no
 * answer; its milliseconds. */
double run_action(const std::vector<std::pair<char *, step_t>> &steps)
{
    double ms = 0;
    std::thread gtk([&] {
        veltrox_thread_never_waits();
        double begin = bench_ms();
        for (const auto &s : steps)
            if (s.second(s.first) < 0 && veltrox_unanswered())
                break;
        ms = bench_ms() - begin;
    });
    gtk.join();
    return ms;
}

size_t sent(sim::server &s)
{
    size_t n = 0;
    for (const sim::call &c : s.calls())
        n += c.method != "VeltroxIO.GetStatus" && c.method != "VeltroxLib.LibState";
    return n;
}

struct action {
    const char *program, *name;
    int servers; /* the steps' urls are servers 0 and 1 */
    std::function<std::vector<std::pair<char *, step_t>>(std::vector<char *> &urls)> steps;
};

step_t call(int (*f)(char *)) { return [f](char *u) { return f(u); }; }

char name_a[] = "/clips/a.mxf", name_b[] = "/clips/b.mxf", dst[] = "/clips/c.mxf";

int insert_template(char *u)
{
    return veltrox_playlist_insert_template(u, -1, name_a, 0, 100, 0, NULL, 0, NULL, NULL, NULL);
}

int template_get(char *u)
{
    char **layers = NULL;
    int r = veltrox_lib_tmpl_get(u, name_a, &layers);
    for (char **p = layers; p && *p; p++)
        free(*p);
    free(layers);
    return r;
}

int append(char *u)
{
    veltrox_io_clip_t clip = {};
    strlcpy(clip.name, name_a, sizeof(clip.name));
    return veltrox_playlist_append2(u, &clip);
}

std::vector<action> actions()
{
    auto loop = [](char *u) { return veltrox_playlist_loop(u, 0); };
    return {
        {"VeltroxPlayer2UI", "cue_one_item", 1,
         [=](std::vector<char *> &u) {
             return std::vector<std::pair<char *, step_t>>{
                 {u[0], call(veltrox_stop)},   {u[0], call(veltrox_playlist_clear)},
                 {u[0], call(veltrox_cue_play)}, {u[0], call(veltrox_pause)},
                 {u[0], insert_template},      {u[0], loop}};
         }},
        {"VeltroxPlayerUI", "cue_three_items", 1,
         [=](std::vector<char *> &u) {
             return std::vector<std::pair<char *, step_t>>{
                 {u[0], call(veltrox_stop)},     {u[0], call(veltrox_playlist_clear)},
                 {u[0], call(veltrox_cue_play)}, {u[0], call(veltrox_pause)},
                 {u[0], call(veltrox_cue_play)}, {u[0], call(veltrox_pause)},
                 {u[0], append},                 {u[0], append},
                 {u[0], append},                 {u[0], loop}};
         }},
        {"VeltroxTmplUI", "preview_reinsert", 1,
         [=](std::vector<char *> &u) {
             return std::vector<std::pair<char *, step_t>>{
                 {u[0], call(veltrox_pause)},
                 {u[0], [](char *url) { veltrox_status_t s; return veltrox_getstatus(url, &s); }},
                 {u[0], insert_template},
                 {u[0], [](char *url) { return veltrox_playlist_seek_to(url, 0, 0); }},
                 {u[0], [](char *url) { return veltrox_playlist_remove(url, 1); }}};
         }},
        {"VeltroxTmplUI", "template_open", 1,
         [=](std::vector<char *> &u) {
             return std::vector<std::pair<char *, step_t>>{{u[0], template_get}};
         }},
        {"VeltroxIngestUI", "coupler_stop_two_channels", 2,
         [=](std::vector<char *> &u) {
             return std::vector<std::pair<char *, step_t>>{{u[0], call(veltrox_stop)},
                                                           {u[1], call(veltrox_stop)}};
         }},
        {"VeltroxIngestUI", "record_list_probe_four_items", 1,
         [=](std::vector<char *> &u) {
             step_t probe = [](char *url) {
                 char origin[260];
                 return veltrox_io_basename_item(url, name_a, NULL, origin, NULL);
             };
             return std::vector<std::pair<char *, step_t>>{
                 {u[0], probe}, {u[0], probe}, {u[0], probe}, {u[0], probe}};
         }},
        {"VeltroxPlayer2UI", "library_delete_two", 1,
         [=](std::vector<char *> &u) {
             step_t del = [](char *url) { return veltrox_lib_delete_item(url, name_a); };
             return std::vector<std::pair<char *, step_t>>{{u[0], del}, {u[0], del}};
         }},
        {"VeltroxPlayer2UI", "library_find", 1,
         [=](std::vector<char *> &u) {
             step_t find = [](char *url) {
                 char found[260];
                 return veltrox_lib_search_item(url, -1, NULL, (char *)"news", found);
             };
             return std::vector<std::pair<char *, step_t>>{{u[0], find}};
         }},
        {"VeltroxPlayer2UI", "library_create", 1,
         [=](std::vector<char *> &u) {
             return std::vector<std::pair<char *, step_t>>{
                 {u[0], [](char *url) { return veltrox_lib_create_dir(url, dst); }}};
         }},
        {"VeltroxPlayer2UI", "library_export_targets", 1,
         [=](std::vector<char *> &u) {
             step_t targets = [](char *url) {
                 veltrox_filetransfer_target_t t[100];
                 return veltrox_filetransfer_targets_list(url, 0, 100, t);
             };
             return std::vector<std::pair<char *, step_t>>{{u[0], targets}};
         }},
        {"VeltroxPlayer2UI", "library_rename", 1,
         [=](std::vector<char *> &u) {
             return std::vector<std::pair<char *, step_t>>{
                 {u[0], [](char *url) { return veltrox_lib_rename_item(url, name_b, dst); }}};
         }},
    };
}

void bench_action(const action &a)
{
    std::vector<std::unique_ptr<sim::server>> servers;
    std::vector<std::string> url_texts;
    for (int i = 0; i < a.servers; i++) {
        servers.emplace_back(new sim::server());
        if (!servers.back()->start())
            return;
        servers.back()->hang();
        url_texts.push_back(servers.back()->url());
    }
    std::vector<char *> urls;
    for (std::string &u : url_texts)
        urls.push_back(&u[0]);
    auto steps = a.steps(urls);
    double first = run_action(steps);
    double later = run_action(steps);
    size_t n = 0;
    for (auto &s : servers)
        n += sent(*s);
    printf("%s %s first_ms=%.0f later_ms=%.1f sent=%zu\n", a.program, a.name, first, later, n);
    fflush(stdout);
    veltrox_marks_clear();
}

void status_cb(srv_t *, veltrox_status_t *status, void *cookie, int)
{
    if (status->result)
        static_cast<std::atomic<double> *>(cookie)->store(bench_ms());
}

/* A channel's status thread against a server that hangs: the time to the
 * first failed poll, then the close with its exit Stop. */
/* Sleeps until cond holds; false after timeout_ms, so the bench never
 * waits without end on a simulator that misbehaves. */
template <typename F> bool wait_for(F cond, int timeout_ms)
{
    double give_up = bench_ms() + timeout_ms;
    while (!cond()) {
        if (bench_ms() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void bench_offline_and_close(void)
{
    sim::server s;
    if (!s.start())
        return;
    srv_t srv = {};
    strlcpy(srv.host, s.hostport().c_str(), sizeof(srv.host));
    strlcpy(srv.url, s.url().c_str(), sizeof(srv.url));
    srv_init(&srv);
    std::atomic<double> failed{0};
    srv_status_cb_add(&srv, status_cb, &failed);
    srv_run(&srv);
    bool polled = wait_for([&] { return s.calls("VeltroxIO.GetStatus").size() >= 3; }, 5000);

    s.hang();
    double hung = bench_ms();
    if (polled && wait_for([&] { return failed.load() != 0; }, 20000))
        printf("offline_ms=%.0f\n", failed.load() - hung);
    else
        printf("offline_ms=none (the panel never showed offline)\n");
    fflush(stdout);

    /* A poll is in flight again when the close comes. */
    size_t polls = s.calls("VeltroxIO.GetStatus").size();
    wait_for([&] { return s.calls("VeltroxIO.GetStatus").size() != polls; }, 10000);
    double begin = bench_ms();
    veltrox_closing(1500);
    /* The close's stop on the hung channel: only how long it takes counts. */
    std::thread control([&] { (void)veltrox_stop(srv.url); });
    srv_stop(&srv);
    control.join();
    printf("VeltroxSrvUI close_ms=%.0f\n", bench_ms() - begin);
    srv_release(&srv);
    veltrox_marks_clear();
}

} // namespace

int main(void)
{
    if (veltrox_init((char *)"hang_bench", (char *)"1.0") < 0)
        return 1;
    for (const action &a : actions())
        bench_action(a);
    bench_offline_and_close();
    veltrox_release();
    return 0;
}
