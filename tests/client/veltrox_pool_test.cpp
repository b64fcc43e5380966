#include "client/veltrox.h"
#include "client/veltrox_pool.h"
#include "tests/support/hang_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>
#include <chrono>
#include <thread>
#include <xmlrpc-c/client_global.h>

namespace {

bool wait_for(const std::function<bool()> &cond, int timeout_ms = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class Pool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xmlrpc_env env;
        xmlrpc_env_init(&env);
        xmlrpc_client_setup_global_const(&env);
        xmlrpc_env_clean(&env);
    }
    static void TearDownTestSuite() { xmlrpc_client_teardown_global_const(); }
    void TearDown() override { veltrox_pool_destroy(); }

    /* A caller that takes a slot on its own thread, as a server call would. */
    struct waiter {
        std::atomic<int> slot{-100};
        std::thread thread;

        void start()
        {
            thread = std::thread([this] {
                xmlrpc_env env;
                veltrox_http_t *client = nullptr;
                xmlrpc_env_init(&env);
                slot = veltrox_pool_take(&env, &client);
                xmlrpc_env_clean(&env);
            });
        }
        ~waiter()
        {
            /* A caller still stuck in the pool fails the test, never hangs it. */
            hang_guard guard("joining a pool caller", 10000);
            if (thread.joinable())
                thread.join();
        }
    };

    int take()
    {
        xmlrpc_env env;
        veltrox_http_t *client = nullptr;
        xmlrpc_env_init(&env);
        int slot = veltrox_pool_take(&env, &client);
        EXPECT_FALSE(env.fault_occurred);
        EXPECT_NE(client, nullptr);
        xmlrpc_env_clean(&env);
        return slot;
    }
};

TEST_F(Pool, CallerBeyondTheLastSlotWaitsForTheOneGivenBack)
{
    ASSERT_EQ(veltrox_pool_create(VELTROX_POOL_SIZE), VELTROX_POOL_SIZE);
    for (int i = 0; i < VELTROX_POOL_SIZE; i++)
        ASSERT_EQ(take(), i);

    waiter late;
    late.start();
    ASSERT_TRUE(wait_for([] { return veltrox_pool_waiting() == 1; }));
    EXPECT_EQ(late.slot, -100) << "took a slot while all were lent";

    veltrox_pool_give(7);
    ASSERT_TRUE(wait_for([&] { return late.slot != -100; }));
    EXPECT_EQ(late.slot, 7);
    EXPECT_EQ(veltrox_pool_count(), VELTROX_POOL_SIZE);
}

TEST_F(Pool, OnlyTheClientsThatExistServe)
{
    ASSERT_EQ(veltrox_pool_create(5), 5);
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(take(), i);

    waiter sixth;
    sixth.start();
    ASSERT_TRUE(wait_for([] { return veltrox_pool_waiting() == 1; }));
    /* The empty slots went out of service on the way: all 32 count as busy. */
    EXPECT_EQ(veltrox_pool_count(), VELTROX_POOL_SIZE);
    EXPECT_EQ(sixth.slot, -100);

    veltrox_pool_give(20); /* out of service: nothing to give back */
    EXPECT_EQ(veltrox_pool_count(), VELTROX_POOL_SIZE);

    veltrox_pool_give(3);
    ASSERT_TRUE(wait_for([&] { return sixth.slot != -100; }));
    EXPECT_EQ(sixth.slot, 3);
    EXPECT_EQ(veltrox_pool_live(), 5);
}

/* The slots that callers on `threads` threads took in `rounds` turns, one
 * caller at a time: slots[thread][round]. */
std::vector<std::vector<int>> slots_taken_in_turns(int threads, int rounds)
{
    std::atomic<int> turn{0};
    std::vector<std::vector<int>> slots(threads);
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; t++)
        callers.emplace_back([&, t] {
            for (int r = 0; r < rounds; r++) {
                if (!wait_for([&] { return turn == r * threads + t; }))
                    return;
                xmlrpc_env env;
                veltrox_http_t *client = nullptr;
                xmlrpc_env_init(&env);
                int slot = veltrox_pool_take(&env, &client);
                xmlrpc_env_clean(&env);
                slots[t].push_back(slot);
                veltrox_pool_give(slot);
                turn++;
            }
        });
    hang_guard guard("joining the callers", 10000);
    for (auto &c : callers)
        c.join();
    return slots;
}

