/* Figures of the client pool against the simulator, each beside a raw
 * xmlrpc-c client measured in the same run:
 *   status_call pool_us=P raw_us=R ratio=P/R
 *     one "VeltroxIO.GetStatus" after another from one thread.
 *   threads32 pool_calls_per_s=P raw_calls_per_s=R ratio=P/R
 *     32 threads calling at once: through the pool, and each with a raw
 *     client of its own.
 *   connects_per_poll channels=5 polls=N connects=C value=X
 *     five channels' status threads (four players and a preview) polling
 *     at their usual rate: new connections after each channel's first, per
 *     poll. */

#include "client/veltrox.h"
#include "client/veltrox_io.h"
#include "client/veltrox_pool.h"
#include "client/strl.h"
#include "common/srv/srv.h"
#include "tests/sim/sim_server.h"

#include <xmlrpc-c/client.h>
#include <xmlrpc-c/client_global.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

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

/* One status call and its decoding, as the status thread makes it. */
void raw_status(xmlrpc_client *client, const char *url)
{
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_server_info *server = xmlrpc_server_info_new(&env, url);
    xmlrpc_value *params = xmlrpc_array_new(&env);
    xmlrpc_value *reply = NULL;
    xmlrpc_client_call2(&env, client, server, "VeltroxIO.GetStatus", params, &reply);
    if (!env.fault_occurred) {
        int result = 0;
        xmlrpc_decompose_value(&env, reply, "{s:i,*}", "result", &result);
        xmlrpc_DECREF(reply);
    }
    xmlrpc_DECREF(params);
    xmlrpc_server_info_free(server);
    xmlrpc_env_clean(&env);
}

void pool_status(const char *url)
{
    veltrox_status_t status;
    veltrox_getstatus((char *)url, &status);
}

void bench_status_call(const std::string &url)
{
    const int calls = 500;
    xmlrpc_client *client = raw_client();
    for (int i = 0; i < 100; i++) { /* warm both up */
        raw_status(client, url.c_str());
        pool_status(url.c_str());
    }
    double raw = 1e9, pool = 1e9;
    for (int run = 0; run < 3; run++) {
        double t = now_s();
        for (int i = 0; i < calls; i++)
            raw_status(client, url.c_str());
        raw = std::min(raw, (now_s() - t) / calls);
        t = now_s();
        for (int i = 0; i < calls; i++)
            pool_status(url.c_str());
        pool = std::min(pool, (now_s() - t) / calls);
    }
    xmlrpc_client_destroy(client);
    printf("status_call pool_us=%.1f raw_us=%.1f ratio=%.3f\n", pool * 1e6, raw * 1e6, pool / raw);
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
    const int threads = VELTROX_POOL_SIZE, calls = 50;
    std::vector<xmlrpc_client *> clients;
    for (int t = 0; t < threads; t++)
        clients.push_back(raw_client());
    double raw = 0, pool = 0;
    for (int run = 0; run < 3; run++) {
        /* Alternating which goes first, so neither always meets a warmer server. */
        auto raw_run = [&] {
            raw = std::max(raw, throughput(threads, calls,
                                           [&](int t) { raw_status(clients[t], url.c_str()); }));
        };
        auto pool_run = [&] {
            pool = std::max(pool, throughput(threads, calls, [&](int) { pool_status(url.c_str()); }));
        };
        if (run % 2) {
            raw_run();
            pool_run();
        } else {
            pool_run();
            raw_run();
        }
    }
    for (xmlrpc_client *c : clients)
        xmlrpc_client_destroy(c);
    printf("threads32 pool_calls_per_s=%.0f raw_calls_per_s=%.0f ratio=%.3f\n", pool, raw,
           pool / raw);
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
