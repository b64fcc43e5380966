#include "client/veltrox_pool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string.h>
#include <thread>

namespace {

/* The lock guards the search for a slot and the waits; a thread taking or
 * giving back its own slot needs only the slot's flags, so 32 threads
 * calling at once do not queue on the lock for every call. */
struct pool_desc {
    std::mutex lock;
    std::condition_variable cond;
    std::atomic<int> count{0};   /* slots whose busy flag is set */
    int live = 0;                /* slots that hold a client */
    std::atomic<int> waiting{0}; /* callers in the slow path */
    veltrox_http_t *clients[VELTROX_POOL_SIZE] = {};
    std::atomic<bool> busy[VELTROX_POOL_SIZE] = {};
    /* The living thread that holds each slot as its own: a client keeps its
     * connections, so a thread that gets its own client back reuses them. */
    std::atomic<std::thread::id> user[VELTROX_POOL_SIZE];
};

pool_desc pool;

/* Sets the busy flag of slot i if it was clear. */
bool claim(int i)
{
    bool idle = false;
    if (!pool.busy[i].compare_exchange_strong(idle, true))
        return false;
    pool.count++;
    return true;
}

/* Clears the busy flag of slot i if it was set, and wakes the waiters if
 * there are any. A waiter counts itself before it looks at the count, so
 * either it sees this slot free or it is counted here; taking the lock
 * orders the wake-up after its wait began. Everyone wakes, as a waiter may
 * pass over the slot for an empty one. */
void release(int i)
{
    bool lent = true;
    if (!pool.busy[i].compare_exchange_strong(lent, false))
        return;
    pool.count--;
    if (pool.waiting.load() > 0) {
        { std::lock_guard<std::mutex> guard(pool.lock); }
        pool.cond.notify_all();
    }
}

/* Gives up slot i as the calling thread's own, if it still is. */
void disown(int i, std::thread::id self)
{
    pool.user[i].compare_exchange_strong(self, std::thread::id());
}

/* The slot the calling thread holds as its own while it lives. The holder's
 * destructor runs when the thread ends and hands the slot back to the
 * unused ones, so threads started later find a slot of their own instead of
 * wandering over the slots of threads long gone. */
struct slot_holder {
    int slot = -1;

    ~slot_holder()
    {
        if (slot >= 0)
            disown(slot, std::this_thread::get_id());
    }
};

thread_local slot_holder own;

/* Claims a free slot for the calling thread, under the lock: one no living
 * thread holds, else the lowest free one; -1 when none is free. */
int claim_free_slot(void)
{
    for (int i = 0; i < VELTROX_POOL_SIZE; i++)
        if (pool.user[i].load() == std::thread::id() && claim(i))
            return i;
    for (int i = 0; i < VELTROX_POOL_SIZE; i++)
        if (claim(i))
            return i;
    return -1;
}

/* Makes slot the calling thread's own, giving up the one it held before. */
void hold_slot(int slot, std::thread::id self)
{
    if (own.slot >= 0 && own.slot != slot)
        disown(own.slot, self);
    pool.user[slot].store(self);
    own.slot = slot;
}

/* The calling thread's own slot when it is free, claimed without the lock;
 * -1 otherwise. Whoever claims a slot first has it: a thread that took it
 * over meanwhile claimed it before making it its own. */
int claim_own_slot(std::thread::id self)
{
    int i = own.slot;
    if (i < 0 || pool.user[i].load() != self || !claim(i))
        return -1;
    if (pool.user[i].load() == self && pool.clients[i])
        return i;
    release(i); /* taken over and given back since: no longer ours */
    return -1;
}

} // namespace

int veltrox_pool_create(int max_clients)
{
    std::lock_guard<std::mutex> guard(pool.lock);
    xmlrpc_env env;

    xmlrpc_env_init(&env);
    pool.count = pool.live = pool.waiting = 0;
    for (auto &busy : pool.busy)
        busy = false;
    memset(pool.clients, 0, sizeof(pool.clients));
    for (auto &user : pool.user)
        user = std::thread::id();

    /* One environment for all creations: after the first failure the rest
     * are skipped (never called with a faulted environment) and stay empty. */
    for (int i = 0; i < VELTROX_POOL_SIZE && i < max_clients && !env.fault_occurred; i++) {
        pool.clients[i] = veltrox_http_create(&env, VELTROX_CALL_TIMEOUT_MS);
        if (!env.fault_occurred)
            pool.live++;
    }

    xmlrpc_env_clean(&env);
    return pool.live;
}

void veltrox_pool_destroy(void)
{
    std::lock_guard<std::mutex> guard(pool.lock);

    for (int i = 0; i < VELTROX_POOL_SIZE; i++) {
        veltrox_http_destroy(pool.clients[i]);
        pool.clients[i] = NULL;
    }
    pool.count = pool.live = 0;
    for (auto &busy : pool.busy)
        busy = false;
    for (auto &user : pool.user)
        user = std::thread::id();
}

int veltrox_pool_take(xmlrpc_env *envP, veltrox_http_t **clientP)
{
    const std::thread::id self = std::this_thread::get_id();
    int slot = claim_own_slot(self);
    if (slot >= 0) {
        *clientP = pool.clients[slot];
        return slot;
    }

    std::unique_lock<std::mutex> guard(pool.lock);
    for (;;) {
        if (!pool.live) {
            xmlrpc_faultf(envP, "no XML-RPC client available (the client pool is empty)");
            return -1;
        }

        pool.waiting++;
        pool.cond.wait(guard, [] { return pool.count < VELTROX_POOL_SIZE; });
        pool.waiting--;

        for (int i = claim_free_slot(); i >= 0; i = claim_free_slot()) {
            /* A slot whose client was never made stays busy for good. */
            if (pool.clients[i]) {
                hold_slot(i, self);
                *clientP = pool.clients[i];
                return i;
            }
        }
        /* Every live client is lent (empty slots passed over, or a free one
         * claimed first by the thread whose own it is): wait again. */
    }
}

void veltrox_pool_give(int slot)
{
    if (slot < 0 || slot >= VELTROX_POOL_SIZE || !pool.clients[slot])
        return;
    release(slot);
}

int veltrox_pool_live(void)
{
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.live;
}

int veltrox_pool_count(void)
{
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.count;
}

int veltrox_pool_waiting(void)
{
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.waiting;
}
