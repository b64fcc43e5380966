/* The library listings against the in-process simulator: the whole call and
 * the client's sort alone, for folders of 1,000 and 10,000 items, with the
 * selection sort that the listings once used as the baseline.
 *
 *     library_list items=N call_ms=C sort_ms=S
 */

#include "client/veltrox.h"
#include "client/veltrox_lib_reply.h"
#include "tests/sim/sim_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

/* Names as operators make them: mixed case, shared prefixes, some equal
 * without case. */
std::string random_name(std::mt19937 &rng)
{
    static const char *stems[] = {"News", "news", "Promo", "weather", "SPORT", "clip"};
    std::string name = stems[rng() % 6];
    name += "_" + std::to_string(rng() % 100000);
    return name + ".mxf";
}

int ascii_casecmp(const char *a, const char *b)
{
    for (;; a++, b++) {
        int x = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
        int y = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
        if (x != y || !x)
            return x - y;
    }
}

/* The baseline: smallest remaining name swapped into each position. */
void selection_sort(std::vector<veltrox_lib_item_t *> &v)
{
    for (size_t i = 0; i < v.size(); i++) {
        size_t best = i;
        for (size_t j = i + 1; j < v.size(); j++)
            if (ascii_casecmp(v[j]->name, v[best]->name) < 0)
                best = j;
        std::swap(v[i], v[best]);
    }
}

/* Pushes the records out of the processor caches, so small and large
 * folders are both sorted from memory, as after a listing of any size. */
void evict_caches()
{
    static std::vector<char> sweep(64u << 20);
    for (size_t k = 0; k < sweep.size(); k += 64)
        sweep[k]++;
}

template <class Sort>
double median_of(int runs, const std::vector<veltrox_lib_item_t *> &input, Sort sort)
{
    std::vector<double> times;
    for (int r = 0; r < runs; r++) {
        std::vector<veltrox_lib_item_t *> v = input;
        evict_caches();
        auto t0 = clock_type::now();
        sort(v);
        times.push_back(ms_since(t0));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct figures {
    double call_ms, sort_ms, selection_ms;
};

figures measure(int n)
{
    sim::server srv;
    if (!srv.start()) {
        fprintf(stderr, "library_list_bench: simulator did not start\n");
        exit(1);
    }
    std::mt19937 rng(12345);
    {
        auto w = srv.lock();
        for (int k = 0; k < n; k++)
            w->library.add_item("/bench/" + random_name(rng) + "_" + std::to_string(k));
    }

    std::string url = srv.url();
    char path[] = "/bench";
    veltrox_lib_item_t **items = nullptr;
    auto t0 = clock_type::now();
    int got = veltrox_lib_list_items(url.data(), path, &items);
    figures f;
    f.call_ms = ms_since(t0);
    if (got != n) {
        fprintf(stderr, "library_list_bench: listed %d of %d\n", got, n);
        exit(1);
    }

    /* Each sort from the same server-like order; the median of a few runs,
     * so a busy machine disturbs the figures less. */
    std::vector<veltrox_lib_item_t *> shuffled(items, items + n);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    f.sort_ms = median_of(5, shuffled, [](std::vector<veltrox_lib_item_t *> &v) {
        veltrox_lib_sort_items(v.data(), v.size());
    });
    f.selection_ms = median_of(n > 1000 ? 1 : 5, shuffled, selection_sort);

    for (int k = 0; k < n; k++)
        free(items[k]);
    free(items);
    return f;
}

} // namespace

int main()
{
    if (veltrox_init((char *)"library_list_bench", (char *)"1.0") < 0)
        return 1;
    figures small = measure(1000);
    figures large = measure(10000);
    for (auto [n, f] : {std::make_pair(1000, small), std::make_pair(10000, large)})
        printf("library_list items=%d call_ms=%.2f sort_ms=%.3f\n", n, f.call_ms, f.sort_ms);
    printf("library_list sort_ratio=%.1f baseline selection_ms=%.2f/%.2f selection_ratio=%.1f\n",
           large.sort_ms / small.sort_ms, small.selection_ms, large.selection_ms,
           large.selection_ms / small.selection_ms);
    veltrox_release();
    return 0;
}
