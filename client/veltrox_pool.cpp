#include "client/veltrox_pool.h"
#include "client/veltrox_reply_screen.h"

#include <xmlrpc-c/client.h>

#include <condition_variable>
#include <mutex>
#include <string.h>
#include <thread>

namespace {

struct pool_desc {
    std::mutex lock;
    std::condition_variable cond;
    int count = 0;   /* slots whose busy flag is set */
    int live = 0;    /* slots that hold a client */
    int waiting = 0;
    xmlrpc_client *clients[VELTROX_POOL_SIZE] = {};
    struct xmlrpc_client_transport *transports[VELTROX_POOL_SIZE] = {};
    unsigned char busy[VELTROX_POOL_SIZE] = {};
    /* The thread that used each slot last: a client keeps its connections,
     * so a thread that gets its own client back reuses them. */
    std::thread::id user[VELTROX_POOL_SIZE];
};

pool_desc pool;

/* The slot this thread used last, a hint checked against the pool. */
thread_local int last_slot = -1;

/* A free slot for the calling thread: the one it used last, else one no
 * thread has used, else the lowest free one; -1 when none is free. */
int free_slot_for(std::thread::id self)
{
    if (last_slot >= 0 && last_slot < VELTROX_POOL_SIZE && !pool.busy[last_slot] &&
        pool.user[last_slot] == self)
        return last_slot;
    int lowest = -1;
    for (int i = 0; i < VELTROX_POOL_SIZE; i++) {
        if (pool.busy[i])
            continue;
        if (pool.user[i] == std::thread::id())
            return i;
        if (lowest < 0)
            lowest = i;
    }
    return lowest;
}

} // namespace

int veltrox_pool_create(const char *app_name, const char *app_version, int max_clients)
{
    std::lock_guard<std::mutex> guard(pool.lock);
    xmlrpc_env env;

    xmlrpc_env_init(&env);
    pool.count = pool.live = pool.waiting = 0;
    memset(pool.busy, 0, sizeof(pool.busy));
    memset(pool.clients, 0, sizeof(pool.clients));
    memset(pool.transports, 0, sizeof(pool.transports));
    for (auto &user : pool.user)
        user = std::thread::id();

    /* One environment for all creations: after the first failure the rest
     * are skipped (never called with a faulted environment) and stay empty. */
    for (int i = 0; i < VELTROX_POOL_SIZE && i < max_clients && !env.fault_occurred; i++) {
        veltrox_reply_screen_client_create(&env, app_name, app_version, &pool.clients[i],
                                           &pool.transports[i]);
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
        veltrox_reply_screen_client_destroy(pool.clients[i], pool.transports[i]);
        pool.clients[i] = NULL;
        pool.transports[i] = NULL;
    }
    pool.count = pool.live = 0;
    memset(pool.busy, 0, sizeof(pool.busy));
    for (auto &user : pool.user)
        user = std::thread::id();
}

int veltrox_pool_take(xmlrpc_env *envP, xmlrpc_client **clientP)
{
    std::unique_lock<std::mutex> guard(pool.lock);

    for (;;) {
        if (!pool.live) {
            xmlrpc_faultf(envP, "no XML-RPC client available (the client pool is empty)");
            return -1;
        }

        pool.waiting++;
        pool.cond.wait(guard, [] { return pool.count < VELTROX_POOL_SIZE; });
        pool.waiting--;

        const std::thread::id self = std::this_thread::get_id();
        for (int i = free_slot_for(self); i >= 0; i = free_slot_for(self)) {
            pool.busy[i] = 1;
            pool.count++;
            /* A slot whose client was never made stays busy for good. */
            if (pool.clients[i]) {
                pool.user[i] = self;
                last_slot = i;
                *clientP = pool.clients[i];
                return i;
            }
        }
        /* Passed over empty slots only: every live client is lent; wait again. */
    }
}

void veltrox_pool_give(int slot)
{
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (slot < 0 || slot >= VELTROX_POOL_SIZE || !pool.busy[slot] || !pool.clients[slot])
            return;
        pool.busy[slot] = 0;
        pool.count--;
    }
    pool.cond.notify_all();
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
