/* What the worst reply a server can send costs the calling thread, by kind
 * of call, now that every reply is bounded by its kind before xmlrpc-c reads
 * it: for a status poll ("VeltroxIO.GetStatus") and a library folder
 * listing ("VeltroxLib.LibListItems"), a few shapes that fill the kind's
 * bounds, each answered by a loopback server and read through the client
 * pool: empty values, structs of the most members allowed, one long string
 * filling the length bound. For comparison, a real 10,000-item folder
 * and the hostile replies that the bounds refuse.
 *
 *     reply_bound call=C shape=S bytes=B result=R peak_mib=M wall_ms=W cpu_ms=T
 *
 * peak_mib is the process's resident peak above where it stood before the
 * call (the largest of three runs), wall_ms and cpu_ms the calling thread's
 * (the median of three). */

#include "bench/bench_figures.h"
#include "client/veltrox.h"
#include "client/veltrox_reply_bounds.h"
#include "tests/sim/sim_hostile.h"
#include "tests/sim/sim_server.h"
#include "tests/support/http_server.h"
#include "tests/support/peak_memory.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const char head[] = "<?xml version=\"1.0\"?><methodResponse><params><param><value>";
const char tail[] = "</value></param></params></methodResponse>";

std::string times(const std::string &piece, size_t n)
{
    std::string out;
    out.reserve(piece.size() * n);
    for (size_t k = 0; k < n; k++)
        out += piece;
    return out;
}

/* An array of empty values filling `units` (each value counts twice). */
std::string empty_values(size_t units)
{
    size_t n = (units - 8) / 2;
    return head + std::string("<array><data>") + times("<value/>", n) + "</data></array>" + tail;
}

/* An array of structs of as many members with empty values as a struct
 * may hold, filling the units (five a member, three a struct). */
std::string empty_members(const veltrox_reply_bounds_t *b)
{
    size_t per = (size_t)b->members, n = (b->units - 16) * per / (5 * per + 3);
    std::string out = head + std::string("<array><data>");
    out.reserve(n * 40);
    for (size_t k = 0; k < n;) {
        out += "<value><struct>";
        for (size_t m = 0; m < per && k < n; m++, k++)
            out += "<member><name>" + std::to_string(m) + "</name><value/></member>";
        out += "</struct></value>";
    }
    return out + "</data></array>" + tail;
}

/* One string filling `bytes`. */
std::string long_string(size_t bytes)
{
    std::string frame = head + std::string("<string></string>") + tail;
    return head + std::string("<string>") + std::string(bytes - frame.size(), 'x') +
           "</string>" + tail;
}

struct figures {
    int result;
    double peak_mib, wall_ms, cpu_ms;
};

figures measure(http_server &http, const std::string &body, bool listing, const char *url)
{
    http.respond(200, body);
    std::vector<double> walls, cpus;
    figures f = {0, 0, 0, 0};
    for (int run = 0; run < 3; run++) {
        peak_memory peak;
        double wall = bench_ms(), cpu = bench_ms(CLOCK_THREAD_CPUTIME_ID);
        if (listing) {
            veltrox_lib_item_t **items = nullptr;
            f.result = veltrox_lib_list_items((char *)url, (char *)"/news", &items);
            for (int k = 0; items && k < f.result; k++)
                free(items[k]);
            free(items);
        } else {
            veltrox_status_t s;
            f.result = veltrox_getstatus((char *)url, &s);
        }
        walls.push_back(bench_ms() - wall);
        cpus.push_back(bench_ms(CLOCK_THREAD_CPUTIME_ID) - cpu);
        if (peak.works() && peak.grown_mib() > f.peak_mib)
            f.peak_mib = peak.grown_mib();
    }
    f.wall_ms = bench_median(walls);
    f.cpu_ms = bench_median(cpus);
    return f;
}

/* The body of the simulator's reply to a listing of 10,000 items. */
std::string real_folder(void)
{
    sim::server srv;
    if (!srv.start())
        return "";
    {
        auto w = srv.lock();
        for (int n = 0; n < 10000; n++)
            w->library.add_item("/news/clip_" + std::to_string(n) + ".mxf", 10);
    }
    sim::reply r = srv.dispatch(sim::call{"VeltroxLib.LibListItems", {sim::str("/news")}, false, {}});
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value *v = sim::to_xmlrpc(&env, r.result);
    xmlrpc_mem_block *out = xmlrpc_mem_block_new(&env, 0);
    xmlrpc_serialize_response(&env, out, v);
    std::string body((const char *)xmlrpc_mem_block_contents(out), xmlrpc_mem_block_size(out));
    xmlrpc_mem_block_free(out);
    xmlrpc_DECREF(v);
    xmlrpc_env_clean(&env);
    return body;
}

} // namespace

int main()
{
    if (veltrox_init((char *)"reply_bound_bench", (char *)"1") < 0) {
        fprintf(stderr, "reply_bound_bench: no server client\n");
        return 1;
    }
    http_server http;
    if (!http.start()) {
        fprintf(stderr, "reply_bound_bench: no loopback server\n");
        return 1;
    }
    std::string url = http.base_url() + "/RPC2";

    const veltrox_reply_bounds_t *status = veltrox_reply_bounds("VeltroxIO.GetStatus");
    const veltrox_reply_bounds_t *listing = veltrox_reply_bounds("VeltroxLib.LibListItems");
    printf("bounds status: bytes=%zu units=%zu depth=%d; listing: bytes=%zu units=%zu depth=%d\n",
           status->bytes, status->units, status->depth, listing->bytes, listing->units,
           listing->depth);

    const struct {
        const char *shape;
        std::string body;
        bool listing;
    } cases[] = {
        {"empty_values", empty_values(status->units), false},
        {"empty_members", empty_members(status), false},
        {"long_string", long_string(status->bytes), false},
        {"refused_deep", sim::deep_reply(100000), false},
        {"refused_wide", sim::empty_values_reply(2000000), false},
        {"empty_values", empty_values(listing->units), true},
        {"empty_members", empty_members(listing), true},
        {"long_string", long_string(listing->bytes), true},
        {"real_10000_items", real_folder(), true},
        {"refused_deep", sim::deep_reply(100000), true},
        {"refused_wide", sim::empty_values_reply(2000000), true},
    };
    for (const auto &c : cases) {
        figures f = measure(http, c.body, c.listing, url.c_str());
        printf("reply_bound call=%s shape=%s bytes=%zu result=%d peak_mib=%.1f wall_ms=%.0f "
               "cpu_ms=%.0f\n",
               c.listing ? "listing" : "status", c.shape, c.body.size(), f.result, f.peak_mib,
               f.wall_ms, f.cpu_ms);
        fflush(stdout);
    }
    veltrox_release();
    return 0;
}
