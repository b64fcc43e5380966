#include "platform/platform_run_id.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<uint64_t> run_id{0};

/* splitmix64: spreads the clock and the process id over all the bits. */
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

uint64_t draw(void)
{
    uint64_t v = 0;
    if (getrandom(&v, sizeof(v), GRND_NONBLOCK) != (ssize_t)sizeof(v)) {
        struct timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        v = mix((uint64_t)t.tv_sec * 1000000000ULL + (uint64_t)t.tv_nsec) ^
            mix((uint64_t)getpid() << 20);
    }
    return v ? v : 1;
}

} // namespace

uint64_t platform_run_id(void)
{
    uint64_t id = run_id.load();
    if (id)
        return id;
    uint64_t fresh = draw();
    /* Two threads drawing at once agree on the first one stored. */
    return run_id.compare_exchange_strong(id, fresh) ? fresh : id;
}

void platform_run_id_renew(void)
{
    uint64_t old = run_id.load(), fresh;
    do
        fresh = draw();
    while (fresh == old);
    run_id.store(fresh);
}