/* Each thread took the same slot every time, and no two the same one. */
void expect_a_slot_of_its_own(const std::vector<std::vector<int>> &slots, size_t rounds)
{
    std::set<int> homes;
    for (size_t t = 0; t < slots.size(); t++) {
        ASSERT_EQ(rounds, slots[t].size());
        EXPECT_EQ(std::vector<int>(rounds, slots[t][0]), slots[t]) << "thread " << t;
        homes.insert(slots[t][0]);
    }
    EXPECT_EQ(slots.size(), homes.size());
    EXPECT_EQ(0, veltrox_pool_count());
}

/* Callers on three threads take turns: each gets its own slot back every
 * time (its client keeps its connections), not the lowest free one. */
TEST_F(Pool, EachThreadGetsBackTheSlotItUsedLast)
{
    ASSERT_EQ(veltrox_pool_create(VELTROX_POOL_SIZE), VELTROX_POOL_SIZE);
    expect_a_slot_of_its_own(slots_taken_in_turns(3, 4), 4);
}

/* Every slot was once used by a thread that has ended since: threads that
 * come later still get a slot of their own each, as the status threads of
 * channels opened after a busy spell must. */
TEST_F(Pool, ThreadsThatEndedLeaveTheirSlotsToNewcomers)
{
    ASSERT_EQ(veltrox_pool_create(VELTROX_POOL_SIZE), VELTROX_POOL_SIZE);
    slots_taken_in_turns(VELTROX_POOL_SIZE, 1);
    expect_a_slot_of_its_own(slots_taken_in_turns(3, 4), 4);
}

/* More threads than clients, each taking and giving back in a loop, some
 * on their own slot without the lock and some waiting for one: no client
 * is ever lent twice at once, no caller is left waiting for good, and the
 * pool ends with every slot back. */
TEST_F(Pool, ManyThreadsNeverShareAClient)
{
    ASSERT_EQ(veltrox_pool_create(VELTROX_POOL_SIZE), VELTROX_POOL_SIZE);
    const int threads = VELTROX_POOL_SIZE + 16, rounds = 300;
    std::atomic<int> holders[VELTROX_POOL_SIZE] = {};
    std::atomic<int> shared{0}, failed{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; t++)
        callers.emplace_back([&] {
            for (int r = 0; r < rounds; r++) {
                xmlrpc_env env;
                veltrox_http_t *client = nullptr;
                xmlrpc_env_init(&env);
                int slot = veltrox_pool_take(&env, &client);
                xmlrpc_env_clean(&env);
                if (slot < 0 || slot >= VELTROX_POOL_SIZE || !client) {
                    failed++;
                    return;
                }
                if (holders[slot]++ != 0)
                    shared++;
                std::this_thread::yield();
                holders[slot]--;
                veltrox_pool_give(slot);
            }
        });
    {
        hang_guard guard("joining callers that share the pool", 60000);
        for (auto &c : callers)
            c.join();
    }
    EXPECT_EQ(0, failed.load());
    EXPECT_EQ(0, shared.load());
    EXPECT_EQ(0, veltrox_pool_count());
    EXPECT_EQ(0, veltrox_pool_waiting());
}

TEST_F(Pool, WithoutClientsACallFailsAtOnce)
{
    ASSERT_EQ(veltrox_pool_create(0), 0);

    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value *reply = xmlrpc_client_callX(&env, "http://127.0.0.1:1/RPC2", "VeltroxIO.Play", "()");
    EXPECT_EQ(reply, nullptr);
    EXPECT_TRUE(env.fault_occurred);
    xmlrpc_env_clean(&env);
    EXPECT_EQ(veltrox_pool_waiting(), 0);
}

} // namespace
