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

/* The slot the calling thread holds as its own while it lives. The holder's
 * destructor runs when the thread ends and hands the slot back to the
 * unused ones, so threads started later find a slot of their own instead of
 * wandering over the slots of threads long gone. */
struct slot_holder {
    int slot = -1;

    ~slot_holder()
    {
        if (slot < 0)
            return;
        std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.user[slot] == std::this_thread::get_id())
            pool.user[slot] = std::thread::id();
    }
};

thread_local slot_holder own;

/* A free slot for the calling thread: its own, else one no living thread
 * holds, else the lowest free one; -1 when none is free. */
int free_slot_for(std::thread::id self)
{
    if (own.slot >= 0 && !pool.busy[own.slot] && pool.user[own.slot] == self)
        return own.slot;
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

/* Makes slot the calling thread's own, giving up the one it held before. */
void hold_slot(int slot, std::thread::id self)
{
    if (own.slot >= 0 && own.slot != slot && pool.user[own.slot] == self)
        pool.user[own.slot] = std::thread::id();
    pool.user[slot] = self;
    own.slot = slot;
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
                hold_slot(i, self);
                *clientP = pool.clients[i];
                return i;
            }
        }
        /* Passed over empty slots only: every live client is lent; wait again. */
    }
}

void veltrox_pool_give(int slot)
{
    bool waited_for;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (slot < 0 || slot >= VELTROX_POOL_SIZE || !pool.busy[slot] || !pool.clients[slot])
            return;
        pool.busy[slot] = 0;
        pool.count--;
        waited_for = pool.waiting > 0;
    }
    /* Everyone waiting, as a waiter may pass over the slot for an empty one. */
    if (waited_for)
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
