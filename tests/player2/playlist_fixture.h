/*
 * Builds an instance_t for playlist tests: the constructor makes the playlist and player locks
 * recursive mutexes and links each of the first `players` entries back to the instance. fill
 * appends newly created events, cue sets a player's window onto the playlist, and types and titles
 * read the whole playlist back as one string. Tests change the playlist and players through app
 * and compare those strings. The destructor releases the playlist before it destroys the two
 * mutexes.
 */
#ifndef VELTROX_TESTS_PLAYER2_PLAYLIST_FIXTURE_H
#define VELTROX_TESTS_PLAYER2_PLAYLIST_FIXTURE_H

/* An application record with a playlist written as type characters:
 *
 *     playlist_app p;
 *     p.fill("[-]I(=)");            items "0".."6", all on channel "A"
 *     p.cue(0, 1, 3);               channel A holds items 1..3
 *     EXPECT_EQ(p.types(), "[-]I(=)");
 *
 * Each item's title is its position at fill time, so moves can be checked. */

#include <pthread.h>

#include <memory>
#include <string>

#include "player2/instance.h"
#include "playlist/playlist_model.h"

struct playlist_app {
    std::unique_ptr<instance_t> app{new instance_t()};

    explicit playlist_app(int players = 2)
    {
        /* Recursive, so a thread that already holds either lock can take it again without
           deadlocking. */
        init_recursive(&app->playlist.lock);
        init_recursive(&app->players.lock);
        app->players.count = players;
        for (int i = 0; i < players; i++) {
            app->players.item[i].idx = i;
            app->players.item[i].app = app.get();
        }
    }
    ~playlist_app()
    {
        playlist_release(app.get());
        pthread_mutex_destroy(&app->players.lock);
        pthread_mutex_destroy(&app->playlist.lock);
    }
    playlist_app(const playlist_app &) = delete;
    playlist_app &operator=(const playlist_app &) = delete;

    instance_t *get() { return app.get(); }

    /* Appends one item per type character, on channel dst. */
    void fill(const std::string &types, const char *dst = "A")
    {
        for (char c : types) {
            /* Numbering goes on from the current count: fill("II") and then fill("I") title the
               items 0, 1 and 2. */
            int i = app->playlist.count++;
            veltroxbox_event_t *e = veltroxbox_event_create();
            e->start_type = c;
            snprintf(e->title, sizeof(e->title), "%d", i);
            snprintf(e->dst, sizeof(e->dst), "%s", dst);
            /* The item's three other fields start at zero. */
            app->playlist.item[i] = playlist_item_t{e, 0, 0, 0};
        }
    }

    void cue(int player, int start, int length)
    {
        app->players.item[player].playlist_start = start;
        app->players.item[player].playlist_length = length;
    }

    std::string types() const { return column([](const veltroxbox_event_t *e) { return std::string(1, e->start_type); }); }
    /* Each title is followed by a space, so three items read "0 1 2 ". */
    std::string titles() const { return column([](const veltroxbox_event_t *e) { return std::string(e->title) + " "; }); }

private:
    template <class F> std::string column(F f) const
    {
        std::string out;
        for (int i = 0; i < app->playlist.count; i++)
            out += f(app->playlist.item[i].event);
        return out;
    }
    static void init_recursive(pthread_mutex_t *m)
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(m, &attr);
        pthread_mutexattr_destroy(&attr);
    }
};

#endif
