/* Figures of the client pool against the simulator, each beside a raw
 * xmlrpc-c client measured in the same run. Both sides make the same call
 * and decode the same reply; runs of the two alternate, and a figure is the
 * median of the pairs' ratios with their range, as the machine may be
 * shared:
 *   status_call pool_us=P raw_us=R ratio=M (min..max of N pairs)
 *     one "VeltroxIO.GetStatus" after another from one thread (the best
 *     run of each side shown).
 *   threads32 pool_calls_per_s=P raw_calls_per_s=R ratio=M (min..max of N pairs)
 *     32 threads calling at once: through the pool, and each with a raw
 *     client of its own. New threads each run, as with the programs' own.
 *   connects_per_poll channels=5 polls=N connects=C value=X
 *     five channels' status threads (four players and a preview) polling
 *     at their usual rate, started after the threads above have ended: new
 *     connections after each channel's first, per poll. */

#include "client/veltrox.h"
#include "client/veltrox_pool.h"
#include "client/strl.h"
#include "common/srv/srv.h"
#include "tests/sim/sim_server.h"

#include <xmlrpc-c/client.h>
#include <xmlrpc-c/client_global.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

double now_s(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* A client made as the pool makes its own. */
xmlrpc_client *raw_client(void)
{
    struct xmlrpc_curl_xportparms curl_parms;
    memset(&curl_parms, 0, sizeof(curl_parms));
    curl_parms.timeout = VELTROX_CALL_TIMEOUT_MS;
    struct xmlrpc_clientparms parms;
    memset(&parms, 0, sizeof(parms));
    parms.transport = "curl";
    parms.transportparmsP = &curl_parms;
    parms.transportparm_size = XMLRPC_CXPSIZE(timeout);
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_client *client = NULL;
    xmlrpc_client_create(&env, 0, "bench", "1", &parms, XMLRPC_CPSIZE(transportparm_size),
                         &client);
    xmlrpc_env_clean(&env);
    return client;
}

const char status_method[] = "VeltroxIO.GetStatus";

/* The result of a status reply, which both sides decode alike. */
void decode_status(xmlrpc_env *env, xmlrpc_value *reply)
{
    if (env->fault_occurred)
        return;
    int result = 0;
    xmlrpc_decompose_value(env, reply, "{s:i,*}", "result", &result);
    xmlrpc_DECREF(reply);
}

/* One status call on a client of the caller's own. */
void raw_status(xmlrpc_client *client, const char *url)
{
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_server_info *server = xmlrpc_server_info_new(&env, url);
    xmlrpc_value *params = xmlrpc_array_new(&env);
    xmlrpc_value *reply = NULL;
    xmlrpc_client_call2(&env, client, server, status_method, params, &reply);
    decode_status(&env, reply);
    xmlrpc_DECREF(params);
    xmlrpc_server_info_free(server);
    xmlrpc_env_clean(&env);
}

/* The same call through the pool. */
void pool_status(const char *url)
{
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value *reply = xmlrpc_client_callX(&env, url, status_method, "()");
    decode_status(&env, reply);
    xmlrpc_env_clean(&env);
}

const int pairs = 11;

/* Runs raw and pool `pairs` times each, alternating which goes first so
 * neither always meets a warmer server; returns the pairs' ratios of
 * pool to raw, sorted, and the best of each side through best_*. */
template <typename R, typename P, typename Better>
std::vector<double> alternate(R raw_run, P pool_run, Better better, double *best_raw,
                              double *best_pool)
{
    std::vector<double> ratios;
    for (int i = 0; i < pairs; i++) {
        double raw, pool;
        if (i % 2) {
            raw = raw_run();
            pool = pool_run();
        } else {
            pool = pool_run();
            raw = raw_run();
        }
        ratios.push_back(pool / raw);
        if (!i || better(raw, *best_raw))
            *best_raw = raw;
        if (!i || better(pool, *best_pool))
            *best_pool = pool;
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios;
}

void print_ratios(const std::vector<double> &ratios)
{
    printf("ratio=%.3f (%.3f..%.3f of %zu pairs)\n", ratios[ratios.size() / 2], ratios.front(),
           ratios.back(), ratios.size());
}

void bench_status_call(const std::string &url)
{
    const int calls = 500;
    xmlrpc_client *client = raw_client();
    for (int i = 0; i < 100; i++) { /* warm both up */
        raw_status(client, url.c_str());
        pool_status(url.c_str());
    }
    auto seconds_per_call = [&](auto call) {
        double t = now_s();
        for (int i = 0; i < calls; i++)
            call();
        return (now_s() - t) / calls;
    };
    double raw, pool;
    std::vector<double> ratios = alternate(
        [&] { return seconds_per_call([&] { raw_status(client, url.c_str()); }); },
        [&] { return seconds_per_call([&] { pool_status(url.c_str()); }); },
        [](double a, double b) { return a < b; }, &raw, &pool);
    xmlrpc_client_destroy(client);
    printf("status_call pool_us=%.1f raw_us=%.1f ", pool * 1e6, raw * 1e6);
    print_ratios(ratios);
}

/* Calls per second of `threads` threads each making `calls` calls. */
template <typename F> double throughput(int threads, int calls, F call)
{
    std::vector<std::thread> workers;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    double begin = 0;
    for (int t = 0; t < threads; t++)
        workers.emplace_back([&, t] {
            ready++;
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < calls; i++)
                call(t);
        });
    while (ready < threads)
        std::this_thread::yield();
    begin = now_s();
    go = true;
    for (auto &w : workers)
        w.join();
    return threads * calls / (now_s() - begin);
}

void bench_threads(const std::string &url)
{
    const int threads = VELTROX_POOL_SIZE, calls = 100;
    std::vector<xmlrpc_client *> clients;
    for (int t = 0; t < threads; t++)
        clients.push_back(raw_client());
    double raw, pool;
    std::vector<double> ratios = alternate(
        [&] {
            return throughput(threads, calls, [&](int t) { raw_status(clients[t], url.c_str()); });
        },
        [&] { return throughput(threads, calls, [&](int) { pool_status(url.c_str()); }); },
        [](double a, double b) { return a > b; }, &raw, &pool);
    for (xmlrpc_client *c : clients)
        xmlrpc_client_destroy(c);
    /* Calls per second: a higher ratio is better here. */
    printf("threads32 pool_calls_per_s=%.0f raw_calls_per_s=%.0f ", pool, raw);
    print_ratios(ratios);
}

void bench_connects(void)
{
    const int channels = 5;
    std::vector<std::unique_ptr<sim::server>> sims;
    std::vector<std::unique_ptr<srv_t>> srvs;
    for (int i = 0; i < channels; i++) {
        sims.emplace_back(new sim::server());
        if (!sims.back()->start())
            return;
        srvs.emplace_back(new srv_t{});
        srv_t *s = srvs.back().get();
        strlcpy(s->host, sims.back()->hostport().c_str(), sizeof(s->host));
        strlcpy(s->url, sims.back()->url().c_str(), sizeof(s->url));
        srv_init(s);
        srv_run(s);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (auto &s : srvs) {
        srv_stop(s.get());
        srv_release(s.get());
    }
    size_t polls = 0, connects = 0;
    for (auto &sim : sims) {
        polls += sim->calls("VeltroxIO.GetStatus").size();
        connects += sim->connections();
    }
    printf("connects_per_poll channels=%d polls=%zu connects=%zu value=%.4f\n", channels, polls,
           connects, polls ? (double)(connects - channels) / polls : 0.0);
}

} // namespace

int main()
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (veltrox_init((char *)"bench", (char *)"1") < 0) {
        fprintf(stderr, "pool_bench: no client pool\n");
        return 1;
    }
    /* The status thread's lines would drown the figures. */
    if (!freopen("/dev/null", "w", stderr))
        return 1;
    sim::server sim;
    if (!sim.start())
        return 1;
    bench_status_call(sim.url());
    bench_threads(sim.url());
    sim.stop();
    bench_connects();
    veltrox_release();
    return 0;
}
