/*
 * Gives the channel control application's tests a fresh simulator whose library is filled before
 * an application record is built against it. SetUp fills the library, creates the record,
 * initialises its lock and points its server URL and host at the simulator. The helpers then fill
 * slots with clips made from that library and read their cookies under the record's lock. TearDown
 * frees what the slots, the server playlist copy and the command queue own, then destroys the lock
 * before the simulator goes away.
 */
#ifndef VELTROX_TEST_SRVUI_FIXTURE_H
#define VELTROX_TEST_SRVUI_FIXTURE_H

/* The channel control application's record against a fresh simulator whose
 * library holds "black.png" and media "/clips/c0.mxf" .. "/clips/c9.mxf";
 * clips are made through the library as the program makes them. */

#include "client/strl.h"
#include "srv/control.h"
#include "srv/playlist_item.h"
#include "srv/srvui_lock.h"
#include "srv/ui_playlist_rels.h"
#include "tests/support/sim_fixture.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

class SrvuiTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        {
            /* The library is changed under the simulator's lock, and the scope ends so the lock is
               let go before the record is built. */
            auto w = sim().lock();
            /* Clip i gets length 10 + i, so c3 gets 13, which the playlist tests read back as
               duration 325. */
            w->library.add_item("/black.png", 0.04);
            for (int i = 0; i < 10; i++)
                w->library.add_item("/clips/c" + std::to_string(i) + ".mxf", 10 + i);
        }
        app = new instance_t();
        /* The lock must exist before load() or cookie_of() take their guards. */
        ASSERT_EQ(srvui_lock_init(app), 0);
        strlcpy(app->srv.url, url(), sizeof(app->srv.url));
        strlcpy(app->srv.host, hostport(), sizeof(app->srv.host));
    }

    void TearDown() override
    {
        for (auto &rel : app->playlist_rels)
            playlist_item_clip_free(rel.c);
        free(app->playlist_srv.items);
        delete app->playlist_srv.index;
        for (int i = 0; i < app->cmd_queue.len; i++)
            control_async_cmd_release(app->cmd_queue.list[i]);
        free(app->cmd_queue.list);
        pthread_mutex_destroy(&app->lock);
        delete app;
        SimTest::TearDown();
    }

    static std::string media(int i) { return "/clips/c" + std::to_string(i) + ".mxf"; }

    veltrox_lib_subclip_t *make_clip(int i)
    {
        veltrox_lib_subclip_t *c = playlist_item_clip_new(app, media(i).c_str());
        EXPECT_NE(c, nullptr) << media(i);
        return c;
    }

    /* Puts clips of media[0..n) into slots [0..n). */
    void load(int n)
    {
        srvui_lock_guard guard(app);
        for (int i = 0; i < n; i++)
            app->playlist_rels[i].c = make_clip(i);
    }

    std::string cookie_of(int slot)
    {
        srvui_lock_guard guard(app);
        char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
        playlist_item_cookie(app->playlist_rels[slot].c, cookie);
        return cookie;
    }

    /* Polls until pred holds; false after timeout_ms. */
    static bool wait_for(const std::function<bool()> &pred, int timeout_ms = 5000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        /* The predicate is checked before the deadline, so one that holds when time runs out still
           returns true. */
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    instance_t *app = nullptr;
};

#endif
